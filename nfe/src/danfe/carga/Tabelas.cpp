/*
 * Holds the description of the print datasets as a constant table: id, name, fields, link to the
 * master and the layout levels at which each exists. The datasets form a tree, with the note's
 * data at the top, most others tied to it by nNF, and the lots, vehicles and import declarations
 * tied to an item. The order of the rows is checked while compiling, and TabelasDoDanfe hands out
 * a view of them that stays valid for the whole run.
 */
#include "nfe/src/danfe/carga/Tabelas.h"

#include "nfe/src/danfe/carga/CamposDaNota.h"
#include "nfe/src/danfe/carga/CamposDoItem.h"

namespace kmr::nfe::danfe {
namespace {

using enum TDataSetDanfe;

// The plain link to the note. Items and duplicates spell out their own, because their index adds a
// second field after nNF to sort by.
constexpr Vinculo kDaNota = {kDados, "nNF", "nNF"};
constexpr Vinculo kDoItem = {kItens, "Item", "Item"};

constexpr Tabela kTabelas[] = {
    {kDados, "Dados", campos::kDados},
    {kVolume, "vol", campos::kVolume, kDaNota},
    {kRefNFe, "DadosNFeReferenciada", campos::kRefNFe, kDaNota},
    {kRefNF1A, "DadosNF1AReferenciada", campos::kRefNF1A, kDaNota},
    {kRefProdutor, "DadosNFProdutorRuralReferenciada", campos::kRefProdutor, kDaNota},
    {kRefCupomFiscal, "DadosCupomFiscalReferenciado", campos::kRefCupomFiscal, kDaNota},
    {kRefCTe, "DadosCTeReferenciado", campos::kRefCTe, kDaNota},
    {kItens, "DadosItens", campos::kItens, {kDados, "nNF", "nNF;Item"}},
    {kCobranca, "DadosCobranca", campos::kCobranca, {kDados, "nNF", "nNF;NumDuplicata"}},
    {kFatura, "DadosFatura", campos::kFatura, kDaNota},
    {kMed, "DadosLotesMedicamento", campos::kMed, kDoItem, kAntesDo60},
    {kRastro, "DadosLotesRastreabilidade", campos::kRastro, kDoItem, kDesdeO60},
    {kVeic, "DadosVeiculosNovos", campos::kVeic, kDoItem},
    {kPagamento, "DadosPagamento", campos::kPagamento, kDaNota, kDesdeO60},
    {kDeclaracoesImportacao, "DadosDeclaracoesImportacao", campos::kDeclaracoesImportacao, kDoItem, kDesdeO60},
    {kLocalRetirada, "DadosLocalRetirada", campos::kLocal, kDaNota},
    {kLocalEntrega, "DadosLocalEntrega", campos::kLocal, kDaNota},
    {kObsCont, "DadosObsCont", campos::kObsCont, kDaNota},
};

// Compares each id with its row number, counted from 0, so a dataset added to the enumeration
// needs its row at the same position here or the build stops.
constexpr bool NaOrdemDosIds() {
  int posicao = 0;
  for (const Tabela& tabela : kTabelas) {
    if (static_cast<int>(tabela.id) != posicao++) return false;
  }
  return true;
}
static_assert(NaOrdemDosIds());

}  // namespace

std::span<const Tabela> TabelasDoDanfe() { return kTabelas; }

}  // namespace kmr::nfe::danfe
