#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeSettings.h"
#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

// What all kinds of event share: settings, templates, addresses, schema checks, signing, posting and logs. It never
// judges an answer. One thread at a time; failures are logged in DiretorioLogErro.
class TkmrEventos {
 public:
  using Texto = std::string_view;

  // The three must outlive this object. The certificate is the one set in `servico`.
  TkmrEventos(vornalt::TkmrVornalt& servico, vornalt::TkmrVornaltUtils& utils, const TkmrEmailSettings& email)
      : servico_(servico), utils_(utils), email_(email) {}
  virtual ~TkmrEventos() = default;
  TkmrEventos(const TkmrEventos&) = delete;
  TkmrEventos& operator=(const TkmrEventos&) = delete;

  std::string UF;
  std::string UFWS;  // the section of the servers list, outside the SVC modes
  std::string CNPJ;  // or CPF, of the author
  TAmbienteKind Ambiente = TAmbienteKind::akProducao;
  std::string ArquivoServidoresProd;
  std::string ArquivoServidoresHom;
  TVersaoManual VersaoManual = TVersaoManual::vm202a;
  TModoOperacao ModoOperacao = TModoOperacao::moNormal;
  std::string DiretorioEsquemas;   // holds Mapping.txt
  std::string DiretorioTemplates;  // read only by the manuals up to 5.0
  std::string DiretorioLog;
  std::string DiretorioXmlDestinatario;
  std::string DiretorioLogErro;
  bool ValidarEsquemaAntesEnvio = false;  // of EPEC; the other kinds do not ask
  std::string VersaoProduto;              // only kept
  TOnLogEventNFe OnLog;                   // only kept: logs are announced by the utility object

  const TkmrEmailSettings& EmailSettings() const { return email_; }

  void ConfigurarWsNacional() { UF = UFWS = "AN"; }
  void ConfigurarWsEventosReforma() { ModoOperacao = TModoOperacao::moSVCRS; }

  // The code of the current kind of event.
  virtual std::string GetTipoEvento() const = 0;

  // --- Templates and addresses

  // Built in from manual 5.0a on, where an unknown name gives the empty text. Before, a file, or
  // EkmrTemplateNotFoundException.
  std::string CarregarTemplate(Texto nome) const;
  std::string GetDiretorioTemplatesUF() const;

  // Both throw EkmrFileNotFoundException without a servers list; the first EkmrEventosAddressException without the key.
  std::string GetServerAddress(Texto servico) const;
  bool ServicoDefinido(Texto servico) const;

  // --- Checks

  static std::string GetNamespaceNFe();
  std::string GetArquivoEsquema(Texto comando) const;
  // By the lot's schema alone. Throws EkmrSchemaValidationException.
  void ValidarEsquema(Texto xml, Texto comando) const;
  void VerificarCertificado() const;  // throws EkmrCertStoreException

  // A lot of events by the XSD of the command, and each event's detEvento by that of its kind:
  // e<tpEvento>_v<versao>.xsd beside the lot's, or, in the second form, beside `esquema_do_lote`. A kind whose XSD the
  // package lacks is left to the lot's. Throws EkmrSchemaValidationException.
  void ValidarLote(Texto lote, Texto comando) const;
  void ValidarDetalhes(Texto lote, Texto esquema_do_lote) const;

  // The certificate, then EkmrEventoInvalidSigner for an unsigned text, then ValidarLote.
  void ValidarAssinaturaEsquema(Texto xml, Texto comando) const;

  // True, or EkmrEventoMaxSizeException. A KB is 1000 characters.
  bool CheckBatchSize(Texto xml, int limite_kb) const;

  // --- Ids and signing

  std::string GerarIdEvento(Texto chave, int sequencia) const;
  std::string ObterIdEvento(Texto xml) const;  // with "#" in front
  static int ObterNumEventos(Texto lote);
  static std::string ObterEvento(int index, Texto lote);

  // A signed evento element for each infEvento of the document, one after another.
  std::string AssinarEventos(Texto xml);
  std::string MontarXmlAssinatura(Texto xml) const;
  static std::string LimparXmlAssinado(Texto xml);
  static std::string RemoverEspacosAssinatura(Texto xml);

  // --- Envelopes and posts, which neither check nor log

  std::string MontarEnvelopeEvento(Texto xml) const;
  std::string MontarEnvelopeConsultaNF(Texto xml) const;
  std::string MontarEnvelopeConsultaDest(Texto xml) const;
  std::string MontarEnvelopeDistribuicaoDFe(Texto xml) const;
  std::string MontarEnvelopeDownloadNFe(Texto xml) const;

  // Repeated once after a 404. `servico` is the key of the address when the list has no newer one.
  std::string PostarEvento(Texto xml, Texto servico) const;
  std::string EnviarLoteEventos(Texto xml) const { return PostarEvento(xml, "nfeRecepcaoEvento"); }

  std::string PostarConsultaNF(Texto xml) const;
  std::string PostarConsultaDestinadas(Texto xml) const;
  std::string PostarDistribuicaoDFe(Texto xml) const;
  std::string PostarDistDFeInteresse(Texto xml) const;
  std::string PostarDownloadNFe(Texto xml) const;

  // --- Senders, which check, log the request, post and log the answer. An empty suffix takes the sender's default.

  // Wraps signed events in the lot template `modelo`. The second form also gives the bare names of the two logs.
  std::string EnviarEvento(Texto id_lote, Texto modelo, Texto comando, Texto xml_eventos, Texto sufixo_envio = {},
                           Texto sufixo_retorno = {}) const;
  std::string EnviarEvento(Texto id_lote, Texto modelo, Texto comando, Texto xml_eventos, Texto sufixo_envio,
                           Texto sufixo_retorno, std::string& log_envio, std::string& log_retorno) const;

  // Its logs are named by the key, and its failures become EkmrNFeException.
  std::string EnviarCancelamentoEvento(Texto id_lote, Texto chave, Texto xml_eventos, Texto sufixo_envio = {},
                                       Texto sufixo_retorno = {}) const;

  std::string EnviarConsultaDFe(Texto xml, Texto sufixo_envio = {}, Texto sufixo_retorno = {}) const;
  std::string EnviarConsultaDestinadas(Texto xml, Texto sufixo_envio = {}, Texto sufixo_retorno = {}) const;
  std::string EnviarDownloadNFe(Texto xml, Texto sufixo_envio = {}, Texto sufixo_retorno = {}) const;
  std::string ConsultarSituacaoNFe(Texto chave) const;

  // The recipient copy from two logs, each a file or XML; written when `salvar_como` is given. No status is tested.
  std::string GerarXmlEventoDestinatario(Texto id_evento, Texto log_evento, Texto log_ret_evento, Texto salvar_como,
                                         Texto modelo) const;

 protected:
  // How one side of an exchange is logged.
  struct Registro {
    Texto sufixo;
    Texto id;
  };

  struct Troca {
    std::string resposta;
    std::string log_envio;  // bare names, whether or not the files were written
    std::string log_retorno;
  };

  enum class Envelope { kRetirar, kManter };

  std::string Registrar(Texto conteudo, Registro registro) const;
  Troca TrocarLote(Texto lote, Registro envio, Registro retorno, Envelope envelope = Envelope::kRetirar) const;
  static std::string MontarLote(Texto modelo, Texto id_lote, Texto xml_eventos);
  void ExigirSemAcentos(Texto valor, Texto mensagem = "Numero do Lote não pode conter acento: %s") const;
  void ExigirAssinatura(Texto xml) const;

  vornalt::TkmrVornalt& servico_;
  vornalt::TkmrVornaltUtils& utils_;

 private:
  struct Consulta;
  struct Operacao;

  Troca Trocar(Texto pedido, Registro envio, Registro retorno, const std::function<std::string()>& postar) const;
  std::string Consultar(const Consulta& consulta, Texto xml, Texto sufixo_envio, Texto sufixo_retorno) const;
  std::string Envelopar(Texto modelo, Texto cuf, Texto xml) const;
  std::string Postar(const Operacao& operacao, Texto envelope) const;
  std::string ArquivoServidores() const;
  std::string LerServico(Texto servico) const;
  std::string AssinarEvento(Texto inf_evento);

  const TkmrEmailSettings& email_;
};

}  // namespace kmr::nfe
