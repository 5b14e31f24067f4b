#include "infra/kmrParts.h"
#include "platform/runtime/Text.h"

#include <cmath>

namespace kmr {

using namespace platform;

namespace {

bool TextToBoolean(std::string_view text) { return text == "true" || text == "1"; }
std::string BooleanToText(bool value) { return value ? "true" : "false"; }

}  // namespace

bool TqbPart::IsEmpty() const { return TrimView(AsString()).empty(); }

void TqbPart::CopyStructureTo(TqbComponent& copy) const {
  TqbElement::CopyStructureTo(copy);
  auto& part = static_cast<TqbPart&>(copy);
  part.Required = Required;
  part.Range = Range;
}

void TqbIntegerPart::SetAsString(std::string_view value) {
  const std::string_view digits = TrimView(value);
  Value = digits.empty() ? 0 : TryStrToInt(digits).value_or(Value);
}

bool TqbStringPart::AsBoolean() const { return TextToBoolean(Value); }
TDateTime TqbStringPart::AsDateTime() const { return StrToDateTime(Value); }
double TqbStringPart::AsFloat() const { return StrToFloat(Value); }
int TqbStringPart::AsInteger() const { return StrToInt(Value); }
void TqbStringPart::SetAsBoolean(bool value) { Value = BooleanToText(value); }
void TqbStringPart::SetAsDateTime(TDateTime value) { Value = DateTimeToStr(value); }
void TqbStringPart::SetAsFloat(double value) { Value = FloatToStr(value); }

void TqbStringPart::SetAsString(std::string_view value) {
  // Grown in place, the text would be given twice the room that it had, beside the old one while it is copied.
  if (value.size() > Value.capacity())
    Value = std::string(value);
  else
    Value = value;
}

int TqbFloatPart::AsInteger() const {
  const std::int64_t whole = Round(std::trunc(Value));
  if (!std::in_range<int>(whole)) throw EConvertError(Fmt("'%s' não cabe em um número inteiro", Excerpt(AsString())));
  return static_cast<int>(whole);
}
std::string TqbFloatPart::AsString() const { return FloatToStr(Value); }
void TqbFloatPart::SetAsString(std::string_view value) { Value = StrToFloat(value); }

std::string TqbDateTimePart::AsString() const { return Value == 0 ? "" : DateTimeToStr(Value); }
void TqbDateTimePart::SetAsString(std::string_view value) { Value = TryStrToDateTime(value).value_or(0); }

std::string TqbBooleanPart::AsString() const { return BooleanToText(Value); }
void TqbBooleanPart::SetAsString(std::string_view value) { Value = TextToBoolean(value); }

}  // namespace kmr
