#include "platform/runtime/Console.h"

#include <exception>
#include <iostream>
#include <new>

#include "platform/runtime/Exception.h"

namespace kmr::platform {

void WriteStandardOutput(std::string_view text) {
  std::cout << text << std::flush;
  if (!std::cout) throw EInOutError("Não foi possível escrever na saída padrão.");
}

void PrintFailure(std::string_view program, std::string_view message) {
  std::cerr << program << ": " << message << '\n';
}

int RunMain(std::string_view program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    PrintFailure(program, "Não há memória suficiente.");
  } catch (const std::exception& error) {
    PrintFailure(program, error.what());
  }
  return kFailureExitCode;
}

}  // namespace kmr::platform
