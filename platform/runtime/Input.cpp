#include "platform/runtime/Input.h"

#include <unistd.h>

#include <optional>

#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

std::size_t InputLimitMb() {
  const std::string setting = EnvironmentVariable(kInputLimitVariable.data());
  if (setting.empty()) return kDefaultInputLimitMb;
  if (!IsDigits(setting) || setting.size() > 6 || StrToInt(setting) < 1) {
    throw EConvertError(
        Fmt("%s deve ser um número inteiro de megabytes, a partir de 1: \"%s\".", kInputLimitVariable, setting));
  }
  return static_cast<std::size_t>(StrToInt(setting));
}

[[noreturn]] void RefuseInput(std::string_view what) {
  throw ETooLargeError(Fmt("%s passa do limite de %d MB da entrada (%s).", what, InputLimitMb(), kInputLimitVariable));
}

}  // namespace

std::size_t InputLimit() { return InputLimitMb() * kMegabyte; }

void CheckInputSize(std::string_view what, std::size_t size) {
  if (size > InputLimit()) RefuseInput(what);
}

std::string ReadInput(std::string_view file) {
  const std::size_t limit = InputLimit();
  const bool standard = file == "-";
  std::optional<std::string> bytes = standard ? ReadOpenFile(STDIN_FILENO, file, limit) : ReadFile(file, limit);
  if (!bytes) RefuseInput(standard ? std::string("A entrada padrão") : Concat("O arquivo ", file));
  return std::move(*bytes);
}

}  // namespace kmr::platform
