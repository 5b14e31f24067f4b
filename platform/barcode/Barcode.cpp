/*
 * Passes each request to the encoder table of a companion library, which the first call fetches
 * and later calls reuse.
 */
#include "platform/barcode/Barcode.h"

#include "platform/barcode/Backend.h"
#include "platform/runtime/System.h"

namespace kmr::platform {

Barcode EncodeBarcode(Symbology symbology, std::string_view text) {
  static const BarcodeBackend& backend =
      *CompanionFunction<const BarcodeBackend*()>(kBarcodeBackendFile, kBarcodeBackendEntry)();
  return backend.encode(symbology, text);
}

}  // namespace kmr::platform
