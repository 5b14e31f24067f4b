/*
 * Runs headless Chromium on a page given as text, either to read the resulting DOM or to print a
 * PDF. Both go through one function, which writes the page to a temporary folder and passes the
 * action as a switch.
 */
#include "tests/support/Browser.h"

#include <unistd.h>

#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

namespace {

std::string RunChromium(std::string_view action, std::string_view html) {
  // Page, profile, configuration and cache all live in this run's own folder, so no run sees
  // another's state. It has to stay in scope until the program ends.
  const TemporaryFolder folder;
  WriteFile(folder.Path("page.html"), html);
  std::vector<std::string> arguments = {"chromium",
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--no-pdf-header-footer",
                                        "--user-data-dir=" + folder.Path("profile"),
                                        std::string(action),
                                        "file://" + folder.Path("page.html")};
  // Chromium does not start as root with its sandbox on.
  if (geteuid() == 0) arguments.insert(arguments.begin() + 1, "--no-sandbox");
  return RunProgram(arguments,
                    {.environment = {"XDG_CONFIG_HOME=" + folder.Path(), "XDG_CACHE_HOME=" + folder.Path()}});
}

}  // namespace

// The DOM arrives on the program's standard output, which becomes the result.
std::string DomInChromium(std::string_view html) { return RunChromium("--dump-dom", html); }

// Here the result is the file at the given path, so the program's output is dropped.
void PrintInChromium(std::string_view html, std::string_view pdf_path) {
  RunChromium(Concat("--print-to-pdf=", pdf_path), html);
}

}  // namespace kmr::test
