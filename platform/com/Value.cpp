/*
 * Converts between automation variants and the program's own Value. FromVariant follows
 * references, reads the raw data by its variant type and then converts it to the type the
 * operation wants; ToVariant goes the other way without converting. Input that cannot be read or
 * converted gives an empty optional, while a failed string allocation throws.
 */
#include "platform/com/Value.h"

#include <cstdio>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Numbers.h"

namespace kmr::platform::com {
namespace {

// A file's content, read as every door reads a file (DecodeDocument).
std::optional<Value> BytesOf(const SAFEARRAY* array) {
  if (!array || array->cDims != 1 || array->cbElements != 1) return std::nullopt;
  return DecodeDocument(std::string(static_cast<const char*>(array->pvData), array->rgsabound[0].cElements));
}

std::optional<Value> Read(int type, const void* data) {
  switch (type) {
    case VT_EMPTY: return Value();
    case VT_I2: return std::int32_t{*static_cast<const std::int16_t*>(data)};
    case VT_I4: return *static_cast<const std::int32_t*>(data);
    case VT_BOOL: return Marshal<bool>::In(*static_cast<const VARIANT_BOOL*>(data));
    case VT_BSTR: return TextOf(*static_cast<const BSTR*>(data));
    case VT_ARRAY | VT_UI1: return BytesOf(*static_cast<SAFEARRAY* const*>(data));
    default: return std::nullopt;
  }
}

std::optional<Value> Read(const VARIANT& argument) {
  // The payload is a union, so the address of its widest member is also that of whichever member
  // `vt` names. The same reader thus serves values held inline and by reference.
  if (!(argument.vt & VT_BYREF)) return Read(argument.vt, &argument.widest);
  return argument.byref ? Read(argument.vt & ~VT_BYREF, argument.byref) : std::nullopt;
}

Value ConvertText(std::string text, Type type) {
  if (type == Type::kInteger) return StrToInt(text);
  if (type == Type::kBoolean) return StrToBool(text);
  return text;
}

// Every conversion passes through text. True becomes "-1", which reads as the integer -1 or as a
// boolean again; an empty variant becomes "" for a string and "0" for the other types.
Value Convert(Value value, Type type) {
  if (auto* text = std::get_if<std::string>(&value)) return ConvertText(std::move(*text), type);
  if (const auto* number = std::get_if<std::int32_t>(&value)) return ConvertText(std::to_string(*number), type);
  if (const auto* flag = std::get_if<bool>(&value)) return ConvertText(*flag ? "-1" : "0", type);
  return ConvertText(type == Type::kString ? "" : "0", type);
}

}  // namespace

BSTR NewBstr(std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text);
  // SysAllocStringLen takes a 32-bit length, so a longer text is refused here rather than cut
  // short.
  BSTR result = units.size() <= UINT32_MAX ? SysAllocStringLen(units.data(), units.size()) : nullptr;
  if (!result) throw std::bad_alloc();
  return result;
}

// SysStringLen gives 0 for a null BSTR, which therefore reads as empty text.
std::string TextOf(BSTR text) { return Utf16ToUtf8({text, SysStringLen(text)}); }

std::optional<Value> FromVariant(const VARIANT& argument, Type type) {
  // Scripts pass a variable as a reference to its variant.
  const bool is_variable = argument.vt == (VT_BYREF | VT_VARIANT) && argument.byref;
  // A single level is unwrapped: a variable that refers to yet another variant reference gives
  // nothing.
  std::optional<Value> value = Read(is_variable ? *static_cast<const VARIANT*>(argument.byref) : argument);
  if (!value) return std::nullopt;
  try {
    return Convert(*std::move(value), type);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

VARIANT ToVariant(const Value& value) {
  // A Value that holds nothing matches no branch below and leaves as VT_EMPTY.
  VARIANT result{};
  if (const auto* text = std::get_if<std::string>(&value)) {
    result.vt = VT_BSTR;
    result.bstrVal = NewBstr(*text);
  } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
    result.vt = VT_I4;
    result.lVal = *number;
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    result.vt = VT_BOOL;
    result.boolVal = Marshal<bool>::Out(*flag);
  }
  return result;
}

std::string GuidToString(const GUID& guid) {
  // The sizeof of the pattern counts its terminator: 38 characters and a null, 39 bytes.
  char text[sizeof "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"];
  const std::uint8_t* tail = guid.Data4;
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
  return text;
}

}  // namespace kmr::platform::com
