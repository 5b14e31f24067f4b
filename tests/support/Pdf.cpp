#include "tests/support/Pdf.h"

#include <algorithm>

#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

std::vector<std::string> PdfPages(std::string_view path) {
  const std::string text = RunProgram({"pdftotext", "-raw", std::string(path), "-"});
  const std::vector<std::string_view> pages = Split(text, "\f");
  return {pages.begin(), pages.end() - 1};
}

std::vector<std::string> PdfBarcodes(std::string_view path, int page) {
  const TemporaryFolder folder;
  RunProgram({"pdftoppm", "-gray", "-r", "300", "-singlefile", "-f", std::to_string(page), std::string(path),
              folder.Path("page")});
  const std::string scanned = CaptureProgram({"zbarimg", "--quiet", "--raw", folder.Path("page.pgm")}).output;
  const std::vector<std::string_view> lines = SplitLines(scanned);
  std::vector<std::string> codes(lines.begin(), lines.end());
  std::ranges::sort(codes);
  return codes;
}

}  // namespace kmr::test
