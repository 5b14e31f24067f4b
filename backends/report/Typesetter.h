#pragma once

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
};

// Measures, wraps and paints the text of one font family. It belongs to the thread that made it.
class Typesetter {
 public:
  explicit Typesetter(std::string_view family);
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // The lines of `text`, trimmed and without the blank ones, none wider than `width`. One that is too wide shrinks if
  // that takes it no lower than `smallest_size`, and otherwise wraps: between words, or inside one that is too long.
  std::vector<TextLine> Break(std::string_view text, Font font, double width, double smallest_size = 0) {
    return engine_->Break(text, font, width, smallest_size);
  }

  // Paints one line with its baseline at the current point.
  void Paint(_cairo* canvas, std::string_view line, Font font) { engine_->Paint(canvas, line, font); }

  // The same operations, as the graphics libraries run them.
  class Engine {
   public:
    virtual ~Engine();
    virtual std::vector<TextLine> Break(std::string_view text, Font font, double width, double smallest_size) = 0;
    virtual void Paint(_cairo* canvas, std::string_view line, Font font) = 0;
  };

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace kmr::report
