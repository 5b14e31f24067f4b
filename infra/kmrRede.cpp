#include "infra/kmrRede.h"

#include <mutex>
#include <thread>

#include "infra/kmrUtils.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr {

using namespace platform;

namespace {

constexpr int kBadNetworkPath = 53;

constexpr std::pair<int, std::string_view> kConnectionErrors[] = {
    {5, "Acesso Negado."},
    {kBadNetworkPath, "Caminho não encontrado ou inválido ou computador da rede desligado."},
    {66, "Tipo de dispositivo local ou recurso inválido."},
    {170, "Rede congestionada."},
    {1200, "Letra atribuída a unidade já é reservada ou inválida."},
    {1202, "Um mapeamento com esta letra já existe."},
    {1203, "Rede ou caminho não encontrado ou inválido."},
    {1204, "Provedor não encontrado ou inválido."},
    {1205, "Não foi possível abrir o perfil."},
    {1206, "Perfil do usuário não encontrado ou inválido."},
    {1208, "Ocorreu um Erro específico na rede."},
    {1326, "Usuario ou Senha incorretos."},
    {2138, "Rede não encontrada ou fora do ar."},
};

class MountedFolders : public IShareProvider {
 public:
  int Connect(const TShare& share) override { return IsConnected(share) ? 0 : kBadNetworkPath; }
  void Disconnect(const TShare&) override {}
  bool IsConnected(const TShare& share) override { return DirectoryExists(share.path); }
};

std::mutex provider_lock;
std::shared_ptr<IShareProvider> replaced_provider;

std::shared_ptr<IShareProvider> Provider() {
  const std::lock_guard lock(provider_lock);
  return replaced_provider ? replaced_provider : std::make_shared<MountedFolders>();
}

}  // namespace

void SetShareProvider(std::shared_ptr<IShareProvider> provider) {
  const std::lock_guard lock(provider_lock);
  replaced_provider = std::move(provider);
}

void TkmrRede::SetUnidade(std::string_view unidade) {
  if (Length(unidade) > 1) throw EkmrRedeException("Informe somente uma letra para mapear a unidade.");
  unidade_ = unidade;
}

void TkmrRede::SetPath(std::string_view path) {
  if (!path.empty() && IsPathSeparator(path.back())) path.remove_suffix(1);
  path_ = path;
}

void TkmrRede::LoadConfig() {
  for (const std::string_view name : {"nfeconfig.ini", "Brisvale.ini"}) {
    const std::string file = Concat(GetWorkingDirectory(), name);
    if (!FileExists(file)) continue;
    const auto settings = IniFile::Load(file);
    SetPath(settings->ReadString("REDE", "DIRETORIO"));
    SetUnidade(settings->ReadString("REDE", "UNIDADE"));
    Usuario = settings->ReadString("REDE", "USUARIO");
    Senha = settings->ReadString("REDE", "SENHA");
    return;
  }
}

void TkmrRede::CheckParams() const {
  if (unidade_.empty()) throw EkmrRedeException("A unidade nao foi informada.");
  if (path_.empty()) throw EkmrRedeException("O caminho da rede nao foi informado.");
}

TShare TkmrRede::Share() const {
  if (Usuario.empty() || Senha.empty()) return {.drive = unidade_ + ":", .path = path_};
  return {.drive = unidade_ + ":", .path = path_, .user = Usuario, .password = Senha};
}

void TkmrRede::Conectar() const {
  CheckParams();
  const int result = Provider()->Connect(Share());
  for (const auto& [code, text] : kConnectionErrors) {
    if (code == result) throw EkmrRedeException(Fmt("Error %d %s", code, text));
  }
}

void TkmrRede::Desconectar() const {
  CheckParams();
  Provider()->Disconnect(Share());
}

bool TkmrRede::CheckarUnidade() const { return Provider()->IsConnected(Share()); }

const TPropertyList& TkmrRede::PublishedProperties() const {
  static const TPropertyList kProperties = {
      Published("Unidade", &TkmrRede::Unidade, &TkmrRede::SetUnidade),
      Published("Path", &TkmrRede::Path, &TkmrRede::SetPath),
      Published("Usuario", &TkmrRede::Usuario),
      Published("Senha", &TkmrRede::Senha),
  };
  return kProperties;
}

void EnsureNetworkDrive(std::chrono::milliseconds time_out) {
  TkmrRede rede;
  rede.LoadConfig();
  if (rede.Unidade().empty() || rede.Path().empty() || rede.CheckarUnidade()) return;

  rede.Conectar();
  const auto deadline = std::chrono::steady_clock::now() + time_out;
  while (!rede.CheckarUnidade()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw EkmrRedeException("Timeout(30s)! A conexão de rede ainda não foi reestabelecida.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace kmr
