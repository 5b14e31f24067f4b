#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/component/kmrCustomNFe.h"
#include "nfe/src/model/converters/kmrNFeConverter.h"
#include "platform/xml/Xml.h"

namespace kmr::platform {
class DataSet;
}

namespace kmr::nfe {

class TkmrNFeXmlDestinatario;
struct TFrenteDeEvento;
struct TOperacaoSefaz;

enum class TLogFilter {
  lfXml,
  lfNFe,
  lfEnvLot,
  lfRec,
  lfPedRec,
  lfProRec,
  lfDen,
  lfPedCan,
  lfCan,
  lfPedInu,
  lfInu,
  lfPedSit,
  lfSit,
  lfPedSta,
  lfSta,
  lfCustom,
};

enum class TAutoUpdaterNFeOption { auNFeReiniciarAplicacao, auNFeNaoAtualizarRTMs, auNFeNaoMostrarProgresso };
using TAutoUpdaterNFeOptions = std::set<TAutoUpdaterNFeOption>;

// The NF-e component: it converts, signs, sends, prints and mails notes and their events. docs/component.md walks
// through it. The sources are in nfe/, a file for each heading below.
// What is wrong with one note of a lot in its identification, which fails that note alone: "557 - Rejeição: ...", or
// a failure that has no code of the tax authority.
struct TFalhaDaNota {
  std::size_t nota = 0;  // its place in the lot, from 0
  std::string codigo;    // "557"; empty when it has none
  std::string texto;     // "A Justificativa de entrada em contingência deve ser informada"
};

// A note for AssinarComoEscritas.
struct TNotaParaAssinar {
  std::string xml;
  std::size_t indice = 0;  // its place in the file, from 0
};

class TkmrNFe : public TkmrCustomNFe {
 public:
  using Texto = std::string_view;

  TkmrNFe();

  // --- Settings

  void SetVersaoManual(TVersaoManual versao) override;
  void CheckConfig() override;

  // The setters create the folder; an empty one restores "XmlDestinatario" or "Downloads".
  std::string DiretorioXmlDestinatario();
  void SetDiretorioXmlDestinatario(Texto pasta);
  std::string DiretorioDownloads();
  void SetDiretorioDownloads(Texto pasta);

  int MaxSizeLoteEnvio = 500;  // in thousands of characters

  TOnXmlDestinatarioEvent OnXmlDestinatario;
  TOnXmlCanDestinatarioEvent OnXmlCanDestinatario;
  TOnDownloadNFeEvent OnDownloadNFe;

  // Asks this machine's update service for a version such as "10.1.52.4218", and tells whether it answered. A bad
  // argument or setting throws EkmrNFeAutoUpdaterException.
  bool AtualizarVersao(Texto versao, const TAutoUpdaterNFeOptions& opcoes);

  // --- Conversion

  // The infNFe of each note of a lot, given as a file or as text. Text from outside must come as kSomenteTexto. The
  // values that had to be cut to fit their fields go to `cortes`, when given. A package of another manual version
  // throws EkmrNFeVersaoEsquemaException.
  std::string ConverterLoteParaXml(Texto arquivo_lote_txt, TLayoutConvKind layout_conv, TVersaoEsquema versao_esquema,
                                   bool exportacao = false, TEntradaDoLote entrada = TEntradaDoLote::kArquivoOuTexto,
                                   std::vector<TCorte>* cortes = nullptr);

  // The note of a file or a text, filled and saved, whatever the manual version. pl_006s stands for the newest package
  // of the note's own layout. Throws EkmrNFeDataSetException.
  std::unique_ptr<TkmrNFeDataSets> ConverteXmlParaDataSet(Texto xml,
                                                          TVersaoEsquema versao_esquema = TVersaoEsquema::pl_006s);

  // --- Signing

  // A signed NFe for each infNFe of the text, up to 50, with nothing between them. Accents and line breaks are removed
  // first, and infRespTec gets the hash of the CSRT. A lot is signed whole or not at all. A note in contingency, tpEmis
  // 2 to 7 or the NFC-e's offline 9, needs a justification of 15 characters or more; a normal one, tpEmis 1, has none.
  virtual std::string AssinarNota(Texto xml);
  // As above, except that what is wrong with one note's identification fails that note alone: its type of emission,
  // the justification of its contingency, an Id that it lacks or a key that its Id holds and that cannot be read. The
  // note is signed all the same, unless it has no Id to be signed by, and its failure is added to `falhas`.
  std::string AssinarNota(Texto xml, std::vector<TFalhaDaNota>& falhas);
  // For the validator, which judges each note as it was written, whoever signed it, in a file of any size. Each text
  // is one note's NFe element alone, declaring the namespaces in scope where it was written, and becomes that element
  // prepared as AssinarNota prepares a note, with the signature inside it, after infNFe and its infNFeSupl: its
  // namespace, its attributes and whatever else it holds stay as they were, for the schema to judge. What is wrong
  // with a note's identification goes to `falhas` under its `indice`, as above; a note without an Id that can name
  // the element signed (empty, or a key without the "NFe" in front of it) is left unsigned.
  void AssinarComoEscritas(std::span<TNotaParaAssinar> notas, std::vector<TFalhaDaNota>& falhas);
  // The same checks of the identification of a note that came signed, `nfe` being its NFe element.
  void VerificarAssinada(platform::XmlNode nfe, std::size_t indice, std::vector<TFalhaDaNota>& falhas);

  // --- Keys. A bad argument throws an EkmrNFeException that names it.

  // `uf` is the state's numeric code.
  std::string CalculaChaveNFe(Texto dt_emissao, Texto uf, Texto cnpj_cpf, Texto modelo, Texto serie, Texto nr_nota,
                              Texto cod_sistema, Texto tp_emis);

  // Without its "ID".
  std::string CalculaChaveInutilizacao(Texto ano, Texto cnpj_cpf, Texto modelo, Texto serie, Texto nf_ini,
                                       Texto nf_fin);

  virtual std::string GerarIdCCe(Texto chave_nfe, int seq_evento);

  // --- Checks of a lot and of a recipient's copy

  // The enviNFe of signed notes, once the certificate, the lot number, the size and, with ValidarEsquemaAntesEnvio,
  // the schema have passed.
  std::string ValidarLoteParaEnvio(Texto num_lote, Texto lote_notas);

  // Throws EkmrNFeMaxSizeException for an empty lot, or one beyond MaxSizeLoteEnvio.
  void ValidarTamanhoArquivoEnvio(Texto lote_notas);

  // Whether the copy has a signature, passes its schema and quotes the note's digest; the list gets a line for each
  // that fails. The signature itself is not verified.
  bool ValidarArquivoXmlDestinatario(Texto xml, platform::StringList* error_list = nullptr);

  // --- The tax authority. Each gives the reply, and a rejection is no failure. Request and reply are logged, and what
  // is authorised leaves its copy in DiretorioXmlDestinatario: that of a note only when this component sent its lot.

  std::string StatusDoServico();
  virtual std::string EnviarNF(Texto num_lote, Texto lote_notas, bool compactado = false);
  std::string EnviarNFSincrono(Texto num_lote, Texto lote_nota, bool compactado = false);
  std::string ConsultarRecibo(Texto num_recibo);
  std::string ConsultarNF(Texto nota_id);
  std::string ConsultarGTIN(Texto gtin);

  // `nota_id` is not used: the identifier is computed from the other fields.
  std::string InutilizarNF(Texto nota_id, Texto ano, Texto cnpj_cpf, Texto modelo, Texto serie, Texto nf_ini,
                           Texto nf_fin, Texto justificativa);

  // `tp_documento` is "CNPJ", "CPF" or "IE"; an empty `uf` is ours.
  std::string ConsultarCadastro(Texto documento, Texto tp_documento, Texto uf = {});

  // --- Events: fronts of TkmrNFeEventos, whose header describes the arguments. Each gives the reply. A form that takes
  // a lot number and XML sends events already signed.

  std::string MontarXmlCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, int sequencia, Texto fuso);
  std::string AssinarCCe(Texto xml_cce);
  std::string EnviarCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, Texto id_lote, int sequencia,
                        Texto fuso);
  std::string EnviarCCe(Texto id_lote, Texto xml);

  std::string CancelarNFeEvento(Texto chave, Texto protocolo, Texto justificativa, Texto data_hora, int sequencia,
                                Texto fuso, Texto id_lote);

  // `orgao` is not used.
  std::string EnviarManifestacaoDestinatario(int tipo, Texto chave, Texto cnpj_cpf, Texto justificativa,
                                             Texto data_hora, int sequencia, Texto fuso, Texto orgao = {});

  std::string MontarEPEC(Texto id_lote, Texto xml_envio, Texto data_hora, Texto fuso);
  std::string AssinarEPEC(Texto xml_epec);
  std::string EnviarEPEC(Texto xml_epec_assinado);

  // The items that were added go with the next request built from fields, and are dropped once it is sent.
  void AdicionarItens(Texto num_itens, Texto qtde_itens);
  std::string EnviarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora, Texto orgao,
                                      TTipoPedidoProrrogacao tp_evento, int sequencia, Texto fuso);
  std::string EnviarPedidoProrrogacao(Texto id_lote, Texto xml);
  std::string CancelarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora,
                                        TTipoCancelamentoPedidoProrrogacao tp_evento, int sequencia, Texto fuso);

  std::string EnviarAtorInteressado(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                    Texto cnpj_cpf_autorizado, Texto versao_aplicativo, int sequencia,
                                    TTipoAutor tp_autor, TTipoAutorizacao tp_autorizacao, Texto fuso);
  std::string EnviarAtorInteressado(Texto id_lote, Texto xml);

  std::string EnviarComprovanteEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                       Texto data_hora_entrega, Texto versao_aplicativo, Texto fuso,
                                       Texto documento_recebedor, Texto nome_recebedor, Texto latitude, Texto longitude,
                                       Texto imagem, int sequencia, TTipoAutorEntrega tp_autor);
  std::string EnviarComprovanteEntrega(Texto id_lote, Texto xml);
  std::string CancelarComprovanteEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao, Texto orgao_autor,
                                         Texto versao_aplicativo, Texto data_hora, Texto fuso, int sequencia,
                                         TTipoAutorEntrega tp_autor);
  std::string CancelarComprovanteEntrega(Texto id_lote, Texto xml);

  std::string EnviarInsucessoEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                     Texto data_hora_tentativa, Texto versao_aplicativo, Texto fuso, Texto tentativa,
                                     Texto latitude, Texto longitude, Texto imagem, Texto justificativa, int sequencia,
                                     TTipoMotivo tp_motivo);
  std::string EnviarInsucessoEntrega(Texto id_lote, Texto xml);
  std::string CancelarInsucessoEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao, Texto orgao_autor,
                                       Texto versao_aplicativo, Texto data_hora, Texto fuso, int sequencia);
  std::string CancelarInsucessoEntrega(Texto id_lote, Texto xml);

  std::string EnviarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora,
                                          Texto id_lote, Texto fuso, int sequencia, Texto indicador_pagamento,
                                          Texto tipo_pagamento, Texto descricao_pagamento, Texto valor_pagamento,
                                          Texto data_pagamento, Texto cnpj_pagamento, Texto uf_pagamento,
                                          Texto cnpj_instituicao, Texto bandeira, Texto numero_autorizacao,
                                          Texto cnpj_recebedor, Texto uf_recebedor);
  std::string EnviarConciliacaoFinanceira(Texto id_lote, Texto xml);
  std::string CancelarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora,
                                            Texto id_lote, Texto fuso, int sequencia, Texto protocolo);
  std::string CancelarConciliacaoFinanceira(Texto id_lote, Texto xml);

  std::string EnviarEventosDataSet(platform::DataSet* dataset);
  std::string EnviarEventosTX2(Texto evento_tx2);

  // --- Documents addressed to us

  std::string ConsultarDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, TNSUKind tipo_nsu);
  std::string ConsultarDistribuicaoDFeChave(Texto codigo_uf, Texto cnpj_cpf, Texto chave);

  // Stores the documents of such a reply in a folder, by default "DFe" of DiretorioXmlDestinatario, and summaries in
  // its "Resumo". A file of the same name is replaced. A document whose key is unfit for a name is only logged.
  void TratarXMLRetornoDFe(Texto xml, Texto diretorio = {});

  // --- Printing of correction letters and of notes issued under EPEC

  virtual void ImprimirCCe(Texto xml_cce, Texto impressora = {});
  virtual void VisualizarCCe(Texto xml_cce);
  virtual void EditarModeloCCe(Texto xml_cce);
  virtual void ExportarCCe(Texto xml_cce, Texto salvar_como);

  void ImprimirEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec, Texto arquivo_modelo = {},
                    Texto impressora = {});
  void VisualizarEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec, Texto arquivo_modelo = {});
  void ExportarEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec, Texto arquivo_modelo, int formato,
                    Texto exportar_para_arquivo);

  // The digits of the second bar code of a note issued on security paper.
  static std::string CalcularCodigoBarrasNFeOffline(Texto xml_envio);

  // --- Recipient copies, from the logs of a request and of its reply, each a file or XML. They give the copy, and also
  // write it when `salvar_como` is given.

  std::string GerarXMLEnvioDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLCancelamentoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLInutilizacaoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLAtorInteressadoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLCancelamentoComprovanteEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                                 Texto salvar_como);
  std::string GerarXMLCancelamentoConciliacaoFinanceiraDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                                    Texto salvar_como);
  std::string GerarXMLCancelamentoInsucessoEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                               Texto salvar_como);
  std::string GerarXMLCCeDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLComprovanteEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLConciliacaoFinanceiraDestinatario(Texto id, Texto log_envio, Texto log_retorno,
                                                        Texto salvar_como);
  std::string GerarXMLEPECDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLInsucessoEntregaDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);
  std::string GerarXMLManifestoDestinatario(Texto id, Texto log_envio, Texto log_retorno, Texto salvar_como);

  // --- E-mail, to EmailSettings.EmailDestinatario unless another is given

  // The note's copy and, with AnexarDanfePDF, its DANFE. Without logs, the copy is that of DiretorioXmlDestinatario.
  void EnviarNotaDestinatario(Texto id_nfe, Texto log_envio = {}, Texto log_recibo = {});
  void EnviarNotaCanceladaDestinatario(Texto id_nfe, Texto log_ped_canc = {}, Texto log_ret_canc = {},
                                       Texto email_destinatario = {});

  // `outros` are further files, separated by commas.
  void EnviarNotaDestinatarioAnexos(Texto arquivo_pdf, Texto arquivo_xml, Texto outros = {});

  // `cce` is a file, or the key of a letter kept in DiretorioXmlDestinatario.
  void EnviarCCeDestinatario(Texto cce);

  // Sends a fixed message. Gives the empty text, or what went wrong.
  std::string TestarEmailConfig();

  // The address at which the user grants access, and the exchange of the code that comes back. The tokens land in
  // EmailSettings, where any sending may renew them.
  std::string OAuth2AuthorizationRequest(Texto redirection_endpoint);
  void OAuth2AuthCodeToTokens(Texto auth_code);

  // --- Logs

  // The full names of the logs of one kind that hold `custom_filter` in their names; under lfCustom it is the mask.
  void ListarLogs(platform::StringList* lista, TLogFilter filter, Texto custom_filter = {});
  std::string LerLog(Texto path_arquivo_log);

  // --- Obsolete. Each throws EkmrNFeDeprecatedException.

  std::string CancelarNF(Texto, Texto, Texto) { Obsoleto("CancelarNF", "CancelarNFeEvento"); }
  std::string ConsultarNFeDestinadas(int, int, Texto) {
    Obsoleto("ConsultarNFeDestinadas", "ConsultarDistribuicaoDFe");
  }
  std::string DownloadNFe(Texto, Texto) { Obsoleto("DownloadNFe", "ConsultarDistribuicaoDFeChave"); }
  void EmailDanfe(Texto, Texto, Texto) {
    Obsoleto("EmailDanfe", "EnviarNotaDestinatario ou EnviarNotaDestinatarioAnexos");
  }
  std::string GerarNotasAleatorias(int, Texto) { Obsoleto("GerarNotasAleatorias"); }
  void ValidarLoteItem(Texto, Texto) { Obsoleto("ValidarLoteItem", "ValidarLoteParaEnvio ou AuditarXml"); }
  void VisualizarDanfeLog(Texto) { Obsoleto("VisualizarDanfeLog"); }

 protected:
  std::vector<TPropriedade> Propriedades() override;
  void ReadConfig(platform::IniFile& ini) override;
  void WriteConfig(platform::IniFile& ini) override;

  virtual void RefreshNFeData();
  virtual void PushConfigToEvents();
  virtual void CheckVersaoEsquema(Texto versao_esquema);
  virtual void PrepareSignTemplate(std::string& nota);
  virtual std::string RequestAutoUpdater(Texto versao, Texto documento, Texto content, Texto method, Texto url,
                                         int timeout, std::int64_t pid);

 private:
  struct Troca;

  // Settings
  [[noreturn]] void Obsoleto(Texto metodo, Texto substituto = {});
  std::vector<TChaveINI> ChavesProprias();
  void ValidarParametrosAtualizacao(Texto versao);

  // Conversion
  TkmrNFeConverter Conversor(TVersaoManual versao);
  std::string ObterVersaoLote();

  // Signing
  void VerificarLote(Texto lote);
  std::string PrepararTexto(Texto xml) const;
  std::vector<std::string> PrepararNotas(Texto lote, std::vector<TFalhaDaNota>* falhas);
  std::string PrepararNota(Texto nota, std::size_t indice, std::vector<TFalhaDaNota>* falhas);
  std::string GerarHashCSRT(Texto chave);
  // Whether the note can be signed; what is wrong with its identification goes to `falhas`, or is thrown without it.
  bool VerificarIdentificacao(Texto xml, std::size_t nota, std::vector<TFalhaDaNota>* falhas);
  bool VerificarIdentificacao(platform::XmlNode xml, std::size_t nota, std::vector<TFalhaDaNota>* falhas);
  std::string AssinarLote(Texto xml, std::vector<TFalhaDaNota>* falhas);
  std::string AssinarComoEscrita(Texto nfe, std::size_t indice, std::vector<TFalhaDaNota>& falhas);
  std::string AssinarElemento(Texto xml, Texto elemento);
  // `limpo` as AssinarElemento cleans it, signed by the Id that `id` gives; its failure too is the signature's.
  std::string AssinarLimpo(Texto limpo, Texto elemento, const std::function<std::string()>& id);

  // The tax authority
  void PrepararOperacao();
  void ExigirSemAcentos(Texto valor, Texto mensagem);
  Troca Trocar(const TOperacaoSefaz& operacao, Texto id, Texto pedido,
               const std::function<std::string(TkmrNFEInterface&)>& postar);
  void ValidarInutilizacao(Texto nf_ini, Texto nf_fin, Texto justificativa);
  std::string MontarInfInut(Texto id, Texto ano, Texto cnpj_cpf, Texto modelo, Texto serie, Texto nf_ini, Texto nf_fin,
                            Texto justificativa);
  std::string MontarPedidoInutilizacao(Texto inf_inut);
  std::string MontarDocumentoCadastro(Texto documento, Texto tp_documento);

  // Events
  TkmrNFeEventos& Eventos();
  TkmrNFeEventos& EventosConferidos();
  std::string Enviar(const TFrenteDeEvento& frente, const std::function<std::string(TkmrNFeEventos&)>& envio);

  // Printing
  void PrepararEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec);

  // Recipient copies
  TkmrNFeXmlDestinatario CriarCopiador();
  void GravarReferenciaEnvioLote(Texto nome, Texto log_envio);
  void GravarReferenciasEnvioLote(Texto log_envio);
  void GerarXmlDestinatarioRecibo(Texto num_recibo, Texto log_cons_rec);
  void GerarXmlDestinatarioNota(Texto chave, Texto log);
  void MontarProcInutNFe(Texto id, Texto pedido, Texto retorno);

  // E-mail
  void EnviarEmail(Texto destinatario, const platform::StringList& anexos);
  template <class E>
  void EnviarOuFalhar(Texto destinatario, const platform::StringList& anexos);
  std::string AcharGuardado(Texto id, std::initializer_list<Texto> finais);
  std::string MontarCancelamento(Texto id, Texto log_ped_canc, Texto log_ret_canc, Texto pasta);

  std::string diretorio_xml_destinatario_;
  std::string diretorio_downloads_;
};

}  // namespace kmr::nfe
