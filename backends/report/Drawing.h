#pragma once

// Finished pages, as the layout hands them to a writer. Lengths are in points, from the top left corner.

#include <optional>
#include <string>
#include <vector>

namespace kmr::report {

inline constexpr double kMillimetre = 72 / 25.4;

// In multiples of the font's size.
inline constexpr double kLineHeight = 1.15;
inline constexpr double kAscent = 0.92;
// How far the ink of a letter may reach out of its line before the line is clipped.
inline constexpr double kOverhang = 0.1;

inline constexpr double kRuleWidth = 0.5;
inline constexpr double kDashedRuleWidth = 0.25;
inline constexpr double kDashLength = 1.5;
inline constexpr double kDashLightness = 0.4;

// A rectangle, from its top left corner.
struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Font {
  double size = 0;
  bool bold = false;
};

struct Shape {
  enum class Kind {
    kRule,        // from (x, y) across the width or down the height
    kDashedRule,  // the same
    kFill,
    kText,  // one line, exactly as wide as the shape
    kLogo,
  };

  Kind kind = Kind::kRule;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double angle = 0;      // in radians, anticlockwise about (x, y)
  double lightness = 0;  // from black to 1, white
  Font font;
  std::string text;
  // For a text whose ink reaches out of its line, as a stack of accents does: what may show of it, from (x, y) and
  // turned with it.
  std::optional<Box> clip;
};

// Shapes in the order in which they are painted.
struct Drawing {
  // Adds another drawing with its origin at (x, y), turned about that point.
  void Add(Drawing other, double x, double y, double angle = 0);

  std::vector<Shape> shapes;
  double height = 0;
};

// Divides a drawing into pieces, top first. A piece costs time in its own shapes and in the few that reach across its
// foot, not in all those that are left, so that a body of thousands of pages is divided in time linear in its shapes.
class Divider {
 public:
  explicit Divider(Drawing drawing);

  // Of what is left.
  double Height() const { return height_; }

  // Removes and gives what fits in `room`; the rest moves up, or goes if it is only an empty frame. No line of text
  // is cut, so what is left keeps its height when its first line does not fit.
  Drawing TakeTop(double room);

  // What is left, as one drawing.
  Drawing Rest() &&;

 private:
  // Until taken, a shape keeps the place that it had in the whole drawing; what is left has moved up by `lifted_`.
  std::vector<Shape> shapes_;
  std::vector<bool> taken_;
  std::vector<std::size_t> by_top_;  // the shapes from the highest, as far as `next_`
  std::size_t next_ = 0;
  std::vector<std::size_t> reaching_;  // those above `next_` that have not been taken, since they reached too far
  std::size_t rest_to_show_ = 0;       // of what is left, the shapes that are no rule
  double lifted_ = 0;
  double height_ = 0;
};

struct Picture {
  std::string png;  // empty for none
  int width = 0;    // in pixels
  int height = 0;
};

struct Document {
  std::string title;
  std::string font;
  double width = 0;
  double height = 0;
  Picture logo;
  std::vector<Drawing> pages;
};

}  // namespace kmr::report
