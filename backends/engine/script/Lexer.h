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
  enum class Kind { kName, kSymbol, kNumber, kText, kEnd };  // keywords are symbols

  Kind kind = Kind::kEnd;
  std::string text;  // a name or symbol in lower case; a text without its quotes
  std::string_view spelling;
};

// Cuts a script into tokens, skipping comments and entering included files.
class Lexer {
 public:
  Lexer(Source script, IncludeReader read_include);

  // Throws Fault.
  Token Next();
  Position Where() const { return files_.back().position; }

 private:
  struct File {
    std::string_view rest;
    Position position;
  };

  void Enter(Source source);
  std::string_view Take(std::size_t count);
  std::string_view TakeWhile(bool (*belongs)(char));
  bool SkipComment();
  void SkipToToken();
  std::string ReadText();
  std::string_view Rest() const { return files_.back().rest; }

  IncludeReader read_include_;
  std::vector<File> files_;
  std::size_t bytes_entered_ = 0;
};

}  // namespace kmr::engine
