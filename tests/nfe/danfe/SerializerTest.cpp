#include <gtest/gtest.h>

#include <array>

#include "nfe/src/danfe/kmrSerializer5.h"

namespace kmr::nfe {
namespace {

using namespace std::string_literals;

TEST(DataSetsToJson, NestsDetailsLastLinkedFirstAndGivesAnEmptyOneABlankRecord) {
  TkmrDataSet mestre("M"), cheio("A"), vazio("B");
  for (TkmrDataSet* data_set : {&mestre, &cheio, &vazio}) data_set->AddField("k", 9);
  cheio.Vincular(mestre, "k", "k;x");
  vazio.Vincular(mestre, "k", "k");
  mestre.Append();
  mestre.Gravar("k", "1");
  cheio.Append();
  cheio.Append();
  mestre.Post();

  const std::string um = R"({"Name":"k","Value":"1","Size":9,"Type":"string"})";
  EXPECT_EQ(DataSetsToJson(std::array{&cheio, &mestre}),
            R"([{"Name":"M","Items":[[)" + um +
                R"(,{"Name":"B","Type":"dataset","IndexFieldNames":"k","MasterFields":"k",)"
                R"("Items":[[{"Name":"k","Value":"","Size":9,"Type":"string"}]]},)"
                R"({"Name":"A","Type":"dataset","IndexFieldNames":"k;x","MasterFields":"k","Items":[[)" +
                um + "],[" + um + "]]}]]}]");
  EXPECT_EQ(DataSetsToJson({}), "");
}

TEST(DataSetsToJson, EscapesOnlyQuoteSlashesAndNul) {
  TkmrDataSet dados("D");
  dados.AddField("f", 1);
  dados.Append();
  dados.Gravar("f", "\"\\/\0\r\n\tã["s);
  EXPECT_EQ(DataSetsToJson(std::array{&dados}), R"([{"Name":"D","Items":[[{"Name":"f","Value":"\"\\\/\u0000)"
                                                "\r\n\tã["
                                                R"(","Size":1,"Type":"string"}]]}])");
}

}  // namespace
}  // namespace kmr::nfe
