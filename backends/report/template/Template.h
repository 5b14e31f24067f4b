#pragma once

// A compiled .rtm file; docs/report-templates.md describes the format. Lengths are in points.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/report/template/Pattern.h"

namespace kmr::report {

enum class Alignment { kStart, kMiddle, kEnd };

// An element inherits this from the one around it.
struct TextStyle {
  double size = 9;
  double smallest_size = 0;  // down to which a line shrinks rather than wrap; 0 never shrinks
  double label_size = 5.5;
  bool bold = false;
  Alignment align = Alignment::kStart;
};

struct Border {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  bool dashed = false;  // the top and the bottom
};

struct Element {
  enum class Kind { kBox, kRow, kRepeat, kText, kLogo, kBarcode };

  Kind kind = Kind::kBox;
  std::vector<Condition> conditions;
  double width = 0;  // in a row; 0 takes a share of what the others leave
  double share = 1;
  double height = 0;  // the least
  double padding = 0;
  Border border;
  Alignment vertical = Alignment::kStart;
  TextStyle style;
  Pattern label;
  Pattern content;      // of a text or a bar code
  std::string dataset;  // of a repeat
  std::vector<Element> children;
};

// Drawn at an edge of the page.
struct FixedBand {
  enum class Edge { kTop, kBottom, kLeft };

  Edge edge = Edge::kTop;
  bool first_page_only = false;
  Element body;
};

// Takes its turn in the room that the fixed bands leave.
struct FlowingBand {
  std::vector<Condition> conditions;
  std::string dataset;     // the body is printed for each of its records; when empty, once
  std::size_t across = 1;  // records side by side
  Element heading;         // before the body, and again on each further page
  Element body;
  std::optional<Element> filler;  // stretched over what stays empty of a page that this band ends
};

struct Template {
  std::string title;
  std::string font;
  std::string dataset;  // each of its records starts a page
  double width = 0;
  double height = 0;
  double margin = 0;
  std::vector<FixedBand> fixed_bands;
  std::vector<FlowingBand> flowing_bands;
  Pattern stripe;
};

// Shared by all threads, and compiled again when the file or one that it includes changes. Throws EReportError,
// naming the file.
std::shared_ptr<const Template> LoadTemplate(std::string_view path);

}  // namespace kmr::report
