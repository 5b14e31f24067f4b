#include "platform/runtime/Desktop.h"

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

// On some desktops xdg-open lives as long as the viewer does.
constexpr std::chrono::seconds kTimeToFail{2};

void OpenOnDesktop(std::string_view path) {
  if (!FileExists(path)) throw EInOutError(Fmt("Arquivo \"%s\" não encontrado", path));
  // An absolute path is taken neither for an option nor for a URL.
  LaunchProgram({"xdg-open", ExpandFileName(path)}, kTimeToFail);
}

void ShowOnDesktop(std::string_view bytes, std::string_view extension) {
  const std::string path = Concat(SystemTempFolder(), "kestrum-", NewGuid(), extension);
  WriteFile(path, bytes, {.owner_only = true});
  try {
    OpenOnDesktop(path);
  } catch (const EProcessError&) {
    DeleteFile(path);
    throw;
  }
}

}  // namespace kmr::platform
