#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/report/Drawing.h"

struct _cairo;

namespace kmr::report {

struct TextLine {
  std::string text;
  Font font;
  double width = 0;
  bool spills = false;  // its ink reaches further than kOverhang out of its line, as a stack of accents does
};

// Measures, wraps and paints the text of one font family. It belongs to the thread that made it.
class Typesetter {
 public:
  static constexpr std::size_t kAllLines = std::numeric_limits<std::size_t>::max();

  explicit Typesetter(std::string_view family);
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // The lines of `text`, trimmed and without the blank ones, none wider than `width`. One that is too wide shrinks if
  // that takes it no lower than `smallest_size`, and otherwise wraps: between words, or inside one that is too long,
  // between its grapheme clusters, or inside a cluster that no line holds. A cluster of more characters than any
  // script needs is divided, each part on lines of its own. A text that needs more than `most_lines` is cut before it
  // is laid out, and the last line kept ends in "…"; so the time taken grows with the lines kept, and only linearly
  // with the text.
  std::vector<TextLine> Break(std::string_view text, Font font, double width, double smallest_size = 0,
                              std::size_t most_lines = kAllLines) {
    return engine_->Break(text, font, width, smallest_size, most_lines);
  }

  // Paints one line with its baseline at the current point.
  void Paint(_cairo* canvas, std::string_view line, Font font) { engine_->Paint(canvas, line, font); }

  // The same operations, as the graphics libraries run them.
  class Engine {
   public:
    virtual ~Engine();
    virtual std::vector<TextLine> Break(std::string_view text, Font font, double width, double smallest_size,
                                        std::size_t most_lines) = 0;
    virtual void Paint(_cairo* canvas, std::string_view line, Font font) = 0;
  };

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace kmr::report
