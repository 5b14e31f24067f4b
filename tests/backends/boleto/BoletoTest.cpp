#include <gmock/gmock.h>

#include "backends/boleto/ContaCorrente.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "tests/support/Browser.h"
#include "tests/support/Folders.h"
#include "tests/support/Pdf.h"
#include "tests/support/Thrown.h"

namespace kmr::boleto {
namespace {

using namespace platform;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

const PaymentOrder kOrder = {"237", "1234-5", "76543-2", "9", "0000001", EncodeDate(2026, 3, 1), 17'70};

TContaCorrente Account(int documents) {
  TContaCorrente account{
      .CodigoBanco = "237", .CodigoCarteira = "9", .CodigoAgencia = "1234-5", .NumeroContaCorrente = "76543-2"};
  for (int number = 1; number <= documents; ++number) {
    account.DocumentosCobranca.push_back({.NossoNumero = std::to_string(number),
                                          .NomeSacado = "JOÃO <B> & CIA",
                                          .DataVencimento = kOrder.due_date,
                                          .ValorDocumento = kOrder.amount,
                                          .PercentualMultaAtraso = 2.5,
                                          .MeusDados = {{"CodSacado", "<7>"}}});
  }
  return account;
}

TEST(Boleto, TheDueDateFactorStartsOverInFebruary2025) {
  EXPECT_EQ(DueDateFactor(EncodeDate(2000, 7, 3)), 1000);
  EXPECT_EQ(DueDateFactor(EncodeDate(2025, 2, 21) + 0.99), 9999);
  EXPECT_EQ(DueDateFactor(EncodeDate(2025, 2, 22)), 1000);
  EXPECT_EQ(DueDateFactor(EncodeDate(2049, 10, 14)), 1000);
  EXPECT_THROW(DueDateFactor(0), BoletoError);
}

// Enough boletos to meet every remainder, each checked as a bank's software would check a typed line.
TEST(Boleto, TheCheckDigitsAgreeWithASecondComputation) {
  constexpr const char* kChecker = R"(
import itertools, sys
def luhn(field): return sum(sum(divmod(int(d) * (1 + i % 2), 10)) for i, d in enumerate(field[::-1])) % 10 == 0
def weigh(digits, top): return 11 - sum(int(d) * w for d, w in zip(digits[::-1], itertools.cycle(range(2, top + 1)))) % 11
for count, line in enumerate(sys.stdin, 1):
    a, b, c, check, money, bars, ours = line.replace(".", "").split()
    assert luhn(a) and luhn(b) and luhn(c), line
    assert bars == a[:4] + check + money + a[4:9] + b[:10] + c[:10], line
    digit = weigh(bars[:4] + bars[5:], 9)
    assert int(check) == (1 if digit > 9 else digit), line
    assert ours[-1] == "_123456789P0"[weigh(ours[:2] + ours[3:-2], 7)], line
print(count))";
  std::string lines;
  for (int i = 1; i <= 200; ++i) {
    const std::string number = std::to_string(i * 7919);
    PaymentOrder order = kOrder;
    order.our_number = number;
    order.amount = i * 1237;
    const std::string digits = BarCodeDigits(order);
    lines += Format("%s %s %s\n", TypeableLine(digits), digits, OurNumberWithCheckDigit(order));
  }
  EXPECT_EQ(RunProgram({"python3", "-c", kChecker}, {.input = lines}), "200\n");
  EXPECT_THAT(BarCodeDigits(kOrder), testing::MatchesRegex("2379."
                                                           "1372"
                                                           "0000001770"
                                                           "1234"
                                                           "09"
                                                           "00000000001"
                                                           "0076543"
                                                           "0"));
  for (const std::string_view bank : {"001-9", "033-7", "104-0", "237-2", "341-7"}) {
    EXPECT_EQ(BankWithCheckDigit({.bank = bank}), bank);
  }
}

TEST(Boleto, AFieldThatDoesNotFitIsRefusedByName) {
  const auto failure = [](auto field, auto value) {
    PaymentOrder order = kOrder;
    order.*field = value;
    return test::Thrown<BoletoError>([&] { BarCodeDigits(order); });
  };
  EXPECT_THAT(failure(&PaymentOrder::agency, ""), HasSubstr("agência"));
  EXPECT_THAT(failure(&PaymentOrder::account, "12345678"), HasSubstr("conta"));
  EXPECT_THAT(failure(&PaymentOrder::amount, -1), HasSubstr("valor"));
  EXPECT_THAT(failure(&PaymentOrder::amount, 100'000'000'00), HasSubstr("valor"));
  EXPECT_THROW(Account(1).GeraHTMLBoleto(1), BoletoError);
}

TEST(Boleto, PrintsASheetForEachDocumentWithBarsMadeOfImages) {
  TContaCorrente account = Account(2);
  account.PadroesBoleto = {.Layout = TLayoutBoleto::PadraoReciboPersonalizado,
                           .LayoutReciboHtml = "<p>Cliente <#CodSacado>.</p>",
                           .CaminhoImagensCodigoBarras = "file://" + test::StagePath("images/boleto/")};
  const TemporaryFolder folder;
  account.Viewer = [&](std::string_view html) { test::PrintInChromium(Utf8ToAnsi(html), folder.Path("boletos.pdf")); };
  account.ImprimeBoletos(true);

  const auto sheet = AllOf(HasSubstr("Cliente <7>."), HasSubstr("JOÃO <B> & CIA"), HasSubstr("multa de 2,5%"));
  EXPECT_THAT(test::PdfPages(folder.Path("boletos.pdf")), ElementsAre(sheet, sheet));
  EXPECT_THAT(test::PdfBarcodes(folder.Path("boletos.pdf")), ElementsAre(BarCodeDigits(kOrder)));
}

}  // namespace
}  // namespace kmr::boleto
