#include "tests/support/Browser.h"

#include <unistd.h>

#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"

namespace kmr::test {

std::string DomInChromium(std::string_view html) {
  const platform::TemporaryFolder folder;
  platform::WriteFile(folder.Path("page.html"), html);
  std::vector<std::string> command = {"chromium",
                                      "--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + folder.Path("profile"),
                                      "--dump-dom",
                                      "file://" + folder.Path("page.html")};
  // Chromium cannot start its sandbox as root.
  if (geteuid() == 0) command.insert(command.begin() + 1, "--no-sandbox");
  return platform::RunProgram(command,
                              {.environment = {"XDG_CONFIG_HOME=" + folder.Path(), "XDG_CACHE_HOME=" + folder.Path()}});
}

}  // namespace kmr::test
