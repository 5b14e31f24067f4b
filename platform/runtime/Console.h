#pragma once

// The standard streams of a command-line program. A program fails with exit code 2 and says why on the standard error;
// that includes an output that does not take its answer, such as a full disk or a closed pipe.

#include <cstddef>
#include <functional>
#include <string_view>

namespace kmr::platform {

inline constexpr int kFailureExitCode = 2;

// Gives each closed standard descriptor /dev/null, open for reading only: the input is then empty and a write to the
// output or the error fails, where the next file opened would otherwise take the descriptor and get what was meant for
// the stream. Call it before anything opens a file; RunMain does so first. Any thread; it never throws.
void FillClosedStandardStreams() noexcept;

// Writes and flushes. Throws EInOutError "Não foi possível escrever na saída padrão." when the output does not take it.
void WriteStandardOutput(std::string_view text);

// "program: message" on the standard error.
void PrintFailure(std::string_view program, std::string_view message);

// A line on the standard error that tells how far a long piece of work is, as "kestrum: 120 de 5000 arquivos", shown
// only by a program that RunMain runs, and only while its standard error is a terminal. It is redrawn at most ten times
// a second, and wiped before WriteStandardOutput or PrintFailure writes and when RunMain returns. Any thread; it never
// throws.
void ReportProgress(std::size_t done, std::size_t total, std::string_view things) noexcept;
void EndProgress() noexcept;

// What main returns: what `body` does, or kFailureExitCode once a failure that it throws is printed. A lack of memory
// is named as such. It first fills the closed standard streams, as above, and under a memory limit has the program's
// threads share one heap (UseOneHeapUnderMemoryLimit).
int RunMain(std::string_view program, const std::function<int()>& body);

}  // namespace kmr::platform
