#pragma once

// What the control makes of a validator's answer.

#include <cstddef>
#include <string>
#include <string_view>

namespace kmr::control {

// A text answer is blocks between empty lines, each a note's heading and its messages. This gives one line
// "|heading|message|" for each message, with a block's rule lines last or left out. The delimiter, which must not be
// empty, also cuts a message in two. An answer that yields no line comes back as it is.
std::string FormatTextResult(std::string_view resposta, std::string_view delimitador, bool exibir_regras);

// The lines with a rejection and those with a schema failure, and one more for any invalid signatures.
std::size_t CountTextRejections(std::string_view resposta);

// The entries of every note's "erros"; none for a text that is not JSON.
std::size_t CountJsonRejections(std::string_view resposta);

}  // namespace kmr::control
