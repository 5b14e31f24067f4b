/*
 * Converts and signs the example TX2 note with the installed test signer, then passes the path of
 * that same file as if it were the posted text. The path must fail to convert, which shows that
 * the converter does not open it.
 */
#include <gmock/gmock.h>

#include "service/workers/validation/ConversaoEAssinatura.h"
#include "tests/support/Keys.h"

namespace kmr::service {
namespace {

TEST(Conversion, PostedTextIsNeverTakenForTheNameOfAFile) {
  const test::HostFolder host;
  host.Link("Templates", test::StagePath("Templates"));
  test::InstallSigner(host);
  const TConversao conversao{.layout = nfe::TLayoutConvKind::lkTXTDataSet,
                             .manual = nfe::TVersaoManual::vm60,
                             .esquema = nfe::TVersaoEsquema::pl_010c,
                             .nome_certificado = std::string(test::kSignerName)};
  const std::string file = test::SourcePath("examples/nota.tx2");

  EXPECT_THAT(ConverterEAssinar(platform::ReadTextFile(file), conversao), testing::HasSubstr("<SignatureValue>"));
  EXPECT_THROW(ConverterEAssinar(file, conversao), platform::Exception);
}

}  // namespace
}  // namespace kmr::service
