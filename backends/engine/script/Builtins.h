// The routines that every script can call. None touches files, processes or the network.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "backends/engine/script/NoteReader.h"
#include "backends/engine/script/Value.h"

namespace kmr::platform {
class IniFile;
}

namespace kmr::engine {

// The flags of StringReplace.
inline constexpr Integer kReplaceAll = 1;
inline constexpr Integer kIgnoreCase = 2;

// What a script may know besides its note.
struct Surroundings {
  std::string manual_version;
  const platform::IniFile& tax_table;
};

// One call of a built-in routine. The getters throw Fault for an argument of another type.
struct Invocation {
  std::span<const Value> arguments;
  Budget& budget;
  NoteReader& note;
  const Surroundings& surroundings;

  Integer IntegerAt(std::size_t i) const { return AsInteger(arguments[i]); }
  Decimal DecimalAt(std::size_t i) const { return AsDecimal(arguments[i]); }
  Text TextAt(std::size_t i) const { return AsText(arguments[i]); }
  Moment MomentAt(std::size_t i) const { return AsMoment(arguments[i]); }
  List& ListAt(std::size_t i) const { return AsList(arguments[i]); }
  Value& VariableAt(std::size_t i) const { return *std::get<Value*>(arguments[i]); }
};

struct Builtin {
  static constexpr std::size_t kMostArguments = 4;

  std::string_view name;  // that of a method starts with ".", and its list is the first argument
  std::size_t arguments;
  Value (*run)(const Invocation& call);
  std::size_t optional = 0;  // how many of the last arguments may be left out
  std::optional<std::size_t> var_argument;
  bool reads_moments = false;  // every argument is read as a moment
};

// Null when there is none of that name, in any case.
const Builtin* FindBuiltin(std::string_view name);

// The tables that FindBuiltin searches besides its own.
std::span<const Builtin> TextBuiltins();
std::span<const Builtin> NumberBuiltins();
std::span<const Builtin> DateBuiltins();

}  // namespace kmr::engine
