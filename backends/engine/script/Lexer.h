#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/engine/script/Fault.h"

namespace kmr::engine {

// An included file, or the script itself, whose name is empty. Both views must outlive the compiled program.
struct Source {
  std::string_view name;
  std::string_view text;
};

// Gives the file that an {$I name} directive names, or throws.
using IncludeReader = std::function<Source(std::string_view name)>;

struct Token {
  enum class Kind { kName, kSymbol, kNumber, kText, kRule, kEnd };  // keywords are symbols

  Kind kind = Kind::kEnd;
  std::string text;  // a name or symbol in lower case; a text without its quotes; a rule's name
  std::string_view spelling;
  std::string handle;  // of a rule
};

// Cuts a script into tokens, skipping comments and entering included files.
//
// The directive {$REGRA handle lines 'name'} opens a user's rule: the rest of its line and the lines after it, up to
// `lines` in all. Next gives a kRule token, then the rule's tokens, then kEnd at the rule's end however its text ends,
// so that nothing in it can reach beyond; LeaveRule goes on after it. A rule includes no file.
class Lexer {
 public:
  Lexer(Source script, IncludeReader read_include);

  // Throws Fault.
  Token Next();
  Position Where() const { return files_.back().position; }

  // Skips what is left of the rule that the last kRule token opened.
  void LeaveRule();
  bool InRule() const { return files_.back().is_rule; }

 private:
  struct File {
    std::string_view rest;
    Position position;
    bool is_rule = false;
  };

  Token EnterRule();

  void Enter(Source source);
  std::string_view Take(std::size_t count);
  std::string_view TakeWhile(bool (*belongs)(char));
  bool SkipComment();
  void SkipToToken();
  std::string ReadText();
  std::string_view Rest() const { return files_.back().rest; }
  // What counts against the bound of the script: what was read of it, but its rules, and every included file.
  std::size_t BytesEntered() const;

  IncludeReader read_include_;
  std::string_view script_;
  std::vector<File> files_;
  std::size_t bytes_entered_ = 0;  // by the included files
  std::size_t rule_bytes_ = 0;     // of the script's own rules
};

}  // namespace kmr::engine
