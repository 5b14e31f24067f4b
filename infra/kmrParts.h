#pragma once

// The leaves of a product, registered as "PT_Integer", "PT_String", "PT_Float", "PT_DateTime", "PT_Boolean" and
// "PT_Object". Numbers and dates take their pt-BR form as text.

#include <utility>

#include "infra/kmrBasicTypes.h"

namespace kmr {

class TqbPart : public TqbElement {
 public:
  bool Required = false;
  std::string Range;

  bool IsEmpty() const override;

 protected:
  void CopyStructureTo(TqbComponent& copy) const override;
};

template <class T>
class TqbValuedPart : public TqbPart {
 public:
  T Value{};
};

// Takes a blank text for 0, and ignores any other that is not an integer.
class TqbIntegerPart : public TqbValuedPart<int> {
 public:
  int AsInteger() const override { return Value; }
  std::string AsString() const override { return std::to_string(Value); }
  void SetAsInteger(int value) override { Value = value; }
  void SetAsString(std::string_view value) override;
};

// Only "true" and "1" read as true. Reading a number or a date that the text is not throws EConvertError.
class TqbStringPart : public TqbValuedPart<std::string> {
 public:
  bool AsBoolean() const override;
  platform::TDateTime AsDateTime() const override;
  double AsFloat() const override;
  int AsInteger() const override;
  std::string AsString() const override { return Value; }
  std::string_view AsStringView() const override { return Value; }
  void SetAsBoolean(bool value) override;
  void SetAsDateTime(platform::TDateTime value) override;
  void SetAsFloat(double value) override;
  void SetAsInteger(int value) override { Value = std::to_string(value); }
  void SetAsString(std::string_view value) override;
  void TakeString(std::string value) override { Value = std::move(value); }
};

// A text that is not a number throws EConvertError, as does reading as an integer a value that does not fit.
class TqbFloatPart : public TqbValuedPart<double> {
 public:
  double AsFloat() const override { return Value; }
  int AsInteger() const override;
  std::string AsString() const override;
  void SetAsFloat(double value) override { Value = value; }
  void SetAsInteger(int value) override { Value = value; }
  void SetAsString(std::string_view value) override;
};

// 0 reads as an empty text, and a text that is not a date gives 0.
class TqbDateTimePart : public TqbValuedPart<platform::TDateTime> {
 public:
  platform::TDateTime AsDateTime() const override { return Value; }
  std::string AsString() const override;
  void SetAsDateTime(platform::TDateTime value) override { Value = value; }
  void SetAsString(std::string_view value) override;
};

class TqbBooleanPart : public TqbValuedPart<bool> {
 public:
  bool AsBoolean() const override { return Value; }
  std::string AsString() const override;
  void SetAsBoolean(bool value) override { Value = value; }
  void SetAsString(std::string_view value) override;
};

class TqbObjectPart : public TqbValuedPart<std::unique_ptr<TObject>> {
 public:
  TObject* AsObject() const override { return Value.get(); }
  std::unique_ptr<TObject> SetAsObject(std::unique_ptr<TObject> value) override {
    return std::exchange(Value, std::move(value));
  }
};

}  // namespace kmr
