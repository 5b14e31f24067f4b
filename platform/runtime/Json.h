#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::platform {

// The content of a JSON string, without the quotes around it. Accents and "/" stay as they are.
std::string EscapeJson(std::string_view text);

// A JSON value. Objects keep the order of their members, and numbers the digits that they were written with.
class Json {
 public:
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };

  // Both throw EJsonError. The lenient reader also accepts raw control characters and \' in strings.
  static Json Parse(std::string_view text);
  static Json ParseLenient(std::string_view text);

  Json() = default;
  static Json Boolean(bool value) { return {Kind::kBoolean, value ? "true" : "false"}; }
  static Json Number(std::int64_t value) { return {Kind::kNumber, std::to_string(value)}; }
  static Json String(std::string_view value) { return {Kind::kString, value}; }
  static Json Array() { return {Kind::kArray, ""}; }
  static Json Object() { return {Kind::kObject, ""}; }

  Kind Type() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsString() const { return kind_ == Kind::kString; }
  bool IsArray() const { return kind_ == Kind::kArray; }
  bool IsObject() const { return kind_ == Kind::kObject; }

  // A string's value, or a number or Boolean as written; empty for the other kinds.
  const std::string& Text() const { return text_; }

  // An array's elements or an object's values, and an object's names in the same order.
  const std::vector<Json>& Items() const { return items_; }
  const std::vector<std::string>& Names() const { return names_; }

  // The first member of exactly that name. The subscripts give a null value for what is absent, so they chain.
  const Json* Find(std::string_view name) const;
  const Json& operator[](std::string_view name) const;
  const Json& operator[](std::size_t index) const;

  // Appends an element to an array, or a member to an object.
  Json& Add(Json element);
  Json& Add(std::string_view name, Json value);
  Json& Add(std::string_view name, std::string_view value) { return Add(name, String(value)); }

  // Strict JSON with no white space.
  std::string Dump() const;

 private:
  class Reader;

  Json(Kind kind, std::string_view text) : kind_(kind), text_(text) {}
  void DumpTo(std::string& out) const;

  Kind kind_ = Kind::kNull;
  std::string text_;
  std::vector<Json> items_;
  std::vector<std::string> names_;
};

}  // namespace kmr::platform
