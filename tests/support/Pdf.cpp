#include "tests/support/Pdf.h"

#include <algorithm>

#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

std::vector<std::string> PdfPages(std::string_view path) {
  const std::string text = RunProgram({"pdftotext", "-raw", std::string(path), "-"});
  const std::vector<std::string_view> pages = Split(text, "\f");
  return {pages.begin(), pages.end() - 1};
}

namespace {

// A rendering in greys, a byte a pixel.
struct Greys {
  // As pdftoppm writes it: "P5", the width, the height and the greatest value, each followed by one blank.
  explicit Greys(std::string pgm) : bytes(std::move(pgm)) {
    const auto field = [&] {
      const std::size_t end = bytes.find_first_of(" \n", start);
      const std::string_view value = std::string_view(bytes).substr(start, end - start);
      start = end + 1;
      return value;
    };
    field();  // P5
    width = static_cast<std::size_t>(StrToInt(field()));
    height = static_cast<std::size_t>(StrToInt(field()));
    field();  // the greatest value
  }

  unsigned char At(std::size_t x, std::size_t y) const {
    return static_cast<unsigned char>(bytes[start + y * width + x]);
  }

  std::string bytes;
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t start = 0;
};

bool InkedNearTheEdge(const Greys& page, std::size_t margin) {
  constexpr unsigned char kInk = 200;  // darker than the palest grey that is drawn
  for (std::size_t y = 0; y < page.height; ++y) {
    for (std::size_t x = 0; x < page.width; ++x) {
      const bool near = x < margin || y < margin || x + margin >= page.width || y + margin >= page.height;
      if (near && page.At(x, y) < kInk) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<int> PdfPagesInkedNearTheEdge(std::string_view path, double margin) {
  const TemporaryFolder folder;
  std::vector<int> inked;
  const int pages = static_cast<int>(PdfPages(path).size());
  for (int page = 1; page <= pages; ++page) {
    // At 72 dpi a pixel is a point.
    RunProgram({"pdftoppm", "-gray", "-r", "72", "-singlefile", "-f", std::to_string(page), std::string(path),
                folder.Path("page")});
    if (InkedNearTheEdge(Greys(ReadFile(folder.Path("page.pgm"))), static_cast<std::size_t>(margin))) {
      inked.push_back(page);
    }
  }
  return inked;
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
