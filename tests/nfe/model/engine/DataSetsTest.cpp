/*
 * Tests the note datasets through their public calls: lookup of a field by group and position, the
 * reset on a change of package, and what the export dictionaries write. OpenNote does the common
 * setup in the order that a note needs: load package and dictionary, open a record, then fill the
 * fields from which the access key is built. A test can save right after it.
 */
#include <gmock/gmock.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using test::StagePath;
using test::Thrown;
using testing::HasSubstr;
using enum TVersaoEsquema;

class DataSets : public testing::Test {
 protected:
  void OpenNote(TVersaoEsquema package, std::string_view dictionary) {
    datasets.Preparar(package, StagePath(platform::Concat("Templates/", dictionary)), "");
    datasets.Incluir();
    const platform::Replacement key_parts[] = {{"cUF_B02", "41"}, {"CNPJ_C02", "11222333000181"},
                                               {"mod_B06", "55"}, {"serie_B07", "1"},
                                               {"nNF_B08", "7"},  {"tpEmis_B22", "1"},
                                               {"cNF_B03", "123"}};
    for (const auto& [field, value] : key_parts) datasets.Campo(field).SetAsString(value);
    // Relies on the enumerators being declared from oldest to newest: packages before pl_008a have
    // dEmi, the others dhEmi.
    datasets.Campo(package < pl_008a ? "dEmi_B09" : "dhEmi_B09").SetAsString("2025-11-10T09:30:00-03:00");
  }

  test::HostFolder host;
  TkmrNFeDataSets datasets;
};

TEST_F(DataSets, FindsAFieldByItsPlaceInRec) {
  EXPECT_EQ(Thrown<EkmrNFeCheckParams>([&] { datasets.Campo("", 2); }),
            "O Grupo deve ser informado para encontrar o campo desejado.");
  // Has to run before the first OpenNote, while no dictionary is loaded; afterwards group B would
  // exist.
  EXPECT_THAT(Thrown<EkmrNFeCheckParams>([&] { datasets.Campo("B", 2); }), HasSubstr("Não existem DataSets"));

  OpenNote(pl_008a, "vm50a/Conversor/NFeDataSets.xml");
  // The position counts fields in the dictionary, not the number in the name: place 5 of B is
  // indPag_B05 in one and mod_B06 in the other. The group's case does not matter.
  EXPECT_EQ(datasets.Campo("b", 5).FieldName(), "indPag_B05");
  OpenNote(pl_010c, "vm60/Conversor/NFeDataSets.xml");
  EXPECT_EQ(datasets.Campo("b", 5).FieldName(), "mod_B06");
  EXPECT_EQ(datasets.Campo("N10A", 2).FieldName(), "orig_N11");
  EXPECT_EQ(Thrown<EkmrDataSetFieldNotFoundException>([&] { datasets.Campo("B", 99); }),
            "Não foi encontrado campo configurado para o Grupo B na posição 99");
}

TEST_F(DataSets, SettingThePackageDropsTheDictionaryAndTheBatch) {
  OpenNote(pl_010c, "vm60/Conversor/NFeDataSets.xml");
  datasets.Salvar();
  // Set before the failing call so that the error is logged there, in a folder that the test
  // itself never creates.
  datasets.SetDiretorioLogErro(host.Path("a/b"));
  datasets.SetVersaoEsquema(pl_009);
  EXPECT_EQ(datasets.TextoDoLote(), "");
  EXPECT_EQ(Thrown<EkmrDataSetException>([&] { datasets.B(); }), "Parte B não encontrada.");
  EXPECT_THAT(host.Read("a/b/nfe_exception.log"), HasSubstr("Parte B"));
}

TEST_F(DataSets, OnlyTheOldExportDictionariesWriteAnEmptyCnpj) {
  const auto saved = [&](TVersaoEsquema package, std::string_view dictionary) {
    OpenNote(package, dictionary);
    datasets.Salvar();
    // Index 0 is the note just saved only because Preparar empties the batch; otherwise the second
    // call would see the first note again.
    return std::string(platform::Between(datasets.LoteNFe().at(0), "<dest>", "</dest>"));
  };
  EXPECT_EQ(saved(pl_006u, "vm50/Conversor/NFeDataSets.xml"), "<enderDest></enderDest><IE></IE>");
  EXPECT_EQ(saved(pl_006u, "vm50/Conversor/NFeDataSets_Exportacao.xml"),
            "<CNPJ></CNPJ><enderDest></enderDest><IE></IE>");
  EXPECT_EQ(saved(pl_010c, "vm60/Conversor/NFeDataSets_Exportacao.xml"), "");  // nor any dest
}

}  // namespace
}  // namespace kmr::nfe
