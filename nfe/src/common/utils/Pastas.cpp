#include "nfe/src/common/utils/Pastas.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

std::string ComBarraFinal(std::string path) {
  IncluirBarraFinal(path);
  return path;
}

}  // namespace

bool DiretorioExiste(std::string_view path) {
  std::error_code erro;
  return std::filesystem::is_directory(ResolvePath(path), erro) || erro == std::errc::permission_denied;
}

void IncluirBarraFinal(std::string& path) {
  if (DirectoryExists(path)) path = WithTrailingSeparator(path);
}

bool CaminhoAbsoluto(std::string_view path) {
  const bool tem_unidade = path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
  return tem_unidade || path.starts_with('/') || path.starts_with("\\\\");
}

std::string GetDiretorioAtual(std::string_view path_log) {
  std::string pasta = HostFolder();
  if (!DiretorioExiste(pasta)) {
    throw EkmrNFeDirNotFoundException("Não foi possível encontrar o Diretório Atual: " + pasta, path_log);
  }
  return pasta;
}

std::string ResolverCaminhoExecutavel(std::string_view path) {
  if (!CaminhoAbsoluto(path)) {
    const std::string candidato = ResolvePath(Concat(GetDiretorioAtual(), path));
    if (FileExists(candidato) || DirectoryExists(candidato)) return ComBarraFinal(candidato);
  }
  return ComBarraFinal(std::string(path));
}

std::string ResolverCaminho(std::string_view caminho) {
  if (caminho.empty() || CaminhoAbsoluto(caminho)) return ComBarraFinal(std::string(caminho));
  return ComBarraFinal(ResolvePath(Concat(GetDiretorioAtual(), caminho)));
}

void RemoverPastaVersaoManual(std::string& path) {
  const std::string com_barras = ReplaceAll(path, "\\", "/");
  for (const std::string_view pasta : {"/VM30", "/VM40", "/VM50", "/VM60"}) {
    if (const std::size_t posicao = FindText(com_barras, pasta); posicao != kNotFound) {
      path.resize(posicao);
      break;
    }
  }
  IncluirBarraFinal(path);
}

std::string ForaDaPastaDoManual(std::string pasta, std::string_view nome) {
  RemoverPastaVersaoManual(pasta);
  return JoinPath(pasta, nome);
}

namespace {

// A user's own folder: the real folders walked, and those that the walk is in.
struct PastasReais {
  std::set<std::filesystem::path> percorridas;
  std::vector<std::filesystem::path> abertas;
};

void Percorrer(const std::string& pasta, std::string_view mascara, bool recursivo, StringList& lista,
               StringList* pastas_ligadas, PastasReais* reais) {
  std::vector<std::string> arquivos = ListFiles(pasta, mascara);
  if (reais) {
    std::ranges::move(ListBrokenLinks(pasta, mascara), std::back_inserter(arquivos));
    std::ranges::sort(arquivos);
  }
  for (const std::string& nome : arquivos) {
    const std::string arquivo = JoinPath(pasta, nome);
    if (reais || !std::filesystem::is_symlink(ResolvePath(arquivo))) lista.Add(arquivo);
  }
  if (!recursivo) return;
  std::vector<std::string> subpastas = ListFolders(pasta);
  if (reais) {
    std::ranges::move(ListFolderLinks(pasta), std::back_inserter(subpastas));
    std::ranges::sort(subpastas);
  }
  for (const std::string& nome : subpastas) {
    const std::string subpasta = JoinPath(pasta, nome);
    if (!reais) {
      Percorrer(subpasta, mascara, true, lista, nullptr, nullptr);
      continue;
    }
    const std::filesystem::path real = std::filesystem::canonical(ResolvePath(subpasta));
    if (std::ranges::find(reais->abertas, real) != reais->abertas.end()) {
      pastas_ligadas->Add(subpasta);
    } else if (reais->percorridas.insert(real).second) {
      reais->abertas.push_back(real);
      Percorrer(subpasta, mascara, true, lista, pastas_ligadas, reais);
      reais->abertas.pop_back();
    }
  }
}

}  // namespace

void PercorrerPastas(std::string_view pasta, std::string_view mascara, bool recursivo, StringList& lista,
                     std::string_view path_log, StringList* pastas_ligadas) {
  try {
    std::optional<PastasReais> reais;
    if (pastas_ligadas && DirectoryExists(pasta)) {
      const std::filesystem::path raiz = std::filesystem::canonical(ResolvePath(pasta));
      reais.emplace(PastasReais{.percorridas = {raiz}, .abertas = {raiz}});
    }
    Percorrer(std::string(pasta), mascara, recursivo, lista, pastas_ligadas, reais ? &*reais : nullptr);
  } catch (const std::exception& erro) {
    throw EkmrNFeException(Concat("Não foi possível percorrer os arquivos das pastas ", erro.what()), path_log);
  }
}

std::string LerArquivoDeTemplate(std::string_view arquivo, std::string_view path_log) {
  if (FileExists(arquivo)) return ReadTextFile(arquivo);
  throw EkmrTemplateNotFoundException(Fmt("Arquivo de template não encontrado: %s", arquivo), path_log);
}

void SalvarLinhas(std::string_view arquivo, std::string_view texto, TCodificacao codificacao) {
  if (const std::string pasta = ExtractFilePath(arquivo); !pasta.empty()) ForceDirectories(pasta);
  WriteFile(arquivo, Concat(codificacao == TCodificacao::TUTF8Encoding ? kUtf8Bom : "", StringList(texto).Text()));
}

}  // namespace kmr::nfe
