#pragma once

// Linear bar codes as geometry, for whoever draws them. Lengths count modules, the width of the narrowest bar.

#include <string_view>
#include <vector>

#include "platform/runtime/Exception.h"

namespace kmr::platform {

KMR_EXCEPTION(EBarcodeError, Exception);

enum class Symbology {
  kCode128,          // runs of digits are packed in pairs, as subset C; letters switch to subset B
  kInterleaved2Of5,  // digits only; an odd count gets a leading zero
};

struct Barcode {
  // What a scanner needs blank on either side; it is not part of the width.
  static constexpr int kQuietZone = 10;

  struct Bar {
    int start = 0;
    int width = 0;
  };

  std::vector<Bar> bars;
  int width = 0;
};

// Throws EBarcodeError for a text that the symbology cannot hold.
Barcode EncodeBarcode(Symbology symbology, std::string_view text);

}  // namespace kmr::platform
