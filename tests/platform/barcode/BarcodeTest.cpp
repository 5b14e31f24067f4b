/*
 * Checks the barcode encoder from outside, by drawing its bars into an image that zbarimg must
 * read back as the same text under the right symbology name, and checks that text a symbology
 * cannot hold raises EBarcodeError.
 */
#include "platform/barcode/Barcode.h"

#include <gtest/gtest.h>

#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

std::string Scanned(const Barcode& barcode) {
  constexpr int kPixels = 3;  // a module
  constexpr int kHeight = 40;
  std::string row((barcode.width + 2 * Barcode::kQuietZone) * kPixels, '\xFF');
  for (const auto [start, width] : barcode.bars) {
    // Starts and widths count modules from the first bar, so the quiet zone is added before
    // scaling. A bar two modules wide blackens 6 pixels.
    row.replace((Barcode::kQuietZone + start) * kPixels, width * kPixels, width * kPixels, '\0');
  }
  std::string image = Format("P5 %d %d 255\n", row.size(), kHeight);
  for (int y = 0; y < kHeight; ++y) image += row;

  const TemporaryFolder folder;
  WriteFile(folder.Path("bars.pgm"), image);
  return Trim(RunProgram({"zbarimg", "--quiet", folder.Path("bars.pgm")}));
}

TEST(Barcode, AScannerReadsBothSymbologies) {
  const std::string digits = "35180834128745000152550010000476861118934859";
  const Barcode packed = EncodeBarcode(Symbology::kCode128, digits);
  EXPECT_EQ(Scanned(packed), "CODE-128:" + digits);
  // Two digits share a symbol of 11 modules and the stop takes 13, so 11 + 22 * 11 + 11 + 13 =
  // 277.
  EXPECT_EQ(packed.width, 277) << "start, 22 pairs, check and stop";
  EXPECT_EQ(Scanned(EncodeBarcode(Symbology::kCode128, "35260712ABC34501DE35")), "CODE-128:35260712ABC34501DE35");
  EXPECT_EQ(Scanned(EncodeBarcode(Symbology::kInterleaved2Of5, digits)), "I2/5:" + digits);
}

TEST(Barcode, RefusesWhatTheSymbologyCannotHold) {
  EXPECT_THROW(EncodeBarcode(Symbology::kInterleaved2Of5, "12A4"), EBarcodeError);
  EXPECT_THROW(EncodeBarcode(Symbology::kCode128, ""), EBarcodeError);
}

}  // namespace
}  // namespace kmr::platform
