// Linked into each program that loads the library, the examples too when they are built with it.
//
// The libraries' own initialisers run before main, and one that runs out of memory there throws where nothing can catch
// it: the database client does so when a cap on the address space leaves room to map the libraries but not much more.
// Until the program's own initialisers run, which come after every library's, an end by std::terminate is told as the
// lack of memory that it is, with the exit code of any other failure.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace {

std::terminate_handler previous = nullptr;

[[noreturn]] void EndForLackOfMemory() noexcept {
  static constexpr char kWords[] = ": Não há memória suficiente.\n";
  const char* program = program_invocation_short_name;
  if (write(STDERR_FILENO, program, std::strlen(program)) >= 0) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kWords, sizeof kWords - 1);
  }
  _exit(2);
}

// Runs before any library's initialiser.
void ExpectLackOfMemory() { previous = std::set_terminate(EndForLackOfMemory); }

[[gnu::section(".preinit_array"), gnu::used]] void (*const kBeforeTheLibraries)() = ExpectLackOfMemory;

[[gnu::constructor]] void AfterTheLibraries() { std::set_terminate(previous); }

}  // namespace
