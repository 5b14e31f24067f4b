#pragma once

// Private to this folder: zint and the libraries that it needs are loaded only by a program that draws a bar code.
// What calls zint is the library kBarcodeBackendFile, whose function kBarcodeBackendEntry gives this.

#include <string_view>

#include "platform/barcode/Barcode.h"

namespace kmr::platform {

struct BarcodeBackend {
  Barcode (*encode)(Symbology symbology, std::string_view text);  // as EncodeBarcode
};

inline constexpr char kBarcodeBackendFile[] = "kmrBarcodeLib.so";
inline constexpr char kBarcodeBackendEntry[] = "kmrBarcodeBackend";

}  // namespace kmr::platform
