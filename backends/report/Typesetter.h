#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/report/Drawing.h"

struct _cairo;
struct _PangoLayout;

namespace kmr::report {

struct TextLine {
  std::string text;
  Font font;
  double width = 0;
};

// Measures, wraps and paints the text of one font family. It belongs to the thread that made it.
class Typesetter {
 public:
  static constexpr std::size_t kAllLines = std::numeric_limits<std::size_t>::max();

  explicit Typesetter(std::string_view family);

  // The lines of `text`, trimmed and without the blank ones, none wider than `width`. One that is too wide shrinks if
  // that takes it no lower than `smallest_size`, and otherwise wraps: between words, or inside one that is too long.
  // A text that needs more than `most_lines` is cut before it is laid out, and the last line kept ends in "…"; so the
  // time taken grows with the lines kept, and only linearly with the text.
  std::vector<TextLine> Break(std::string_view text, Font font, double width, double smallest_size = 0,
                              std::size_t most_lines = kAllLines);

  // Paints one line with its baseline at the current point.
  void Paint(_cairo* canvas, std::string_view line, Font font);

 private:
  struct Release {
    void operator()(_PangoLayout* layout) const;
  };

  void Load(std::string_view line, Font font);
  void Wrap(std::string_view paragraph, Font font, double width, std::size_t most_lines, std::vector<TextLine>& lines);
  void MarkCut(TextLine& line, double width);
  TextLine Measure(std::string_view line, Font font);

  std::string family_;
  std::unique_ptr<_PangoLayout, Release> layout_;
};

}  // namespace kmr::report
