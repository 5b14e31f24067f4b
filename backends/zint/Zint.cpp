/*
 * Encodes text as a linear barcode with Zint and returns its width and bars in whole modules. The
 * rest of the program reaches Encode through the function table that kmrBarcodeBackend exports
 * with C linkage; the table is static, so a caller must not free it.
 */
#include <zint.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "platform/barcode/Backend.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

Barcode Encode(Symbology symbology, std::string_view text) {
  const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) throw std::bad_alloc();
  // Any symbology other than kCode128 is encoded as interleaved 2 of 5.
  symbol->symbology = symbology == Symbology::kCode128 ? BARCODE_CODE128 : BARCODE_C25INTER;
  symbol->show_hrt = 0;
  symbol->scale = 0.5F;  // one unit a module

  std::basic_string<unsigned char> bytes(text.begin(), text.end());
  // Codes below ZINT_ERROR mean success or a mere warning and are let through.
  if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), bytes.data(), static_cast<int>(bytes.size()), 0) >= ZINT_ERROR) {
    throw EBarcodeError(Fmt("Não foi possível gerar o código de barras de \"%s\": %s", Excerpt(text), symbol->errtxt));
  }

  Barcode barcode{.width = symbol->width};
  for (const zint_vector_rect* bar = symbol->vector->rectangles; bar != nullptr; bar = bar->next) {
    // Rounding absorbs floating-point error: 2.9999 becomes 3, where a plain cast would give 2.
    barcode.bars.push_back({static_cast<int>(std::lround(bar->x)), static_cast<int>(std::lround(bar->width))});
  }
  return barcode;
}

}  // namespace
}  // namespace kmr::platform

extern "C" const kmr::platform::BarcodeBackend* kmrBarcodeBackend() {
  static constexpr kmr::platform::BarcodeBackend kBackend{.encode = kmr::platform::Encode};
  return &kBackend;
}
