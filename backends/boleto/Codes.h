#pragma once

// The numbers by which a bank recognises a boleto.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exception.h"

namespace kmr::boleto {

KMR_EXCEPTION(BoletoError, platform::Exception);

using Cents = std::int64_t;

// The agency and the account may end in "-" and their check digit, which the codes leave out.
struct PaymentOrder {
  std::string_view bank;
  std::string_view agency;
  std::string_view account;
  std::string_view wallet;
  std::string_view our_number;  // "nosso número"
  platform::TDateTime due_date = 0;
  Cents amount = 0;
};

// The days since 7 October 1997. It reached 9999 on 21 February 2025, and starts again from 1000 whenever it does.
int DueDateFactor(platform::TDateTime due_date);

// The 44 digits. The 25 that each bank defines are in the layout of bank 237: agency (4), wallet (2), our number (11),
// account (7) and a zero. Throws BoletoError, naming the field, when one is not a number that fits.
std::string BarCodeDigits(const PaymentOrder& order);

// The "linha digitável" of those digits: "23790.12301 ...", with the check digit of each of its first three fields.
std::string TypeableLine(std::string_view bar_code);

// As the form shows them: "237-2" and "09/00000000001-1".
std::string BankWithCheckDigit(const PaymentOrder& order);
std::string OurNumberWithCheckDigit(const PaymentOrder& order);

}  // namespace kmr::boleto
