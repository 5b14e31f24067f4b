#pragma once

// The dataset dictionary ("NFeDataSets.xml"): the groups of a note, their fields and their links.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::nfe {

// One field entry; the members are the entry's attributes, empty or false when absent.
struct EntradaDeCampo {
  std::string Nome;
  std::size_t Tamanho = 0;
  bool Escape = false;
  bool Requerido = false;
  bool TagVazia = false;
  bool Visible = false;
  std::string TpNode;
  std::string Enum;
  std::string Dica;
  std::string Display;
  std::string Rec;
};

struct EntradaDeGrupo {
  std::string Nome;
  std::vector<EntradaDeCampo> Campos;
  std::string MasterSource;
  std::string MasterField;
  std::string KeyField;
};

using Dicionario = std::vector<EntradaDeGrupo>;

// The dictionary at `caminho`, shared by all threads and read again only when the file changes.
// Throws EkmrDataSetLoadTemplateException when it is missing or malformed.
std::shared_ptr<const Dicionario> AbrirDicionario(std::string_view caminho, std::string_view diretorio_log_erro);

}  // namespace kmr::nfe
