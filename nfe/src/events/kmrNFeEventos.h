#pragma once

#include <functional>
#include <string>

#include "nfe/src/events/kmrEventos.h"
#include "platform/runtime/StringList.h"

namespace kmr::platform {
class DataSet;
}

namespace kmr::nfe {

class TkmrNFeDanfe;

namespace eventos {
struct Dados;
struct Tipo;
}  // namespace eventos

struct TkmrImpressaoCCeSettings {
  // The template, the logo and the number of copies, as "name=value" lines.
  std::string GetParams() const;

  std::string ModeloRTM;  // blank for the installed template
  int QtdeCopias = 1;
  std::string Impressora;  // only kept: ImprimirCCe takes its own
  std::string LogotipoEmitente;
  std::string SalvarComo;  // as last given to ExportarCCe
  std::string LineDelimiter;
};

// Builds, signs, sends and copies every kind of NF-e event; docs/events.md lists them.
//
// A sender gives the tax authority's answer, and a rejection is no failure. An accepted event leaves its recipient
// copy in DiretorioXmlDestinatario while logs are kept on disk. Most kinds have two senders: one takes the fields,
// checks them (EkmrEventoCheckParams), builds and signs; the other takes a lot number and events already signed.
//
// Values are plain text, and are escaped here. A date is "yyyy-mm-ddThh:nn:ss" or "dd/mm/yyyy hh:nn:ss", and an empty
// one means now. An empty time zone means "-03:00".
class TkmrNFeEventos : public TkmrEventos {
 public:
  // The first four must outlive this object.
  TkmrNFeEventos(vornalt::TkmrVornalt& servico, vornalt::TkmrVornaltUtils& utils, const TkmrEmailSettings& email,
                 TkmrNFeDanfe& danfe, Texto diretorio_log_erro = {});

  std::string DiretorioDownloads;
  std::string DiretorioTemporario;
  bool SalvarLogsEmDisco = false;  // of EPEC; the other kinds follow the utility object's SaveLogToFile
  bool AnexarDanfePDF = false;
  TkmrImpressaoCCeSettings ImpressaoCCeSettings;
  TkmrAdicionaPedidoProrrogacao ItensQuantidade;  // read by EnviarPedidoProrrogacao, which does not clear it
  TOnDownloadNFeEvent OnDownloadNFe;
  TOnXmlCanDestinatarioEvent OnXmlCanDestinatario;

  // Stands for the save dialog of ExportarCCe: gives the chosen file. An empty name, or no handler, cancels.
  std::function<std::string(Texto extensao_padrao, Texto filtro)> OnEscolherArquivo;

  // Set by every builder and sender, and kept between operations.
  std::string GetTipoEvento() const override { return tp_evento_; }

  // --- Correction letter

  std::string MontarXmlCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, int sequencia, Texto fuso);
  std::string EnviarCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, Texto id_lote, int sequencia,
                        Texto fuso);

  // These take the letter with its answer, as XML or a file, and throw EkmrEventoCheckParams unless it is authorised.
  void ImprimirCCe(Texto xml_cce, Texto impressora);
  void VisualizarCCe(Texto xml_cce);
  void EditarModeloCCe(Texto xml_cce);
  // In HTML to a name that ends in ".htm" or ".html", in this case, else in PDF.
  void ExportarCCe(Texto xml_cce, Texto salvar_como);
  void PreencherParametrosCCe();

  // Mails that file and, with AnexarDanfePDF, its print. Any failure becomes an EkmrNFeException.
  void EnviarCCeDestinatario(Texto arquivo);
  void AtualizarEmailSettings();

  // --- Cancellation, manifestation and deadline extension

  std::string CancelarNFeEvento(Texto id_lote, Texto chave, Texto protocolo, Texto justificativa, Texto data_hora,
                                int sequencia, Texto fuso);

  // `tipo` is 1 for confirmation, 2 for awareness, 3 for non-recognition and 4 for an operation not performed, which
  // alone takes a justification.
  std::string ManifestacaoDestinatario(int tipo, Texto chave, Texto cnpj_cpf, Texto justificativa, Texto data_hora,
                                       Texto fuso, int sequencia);

  // Neither makes a copy.
  std::string EnviarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora, Texto orgao,
                                      Texto tp_evento, int sequencia, Texto fuso);
  std::string CancelarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora, Texto tp_evento,
                                        int sequencia, Texto fuso);

  // The answer to one of those two, which only a tax authority may issue. 411500 and 411501 decide a request: the lists
  // hold an entry an item, though `just_sta_outra` may end early. 411502 and 411503 decide a cancellation, by the three
  // texts before `data_hora`. `resp_pedido` and `resp_canc_pedido` stand for groups, and are not read. No copy is made.
  std::string EnviarEventoFisco(Texto id_lote, Texto chave, Texto id_pedido, Texto stat_prazo,
                                const platform::StringList& num_itens, const platform::StringList& stat_pedido,
                                const platform::StringList& resp_pedido, const platform::StringList& just_status,
                                const platform::StringList& just_sta_outra, Texto resp_canc_pedido,
                                Texto stat_canc_pedido, Texto just_status_resp, Texto just_outra, Texto data_hora,
                                Texto orgao, Texto tp_evento, int sequencia, Texto fuso);

  // --- EPEC. The lot is built from the notes of a document; here the time zone has no default.

  std::string MontarXmlEPEC(Texto id_lote, Texto xml_envio, Texto data_hora, Texto fuso);
  std::string AssinarEPEC(Texto xml_epec);
  std::string EnviarEPEC(Texto xml_epec_assinado);

  // --- Delivery, transport and payment. Where `imagem` names no file, that text itself is hashed.

  std::string EnviarAtorInteressado(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                    Texto cnpj_cpf_autorizado, Texto tp_autor, Texto tp_autorizacao,
                                    Texto versao_aplicativo, int sequencia, Texto fuso);
  std::string EnviarComprovanteEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                       Texto data_hora_entrega, Texto versao_aplicativo, Texto tp_autor, Texto fuso,
                                       Texto documento_recebedor, Texto nome_recebedor, Texto latitude, Texto longitude,
                                       Texto imagem, int sequencia);
  std::string CancelarComprovanteEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao, Texto data_hora,
                                         Texto orgao_autor, Texto versao_aplicativo, Texto tp_autor, Texto fuso,
                                         int sequencia);
  std::string EnviarInsucessoEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                     Texto data_hora_tentativa, Texto versao_aplicativo, Texto fuso, Texto tentativa,
                                     Texto latitude, Texto longitude, Texto imagem, Texto tp_motivo,
                                     Texto justificativa, int sequencia);
  std::string CancelarInsucessoEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao, Texto orgao_autor,
                                       Texto versao_aplicativo, Texto data_hora, Texto fuso, int sequencia);
  std::string EnviarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora,
                                          Texto id_lote, Texto fuso, int sequencia, Texto indicador_pagamento,
                                          Texto tipo_pagamento, Texto descricao_pagamento, Texto valor_pagamento,
                                          Texto data_pagamento, Texto cnpj_pagamento, Texto uf_pagamento,
                                          Texto cnpj_instituicao, Texto bandeira, Texto numero_autorizacao,
                                          Texto cnpj_recebedor, Texto uf_recebedor);
  std::string CancelarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora,
                                            Texto id_lote, Texto fuso, int sequencia, Texto protocolo);

  // --- The tax reform. Amounts are cut to two decimals and quantities to four; thousands must not be grouped.

  std::string EnviarAceiteDebito(Texto id_lote, Texto chave, Texto orgao, Texto data_hora, Texto versao_aplicativo,
                                 Texto fuso, int sequencia, Texto ind_aceitacao);
  std::string EnviarApropriacaoCredito(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                       Texto versao_aplicativo, Texto fuso, int sequencia,
                                       const TkmrCreditoItensArray& itens);
  std::string EnviarApropriacaoCreditoCombustivel(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                  Texto versao_aplicativo, Texto fuso, int sequencia,
                                                  const TkmrCreditoCombustivelItensArray& itens);
  std::string EnviarApropriacaoCreditoPresumido(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                Texto versao_aplicativo, Texto fuso, int sequencia,
                                                const TkmrCreditoPresumidoItensArray& itens);
  std::string EnviarAtualizacaoDataEntrega(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                           Texto versao_aplicativo, Texto fuso, Texto data_prevista, int sequencia);
  std::string EnviarCancelamentoDeEvento(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                         Texto versao_aplicativo, Texto fuso, Texto tp_evento_cancelado,
                                         Texto protocolo, int sequencia);
  std::string EnviarConsumoPessoal(Texto id_lote, Texto chave, Texto orgao, Texto tp_autor, Texto data_hora,
                                   Texto versao_aplicativo, Texto fuso, int sequencia,
                                   const TkmrConsumoPessoalItensArray& itens);
  std::string EnviarEfetivoPagamento(Texto id_lote, Texto chave, Texto orgao, Texto data_hora, Texto versao_aplicativo,
                                     Texto fuso, int sequencia);
  std::string EnviarFornecimentoNaoRealizado(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                             Texto versao_aplicativo, Texto fuso, int sequencia,
                                             const TkmrFornecimentoNaoRealizadoItensArray& itens);
  std::string EnviarImobilizacaoItem(Texto id_lote, Texto chave, Texto orgao, Texto data_hora, Texto versao_aplicativo,
                                     Texto fuso, int sequencia, const TkmrImobilizacaoItensArray& itens);
  std::string EnviarImportacaoAlcZfm(Texto id_lote, Texto chave, Texto orgao, Texto tp_autor, Texto data_hora,
                                     Texto versao_aplicativo, Texto fuso, int sequencia,
                                     const TkmrImportacaoAlcZfmItensArray& itens);
  std::string EnviarManifestacaoTransferenciaCBS(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                                 Texto versao_aplicativo, Texto fuso, int sequencia,
                                                 Texto ind_aceitacao);
  std::string EnviarManifestacaoTransferenciaIBS(Texto chave, Texto orgao, Texto data_hora, Texto id_lote,
                                                 Texto orgao_autor, Texto tp_autor, Texto versao_aplicativo, Texto fuso,
                                                 Texto ind_aceitacao, int sequencia);
  std::string EnviarOcorrenciaPercaTransporteFornecedor(Texto id_lote, Texto chave, Texto orgao, Texto tp_autor,
                                                        Texto data_hora, Texto versao_aplicativo, Texto fuso,
                                                        int sequencia, const TkmrPerecidoItemArray& itens);
  std::string EnviarPerecimentoTransporte(Texto id_lote, Texto chave, Texto orgao, Texto data_hora,
                                          Texto versao_aplicativo, Texto fuso, int sequencia,
                                          const TkmrPerecimentoTransporteItensArray& itens);

  // One tax-reform event given as data: a header record and one record an item, or TX2 text.
  std::string EnviarEventosDataSet(platform::DataSet* dataset);
  std::string EnviarEventosTX2(Texto evento_tx2);

  // --- Senders of events already signed

  std::string EnviarCCe(Texto lote, Texto xml) { return EnviarAssinado("110110", lote, xml); }
  std::string EnviarPedidoProrrogacao(Texto lote, Texto xml) { return EnviarAssinado("111500", lote, xml); }
  std::string CancelarPedidoProrrogacao(Texto lote, Texto xml);
  std::string EnviarAtorInteressado(Texto lote, Texto xml) { return EnviarAssinado("110150", lote, xml); }
  std::string EnviarComprovanteEntrega(Texto lote, Texto xml) { return EnviarAssinado("110130", lote, xml); }
  std::string CancelarComprovanteEntrega(Texto lote, Texto xml) { return EnviarAssinado("110131", lote, xml); }
  std::string EnviarInsucessoEntrega(Texto lote, Texto xml) { return EnviarAssinado("110192", lote, xml); }
  std::string CancelarInsucessoEntrega(Texto lote, Texto xml) { return EnviarAssinado("110193", lote, xml); }
  std::string EnviarConciliacaoFinanceira(Texto lote, Texto xml) { return EnviarAssinado("110750", lote, xml); }
  std::string CancelarConciliacaoFinanceira(Texto lote, Texto xml) { return EnviarAssinado("110751", lote, xml); }
  std::string EnviarAceiteDebito(Texto lote, Texto xml) { return EnviarAssinado("211128", lote, xml); }
  std::string EnviarApropriacaoCredito(Texto lote, Texto xml) { return EnviarAssinado("211150", lote, xml); }
  std::string EnviarApropriacaoCreditoCombustivel(Texto lote, Texto xml) { return EnviarAssinado("211140", lote, xml); }
  std::string EnviarApropriacaoCreditoPresumido(Texto lote, Texto xml) { return EnviarAssinado("211110", lote, xml); }
  std::string EnviarAtualizacaoDataEntrega(Texto lote, Texto xml) { return EnviarAssinado("112150", lote, xml); }
  std::string EnviarCancelamentoDeEvento(Texto lote, Texto xml) { return EnviarAssinado("110001", lote, xml); }
  std::string EnviarConsumoPessoal(Texto lote, Texto xml) { return EnviarAssinado("211120", lote, xml); }
  std::string EnviarEfetivoPagamento(Texto lote, Texto xml) { return EnviarAssinado("112110", lote, xml); }
  std::string EnviarFornecimentoNaoRealizado(Texto lote, Texto xml) { return EnviarAssinado("112140", lote, xml); }
  std::string EnviarImobilizacaoItem(Texto lote, Texto xml) { return EnviarAssinado("211130", lote, xml); }
  std::string EnviarImportacaoAlcZfm(Texto lote, Texto xml) { return EnviarAssinado("112120", lote, xml); }
  std::string EnviarManifestacaoTransferenciaCBS(Texto lote, Texto xml) { return EnviarAssinado("212120", lote, xml); }
  std::string EnviarManifestacaoTransferenciaIBS(Texto lote, Texto xml) { return EnviarAssinado("212110", lote, xml); }
  std::string EnviarOcorrenciaPercaTransporteFornecedor(Texto lote, Texto xml) {
    return EnviarAssinado("112130", lote, xml);
  }
  std::string EnviarPerecimentoTransporte(Texto lote, Texto xml) { return EnviarAssinado("211124", lote, xml); }

  // --- Signers. All sign like AssinarEventos; they differ in the current kind that they leave.

  std::string AssinarAceiteDebito(Texto xml) { return Assinar("211128", xml); }
  std::string AssinarApropriacaoCredito(Texto xml) { return Assinar("211150", xml); }
  std::string AssinarApropriacaoCreditoCombustivel(Texto xml) { return Assinar("211140", xml); }
  std::string AssinarApropriacaoCreditoPresumido(Texto xml) { return Assinar("211110", xml); }
  std::string AssinarAtorInteressado(Texto xml) { return Assinar("110150", xml); }
  std::string AssinarAtualizacaoDataEntrega(Texto xml) { return Assinar("112150", xml); }
  std::string AssinarCancelamentoComprovanteEntrega(Texto xml) { return Assinar("110131", xml); }
  std::string AssinarCancelamentoConciliacaoFinanceira(Texto xml) { return Assinar("110751", xml); }
  std::string AssinarCancelamentoInsucessoEntrega(Texto xml) { return Assinar("110193", xml); }
  std::string AssinarCancelamentoDeEvento(Texto xml) { return Assinar("110001", xml); }
  std::string AssinarCCe(Texto xml) { return Assinar("110110", xml); }
  std::string AssinarComprovanteEntrega(Texto xml) { return Assinar("110130", xml); }
  std::string AssinarConciliacaoFinanceira(Texto xml) { return Assinar("110750", xml); }
  std::string AssinarConsumoPessoal(Texto xml) { return Assinar("211120", xml); }
  std::string AssinarEfetivoPagamento(Texto xml) { return Assinar("112110", xml); }
  std::string AssinarFornecimentoNaoRealizado(Texto xml) { return Assinar("112140", xml); }
  std::string AssinarImobilizacaoItem(Texto xml) { return Assinar("211130", xml); }
  std::string AssinarImportacaoAlcZfm(Texto xml) { return AssinarComo("112120", xml); }
  std::string AssinarInsucessoEntrega(Texto xml) { return Assinar("110192", xml); }
  std::string AssinarManifestacaoTransferenciaIBS(Texto xml) { return Assinar("212110", xml); }
  std::string AssinarManifestacaoTransferenciaCBS(Texto xml) { return AssinarComo("212120", xml); }
  std::string AssinarPerecimentoTransporte(Texto xml) { return Assinar("211124", xml); }
  std::string AssinarPedidoProrrogacao(Texto xml) { return AssinarEventos(xml); }

  // --- Recipient copies from the two logs, each a file or XML. They throw EkmrEventoXmlDestinatario unless the answer
  // says 135 or 136, and write the copy when `salvar_como` is given.

  std::string GerarXMLCCeDestinatario(Texto id, Texto log_evento, Texto log_retorno, Texto salvar_como) const;
  std::string GerarXMLDestinatarioAceiteDebito(Texto id, Texto log_evento, Texto log_retorno, Texto salvar_como) const;
  std::string GerarXMLDestinatarioApropriacaoCredito(Texto id, Texto log_evento, Texto log_retorno,
                                                     Texto salvar_como) const;
  std::string GerarXMLDestinatarioApropriacaoCreditoCombustivel(Texto id, Texto log_evento, Texto log_retorno,
                                                                Texto salvar_como) const;
  std::string GerarXMLDestinatarioApropriacaoCreditoPresumido(Texto id, Texto log_evento, Texto log_retorno,
                                                              Texto salvar_como) const;
  std::string GerarXMLDestinatarioAtorInteressado(Texto id, Texto log_evento, Texto log_retorno,
                                                  Texto salvar_como) const;
  std::string GerarXMLDestinatarioAtualizacaoDataEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                         Texto salvar_como) const;
  std::string GerarXMLDestinatarioCancelamentoComprovanteEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                                 Texto salvar_como) const;
  std::string GerarXMLDestinatarioCancelamentoInsucessoEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                               Texto salvar_como) const;
  std::string GerarXMLDestinatarioComprovanteEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                     Texto salvar_como) const;
  std::string GerarXMLDestinatarioConciliacaoFinanceira(Texto id, Texto log_evento, Texto log_retorno,
                                                        Texto salvar_como) const;
  std::string GerarXMLDestinatarioConsumoPessoal(Texto id, Texto log_evento, Texto log_retorno,
                                                 Texto salvar_como) const;
  std::string GerarXMLDestinatarioEfetivoPagamento(Texto id, Texto log_evento, Texto log_retorno,
                                                   Texto salvar_como) const;
  std::string GerarXMLDestinatarioFornecimentoNaoRealizado(Texto id, Texto log_evento, Texto log_retorno,
                                                           Texto salvar_como) const;
  std::string GerarXMLDestinatarioImobilizacaoItem(Texto id, Texto log_evento, Texto log_retorno,
                                                   Texto salvar_como) const;
  std::string GerarXMLDestinatarioImportacaoAlcZfm(Texto id, Texto log_evento, Texto log_retorno,
                                                   Texto salvar_como) const;
  std::string GerarXMLDestinatarioInsucessoEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                   Texto salvar_como) const;
  std::string GerarXMLDestinatarioManifestacaoTransferenciaCredito(Texto id, Texto log_evento, Texto log_retorno,
                                                                   Texto salvar_como) const;
  std::string GerarXMLDestinatarioManifestacaoTransfCBS(Texto id, Texto log_evento, Texto log_retorno,
                                                        Texto salvar_como) const;
  std::string GerarXMLDestinatarioPerecimentoPerca(Texto id, Texto log_evento, Texto log_retorno,
                                                   Texto salvar_como) const;
  std::string GerarXMLDestinatarioPerecimentoTransporte(Texto id, Texto log_evento, Texto log_retorno,
                                                        Texto salvar_como) const;
  std::string GerarXMLEPECDestinatario(Texto id, Texto log_evento, Texto log_retorno, Texto salvar_como) const;
  std::string GerarXMLManifestoDestinatario(Texto id, Texto log_evento, Texto log_retorno, Texto salvar_como) const;
  std::string GerarXMLDestinatarioCancelamentoConciliacaoFinanceira(Texto id, Texto log_evento, Texto log_retorno,
                                                                    Texto salvar_como) const;
  std::string GerarXMLDestinatarioCancelamentoDeEvento(Texto id, Texto log_evento, Texto log_retorno,
                                                       Texto salvar_como) const;

  // --- Queries

  // The answer to a query by key also leaves "<key>-nfe.xml" in DiretorioDownloads.
  std::string ConsultarDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, TNSUKind tipo, Texto chave = {});
  std::string ConsultarNFeDestinadas(int ind_nfe, int ind_emi, Texto ult_nsu);

  // Up to ten keys, separated by commas or blanks. Each note lands in DiretorioDownloads as "<key>-NFe.xml".
  std::string DownloadNFe(Texto chaves);

  // --- Checks and formats

  static bool SomenteNumeros(Texto texto);  // true of the empty text
  static bool CodigoOrgaoValido(int codigo);
  static bool FusoHorarioValido(Texto fuso);
  static bool DataHoraValida(Texto data_hora);
  static bool IsDataHoraXsd(Texto data_hora);
  static std::string FormatarDataHora(Texto data_hora);  // never with a time zone

  // Throws EkmrEventoCheckParams when `falhou`.
  void VerificarParametro(bool falhou, Texto mensagem) const;
  void ValidarDadosEvento(Texto data_hora, Texto fuso, Texto chave) const;

  // Whether an answer, given as XML, a file or a log's name, says 135 or 136.
  bool EventoAutorizado(Texto xml_ou_arquivo) const;
  void VerificarCCeAutorizada(Texto xml_cce) const;

  // Up to manual 5.0 these files lie outside the manual's folder: at the root, and under "cce".
  std::string CarregarTemplateEvento(Texto nome) const;
  std::string CarregarTemplateCartaCorrecao(Texto nome) const;
  std::string GetCaminhoEsquema(Texto arquivo) const;

  void DispararDownloadNFe(Texto arquivo) const;
  void DispararXmlCanDestinatario(Texto arquivo) const;

 private:
  // Motor.cpp
  std::string Montar(Texto codigo, eventos::Dados dados);
  std::string Preencher(const eventos::Tipo& tipo, Texto modelo, eventos::Dados dados) const;
  std::string Enviar(Texto codigo, const eventos::Dados& dados);
  std::string EnviarAssinado(Texto codigo, Texto id_lote, Texto xml);
  Troca Remeter(const eventos::Tipo& tipo, Texto id_lote, Texto xml) const;
  std::string Assinar(Texto codigo_padrao, Texto xml);
  std::string AssinarComo(Texto codigo, Texto xml);
  std::string Copiar(Texto codigo, Texto id_evento, Texto log_evento, Texto log_ret_evento, Texto salvar_como) const;
  bool Aceito(const eventos::Tipo& tipo, Texto resposta) const;
  std::string ArquivoDaCopia(const eventos::Tipo& tipo, Texto chave) const;

  // CancelamentoEManifestacao.cpp
  std::string AssinarCancelamento(Texto codigo, const eventos::Dados& dados);
  std::string TemplateDaManifestacao(Texto cnpj_cpf) const;
  std::string Manifestar(const eventos::Tipo& tipo, const eventos::Dados& dados);

  // Epec.cpp
  std::string MontarEventoEPEC(Texto modelo, Texto nota, Texto chave, Texto data_hora, Texto fuso) const;

  // Consultas.cpp
  void ValidarConsultaDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, Texto chave) const;
  std::string MontarXmlConsultaDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, TNSUKind tipo,
                                               Texto chave) const;
  void ValidarConsultaNFeDestinadas(int ind_nfe, int ind_emi, Texto ult_nsu) const;
  void ValidarInteressado() const;
  std::string MontarChavesDownload(Texto chaves) const;
  std::string PrepararPastaDownloads() const;
  std::string Descompactar(Texto base64) const;
  void SalvarNotasBaixadas(Texto resposta) const;
  void SalvarNotaBaixada(Texto ret_nfe, Texto pasta) const;

  // CartaDeCorrecao.cpp
  void PrepararImpressao(Texto xml_cce);
  TkmrNFeDanfe& DanfeCom(Texto xml_cce);
  std::string ExportarAnexo(Texto arquivo);

  TkmrNFeDanfe& danfe_;
  platform::StringList parametros_de_impressao_;
  std::string tp_evento_;
};

}  // namespace kmr::nfe
