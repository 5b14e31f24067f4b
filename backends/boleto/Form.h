#pragma once

// The markup of a boleto.

#include <string>
#include <string_view>

#include "backends/boleto/ContaCorrente.h"

namespace kmr::boleto {

// The payer's receipt and the bank's slip, which fill one sheet.
std::string Form(const TContaCorrente& account, const TDocumentoCobranca& document);

// A whole page around one or more forms.
std::string Page(std::string_view forms);

}  // namespace kmr::boleto
