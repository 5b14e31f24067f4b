#include "backends/report/Typesetter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::report {
namespace {

using namespace platform;

// Shrunken sizes are multiples of this, since each size in use costs a font.
constexpr double kSizeStep = 0.25;

// No glyph of a text face is narrower than this share of its size.
constexpr double kNarrowestGlyph = 0.1;

// What wrapping hands Pango at a time, in lines of the narrowest glyphs.
constexpr std::size_t kLinesPerPart = 3;

// No line `width` wide holds more.
std::size_t MostCharacters(Font font, double width) {
  return static_cast<std::size_t>(std::max(width, 0.0) / (std::max(font.size, kSizeStep) * kNarrowestGlyph)) + 1;
}

// Valid UTF-8 on one line: whatever has no glyph of its own becomes a blank.
std::string Printable(std::string_view text) {
  std::string printable;
  for (std::size_t offset = 0; offset < text.size();) {
    const char32_t c = NextCharacter(text, offset);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
    AppendCharacter(printable, control ? U' ' : c);
  }
  return Trim(printable);
}

// Unhinted and unrounded, so that a width holds at any resolution.
PangoLayout* NewLayout() {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_language(context, pango_language_from_string("pt-br"));

  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);
  return layout;
}

}  // namespace

void Typesetter::Release::operator()(PangoLayout* layout) const { g_object_unref(layout); }

Typesetter::Typesetter(std::string_view family) : family_(family), layout_(NewLayout()) {
  // Text must copy out of the page as it went in: no hyphen at a break, no ligature, no blank kerned away.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_attr_list_insert(attributes, pango_attr_font_features_new("liga=0,kern=0"));
  pango_layout_set_attributes(layout_.get(), attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_auto_dir(layout_.get(), FALSE);
}

std::vector<TextLine> Typesetter::Break(std::string_view text, Font font, double width, double smallest_size,
                                        std::size_t most_lines) {
  const Font wrapped = {smallest_size > 0 ? std::min(font.size, smallest_size) : font.size, font.bold};
  std::vector<TextLine> lines;
  bool cut = false;
  for (const std::string_view raw : SplitLines(text)) {
    if (lines.size() >= most_lines) {
      if (TrimView(raw).empty()) continue;
      cut = true;
      break;
    }
    // What lies beyond this could never show.
    const double room = static_cast<double>(most_lines - lines.size()) * MostCharacters(wrapped, width);
    const bool too_long = static_cast<double>(raw.size()) > room && static_cast<double>(Length(raw)) > room;
    cut = cut || too_long;
    const std::string paragraph = Printable(too_long ? LeftStr(raw, static_cast<std::ptrdiff_t>(room)) : raw);
    if (paragraph.empty()) continue;

    // One that no line can hold is not measured whole, which for a long one would cost time and overflow Pango's units.
    if (Length(paragraph) > MostCharacters(wrapped, width)) {
      Wrap(paragraph, wrapped, width, most_lines, lines);
      continue;
    }
    const TextLine whole = Measure(paragraph, font);
    if (whole.width <= width) {
      lines.push_back(whole);
      continue;
    }
    const double fitting_size = std::floor(font.size * width / whole.width / kSizeStep) * kSizeStep;
    if (smallest_size > 0 && fitting_size >= smallest_size) {
      lines.push_back(Measure(paragraph, {fitting_size, font.bold}));
    } else {
      Wrap(paragraph, wrapped, width, most_lines, lines);
    }
  }
  if (lines.size() > most_lines) {
    lines.resize(most_lines);
    cut = true;
  }
  if (cut && !lines.empty()) MarkCut(lines.back(), width);
  return lines;
}

void Typesetter::Paint(cairo_t* canvas, std::string_view line, Font font) {
  Load(line, font);
  pango_cairo_show_layout_line(canvas, pango_layout_get_line_readonly(layout_.get(), 0));
}

void Typesetter::Load(std::string_view line, Font font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family_static(description, family_.c_str());
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(description, std::max(font.size, kSizeStep) * PANGO_SCALE);
  pango_layout_set_font_description(layout_.get(), description);
  pango_font_description_free(description);
  pango_layout_set_width(layout_.get(), -1);
  pango_layout_set_text(layout_.get(), line.data(), static_cast<int>(line.size()));
}

// Pango breaks a run without break points in more than linear time, so it is given a few lines' worth at a time. The
// last line of each part may have been broken early by the part's end, and is laid out again with the next part.
void Typesetter::Wrap(std::string_view paragraph, Font font, double width, std::size_t most_lines,
                      std::vector<TextLine>& lines) {
  std::size_t part_length = kLinesPerPart * MostCharacters(font, width);
  while (!paragraph.empty() && lines.size() <= most_lines) {
    const std::string part = LeftStr(paragraph, static_cast<std::ptrdiff_t>(part_length));
    const bool last_part = part.size() == paragraph.size();
    Load(part, font);
    pango_layout_set_width(layout_.get(), pango_units_from_double(std::max(width, 0.0)));
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // start and length, in bytes
    for (const GSList* node = pango_layout_get_lines_readonly(layout_.get()); node != nullptr; node = node->next) {
      const auto* line = static_cast<const PangoLayoutLine*>(node->data);
      spans.emplace_back(line->start_index, line->length);
    }
    if (!last_part && spans.size() < 2) {  // a line of characters that take no width
      part_length *= 2;
      continue;
    }
    const std::size_t whole_lines = last_part ? spans.size() : spans.size() - 1;
    for (std::size_t i = 0; i < whole_lines && lines.size() <= most_lines; ++i) {
      const std::string_view piece = TrimView(paragraph.substr(spans[i].first, spans[i].second));
      if (!piece.empty()) lines.push_back(Measure(piece, font));
    }
    paragraph.remove_prefix(last_part ? paragraph.size() : spans[whole_lines].first);
  }
}

void Typesetter::MarkCut(TextLine& line, double width) {
  std::string text = line.text;
  for (;;) {
    TextLine marked = Measure(TrimRight(text) + "…", line.font);
    if (marked.width <= width || text.empty()) {
      line = std::move(marked);
      return;
    }
    text = LeftStr(text, static_cast<std::ptrdiff_t>(Length(text)) - 1);
  }
}

TextLine Typesetter::Measure(std::string_view line, Font font) {
  Load(line, font);
  int width = 0;
  pango_layout_get_size(layout_.get(), &width, nullptr);
  return {std::string(line), font, pango_units_to_double(width)};
}

}  // namespace kmr::report
