#pragma once

// The layout of infNFe in every schema package, as one tree of rows. The writer walks it to
// produce a note, and the XML reader takes from it the parent element of each field.
//
// A table is a list of rows in document order. A plain text names fields, and a pair limits a row
// to some packages:
//
//   Elemento("comb", {
//       "cProdANP_LA02 CODIF_LA04",
//       {Desde(pl_009k), "pBio_LA17"},
//   })
//
// Rows keep views of the texts they are given, so these must be literals.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe::leiaute {

// A set of schema packages; all of them by default.
struct Pacotes {
  std::uint64_t bits = ~std::uint64_t{0};

  constexpr bool Contem(TVersaoEsquema pacote) const { return ((bits >> static_cast<int>(pacote)) & 1U) != 0; }
  constexpr bool Vazio() const { return bits == 0; }
  friend constexpr Pacotes operator|(Pacotes a, Pacotes b) { return {a.bits | b.bits}; }
  friend constexpr Pacotes operator&(Pacotes a, Pacotes b) { return {a.bits & b.bits}; }
  friend constexpr Pacotes operator~(Pacotes a) { return {~a.bits}; }
};

// Ranges of packages, ends included.
constexpr Pacotes Em(TVersaoEsquema pacote) { return {std::uint64_t{1} << static_cast<int>(pacote)}; }
constexpr Pacotes Desde(TVersaoEsquema primeiro) { return {~(Em(primeiro).bits - 1)}; }
constexpr Pacotes Ate(TVersaoEsquema ultimo) { return ~Desde(ultimo) | Em(ultimo); }
constexpr Pacotes Entre(TVersaoEsquema primeiro, TVersaoEsquema ultimo) { return Desde(primeiro) & Ate(ultimo); }

// The name of a field or of a group. Equal names share a number, by which a writer remembers what
// it found in its dictionary.
struct Nome {
  std::string_view texto;
  std::size_t numero = 0;
};

// One row. Each kind is made, and described, by the function of its name below.
struct Linha {
  enum class Tipo {
    Campos,
    GrupoInteiro,
    Sequencia,
    Elemento,
    Sempre,
    Marca,
    Exigido,
    UmDe,
    ParaCada,
    NoPrimeiro,
    Quando,
    SeHouver,
    SeFaltar,
  };

  // The fields named in `nomes`, separated by blanks. An empty field writes nothing.
  Linha(const char* nomes);
  // `linha`, in these packages only.
  Linha(Pacotes somente, Linha linha);
  explicit Linha(Tipo especie, std::vector<Linha> linhas = {});

  Tipo tipo;
  Pacotes pacotes;
  std::string_view tag;
  Nome grupo;
  std::vector<Nome> campos;  // the fields written or tested; an element's attributes
  std::vector<std::string_view> codigos;
  std::vector<Linha> filhas;
};

// Every field of the group's current record, in dictionary order, inside `tag`; nothing when the
// record is blank. Without a tag, the group's TagXML stays as it is.
Linha GrupoInteiro(std::string_view grupo, std::string_view tag = {});

// Rows one after the other.
Linha Sequencia(std::vector<Linha> linhas);

// An element that is left out when it has no content.
Linha Elemento(std::string_view tag, std::vector<Linha> conteudo);
Linha Elemento(std::string_view tag, std::string_view atributos, std::vector<Linha> conteudo);

// An element that is written even when it has no content.
Linha Sempre(std::string_view tag, std::vector<Linha> conteudo);
Linha Sempre(std::string_view tag, std::string_view atributos, std::vector<Linha> conteudo);

// An empty element, <tag/>, which does not count as content of the element around it.
Linha Marca(std::string_view tag);

// A direct child of an Elemento, without whose text that element is left out altogether.
Linha Exigido(std::vector<Linha> linhas);

// The first alternative that writes anything.
Linha UmDe(std::vector<Linha> alternativas);

// `linhas` once for each record that the group shows. Leaves the group at its end.
Linha ParaCada(std::string_view grupo, std::vector<Linha> linhas);

// `linhas` with the group on its first record.
Linha NoPrimeiro(std::string_view grupo, std::vector<Linha> linhas);

// `linha` when the field holds exactly one of the codes, which are separated by blanks.
Linha Quando(std::string_view campo, std::string_view codigos, Linha linha);

// `linha` when some of the fields is filled, and when none is.
Linha SeHouver(std::string_view campos, Linha linha);
Linha SeFaltar(std::string_view campos, Linha linha);

struct Documento {
  Linha inf_nfe;
  std::size_t total_de_campos;  // above the number of every field name
  std::size_t total_de_grupos;  // above the number of every group name
};

// The whole layout: built on first use, immutable and shared by all threads.
const Documento& DocumentoNFe();

// Whether the package's layout has the field. A group that the writer takes whole writes only such fields, since one
// dictionary serves every package of a manual.
bool TemOCampo(TVersaoEsquema pacote, std::string_view campo);

// The groups that get a blank record when a note, or an item, is opened. A master comes before its
// details. Any other group gets its records from IncluirPart.
std::vector<std::string_view> GruposDaNota(TVersaoEsquema pacote);
std::vector<std::string_view> GruposDoItem(TVersaoEsquema pacote);

}  // namespace kmr::nfe::leiaute
