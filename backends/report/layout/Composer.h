#pragma once

#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "backends/report/Data.h"
#include "backends/report/Drawing.h"
#include "backends/report/Typesetter.h"
#include "backends/report/template/Template.h"

namespace kmr::report {

bool AllHold(std::span<const Condition> conditions, const Scope& scope);

// Turns the elements of a template into drawings. Each grows to hold its content, so nothing overlaps, and only a line
// whose ink reaches out of it, as a stack of accents does, is clipped: to itself, inside the box of its element.
class Composer {
 public:
  // The first two must outlive this object.
  Composer(Typesetter& typesetter, const Picture& logo, bool datasets_required)
      : typesetter_(typesetter), logo_(logo), datasets_required_(datasets_required) {}

  static constexpr double kAnyHeight = std::numeric_limits<double>::infinity();

  // Empty when the element's conditions do not hold. No text of it takes more lines than fill `tallest_text`: the rest
  // is cut, and the cut marked.
  Drawing Compose(const Element& element, const Scope& scope, double width, double least_height = 0,
                  double tallest_text = kAnyHeight);

  // The element for each record, side by side and all of one height.
  Drawing ComposeAcross(const Element& element, const Scope& master, std::span<const Record> records,
                        double each_width);

  // Pale lines of text along the diagonal of a page.
  Drawing ComposeStripe(std::string_view text, double width, double height);

  // Those of the first dataset that exists among the comma-separated `names`. When none does there are no records, or,
  // if datasets are required, an EReportError.
  std::span<const Record> Records(std::string_view names, const Scope& scope) const;

 private:
  struct Block;

  void Expand(const Element& element, const Scope& scope, std::vector<Block>& blocks) const;
  void Measure(Block& block, double width, double tallest_text);
  double MeasureRow(Block& row, double width, double tallest_text);
  void Draw(const Block& block, double x, double y, double height, Drawing& drawing) const;
  // `box` is the element's, borders included.
  void DrawContent(const Block& block, const Shape& area, const Shape& box, Drawing& drawing) const;

  Typesetter& typesetter_;
  const Picture& logo_;
  bool datasets_required_;
};

}  // namespace kmr::report
