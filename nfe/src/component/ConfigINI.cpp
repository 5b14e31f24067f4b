#include "nfe/src/component/ConfigINI.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/utils/Pastas.h"
#include "platform/crypto/CryptoError.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

std::string GetNomeArquivoConfig(std::string_view nome) {
  constexpr std::string_view kArquivoPadrao = "nfeConfig.ini";
  if (FileExists(nome)) return ExpandFileName(nome);
  const std::string pasta = ExtractFilePath(nome);
  if (DirectoryExists(nome)) return Concat(pasta, kArquivoPadrao);

  const std::string arquivo = ExtractFileName(nome);
  if (!arquivo.empty() && DirectoryExists(pasta)) return std::string(nome);
  std::string ao_lado = GetDiretorioAtual() + arquivo;
  if (!arquivo.empty() && (pasta.empty() || FileExists(ao_lado))) return ao_lado;
  return Concat(GetDiretorioAtual(), kArquivoPadrao);
}

IniFile TConfigINI::Ler() const { return file_name_.empty() ? memoria_ : *IniFile::Load(file_name_); }

void TConfigINI::Gravar(const IniFile& conteudo) {
  if (file_name_.empty()) {
    memoria_ = conteudo;
  } else {
    conteudo.Save(file_name_);
  }
}

namespace {

// A file may hold several secrets, and the user has to know which one to type again.
std::string Decifrar(std::string_view secao, std::string_view chave, std::string_view texto) {
  try {
    return TkmrVornaltUtils::Decrypt(texto);
  } catch (const ECryptoError& erro) {
    throw ECryptoError(Fmt("[%s] %s: %s", secao, chave, erro.Message()));
  }
}

}  // namespace

void LerChaves(const IniFile& ini, std::string_view secao, const std::vector<TChaveINI>& chaves) {
  for (const auto& [valor, padrao, secreta] : chaves) {
    std::optional<std::string> texto = ini.Find(secao, valor.nome);
    if (!texto || (valor.numerica && !TryStrToInt(*texto))) texto = padrao ? *padrao : valor.ler();
    valor.definir(secreta ? Decifrar(secao, valor.nome, *texto) : *texto);
  }
}

void GravarChaves(IniFile& ini, std::string_view secao, const std::vector<TChaveINI>& chaves) {
  for (const TChaveINI& chave : chaves) {
    const std::string texto = chave.valor.ler();
    ini.WriteString(secao, chave.valor.nome, chave.secreta ? TkmrVornaltUtils::Encrypt(texto) : texto);
  }
}

}  // namespace kmr::nfe
