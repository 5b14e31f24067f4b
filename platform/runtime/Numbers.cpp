#include "platform/runtime/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr int kSignificantDigits = 15;

template <class Number>
std::optional<Number> Parse(std::string_view text) {
  text = TrimView(text);
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

template <class Number>
Number Required(std::optional<Number> number, std::string_view text, std::string_view kind) {
  if (!number) throw EConvertError(Fmt("'%s' não é um valor %s válido", Excerpt(text), kind));
  return *number;
}

// A double as the decimal number that it stands for: 0.digits × 10^exponent, with no final zeros.
struct Decimal {
  explicit Decimal(double value) : negative(value < 0) {
    if (!std::isfinite(value)) throw EConvertError("Valor numérico fora dos limites");
    char buffer[32];
    char* end =
        std::to_chars(buffer, std::end(buffer), std::fabs(value), std::chars_format::scientific, kSignificantDigits - 1)
            .ptr;
    const std::string_view text(buffer, end);
    const std::size_t e = text.find('e');
    digits = OnlyDigits(text.substr(0, e));
    exponent = StrToInt(text.substr(e + 1)) + 1;
    Normalise();
  }

  void RoundTo(int decimals) {
    const int kept = exponent + decimals;
    if (kept >= std::ssize(digits)) return;
    const bool tie = DigitAt(kept) == '5' && kept + 1 == std::ssize(digits);
    const bool up = tie ? (DigitAt(kept - 1) - '0') % 2 == 1 : DigitAt(kept) >= '5';
    digits.resize(std::max(kept, 0));
    if (up) AddOneToLastDigit();
    Normalise();
  }

  std::string Whole() const { return Digits(0, exponent); }  // empty below 1
  std::string Fraction(int decimals) const { return Digits(exponent, exponent + decimals); }
  int Decimals() const { return std::max(0, static_cast<int>(digits.size()) - exponent); }

  std::string Fixed(int decimals, char separator) const {
    std::string text = Concat(negative ? "-" : "", PadLeft(Whole(), 1, '0'));
    if (decimals > 0) text.append(1, separator).append(Fraction(decimals));
    return text;
  }

  bool negative;
  std::string digits;
  int exponent = 0;

 private:
  char DigitAt(int index) const { return index >= 0 && index < std::ssize(digits) ? digits[index] : '0'; }

  std::string Digits(int from, int to) const {
    std::string text;
    for (int index = from; index < to; ++index) text += DigitAt(index);
    return text;
  }

  void AddOneToLastDigit() {
    while (digits.ends_with('9')) digits.pop_back();
    if (digits.empty()) {
      digits = "1";
      ++exponent;
    } else {
      ++digits.back();
    }
  }

  void Normalise() {
    while (digits.ends_with('0')) digits.pop_back();
    if (digits.empty()) {
      negative = false;
      exponent = 0;
    }
  }
};

std::string GroupThousands(std::string digits) {
  for (auto at = std::ssize(digits) - 3; at > 0; at -= 3) digits.insert(at, ".");
  return digits;
}

}  // namespace

std::optional<std::int64_t> TryStrToInt64(std::string_view text) { return Parse<std::int64_t>(text); }

std::optional<int> TryStrToInt(std::string_view text) { return Parse<int>(text); }

std::optional<double> TryStrToFloat(std::string_view text, char decimal_separator) {
  std::optional<double> number;
  if (decimal_separator == '.') {
    number = Parse<double>(text);
  } else if (!Contains(text, ".")) {
    number = Parse<double>(ReplaceAll(text, {&decimal_separator, 1}, "."));
  }
  return number && std::isfinite(*number) ? number : std::nullopt;
}

std::int64_t StrToInt64(std::string_view text) { return Required(TryStrToInt64(text), text, "inteiro"); }

int StrToInt(std::string_view text) { return Required(TryStrToInt(text), text, "inteiro"); }

double StrToFloat(std::string_view text, char decimal_separator) {
  return Required(TryStrToFloat(text, decimal_separator), text, "decimal");
}

bool StrToBool(std::string_view text) {
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  return Required(TryStrToFloat(text), text, "lógico") != 0;
}

std::string FloatToStr(double value, char decimal_separator) {
  Decimal number(value);
  const int power = number.exponent - 1;
  if (power >= -5 && power < kSignificantDigits) return number.Fixed(number.Decimals(), decimal_separator);
  number.exponent = 1;
  return number.Fixed(number.Decimals(), decimal_separator) + "E" + std::to_string(power);
}

std::string FloatToFixed(double value, int decimals, char decimal_separator) {
  Decimal number(value);
  number.RoundTo(decimals);
  return number.Fixed(decimals, decimal_separator);
}

std::string FormatFloat(std::string_view mask, double value) {
  const std::size_t first = mask.find_first_of("0#.,");
  if (first == kNotFound) return Concat(mask, FloatToStr(value));
  const std::size_t end = std::min(mask.find_first_not_of("0#.,", first), mask.size());
  const std::string_view body = mask.substr(first, end - first);
  const std::size_t point = std::min(body.find('.'), body.size());
  const std::string whole_mask = RemoveChars(body.substr(0, point), ",");
  const std::string fraction_mask = RemoveChars(body.substr(point), ".,");
  const std::size_t least_whole = whole_mask.size() - std::min(whole_mask.find('0'), whole_mask.size());
  const int least_decimals = Contains(fraction_mask, "0") ? static_cast<int>(fraction_mask.rfind('0')) + 1 : 0;

  Decimal number(value);
  number.RoundTo(static_cast<int>(fraction_mask.size()));
  const std::string whole = PadLeft(number.Whole(), least_whole, '0');
  const std::string fraction = number.Fraction(std::max(least_decimals, number.Decimals()));
  return Concat(number.negative ? "-" : "", mask.substr(0, first), Contains(body, ",") ? GroupThousands(whole) : whole,
                fraction.empty() ? "" : ",", fraction, mask.substr(end));
}

std::int64_t Round(double value) {
  if (!(std::fabs(value) < 0x1p63)) throw EConvertError("Valor numérico fora dos limites");
  return static_cast<std::int64_t>(std::nearbyint(value));
}

double RoundTo(double value, int decimals) { return StrToFloat(FloatToFixed(value, decimals, '.'), '.'); }

}  // namespace kmr::platform
