#include "backends/boleto/Codes.h"

#include "platform/runtime/CheckDigits.h"
#include "platform/runtime/Text.h"

namespace kmr::boleto {

using namespace platform;

namespace {

constexpr std::string_view kReal = "9";  // the currency

std::string Field(std::string_view name, std::string_view value, std::size_t size) {
  const std::string_view digits = TrimView(value.substr(0, value.find('-')));
  if (!IsDigits(digits) || digits.size() > size) {
    throw BoletoError(
        Fmt("O campo %s do boleto deve ser um número de até %d dígitos: \"%s\".", name, size, Excerpt(value)));
  }
  return PadLeft(digits, size, '0');
}

std::string Bank(const PaymentOrder& order) { return Field("banco", order.bank, 3); }

std::string WalletAndOurNumber(const PaymentOrder& order) {
  return Field("carteira", order.wallet, 2) + Field("nosso número", order.our_number, 11);
}

int CheckDigit10(std::string_view digits) {
  int sum = 0;
  int weight = 2;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    const int product = (*digit - '0') * weight;
    sum += product / 10 + product % 10;
    weight = 3 - weight;
  }
  return (10 - sum % 10) % 10;
}

std::string TypeableField(std::string_view digits) {
  return Format("%s.%s%d", digits.substr(0, 5), digits.substr(5), CheckDigit10(digits));
}

}  // namespace

int DueDateFactor(TDateTime due_date) {
  constexpr int kFirst = 1000;
  constexpr int kCycle = 9000;
  const int days = static_cast<int>(DateOf(due_date) - EncodeDate(1997, 10, 7));
  if (days < kFirst) throw BoletoError(Fmt("O vencimento %s é antigo demais para um boleto.", DateToStr(due_date)));
  return kFirst + (days - kFirst) % kCycle;
}

std::string BarCodeDigits(const PaymentOrder& order) {
  std::string digits = Concat(Bank(order), kReal, std::to_string(DueDateFactor(order.due_date)),
                              Field("valor", std::to_string(order.amount), 10), Field("agência", order.agency, 4),
                              WalletAndOurNumber(order), Field("conta", order.account, 7), "0");
  const int remainder = Remainder11(digits, 9);
  return digits.insert(4, std::to_string(remainder <= 1 ? 1 : 11 - remainder));
}

std::string TypeableLine(std::string_view bar_code) {
  return Format("%s %s %s %s %s", TypeableField(Concat(bar_code.substr(0, 4), bar_code.substr(19, 5))),
                TypeableField(bar_code.substr(24, 10)), TypeableField(bar_code.substr(34, 10)), bar_code.substr(4, 1),
                bar_code.substr(5, 14));
}

std::string BankWithCheckDigit(const PaymentOrder& order) {
  const std::string bank = Bank(order);
  const int remainder = Remainder11(bank, 9);
  return Format("%s-%d", bank, remainder <= 1 ? 0 : 11 - remainder);
}

std::string OurNumberWithCheckDigit(const PaymentOrder& order) {
  const std::string digits = WalletAndOurNumber(order);
  const int remainder = Remainder11(digits, 7);
  const std::string check = remainder == 1 ? "P" : std::to_string((11 - remainder) % 11);
  return Format("%s/%s-%s", digits.substr(0, 2), digits.substr(2), check);
}

}  // namespace kmr::boleto
