#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

struct TNFeData;

// The built-in skeletons of the messages to the tax authority and of the recipient copies, with holes for
// platform::Format.
//
// Manual 5.0a gives layout 3.10 and every other 4.00. In 3.10 some templates wrap the author's number in a CNPJ
// element, and most envelopes have a hole for the state code before that of the request.
class TkmrNFeTemplates {
 public:
  // The name ignores case, and an unknown one gives the empty text. Of the states only "AN" has texts of its own.
  // `nfe_data` tells which form of the register query the state speaks.
  static std::string LoadTemplate(TVersaoManual versao, std::string_view uf, std::string_view nome,
                                  const TNFeData* nfe_data = nullptr);

  static std::vector<std::string_view> Nomes();
};

}  // namespace kmr::nfe
