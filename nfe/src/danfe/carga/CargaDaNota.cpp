/*
 * Loads one note into the print datasets. Popular opens the main record, keeps it pending while
 * the steps up to the items add to it, posts it, and then appends the remaining details as records
 * of their own. Iniciar is the shared path: it appends a record, fills it from the table of that
 * dataset and leaves the Post to its caller.
 */
#include "nfe/src/danfe/carga/CargaDaNota.h"

#include <map>
#include <utility>
#include <vector>

#include "nfe/src/danfe/carga/Tabelas.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;
using enum TDataSetDanfe;

// The 1-based positions, in characters, of `marca` in `texto`.
std::vector<std::size_t> Posicoes(std::string_view marca, std::string_view texto) {
  std::vector<std::size_t> posicoes;
  std::size_t posicao = 1;
  for (const std::string_view trecho : Split(texto, marca)) {
    posicoes.push_back(posicao + Length(trecho));
    posicao = posicoes.back() + Length(marca);
  }
  // The piece after the last mark has no mark behind it. For "ab</dup>c" the loop gives 3 and 10,
  // and 10 is dropped here.
  posicoes.pop_back();
  return posicoes;
}

}  // namespace

// Copy counts from 1, so this skips the three letters "NFe" and takes the key; its 44 digits fit
// within the limit of 48.
std::string ChaveDaNota(XmlNode inf_nfe) { return Copy(inf_nfe.Attribute("Id"), 4, 48); }

int GetTipoEmissao(XmlNode inf_nfe, TVersaoManual nivel) {
  return nivel == TVersaoManual::vm202a ? 1 : StrToInt(Tag(inf_nfe, "tpEmis"));
}

void CargaDaNota::Popular() {
  Iniciar(kDados, nota_.inf_nfe);
  PopulaIdentificacao();  // gives the number that the details inherit
  PopulaEnderecos();
  PopulaCodBarra();
  PopulaOpcoes();
  PopulaFrasesETarjas();
  PopulaTransporte();
  PopulaVeiculoTransporte();
  PopulaVolumes();
  PopulaVolumesDados();
  PopulaObsCont();
  PopulaInformacoesAdicionais();
  PopulaItens();
  dados_.Post();

  PopulaReferencias();
  PopulaCobranca();
  PopulaFatura();
  PopulaPagamento();
  Acrescentar(kLocalRetirada, Grupo("retirada"));
  Acrescentar(kLocalEntrega, Grupo("entrega"));
}

void CargaDaNota::PopulaReferencias() {
  for (const XmlNode referencia : Grupo("ide").Children("NFref")) {
    for (const auto qual : {kRefNFe, kRefNF1A, kRefProdutor, kRefCupomFiscal, kRefCTe}) Acrescentar(qual, referencia);
  }
}

void CargaDaNota::PopulaCobranca() {
  const XmlNode cobr = Grupo("cobr");
  if (!cobr.Child("dup")) return;

  // An instalment's handle is where its end tag stands in the note's text.
  const auto handles = Posicoes("</dup>", (nota_.nfe_proc ? nota_.nfe_proc : nota_.inf_nfe).Xml());
  auto handle = handles.begin();
  // Sorts the instalments by number as text, so "10" comes before "2"; equal numbers are all kept,
  // in document order.
  std::multimap<std::string, std::pair<XmlNode, std::size_t>> por_numero;
  for (const XmlNode dup : cobr.Children("dup")) {
    if (!dup.FirstChild()) continue;
    // Handles are paired here, in document order, because the map reorders the instalments; 0
    // means that none was left.
    por_numero.emplace(Tag(dup, "nDup"), std::pair(dup, handle != handles.end() ? *handle++ : 0));
  }
  for (const auto& [numero, duplicata] : por_numero) {
    TkmrDataSet& cobranca = Iniciar(kCobranca, duplicata.first);
    cobranca.Gravar("Handle_Duplicata", std::to_string(duplicata.second));
    cobranca.Post();
  }
}

void CargaDaNota::PopulaFatura() {
  if (const XmlNode fat = Grupo("cobr").Child("fat"); fat.FirstChild()) Acrescentar(kFatura, fat);
}

void CargaDaNota::PopulaPagamento() {
  if (DesdeONivel(TVersaoManual::vm60)) AcrescentarAoMenosUm(kPagamento, nota_.inf_nfe.Descendants("detPag"));
}

void CargaDaNota::Preencher(TkmrDataSet& data_set, std::span<const Campo> campos, XmlNode origem) const {
  PreencherCampos(data_set, campos, origem, danfe_.LineDelimiter, danfe_.NivelLayout());
}

TkmrDataSet& CargaDaNota::Iniciar(TDataSetDanfe qual, XmlNode origem) const {
  TkmrDataSet& data_set = *danfe_.DataSource(qual);
  data_set.Append();
  // The enum value is the index into the tables, so both must keep the same order. A null source
  // leaves the new record unfilled.
  if (origem) Preencher(data_set, TabelasDoDanfe()[static_cast<std::size_t>(qual)].campos, origem);
  return data_set;
}

void CargaDaNota::AcrescentarAoMenosUm(TDataSetDanfe qual, std::span<const XmlNode> origens) const {
  for (const XmlNode origem : origens) Acrescentar(qual, origem);
  if (origens.empty()) Acrescentar(qual, XmlNode());
}

bool CargaDaNota::TemDataHora() const { return IsOneOf(nota_.inf_nfe.Attribute("versao"), {"3.10", "4.00"}); }

}  // namespace kmr::nfe::danfe
