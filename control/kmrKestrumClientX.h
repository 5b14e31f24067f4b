#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/kmrService.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::platform {
struct HttpRequest;
}

namespace kmr::control {

enum class TEstagio : std::int32_t { esProducao = 1, esTeste = 2 };
enum class TResposta : std::int32_t { trTexto = 0, trJSON = 1 };
enum class TLinguagem : std::int32_t { tlHTML = 0, tlJavaScript = 1 };
enum class TModoOperacao : std::int32_t { moLocal = 0, moCliente = 1 };

// The settings file in the host program's folder, and the control's sections of it.
inline constexpr std::string_view kArquivoConfig = "NfeConfig.ini";
inline constexpr std::string_view kSecaoNFe = "KestrumNFe";
inline constexpr std::string_view kSecaoLocal = "KestrumLocal";
inline constexpr std::string_view kChaveSenhaCertificado = "SenhaCertificado";  // of the second section

// The validation control, as an ordinary class; automation/ exposes its members one for one, and docs/control.md
// describes them. An object is for one thread at a time, and any number of objects may work at once.
class TkmrKestrumClientX {
 public:
  TkmrKestrumClientX();
  ~TkmrKestrumClientX();

  // --- The server

  std::string Login;
  std::string Senha;  // LoadConfig leaves it scrambled

  // Reads as the built-in address while it is empty.
  std::string Servidor() const;
  void SetServidor(std::string_view servidor) { servidor_ = servidor; }

  // Only the download of rules goes through the proxy, and only when the port is not 0.
  std::string ServidorProxy;
  std::string UsuarioProxy;
  std::string SenhaProxy;
  int PortaProxy = 0;

  int TimeOut = 120000;  // milliseconds, for each request

  // LoadConfig and ValidarXml put both back to 1.
  int CodigoProduto = 1;
  TEstagio Estagio = TEstagio::esProducao;

  // --- The answer and its page

  TResposta TipoResposta = TResposta::trTexto;
  std::string TotalRejeicao;  // in decimal, of the last answer

  TLinguagem LinguagemResposta = TLinguagem::tlJavaScript;
  std::string TemplateHtml;  // a template's text; when empty, the template is a file
  std::string HtmlBaseUrl;   // at first, the host program's folder
  int HeigthHtml = 500;
  int WidthHtml = 1008;

  bool ExibirRegrasValidacao = false;

  // --- Local mode

  bool AtualizarRegrasAutomaticamente = true;

  TModoOperacao ModoOperacao() const { return modo_operacao_; }
  void SetModoOperacao(TModoOperacao modo);  // throws for a value that is neither

  // A folder gets a final separator. The first three setters throw for one that is empty or does not exist, and even
  // then keep it, as given.
  const std::string& DiretorioEsquemas() const { return diretorio_esquemas_; }
  const std::string& DiretorioTemplates() const { return diretorio_templates_; }
  const std::string& DiretorioRegras() const { return diretorio_regras_; }
  const std::string& DiretorioLogErro() const { return diretorio_log_erro_; }
  void SetDiretorioEsquemas(std::string_view diretorio);
  void SetDiretorioTemplates(std::string_view diretorio);
  void SetDiretorioRegras(std::string_view diretorio);
  void SetDiretorioLogErro(std::string_view diretorio);

  // --- Operations

  // An empty name means kArquivoConfig. Both throw EkmrKestrumClientConfigException when the file does not exist. A
  // key that fails ends the load, with those before it applied.
  void LoadConfig(std::string_view confi_ini);
  void SaveConfig(std::string_view confi_ini) const;

  // The report on a note or a batch, in XML, TX2 or REC. Throws EkmrKestrumClientXMLVazioException for an empty text
  // and EkmrKestrumClientValidarException for any other failure, as a text that passes the bound of
  // platform/runtime/Input.h.
  std::string ValidarXml(std::string_view xml, std::string_view delimitador);

  // Stores the server's rules in "regras.txt". A failure throws only when there are no stored rules to go on with.
  void DownloadRegras() const { BaixarScript(); }

  // Of the last validation in local mode: the packages that judged its notes, and those in force on their days. The
  // automation interface does not have them.
  const service::TPacotesDoLote& PacotesLocais() const { return pacotes_locais_; }

  // Shows a JSON report as a page. Throws EkmrKestrumClientException, or EkmrKestrumClientTransformarEmHTMLException.
  void ShowHtml(std::string_view json) const;

 private:
  std::string BuildPostBody(std::string_view documento);
  void FixarProdutoEEstagio();
  platform::HttpRequest NovoPost(std::string_view endereco, std::string_view corpo) const;
  std::string ValidarNoServidor(std::string_view documento);
  std::string ValidarLocalmente(std::string_view documento);
  std::string BaixarScript() const;
  std::string ScriptGuardado() const;
  std::string SenhaDoCertificado() const;

  TModoOperacao modo_operacao_ = TModoOperacao::moCliente;  // next to the two switches, so that they leave no hole
  service::TkmrService service_;                            // keeps the validation service of local mode started
  std::string servidor_;
  std::string diretorio_esquemas_;
  std::string diretorio_templates_;
  std::string diretorio_regras_;
  std::string diretorio_log_erro_;
  std::string arquivo_regras_;
  std::string arquivo_config_;  // the one last loaded
  service::TPacotesDoLote pacotes_locais_;
};

}  // namespace kmr::control
