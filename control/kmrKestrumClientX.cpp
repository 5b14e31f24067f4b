// The control's life, its properties and its settings file.

#include "control/kmrKestrumClientX.h"

#include "control/RegrasLocais.h"
#include "control/kmrKestrumClientException.h"
#include "infra/kmrCriptografia.h"
#include "infra/kmrUtils.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::control {

using namespace platform;

namespace {

constexpr std::string_view kServidorPadrao = "http://" KESTRUM_SERVER_HOST ":8181/kestrumgui/validar";

constexpr TStartUpStep kSteps[] = {SingletonStep<TkmrRegrasLocaisSingleton>()};
constinit TLifecycle lifecycle(kSteps);

void CheckDiretorio(std::string_view propriedade, std::string_view diretorio) {
  if (diretorio.empty()) throw Exception(Fmt("O %s não pode ser vazio", propriedade));
  if (!DirectoryExists(diretorio)) throw Exception(Fmt("O diretório \"%s\" não existe", diretorio));
}

void GuardarDiretorio(std::string& campo, std::string_view propriedade, std::string_view diretorio) {
  campo = diretorio;
  CheckDiretorio(propriedade, campo);
  EnsureTrailingBackslash(campo);
}

std::string ResolveIniPath(std::string_view confi_ini) {
  if (confi_ini.empty()) return GetWorkingDirectory().append(kArquivoConfig);
  const std::string expandido = ExpandWorkingPath(confi_ini);
  return FileExists(expandido) ? expandido : std::string(confi_ini);
}

std::string ArquivoIni(std::string_view confi_ini) {
  std::string arquivo = ResolveIniPath(confi_ini);
  if (!FileExists(arquivo)) throw EkmrKestrumClientConfigException(Fmt("Arquivo INI não encontrado: %s", arquivo));
  return arquivo;
}

template <class Enum>
Enum LerEnumeracao(const std::string& texto, Enum padrao) {
  return texto.empty() ? padrao : static_cast<Enum>(StrToInt(texto));
}

}  // namespace

TkmrKestrumClientX::TkmrKestrumClientX() : HtmlBaseUrl(HostFolder()) { lifecycle.Acquire(); }

TkmrKestrumClientX::~TkmrKestrumClientX() { lifecycle.Release(); }

std::string TkmrKestrumClientX::Servidor() const {
  return std::string(servidor_.empty() ? kServidorPadrao : servidor_);
}

void TkmrKestrumClientX::SetModoOperacao(TModoOperacao modo) {
  if (modo != TModoOperacao::moLocal && modo != TModoOperacao::moCliente) throw Exception("Modo de operação inválido.");
  modo_operacao_ = modo;
}

void TkmrKestrumClientX::SetDiretorioEsquemas(std::string_view diretorio) {
  GuardarDiretorio(diretorio_esquemas_, "DiretorioEsquemas", diretorio);
}

void TkmrKestrumClientX::SetDiretorioTemplates(std::string_view diretorio) {
  GuardarDiretorio(diretorio_templates_, "DiretorioTemplates", diretorio);
}

void TkmrKestrumClientX::SetDiretorioRegras(std::string_view diretorio) {
  GuardarDiretorio(diretorio_regras_, "DiretorioRegras", diretorio);
  arquivo_regras_ = Concat(diretorio_regras_, kArquivoRegras);
}

void TkmrKestrumClientX::SetDiretorioLogErro(std::string_view diretorio) {
  diretorio_log_erro_ = diretorio;
  EnsureTrailingBackslash(diretorio_log_erro_);
}

void TkmrKestrumClientX::FixarProdutoEEstagio() {
  CodigoProduto = 1;
  Estagio = TEstagio::esProducao;
}

void TkmrKestrumClientX::LoadConfig(std::string_view confi_ini) {
  arquivo_config_ = ExpandFileName(ArquivoIni(confi_ini));
  const auto ini = IniFile::Load(arquivo_config_);
  const auto nfe = [&](std::string_view chave) { return ini->ReadString(kSecaoNFe, chave); };
  const auto local = [&](std::string_view chave) { return ini->ReadString(kSecaoLocal, chave); };

  TipoResposta = LerEnumeracao(nfe("TipoResposta"), TResposta::trTexto);
  LinguagemResposta = LerEnumeracao(nfe("LinguagemResposta"), TLinguagem::tlJavaScript);
  SetDiretorioRegras(local("DiretorioRegras"));
  SetDiretorioTemplates(local("DiretorioTemplates"));
  SetDiretorioEsquemas(local("DiretorioEsquemas"));
  SetDiretorioLogErro(local("DiretorioLogErro"));
  Login = nfe("Login");
  Senha = TkmrCriptografia::Encrypt(nfe("Senha"));
  SetServidor(nfe("Servidor"));
  ServidorProxy = nfe("ServidorProxy");
  PortaProxy = ini->ReadInteger(kSecaoNFe, "PortaProxy", 0);
  UsuarioProxy = nfe("UsuarioProxy");
  SenhaProxy = DecryptSecret(nfe("SenhaProxy"));
  FixarProdutoEEstagio();
  ExibirRegrasValidacao = nfe("ExibirRegrasValidacao") != "0";
  AtualizarRegrasAutomaticamente = nfe("AtualizarRegrasAutomaticamente") != "0";
}

void TkmrKestrumClientX::SaveConfig(std::string_view confi_ini) const {
  const std::string arquivo = ArquivoIni(confi_ini);
  IniFile ini = *IniFile::Load(arquivo);
  ini.WriteString(kSecaoNFe, "Login", Login);
  ini.WriteString(kSecaoNFe, "Senha", TkmrCriptografia::Encrypt(Senha));
  ini.WriteString(kSecaoNFe, "Servidor", Servidor());
  ini.WriteString(kSecaoNFe, "ServidorProxy", ServidorProxy);
  ini.WriteInteger(kSecaoNFe, "PortaProxy", PortaProxy);
  ini.WriteString(kSecaoNFe, "UsuarioProxy", UsuarioProxy);
  ini.WriteString(kSecaoNFe, "SenhaProxy", EncryptSecret(SenhaProxy));
  ini.WriteInteger(kSecaoNFe, "CodigoProduto", CodigoProduto);
  ini.WriteInteger(kSecaoNFe, "Estagio", static_cast<int>(Estagio));
  ini.WriteInteger(kSecaoNFe, "TipoResposta", static_cast<int>(TipoResposta));
  ini.WriteInteger(kSecaoNFe, "LinguagemResposta", static_cast<int>(LinguagemResposta));
  ini.WriteBool(kSecaoNFe, "ExibirRegrasValidacao", ExibirRegrasValidacao);
  ini.WriteBool(kSecaoNFe, "AtualizarRegrasAutomaticamente", AtualizarRegrasAutomaticamente);
  ini.WriteString(kSecaoLocal, "DiretorioRegras", diretorio_regras_);
  ini.WriteString(kSecaoLocal, "DiretorioEsquemas", diretorio_esquemas_);
  ini.WriteString(kSecaoLocal, "DiretorioTemplates", diretorio_templates_);
  ini.WriteString(kSecaoLocal, "DiretorioLogErro", diretorio_log_erro_);
  ini.Save(arquivo);
}

// It is no property, and a client that sets the folders by hand loads no file; then the default one has it.
std::string TkmrKestrumClientX::SenhaDoCertificado() const {
  const std::string arquivo = arquivo_config_.empty() ? ResolveIniPath("") : arquivo_config_;
  return IniFile::Load(arquivo)->ReadString(kSecaoLocal, kChaveSenhaCertificado);
}

}  // namespace kmr::control
