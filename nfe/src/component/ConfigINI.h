#pragma once

// The configuration file: where it lives, and how a table of keys is read from it and written to it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nfe/src/component/Propriedade.h"
#include "platform/runtime/IniFile.h"

namespace kmr::nfe {

// The file that a name stands for: "nfeConfig.ini" of the host program's folder when it is empty, that of a folder,
// or the file itself. A folder without its final separator stands for its parent.
std::string GetNomeArquivoConfig(std::string_view nome);

// Settings in a file or, without a file name, in memory.
class TConfigINI {
 public:
  explicit TConfigINI(std::string file_name = {}) : file_name_(std::move(file_name)) {}

  const std::string& FileName() const { return file_name_; }

  // A file is read as it is now; a missing one is empty.
  platform::IniFile Ler() const;
  void Gravar(const platform::IniFile& conteudo);

 private:
  std::string file_name_;
  platform::IniFile memoria_;
};

struct TChaveINI {
  TPropriedade valor;                      // its name is the key
  std::optional<std::string> padrao = "";  // for an absent key; kAtual keeps the value held
  bool secreta = false;                    // stored encrypted, and read either way
  bool lista = false;                      // a text of lines; see Lista
};

inline constexpr std::nullopt_t kAtual = std::nullopt;

inline TChaveINI Segredo(TPropriedade valor) { return {.valor = std::move(valor), .secreta = true}; }

// A text of several lines, which a value cannot hold: its first line is stored under the key, so that a text of one
// line is a plain value of the file, and each further line under the key followed by its number, from 2, up to the
// first that is absent or empty. Empty lines are not kept.
//
//   NomeCertificado=Empresa A
//   NomeCertificado2=Empresa B
inline TChaveINI Lista(TPropriedade valor) { return {.valor = std::move(valor), .lista = true}; }

// In the order of the table, so a failure leaves the keys before it applied.
void LerChaves(const platform::IniFile& ini, std::string_view secao, const std::vector<TChaveINI>& chaves);
void GravarChaves(platform::IniFile& ini, std::string_view secao, const std::vector<TChaveINI>& chaves);

}  // namespace kmr::nfe
