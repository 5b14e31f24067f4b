/*
 * Finds the configuration file and moves settings between an INI text and live fields. A table of
 * TChaveINI rows drives both ways: LerChaves takes the text of each key, or its default, decrypts
 * it if secret and hands it to the row's setter, while GravarChaves asks the getter and writes the
 * result back. Lists are spread over numbered keys by GravarLista and joined again by LerLista.
 * TConfigINI supplies the IniFile and keeps it in memory when it has no file name.
 */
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
  // A file that does not exist yet is accepted when its folder does, so that a save can create it:
  // "dados/nova.ini" is returned as given if "dados" exists.
  if (!arquivo.empty() && DirectoryExists(pasta)) return std::string(nome);
  std::string ao_lado = GetDiretorioAtual() + arquivo;
  // A bare name such as "nova.ini" goes to the current directory even if absent there. With a
  // folder that does not exist, the file has to be found there, or the default name is used.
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
    // The error keeps its type, so callers that catch ECryptoError still do, and gains the section
    // and key.
    throw ECryptoError(Fmt("[%s] %s: %s", secao, chave, erro.Message()));
  }
}

std::string ChaveDaLinha(std::string_view chave, std::size_t linha) {
  return linha == 1 ? std::string(chave) : Concat(chave, std::to_string(linha));
}

// The list ends at the first further key that is absent or empty.
std::optional<std::string> LerLista(const IniFile& ini, std::string_view secao, std::string_view chave) {
  std::optional<std::string> texto = ini.Find(secao, chave);
  if (!texto) return texto;
  for (std::size_t linha = 2;; ++linha) {
    // With A under "Nome", B under "Nome2" and nothing under "Nome3", the result is A and B joined
    // by a line break.
    const std::string seguinte = ini.ReadString(secao, ChaveDaLinha(chave, linha));
    if (seguinte.empty()) return texto;
    texto->append(kCrLf).append(seguinte);
  }
}

// Keys of lines that the list no longer has are emptied, or they would come back on the next load. Empty lines go,
// since they would end it.
void GravarLista(IniFile& ini, std::string_view secao, std::string_view chave, std::string_view texto) {
  std::vector<std::string_view> linhas = SplitLines(texto);
  std::erase_if(linhas, [](std::string_view linha) { return TrimView(linha).empty(); });
  ini.WriteString(secao, chave, linhas.empty() ? "" : linhas.front());
  std::size_t linha = 2;
  for (; linha <= linhas.size(); ++linha) ini.WriteString(secao, ChaveDaLinha(chave, linha), linhas[linha - 1]);
  // The count goes on from the line after the last one written. If three lines shrink to one, the
  // keys numbered 2 and 3 are emptied, and the first absent key stops the loop.
  for (; ini.Find(secao, ChaveDaLinha(chave, linha)); ++linha) ini.WriteString(secao, ChaveDaLinha(chave, linha), "");
}

}  // namespace

void LerChaves(const IniFile& ini, std::string_view secao, const std::vector<TChaveINI>& chaves) {
  for (const auto& [valor, padrao, secreta, lista] : chaves) {
    std::optional<std::string> texto = lista ? LerLista(ini, secao, valor.nome) : ini.Find(secao, valor.nome);
    // A numeric key with unreadable text is treated like an absent one, so "TimeOut=abc" gives the
    // default. Under kAtual the value held is read and set again. Texts of enumerations are not
    // screened here and reach their converter as they are.
    if (!texto || (valor.numerica && !TryStrToInt(*texto))) texto = padrao ? *padrao : valor.ler();
    valor.definir(secreta ? Decifrar(secao, valor.nome, *texto) : *texto);
  }
}

void GravarChaves(IniFile& ini, std::string_view secao, const std::vector<TChaveINI>& chaves) {
  for (const TChaveINI& chave : chaves) {
    const std::string texto = chave.valor.ler();
    if (chave.lista)
      GravarLista(ini, secao, chave.valor.nome, texto);
    else
      ini.WriteString(secao, chave.valor.nome, chave.secreta ? TkmrVornaltUtils::Encrypt(texto) : texto);
  }
}

}  // namespace kmr::nfe
