#include "platform/runtime/Json.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"

namespace kmr::platform {
namespace {

// Values are copied, written and destroyed recursively.
constexpr std::size_t kDeepestNesting = 200;

const Json& Null() {
  static const Json kNull;
  return kNull;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < ' '; }

std::string EscapedControl(char c) {
  switch (c) {
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return "\\u00" + EncodeHex({&c, 1});
  }
}

std::string MadeStrict(std::string_view text) {
  std::string strict;
  strict.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string && c == '\\' && i + 1 < text.size()) {
      if (text[++i] != '\'') strict += '\\';
      strict += text[i];
    } else if (in_string && IsControl(c)) {
      strict += EscapedControl(c);
    } else {
      if (c == '"') in_string = !in_string;
      strict += c;
    }
  }
  return strict;
}

}  // namespace

class Json::Reader : public nlohmann::json::json_sax_t {
 public:
  bool null() override { return Put({}); }
  bool boolean(bool value) override { return Put(Boolean(value)); }
  bool number_integer(number_integer_t value) override { return Put(Number(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put({Kind::kNumber, std::to_string(value)}); }
  bool number_float(number_float_t /*value*/, const string_t& written) override {
    // The library has put the decimal point of the process's locale in it.
    std::string digits = written;
    std::ranges::replace(digits, ',', '.');
    return Put({Kind::kNumber, digits});
  }
  bool string(string_t& value) override { return Put(String(value)); }
  bool binary(binary_t& /*value*/) override { return false; }
  bool start_object(std::size_t /*size*/) override { return Open(Object()); }
  bool start_array(std::size_t /*size*/) override { return Open(Array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    open_.back().names_.push_back(name);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& /*token*/,
                   const nlohmann::json::exception& /*error*/) override {
    throw EJsonError(Fmt("JSON inválido na posição %d", position));
  }

  Json result;

 private:
  bool Put(Json value) {
    if (open_.empty()) {
      result = std::move(value);
    } else {
      open_.back().items_.push_back(std::move(value));
    }
    return true;
  }

  bool Open(Json container) {
    if (open_.size() == kDeepestNesting) throw EJsonError("JSON aninhado demais");
    open_.push_back(std::move(container));
    return true;
  }

  bool Close() {
    Json container = std::move(open_.back());
    open_.pop_back();
    return Put(std::move(container));
  }

  std::vector<Json> open_;
};

std::string EscapeJson(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    if (IsControl(text[offset])) {
      escaped += EscapedControl(text[offset++]);
    } else {
      if (text[offset] == '"' || text[offset] == '\\') escaped += '\\';
      // By character, so that a stray byte cannot make the whole answer unreadable.
      AppendCharacter(escaped, NextCharacter(text, offset));
    }
  }
  return escaped;
}

Json Json::Parse(std::string_view text) {
  Reader reader;
  nlohmann::json::sax_parse(text, &reader);
  return std::move(reader.result);
}

Json Json::ParseLenient(std::string_view text) { return Parse(MadeStrict(text)); }

const Json* Json::Find(std::string_view name) const {
  const auto found = std::ranges::find(names_, name);
  return found == names_.end() ? nullptr : &items_[found - names_.begin()];
}

const Json& Json::operator[](std::string_view name) const {
  const Json* member = Find(name);
  return member != nullptr ? *member : Null();
}

const Json& Json::operator[](std::size_t index) const { return index < items_.size() ? items_[index] : Null(); }

Json& Json::Add(Json element) {
  if (!IsArray()) throw EJsonError("O valor JSON não é uma lista");
  items_.push_back(std::move(element));
  return *this;
}

Json& Json::Add(std::string_view name, Json value) {
  if (!IsObject()) throw EJsonError("O valor JSON não é um objeto");
  names_.emplace_back(name);
  items_.push_back(std::move(value));
  return *this;
}

std::string Json::Dump() const {
  std::string out;
  DumpTo(out);
  return out;
}

void Json::DumpTo(std::string& out) const {
  if (IsString()) {
    out.append("\"").append(EscapeJson(text_)).append("\"");
  } else if (IsArray() || IsObject()) {
    out += IsArray() ? '[' : '{';
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i > 0) out += ',';
      if (IsObject()) out.append("\"").append(EscapeJson(names_[i])).append("\":");
      items_[i].DumpTo(out);
    }
    out += IsArray() ? ']' : '}';
  } else {
    out += IsNull() ? "null" : text_;
  }
}

}  // namespace kmr::platform
