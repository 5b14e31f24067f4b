#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeData.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeSettings.h"
#include "nfe/src/component/ConfigINI.h"

namespace kmr::vornalt {
class TkmrVornalt;
class TkmrVornaltUtils;
}  // namespace kmr::vornalt

namespace kmr::nfe {

class TkmrNFeDanfe;
class TkmrNFeEventos;
class TkmrNFEInterface;

inline constexpr std::string_view kCaracteresComAcento = "áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇºª";

enum class TEntregaXML { exEmail };

// The addresses that the servers lists do not hold.
struct TEnderecos {
  // Serves the lists under "ini-servidores/nfe/". While it is empty, none is downloaded.
  std::string DownloadServidores;

  // A downloaded list must quote its environment's page as "endereco=".
  std::string PortalProducao = "https://www.nfe.fazenda.gov.br/portal/webServices.aspx";
  std::string PortalHomologacao = "https://hom.nfe.fazenda.gov.br/portal/webServices.aspx";

  // A part of the GTIN query's SOAP action.
  std::string ServicoGTIN = "https://dfe-servico.svrs.rs.gov.br";

  // When given, these stand for the mail provider's public ones.
  std::string OAuth2Autorizacao;
  std::string OAuth2Token;
};

// The base of TkmrNFe: its settings, folders, certificates and logs, and the printing of the DANFE. The sources are in
// custom/, a file for each heading below.
//
// Creating one reads no file, and each helper is made when an operation first needs it. A component belongs to one
// thread at a time. Its exceptions are those of kmrNFeException.h, and log themselves in DiretorioLogErro.
class TkmrCustomNFe {
 public:
  TkmrCustomNFe();
  virtual ~TkmrCustomNFe();
  TkmrCustomNFe(const TkmrCustomNFe&) = delete;
  TkmrCustomNFe& operator=(const TkmrCustomNFe&) = delete;

  // --- Settings

  static std::string Versao() { return "10.1.52.4218"; }

  TVersaoManual VersaoManual() const { return versao_manual_; }
  virtual void SetVersaoManual(TVersaoManual versao);

  // A state or "AN", in any case; anything else throws EkmrCheckParams.
  const std::string& UF() const { return uf_; }
  virtual void SetUF(std::string_view uf);
  std::string GetLocalCode() const;

  // Of the 27 states, in capitals; anything else throws EkmrNFeException.
  int ObterCodigoUF(std::string_view uf);

  std::string Name;
  int Tag = 0;

  std::string CNPJ;  // or CPF
  TAmbienteKind Ambiente = TAmbienteKind::akHomologacao;
  TModoOperacao ModoOperacao = TModoOperacao::moNormal;
  std::string CaracteresRemoverAcentos{kCaracteresComAcento};
  std::string IdCSRT;
  std::string CSRT;
  bool ValidarEsquemaAntesEnvio = false;
  bool AtualizarArquivoServidores = false;
  bool SalvarLogsEmDisco = true;  // recipient copies are made from the logs, so this switches them too

  // Becomes ckFile at the first use of the service component. A smart card is refused when a certificate is opened.
  TCertificadoKind TipoCertificado = TCertificadoKind::ckMemory;
  std::string CaminhoCertificado;  // once used, a file is not forgotten by emptying this
  std::string SenhaCertificado;

  std::string Proxy;
  std::string Usuario;  // both of the proxy
  std::string Senha;
  int TimeOut = 0;  // milliseconds; 0 for a minute

  // Servers are verified unless this is set, and the first use of the service component does not set it.
  bool IgnoreInvalidCertificates = false;

  // Saved and loaded with the others, and without effect: the PIN is a smart card's, one HTTP and TLS library serves,
  // and an address's scheme decides whether its connection is secure. The first use of the service component fills
  // an empty HttpLibs with "wininet,sbb", as earlier files hold it.
  std::string PinCode;  // encrypted in the file
  bool ConexaoSegura = false;
  bool DiagnosticMode = false;
  std::string HttpLibs;
  TEnderecos Enderecos;

  TDanfeSettings DanfeSettings;
  bool DanfeSimplificado = false;
  bool ValidarSubreport = false;
  TkmrEmailSettings EmailSettings;
  bool AnexarDanfePDF = false;
  TEntregaXML EntregaXML = TEntregaXML::exEmail;
  TAuditorSettings* AuditorSettings = nullptr;  // not owned

  TOnLogEventNFe OnLog;                // hears of each log file written
  TOnLogContentEventNFe OnLogContent;  // hears of each request and reply, written or not
  TOnCheckCertificateEventNFe OnCheckCertificate;

  // Any setting but the objects and the handlers, by its name in any case. An unknown one throws EkmrCheckParams.
  TPropriedade Propriedade(std::string_view nome);

  // --- Folders. A relative one lies under the host program's, and all are given with a final separator.

  std::string DiretorioLog();
  void SetDiretorioLog(std::string_view pasta) { diretorio_log_ = pasta; }

  // One that cannot be created gives way to "LogErro".
  std::string DiretorioLogErro();
  void SetDiretorioLogErro(std::string_view pasta);

  std::string DiretorioTemporario();
  void SetDiretorioTemporario(std::string_view pasta);

  // Both end in the folder of the manual version, such as "vm60/".
  std::string DiretorioTemplates();
  virtual void SetDiretorioTemplates(std::string_view pasta) { diretorio_templates_ = pasta; }
  std::string DiretorioEsquemas();
  void SetDiretorioEsquemas(std::string_view pasta) { diretorio_esquemas_ = pasta; }

  // --- Servers lists

  std::string ArquivoServidoresHom() const;
  void SetArquivoServidoresHom(std::string_view arquivo) { arquivo_servidores_hom_ = arquivo; }
  std::string ArquivoServidoresProd() const;
  void SetArquivoServidoresProd(std::string_view arquivo) { arquivo_servidores_prod_ = arquivo; }

  // That of the current environment, as it is now. Throws EkmrFileNotFoundException.
  std::shared_ptr<const platform::IniFile> GetServersIni();

  // Downloads the lists when one is missing or four hours old. They are replaced only when both downloads are good,
  // and no failure reaches the caller.
  void UpdateIniServidores();

  // --- Configuration file. Nothing loads it unasked. A failure of a key throws EkmrNFeConfigException.

  std::string SectionINI;

  // What SaveConfig writes to when it is given no name: the file last named, at first "nfeConfig.ini".
  TConfigINI& ConfigINI();
  void SetConfigINI(TConfigINI config) { config_ini_ = std::move(config); }

  // The name is read by GetNomeArquivoConfig. A missing file or a null content throws EkmrConfigINIException. Secrets
  // are written encrypted, and whatever else the file holds stays.
  void LoadConfig(std::string_view config_file = {});
  void LoadConfig(platform::IniFile* ini_content);
  void SaveConfig(std::string_view config_file = {});
  void SaveConfig(platform::IniFile* ini_content);

  // Both throw an EkmrNFeException for the first setting at fault.
  virtual void CheckConfig();
  void ValidarConfiguracaoEmail();

  // --- Certificates. A failure throws EkmrCertStoreException.

  // An empty list is first filled from CaminhoCertificado. Setting its text to a name checks the certificate.
  TkmrCertStringNFe& NomeCertificado();

  void CheckCertificate();
  std::string GetNomeCertificadoViaCaminho(std::string_view caminho, std::string_view senha);
  platform::TDateTime GetVencimentoCertificado();
  platform::TDateTime GetValidadeInicialCertificado();

  // A null list throws EkmrCheckParams.
  void ListarCertificados(platform::StringList* lista);
  bool RemoverCertificado(std::string_view certificate_name);

  // --- XML

  // By the XSD that the text names in schemaLocation, or else that of the command in "Mapping.txt". Throws
  // EkmrSchemaValidationException, and leaves the violations in ErrosKestrum.
  void ValidarEsquemaXml(std::string_view xml, std::string_view comando);
  platform::StringList ErrosKestrum;

  // From Base64 of gzip. Throws EkmrNFeDescompactarXMLException.
  std::string DescompactarXMLZip(std::string_view xml);

  // Does nothing, and gives the empty text.
  static std::string AuditarXml(std::string_view xml, std::string_view delimitador, std::string_view servidor,
                                bool exibir_regra, bool exibir_html, std::string_view params);

  // --- Printing

  // `lote_notas` is XML or a file: notes, a note with its cancellation, a cancellation alone, or summaries. An empty
  // `arquivo_modelo` takes the template of DanfeSettings, and `num_lote` is not used.
  void ImprimirDanfe(std::string_view num_lote, std::string_view lote_notas, std::string_view arquivo_modelo = {},
                     std::string_view impressora = {});
  void VisualizarDanfe(std::string_view num_lote, std::string_view lote_notas, std::string_view arquivo_modelo = {});
  void EditarModeloDanfe(std::string_view num_lote, std::string_view lote_notas, std::string_view arquivo_modelo = {});

  // `formato` 2 is HTML and any other PDF. The note of a third party is printed without our logo.
  void ExportarDanfe(std::string_view num_lote, std::string_view lote_notas, std::string_view arquivo_modelo,
                     int formato, std::string_view exportar_para_arquivo, bool cnpj_de_terceiro = false);

  // Forecasts, from the XML of notes that are not yet authorised. The export is always a PDF.
  void PreverDanfe(std::string_view lote_notas, std::string_view arquivo_modelo = {});
  void ExportarPreverDanfe(std::string_view lote_notas, std::string_view arquivo_modelo,
                           std::string_view local_nome_arquivo);

  // Prints every "*.xml" in and below a folder or, given an existing folder to export to, writes a PDF of each there.
  // Linked files count as any other; a linked folder is not entered, and is named in the log. A file that fails is only
  // logged.
  void ImprimirDanfeXmlDiretorio(std::string_view diretorio_xml, std::string_view arquivo_modelo,
                                 std::string_view exportar_arquivo_para, std::string_view impressora = {});

  // Hands the document, its template and its stamp to the print driver.
  void PreparaImpressao(std::string_view lote_notas, std::string_view arquivo_modelo, bool cnpj_de_terceiro = false);

  // Stands for the save dialog of an export without a file. An empty answer, or no handler, cancels the export.
  std::function<std::string(std::string_view extensao_padrao, std::string_view filtro)> OnEscolherArquivo;

 protected:
  // Runs the action, and throws any failure again as an E with the prefix before its message.
  template <class E, class Acao>
  auto FalhandoComo(std::string_view prefixo, const Acao& acao) {
    return Proteger<E>(std::string(prefixo) + "%s", DiretorioLogErro(), acao);
  }

  // A handler for a helper, which calls the caller's own, with whatever state that holds, and not a copy of it.
  template <class Handler>
  static Handler PorReferencia(const Handler& handler) {
    return handler ? Handler(std::cref(handler)) : Handler();
  }

  // Writes to the error log a failure that does not stop the operation.
  void RegistrarFalha(std::string_view mensagem);

  // --- Helpers. Each is handed the current settings on every call.

  vornalt::TkmrVornalt& GetVornalt();
  vornalt::TkmrVornaltUtils& GetUtils();
  TkmrNFeDanfe& GetDanfeNFe();

  TkmrNFeEventos& GetNFeEventos();

  // Both throw EkmrNFeConfigException unless the current environment has its servers list.
  TkmrNFEInterface& GetInterfaceNFe();
  TkmrNFeEventos& GetNFeEventosConferido();

  // Takes back the tokens, which the service component may have renewed.
  void AtualizarTokensEmail();

  // --- Settings

  virtual std::vector<TPropriedade> Propriedades();

  // --- Folders

  // Puts the folder of that manual version in place of the one that the path may have.
  virtual std::string AjustarDiretorioVersao(std::string diretorio, TVersaoManual versao);
  virtual std::string GetDiretorioTemplatesUF();

  // A file of the state's folder up to manual 5.0, and a built-in text from then on.
  std::string LoadTemplate(std::string_view nome);

  // The folder with a final separator, created with its parents. An empty one is `padrao` of the host's folder.
  static std::string CriarPasta(std::string_view pasta, std::string_view padrao = {});

  // Whether the folder is there, or could be created in a parent that is.
  static bool GarantirPasta(std::string_view pasta);

  // --- Servers lists

  std::string ArquivoServidores() const;  // of the current environment

  // --- Configuration file

  virtual void ReadConfig(platform::IniFile& ini);
  virtual void WriteConfig(platform::IniFile& ini);

  // --- XML

  virtual std::string GetNamespaceNFe();
  std::string GetXsdDoComando(std::string_view comando);

  // The name of a file as it is; any other text without its byte-order mark and with its ampersands repaired.
  static std::string PrepararXml(std::string_view xml);

  // --- Logs

  // Gives the log's bare name, which is a new one unless `file_name` is given.
  std::string SaveLog(std::string_view conteudo, std::string_view kind, std::string_view id,
                      std::string_view file_name = {});

  // DiretorioLog, created with its parents, or an E.
  template <class E>
  std::string CriarDiretorioLog() {
    try {
      return CriarPasta(DiretorioLog());
    } catch (const platform::EInOutError&) {
      throw E(platform::Fmt("Diretório de log não pode ser criado ou está vazio: %s", DiretorioLog()),
              DiretorioLogErro());
    }
  }

  // --- Printing

  virtual void FillDanfeParams(bool cnpj_de_terceiro);
  virtual std::string GetDanfeTemplatePath(std::string_view descricao, std::string_view modelo,
                                           std::string_view padrao);
  void DefinirModelo(std::string_view arquivo_modelo);
  void AplicarModeloDanfe(std::string_view arquivo_modelo, std::string_view xml);
  std::string ArquivoDeSaida(std::string_view arquivo) const;
  TkmrNFeDanfe& DanfeComParametros();

  // Does nothing without a file.
  void Exportar(std::string_view arquivo);

  platform::StringList print_settings_;
  TNFeData nfe_data_;
  std::string diretorio_templates_;  // both as set
  std::string diretorio_esquemas_;

 private:
  void AplicarConfiguracoesEmail();
  void AplicarConfiguracoesHttp();
  void AjustarInterfaceNFe();
  void NomeCertificadoSetText(std::string_view text);
  std::string PastaDaVersao(std::string& pasta, std::string_view padrao);
  std::vector<TChaveINI> ChavesGerais();
  void GravarCertificado(platform::IniFile& ini);
  void AplicarTipoDoDocumento(std::string_view arquivo_modelo, std::string_view xml);
  void ConferirCancelamento(std::string_view xml);
  void PrepararPrevisao(std::string_view lote_notas, std::string_view arquivo_modelo);

  TVersaoManual versao_manual_ = TVersaoManual::vm60;
  std::string uf_;
  std::string diretorio_log_;
  std::string diretorio_log_erro_;
  std::string diretorio_temporario_;
  std::string arquivo_servidores_hom_;
  std::string arquivo_servidores_prod_;
  TkmrCertStringNFe nome_certificado_;
  std::optional<TConfigINI> config_ini_;

  // Later ones refer to earlier ones.
  std::unique_ptr<vornalt::TkmrVornalt> vornalt_;
  std::unique_ptr<vornalt::TkmrVornaltUtils> utils_;
  std::unique_ptr<TkmrNFeDanfe> danfe_;
  std::unique_ptr<TkmrNFEInterface> interface_;
  std::unique_ptr<TkmrNFeEventos> eventos_;
};

}  // namespace kmr::nfe
