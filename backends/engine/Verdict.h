#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::engine {

// What was found in one note, and its piece of the answer. Whatever the texts hold, each stays one line and cannot be
// taken for a marker or for a failure.
class Verdict {
 public:
  void AddSchemaFailure(std::string_view text);
  void AddBadSignature();

  // The entries of `_Rejeicoes`: groups of a message, an optional explanation and an all-digit handle.
  void AddFiredRules(std::span<const std::string> entries);

  void AppendPiece(std::string& answer, bool with_handles) const;

 private:
  void AddRule(std::span<const std::string> texts, std::string_view handle);
  void AddMessage(std::string_view text, std::string_view handle);

  std::vector<std::string> failures_;
  std::vector<std::string> rejections_;
  std::vector<std::string> alerts_;
  std::vector<std::string> explanations_;
  std::vector<std::string> handles_;
};

// A failure that was found before the engine saw the note: a schema failure, as "path: what is wrong", or a rejection,
// as "Rejeição[557]: what is wrong".
struct NoteFailure {
  std::size_t note = 0;  // its place in the batch, from 0
  std::string text;
  bool rejection = false;
};

// An answer of Executar with each failure added to its note's piece, before the lines that the piece had; a piece that
// said "XML Válido" no longer does.
std::string AddSchemaFailures(std::string_view answer, std::span<const NoteFailure> failures);

}  // namespace kmr::engine
