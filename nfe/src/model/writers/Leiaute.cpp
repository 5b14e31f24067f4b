#include "nfe/src/model/writers/Leiaute.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <utility>

#include "nfe/src/model/writers/tabelas/Tabelas.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::leiaute {
namespace {

using Tipo = Linha::Tipo;

std::vector<std::string_view> Palavras(std::string_view texto) {
  return texto.empty() ? std::vector<std::string_view>() : platform::Split(texto, " ");
}

std::vector<Nome> Nomes(std::string_view texto) {
  std::vector<Nome> nomes;
  for (std::string_view palavra : Palavras(texto)) nomes.push_back({palavra});
  return nomes;
}

Linha ComTag(Tipo tipo, std::string_view tag, std::string_view atributos, std::vector<Linha> conteudo) {
  Linha linha(tipo, std::move(conteudo));
  linha.tag = tag;
  linha.campos = Nomes(atributos);
  return linha;
}

Linha ComGrupo(Tipo tipo, std::string_view grupo, std::vector<Linha> linhas) {
  Linha linha(tipo, std::move(linhas));
  linha.grupo = {grupo};
  return linha;
}

Linha Condicao(Tipo tipo, std::string_view campos, Linha entao) {
  Linha linha(tipo);
  linha.campos = Nomes(campos);
  linha.filhas.push_back(std::move(entao));
  return linha;
}

using Numeros = std::unordered_map<std::string_view, std::size_t>;

void Numerar(Nome& nome, Numeros& numeros) {
  nome.numero = numeros.try_emplace(nome.texto, numeros.size()).first->second;
}

void Numerar(Linha& linha, Numeros& campos, Numeros& grupos) {
  if (!linha.grupo.texto.empty()) Numerar(linha.grupo, grupos);
  for (Nome& campo : linha.campos) Numerar(campo, campos);
  for (Linha& filha : linha.filhas) Numerar(filha, campos, grupos);
}

Documento MontarDocumento() {
  Linha inf_nfe = ConverterAuto();
  Numeros campos;
  Numeros grupos;
  Numerar(inf_nfe, campos, grupos);
  return {std::move(inf_nfe), campos.size(), grupos.size()};
}

struct GruposDePacotes {
  Pacotes pacotes;
  std::string_view nomes;
};

constexpr Pacotes kTodos;

// clang-format off
constexpr GruposDePacotes kGruposDaNota[] = {
    {kTodos,         "A B C D E F G"},
    {Desde(pl_008a), "AUTXML"},
    {kTodos,         "X W Y"},
    {Desde(pl_009),  "YA01 YA YB"},
    {kTodos,         "Z"},
    {Desde(pl_009),  "ZD"},
    {kTodos,         "REBOQUE VOL LACRE PROCREF OBSCONT BRISVALE"},
    {Desde(pl_009p), "ZF"},
    {Desde(pl_010b), "GPAGANTECIPADO"},
    {Desde(pl_006e), "CANA"},
};

constexpr GruposDePacotes kGruposDoItem[] = {
    {kTodos,         "H I"},
    {Desde(pl_009),  "I80"},
    {Desde(pl_008a), "NVE"},
    {kTodos,         "J K L M N"},
    {Desde(pl_008g), "NA"},
    {kTodos,         "O P Q R S T U"},
    {Desde(pl_008a), "UA"},
    {kTodos,         "V"},
    {Desde(pl_009i), "V01"},
    {kTodos,         "DI ADI"},
    {Desde(pl_008a), "DETEXPORT EXPORTIND"},
    {kTodos,         "L1"},
    {Desde(pl_008a), "L2"},
    {Desde(pl_009k), "LA18"},
    {Desde(pl_009m), "I05G"},
    {Desde(pl_010a), "UB VB VC"},
};
// clang-format on

struct CampoDesde {
  std::string_view campo;
  TVersaoEsquema primeiro;  // the first package whose layout has it
};

// The fields of the groups written whole that a package added after the first of its manual. Fields that the rows
// name are limited by the rows themselves.
constexpr CampoDesde kCamposPosteriores[] = {
    {"tpAto_Z13", pl_009g},
    {"indSomaPISST_R07", pl_009g},
    {"indSomaCOFINSST_T07", pl_009g},
    {"CPF_I23d1", pl_009m},
};

std::vector<std::string_view> GruposDe(std::span<const GruposDePacotes> tabela, TVersaoEsquema pacote) {
  std::vector<std::string_view> grupos;
  for (const auto& [pacotes, nomes] : tabela) {
    if (!pacotes.Contem(pacote)) continue;
    for (std::string_view nome : Palavras(nomes)) grupos.push_back(nome);
  }
  return grupos;
}

}  // namespace

Linha::Linha(const char* nomes) : tipo(Tipo::Campos), campos(Nomes(nomes)) {}

Linha::Linha(Pacotes somente, Linha linha) : Linha(std::move(linha)) { pacotes = pacotes & somente; }

Linha::Linha(Tipo especie, std::vector<Linha> linhas) : tipo(especie), filhas(std::move(linhas)) {}

Linha GrupoInteiro(std::string_view grupo, std::string_view tag) {
  Linha linha = ComGrupo(Tipo::GrupoInteiro, grupo, {});
  linha.tag = tag;
  return linha;
}

Linha Sequencia(std::vector<Linha> linhas) { return Linha(Tipo::Sequencia, std::move(linhas)); }

Linha Elemento(std::string_view tag, std::vector<Linha> conteudo) { return Elemento(tag, {}, std::move(conteudo)); }

Linha Elemento(std::string_view tag, std::string_view atributos, std::vector<Linha> conteudo) {
  return ComTag(Tipo::Elemento, tag, atributos, std::move(conteudo));
}

Linha Sempre(std::string_view tag, std::vector<Linha> conteudo) { return Sempre(tag, {}, std::move(conteudo)); }

Linha Sempre(std::string_view tag, std::string_view atributos, std::vector<Linha> conteudo) {
  return ComTag(Tipo::Sempre, tag, atributos, std::move(conteudo));
}

Linha Marca(std::string_view tag) { return ComTag(Tipo::Marca, tag, {}, {}); }

Linha Exigido(std::vector<Linha> linhas) { return Linha(Tipo::Exigido, std::move(linhas)); }

Linha UmDe(std::vector<Linha> alternativas) { return Linha(Tipo::UmDe, std::move(alternativas)); }

Linha ParaCada(std::string_view grupo, std::vector<Linha> linhas) {
  return ComGrupo(Tipo::ParaCada, grupo, std::move(linhas));
}

Linha NoPrimeiro(std::string_view grupo, std::vector<Linha> linhas) {
  return ComGrupo(Tipo::NoPrimeiro, grupo, std::move(linhas));
}

Linha Quando(std::string_view campo, std::string_view codigos, Linha linha) {
  Linha condicao = Condicao(Tipo::Quando, campo, std::move(linha));
  condicao.codigos = Palavras(codigos);
  return condicao;
}

Linha SeHouver(std::string_view campos, Linha linha) { return Condicao(Tipo::SeHouver, campos, std::move(linha)); }

Linha SeFaltar(std::string_view campos, Linha linha) { return Condicao(Tipo::SeFaltar, campos, std::move(linha)); }

const Documento& DocumentoNFe() {
  static const Documento documento = MontarDocumento();
  return documento;
}

bool TemOCampo(TVersaoEsquema pacote, std::string_view campo) {
  const auto* posterior = std::ranges::find(kCamposPosteriores, campo, &CampoDesde::campo);
  return posterior == std::ranges::end(kCamposPosteriores) || Desde(posterior->primeiro).Contem(pacote);
}

std::vector<std::string_view> GruposDaNota(TVersaoEsquema pacote) { return GruposDe(kGruposDaNota, pacote); }

std::vector<std::string_view> GruposDoItem(TVersaoEsquema pacote) { return GruposDe(kGruposDoItem, pacote); }

}  // namespace kmr::nfe::leiaute
