#include "platform/runtime/Input.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/runtime/Encoding.h"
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
  if (!IsDigits(setting) || setting.size() > 6 || StrToInt(setting) < 1 ||
      StrToInt(setting) > static_cast<int>(kLargestInputLimitMb)) {
    throw EConvertError(Fmt("%s deve ser um número inteiro de megabytes, de 1 a %d: \"%s\".", kInputLimitVariable,
                            kLargestInputLimitMb, Excerpt(setting)));
  }
  return static_cast<std::size_t>(StrToInt(setting));
}

// A pipe or a device is refused once it gives more than the bound, without learning its size.
[[noreturn]] void RefuseInput(std::string_view what, std::optional<std::size_t> size = std::nullopt) {
  // In tenths rounded up, so that a size past the bound never reads as the bound itself.
  const auto megabytes = [](std::size_t bytes) {
    return FormatFloat("0.0", static_cast<double>((bytes * 10 + kMegabyte - 1) / kMegabyte) / 10);
  };
  const std::string measured = size ? Concat(", com ", megabytes(*size), " MB,") : "";
  throw ETooLargeError(
      Fmt("%s%s passa do limite de %d MB da entrada (%s).", what, measured, InputLimitMb(), kInputLimitVariable));
}

}  // namespace

std::size_t InputLimit() { return InputLimitMb() * kMegabyte; }

void CheckInputSize(std::string_view what, std::size_t size) {
  if (size > InputLimit()) RefuseInput(what, size);
}

std::string ReadInput(std::string_view file) {
  const std::size_t limit = InputLimit();
  const bool standard = file == "-";
  std::optional<std::string> bytes = standard ? ReadOpenFile(STDIN_FILENO, file, limit) : ReadFile(file, limit);
  if (!bytes && standard) RefuseInput("A entrada padrão");
  if (!bytes) {
    // A device, such as /dev/zero, has no size to say.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(FileSize(file), 0));
    RefuseInput(Concat("O arquivo ", file), size > limit ? std::optional(size) : std::nullopt);
  }
  return std::move(*bytes);
}

std::string ReadDocument(std::string_view file) {
  std::string text = DecodeText(ReadInput(file));
  CheckInputSize(kDecodedDocument, text.size());
  return text;
}

}  // namespace kmr::platform
