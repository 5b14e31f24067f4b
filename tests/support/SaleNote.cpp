#include "tests/support/SaleNote.h"

#include <string>

#include "nfe/src/common/utils/Conversoes.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"

namespace kmr::test {
namespace {

using namespace platform;
using namespace nfe;

constexpr std::string_view kSale =
    "cUF_B02=35 cNF_B03=12345678 natOp_B04=Venda mod_B06=55 serie_B07=1 nNF_B08=77 tpNF_B11=1 "
    "cMunFG_B12=3550308 tpImp_B21=1 tpEmis_B22=1 tpAmb_B24=2 finNFe_B25=1 procEmi_B26=0 verProc_B27=teste "
    "CNPJ_C02=11222333000181 xNome_C03=Emitente cMun_C10=3550308 UF_C12=SP IE_C17=110042490114 CRT_C21=3 "
    "CNPJ_E02=99999999000191 xNome_E04=Cliente cMun_E10=3550308 UF_E12=SP cPais_E14=1058 IE_E17=112006603110 "
    "modFrete_X02=0 cProd_I02=P1 cEAN_I03=7891000315507 xProd_I04=Produto NCM_I05=84713012 CFOP_I08=5102 "
    "vProd_I11=100.00 indTot_I17b=1 orig_N11=0 CST_N12=00 modBC_N13=3 vBC_N15=100.00 pICMS_N16=18.00 vICMS_N17=18.00 "
    "CST_Q06=07 CST_S06=07 ";
constexpr std::string_view kLayout200 = "versao_A02=2.00 dEmi_B09=2017-03-10 ";
constexpr std::string_view kLayout310 =
    "versao_A02=3.10 dhEmi_B09=2017-03-10T09:00:00-03:00 idDest_B11a=1 indFinal_B25a=0 indPres_B25b=1 "
    "indIEDest_E16a=1 ";

// Applies the words that concern an item or, for item 0, the note.
void Apply(TkmrNFeDataSets& datasets, std::string_view script, int item) {
  for (std::string_view word : Split(script, " ")) {
    if (word.empty()) continue;
    if (IsDigit(word.front())) {
      const std::size_t colon = word.find(':');
      if (StrToInt(word.substr(0, colon)) != item) continue;
      word.remove_prefix(colon + 1);
    }
    const auto concerns = [item](const DataSet& group) { return (group.Master() != nullptr) == (item > 0); };
    if (word.starts_with('+')) {
      if (concerns(datasets.FindDataSet(word.substr(1)))) datasets.IncluirPart(word.substr(1));
    } else {
      const std::size_t equals = word.find('=');
      Field& field = datasets.Campo(word.substr(0, equals));
      if (concerns(field.Owner())) field.SetAsString(word.substr(equals + 1));
    }
  }
}

}  // namespace

void UsePackage(TkmrNFeDataSets& datasets, TVersaoEsquema package) {
  const std::string manual = RemoveChars(VersaoManualToStr(VersaoEsquemaToVersaoManual(package)), ".");
  datasets.SetVersaoEsquema(package);
  datasets.SetXMLDicionario(StagePath(Concat("Templates/vm", manual, "/Conversor/NFeDataSets.xml")));
}

void FillSale(TkmrNFeDataSets& datasets, std::string_view changes, int items) {
  const std::string script = Concat(
      kSale, datasets.VersaoEsquema() < TVersaoEsquema::pl_008a ? kLayout200 : kLayout310,
      Format("vBC_W03=%0:d.00 vProd_W07=%0:d.00 vNF_W16=%0:d.00 vICMS_W04=%1:d.00 ", 100 * items, 18 * items), changes);
  datasets.Incluir();
  Apply(datasets, script, 0);
  for (int item = 1; item <= items; ++item) {
    datasets.IncluirItem();
    datasets.Campo("nItem_H02").SetAsString(std::to_string(item));
    Apply(datasets, script, item);
  }
}

}  // namespace kmr::test
