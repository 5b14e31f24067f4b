#include "backends/report/layout/Composer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "backends/report/Renderer.h"
#include "platform/barcode/Barcode.h"
#include "platform/runtime/Text.h"

namespace kmr::report {

using namespace platform;
using Kind = Element::Kind;

// An element with its data filled in and, once measured, its size.
struct Composer::Block {
  const Element* element = nullptr;
  std::string label;
  std::string content;
  std::vector<Block> children;

  std::vector<TextLine> label_lines;
  std::vector<TextLine> lines;
  double width = 0;
  double height = 0;
  double content_height = 0;
};

namespace {

constexpr double kStripeSize = 64;
constexpr double kStripeSmallestSize = 14;
constexpr double kStripeLength = 0.66;  // of the diagonal
constexpr double kStripeLightness = 0.85;

double Offset(Alignment alignment, double slack) {
  if (alignment == Alignment::kStart) return 0;
  return alignment == Alignment::kMiddle ? slack / 2 : slack;
}

// At least one, so that no text vanishes whole.
std::size_t LinesIn(double height, double size) {
  if (height == Composer::kAnyHeight) return Typesetter::kAllLines;
  return std::max<std::size_t>(1, static_cast<std::size_t>(height / (size * kLineHeight)));
}

// A line that has shrunk keeps the height of the others, so that the fields of a row stay level.
double HeightOf(std::span<const TextLine> lines, double size) {
  double height = 0;
  for (const TextLine& line : lines) height += line.font.size * kLineHeight;
  return lines.empty() ? 0 : std::max(height, size * kLineHeight);
}

// A line whose ink reaches out of it, as a stack of accents does, is kept to itself and inside `box`.
void DrawLines(std::span<const TextLine> lines, Alignment align, const Shape& area, const Shape& box,
               Drawing& drawing) {
  double y = area.y + area.height - HeightOf(lines, 0);
  for (const TextLine& line : lines) {
    Shape& shape = drawing.shapes.emplace_back(Shape{.kind = Shape::Kind::kText,
                                                     .x = area.x + Offset(align, area.width - line.width),
                                                     .y = y,
                                                     .width = line.width,
                                                     .height = line.font.size * kLineHeight,
                                                     .lightness = area.lightness,
                                                     .font = line.font,
                                                     .text = line.text});
    if (line.spills) {
      const double overhang = line.font.size * kOverhang;
      const double left = std::max(box.x, shape.x - overhang);
      const double top = std::max(box.y, shape.y - overhang);
      const double right = std::min(box.x + box.width, shape.x + shape.width + overhang);
      const double bottom = std::min(box.y + box.height, shape.y + shape.height + overhang);
      shape.clip = Box{left - shape.x, top - shape.y, std::max(0.0, right - left), std::max(0.0, bottom - top)};
    }
    y += shape.height;
  }
}

void DrawBorder(const Border& border, const Shape& area, Drawing& drawing) {
  const Shape::Kind across = border.dashed ? Shape::Kind::kDashedRule : Shape::Kind::kRule;
  if (border.top) drawing.shapes.push_back({across, area.x, area.y, area.width, 0});
  if (border.bottom) drawing.shapes.push_back({across, area.x, area.y + area.height, area.width, 0});
  if (border.left) drawing.shapes.push_back({Shape::Kind::kRule, area.x, area.y, 0, area.height});
  if (border.right) drawing.shapes.push_back({Shape::Kind::kRule, area.x + area.width, area.y, 0, area.height});
}

void DrawBarcode(std::string_view text, Shape area, Drawing& drawing) {
  const Barcode barcode = EncodeBarcode(Symbology::kCode128, text);
  const double module = area.width / (barcode.width + 2 * Barcode::kQuietZone);

  // On white, should a stripe pass behind.
  area.kind = Shape::Kind::kFill;
  area.lightness = 1;
  drawing.shapes.push_back(area);
  for (const Barcode::Bar& bar : barcode.bars) {
    const double x = area.x + (Barcode::kQuietZone + bar.start) * module;
    drawing.shapes.push_back({Shape::Kind::kFill, x, area.y, bar.width * module, area.height});
  }
}

void DrawLogo(const Picture& logo, const Shape& area, Drawing& drawing) {
  const double scale = std::min(area.width / logo.width, area.height / logo.height);
  if (scale <= 0) return;
  const double width = logo.width * scale;
  const double height = logo.height * scale;
  drawing.shapes.push_back(
      {Shape::Kind::kLogo, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height});
}

}  // namespace

bool AllHold(std::span<const Condition> conditions, const Scope& scope) {
  return std::ranges::all_of(conditions, [&](const Condition& condition) { return condition.Holds(scope); });
}

Drawing Composer::Compose(const Element& element, const Scope& scope, double width, double least_height,
                          double tallest_text) {
  std::vector<Block> blocks;
  Expand(element, scope, blocks);
  if (blocks.empty()) return {};

  Measure(blocks.front(), width, tallest_text);
  Drawing drawing{.height = std::max(blocks.front().height, least_height)};
  Draw(blocks.front(), 0, 0, drawing.height, drawing);
  return drawing;
}

Drawing Composer::ComposeAcross(const Element& element, const Scope& master, std::span<const Record> records,
                                double each_width) {
  std::vector<Block> blocks;
  for (const Record& record : records) Expand(element, master.Enter(record), blocks);

  Drawing drawing;
  for (Block& block : blocks) {
    Measure(block, each_width, kAnyHeight);
    drawing.height = std::max(drawing.height, block.height);
  }
  double x = 0;
  for (const Block& block : blocks) Draw(block, std::exchange(x, x + each_width), 0, drawing.height, drawing);
  return drawing;
}

Drawing Composer::ComposeStripe(std::string_view text, double width, double height) {
  const double length = std::hypot(width, height) * kStripeLength;
  const std::vector<TextLine> lines =
      typesetter_.Break(text, {kStripeSize, true}, length, kStripeSmallestSize, LinesIn(length, kStripeSmallestSize));
  const double thickness = HeightOf(lines, 0);

  Drawing centred;
  const Shape area = {
      .x = -length / 2, .y = -thickness / 2, .width = length, .height = thickness, .lightness = kStripeLightness};
  DrawLines(lines, Alignment::kMiddle, area, area, centred);
  Drawing stripe;
  stripe.Add(std::move(centred), width / 2, height / 2, std::atan2(height, width));
  return stripe;
}

std::span<const Record> Composer::Records(std::string_view names, const Scope& scope) const {
  for (const std::string_view name : Split(names, ",")) {
    if (const Dataset* dataset = scope.FindDataset(TrimView(name))) return dataset->records;
  }
  // Callers recognise this failure by its two English words.
  if (datasets_required_) throw EReportError(Fmt("O subreport \"%s\" não tem um datapipeline nos dados.", names));
  return {};
}

void Composer::Expand(const Element& element, const Scope& scope, std::vector<Block>& blocks) const {
  if (!AllHold(element.conditions, scope) || (element.kind == Kind::kLogo && logo_.png.empty())) return;

  if (element.kind == Kind::kRepeat) {
    for (const Record& record : Records(element.dataset, scope)) {
      for (const Element& child : element.children) Expand(child, scope.Enter(record), blocks);
    }
    return;
  }
  Block block{.element = &element, .label = element.label.Fill(scope), .content = Trim(element.content.Fill(scope))};
  for (const Element& child : element.children) Expand(child, scope, block.children);
  blocks.push_back(std::move(block));
}

void Composer::Measure(Block& block, double width, double tallest_text) {
  const Element& element = *block.element;
  const TextStyle& style = element.style;
  const double inner_width = width - 2 * element.padding;
  block.width = width;
  block.label_lines = typesetter_.Break(block.label, {style.label_size}, inner_width, style.label_size * 0.75,
                                        LinesIn(tallest_text, style.label_size));

  if (element.kind == Kind::kText) {
    block.lines = typesetter_.Break(block.content, {style.size, style.bold}, inner_width, style.smallest_size,
                                    LinesIn(tallest_text, style.size));
    // A labelled field that is empty keeps its line, to be filled in by hand.
    const bool blank_field = block.lines.empty() && !block.label.empty();
    block.content_height = blank_field ? style.size * kLineHeight : HeightOf(block.lines, style.size);
  } else if (element.kind == Kind::kRow) {
    block.content_height = MeasureRow(block, inner_width, tallest_text);
  } else {
    for (Block& child : block.children) {
      Measure(child, inner_width, tallest_text);
      block.content_height += child.height;
    }
  }
  const double needed = HeightOf(block.label_lines, style.label_size) + block.content_height + 2 * element.padding;
  block.height = std::max(element.height, needed);
}

double Composer::MeasureRow(Block& row, double width, double tallest_text) {
  double shares = 0;
  for (const Block& child : row.children) {
    width -= child.element->width;
    if (child.element->width == 0) shares += child.element->share;
  }
  if (width < -kRuleWidth) throw EReportError("As larguras de uma linha do modelo excedem o espaço disponível.");

  double height = 0;
  for (Block& child : row.children) {
    const double child_width = child.element->width > 0 ? child.element->width : width * child.element->share / shares;
    Measure(child, child_width, tallest_text);
    height = std::max(height, child.height);
  }
  return height;
}

void Composer::Draw(const Block& block, double x, double y, double height, Drawing& drawing) const {
  const Element& element = *block.element;
  Shape area = {.x = x + element.padding,
                .y = y + element.padding,
                .width = block.width - 2 * element.padding,
                .height = HeightOf(block.label_lines, element.style.label_size)};
  const Shape box = {.x = x, .y = y, .width = block.width, .height = height};
  DrawLines(block.label_lines, Alignment::kStart, area, box, drawing);

  area.y += area.height;
  area.height = height - area.height - 2 * element.padding;
  if (element.kind == Kind::kText || element.vertical != Alignment::kStart) {
    area.y += Offset(element.vertical, area.height - block.content_height);
    area.height = block.content_height;
  }
  DrawContent(block, area, box, drawing);
  DrawBorder(element.border, box, drawing);
}

void Composer::DrawContent(const Block& block, const Shape& area, const Shape& box, Drawing& drawing) const {
  double x = area.x;
  double y = area.y;
  switch (block.element->kind) {
    case Kind::kText: DrawLines(block.lines, block.element->style.align, area, box, drawing); break;
    case Kind::kLogo: DrawLogo(logo_, area, drawing); break;
    case Kind::kBarcode:
      if (!block.content.empty()) DrawBarcode(block.content, area, drawing);
      break;
    case Kind::kRow:
      for (const Block& child : block.children) Draw(child, std::exchange(x, x + child.width), y, area.height, drawing);
      break;
    case Kind::kBox:
      for (const Block& child : block.children) {
        const double height = &child == &block.children.back() ? area.y + area.height - y : child.height;
        Draw(child, x, std::exchange(y, y + height), height, drawing);
      }
      break;
    case Kind::kRepeat: break;  // expanded into its parent
  }
}

}  // namespace kmr::report
