#pragma once

// Numbers as text. The regional form is pt-BR, whatever the process's locale; pass '.' for the form of XML.
// Readers accept blanks around the number and refuse any other junk. Rounding is half to even.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kmr::platform {

inline constexpr char kDecimalSeparator = ',';

std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text, char decimal_separator = kDecimalSeparator);

// These throw EConvertError, quoting the text.
std::int64_t StrToInt64(std::string_view text);
int StrToInt(std::string_view text);
double StrToFloat(std::string_view text, char decimal_separator = kDecimalSeparator);

// "True" or "False" in any letter case, or a number, of which only 0 is false. Throws EConvertError for the rest.
bool StrToBool(std::string_view text);

// The shortest form with at most 15 significant digits: "0,3", "1234", "1E20".
std::string FloatToStr(double value, char decimal_separator = kDecimalSeparator);

// With exactly `decimals` decimals and no grouping.
std::string FloatToFixed(double value, int decimals, char decimal_separator = kDecimalSeparator);

// By a mask of "0" (a digit), "#" (a digit when significant), "." (the decimal point) and "," (group thousands);
// other characters may stand before and after. FormatFloat("#,##0.00", 1234.5) is "1.234,50".
std::string FormatFloat(std::string_view mask, double value);

// Throws EConvertError when the result does not fit.
std::int64_t Round(double value);

// Rounds the decimal number that `value` stands for, so that 2.675 is a tie although its double lies just below.
double RoundTo(double value, int decimals);

}  // namespace kmr::platform
