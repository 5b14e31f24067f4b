// The NF-e document model: nothing in it may grow faster than the items of a note.

#include <fstream>
#include <string>
#include <string_view>

#include "bench/Ratio.h"
#include "nfe/src/model/converters/kmrNFeConvXmlToDataset.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"

namespace kmr::bench {
namespace {

using nfe::TkmrNFeDataSets;

constexpr std::string_view kDictionary = "Templates/vm60/Conversor/NFeDataSets.xml";

constexpr platform::Replacement kHeader[] = {{"versao_A02", "4.00"},  {"cUF_B02", "41"},
                                             {"cNF_B03", "12345678"}, {"mod_B06", "55"},
                                             {"nNF_B08", "1"},        {"dhEmi_B09", "2024-05-10T10:00:00-03:00"},
                                             {"tpEmis_B22", "1"},     {"CNPJ_C02", "11222333000181"}};

constexpr platform::Replacement kItem[] = {{"cProd_I02", "P1"},      {"xProd_I04", "Pão de açúcar & café"},
                                           {"NCM_I05", "84713012"},  {"CFOP_I08", "5102"},
                                           {"uCom_I09", "UN"},       {"qCom_I10", "1"},
                                           {"vUnCom_I10a", "10.00"}, {"vProd_I11", "10.00"},
                                           {"indTot_I17b", "1"},     {"nDI_I19", "2412345678"},
                                           {"nAdicao_I26", "1"},     {"orig_N11", "0"},
                                           {"CST_N12", "00"},        {"modBC_N13", "3"},
                                           {"vBC_N15", "10.00"},     {"pICMS_N16", "18.00"},
                                           {"vICMS_N17", "1.80"},    {"CST_Q06", "07"},
                                           {"CST_S06", "07"},        {"CST_UB13", "000"},
                                           {"vBC_UB16", "10.00"},    {"pCBS_UB56", "0.90"},
                                           {"vCBS_UB67", "0.09"}};

std::string WriteNote(TkmrNFeDataSets& datasets, int items) {
  datasets.LoteNFe().clear();
  datasets.Incluir();
  for (const auto& [field, value] : kHeader) datasets.Campo(field).SetAsString(value);
  for (int item = 1; item <= items; ++item) {
    datasets.IncluirItem();
    datasets.Campo("nItem_H02").SetAsString(std::to_string(item));
    for (const auto& [field, value] : kItem) datasets.Campo(field).SetAsString(value);
  }
  datasets.Salvar();
  return datasets.LoteNFe().back();
}

Workload Writing(int items) {
  const auto run = [items](benchmark::State& state) {
    TkmrNFeDataSets datasets;
    datasets.SetXMLDicionario(test::StagePath(kDictionary));
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(WriteNote(datasets, items));
  };
  return {run, static_cast<double>(items)};
}

Workload Reading(int items) {
  const auto run = [items](benchmark::State& state) {
    nfe::TkmrNFeConvXmlToDataset reader;
    reader.XmlDicionario = test::StagePath(kDictionary);
    TkmrNFeDataSets datasets;
    datasets.SetXMLDicionario(reader.XmlDicionario);
    reader.Xml = WriteNote(datasets, items);
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(reader.ConvertDataset());
  };
  return {run, static_cast<double>(items)};
}

// By this process so far, as the kernel counts them; a look at the counter adds about a hundred.
double BytesRead() {
  std::string label;
  double bytes = 0;
  std::ifstream("/proc/self/io") >> label >> bytes;
  return bytes;
}

double BytesOfSecondComponentOverFirst() {
  const std::string dictionary = test::StagePath(kDictionary);
  platform::ClearCache();
  const auto load = [&] {
    const double before = BytesRead();
    TkmrNFeDataSets().SetXMLDicionario(dictionary);
    return BytesRead() - before;
  };
  const double first = load();
  return load() / first;
}

const Ratio kWriting{
    {.name = "write-item-of-990/item-of-99", .subject = Writing(990), .baseline = Writing(99), .target = 1.3}};
const Ratio kReading{
    {.name = "read-item-of-990/item-of-99", .subject = Reading(990), .baseline = Reading(99), .target = 1.3}};
const Ratio kSecondComponent{
    {.name = "bytes-read-by-second-datasets/first", .measure = BytesOfSecondComponentOverFirst, .target = 0.01}};

}  // namespace
}  // namespace kmr::bench
