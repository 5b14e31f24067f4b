#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/cairo/Cairo.h"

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

// A grapheme cluster of more characters than this is divided, and each part wraps on lines of its own: no script
// needs so many for one grapheme, and Pango, which never breaks inside one, would measure it whole however long.
constexpr std::size_t kLongestCluster = 32;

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

// A text cut where it may be broken: between grapheme clusters, and inside a cluster too long to be one.
class Units {
 public:
  // `text` is valid UTF-8.
  explicit Units(std::string text);

  std::size_t Count() const { return starts_.size(); }
  std::size_t Parts() const { return part_count_; }
  // Keeps the first `count`.
  void Keep(std::size_t count);

  const std::string& Text() const { return text_; }
  // In bytes; the text's size for the end.
  std::size_t Start(std::size_t unit) const { return unit < starts_.size() ? starts_[unit] : text_.size(); }
  std::string_view Between(std::size_t first, std::size_t end) const {
    return std::string_view(text_).substr(Start(first), Start(end) - Start(first));
  }
  // A part of a divided cluster.
  bool IsPart(std::size_t unit) const { return parts_[unit]; }
  // The unit that starts at `offset`, or the first after it.
  std::size_t At(std::size_t offset) const;

 private:
  std::string text_;
  std::vector<std::size_t> starts_;  // in bytes
  std::vector<bool> parts_;
  std::size_t part_count_ = 0;
};

Units::Units(std::string text) : text_(std::move(text)) {
  const auto characters = static_cast<std::size_t>(g_utf8_strlen(text_.data(), std::ssize(text_)));
  std::vector<PangoLogAttr> attributes(characters + 1);
  pango_get_log_attrs(text_.data(), static_cast<int>(text_.size()), -1, pango_language_from_string("pt-br"),
                      attributes.data(), static_cast<int>(attributes.size()));

  std::vector<std::size_t> offsets;  // of the characters of the cluster being read
  const auto end_cluster = [&] {
    const bool divided = offsets.size() > kLongestCluster;
    for (std::size_t i = 0; i < offsets.size(); i += divided ? kLongestCluster : offsets.size()) {
      starts_.push_back(offsets[i]);
      parts_.push_back(divided);
      part_count_ += divided ? 1 : 0;
    }
    offsets.clear();
  };
  std::size_t offset = 0;
  for (std::size_t character = 0; character < characters; ++character) {
    if (attributes[character].is_cursor_position) end_cluster();
    offsets.push_back(offset);
    offset = static_cast<std::size_t>(g_utf8_next_char(text_.data() + offset) - text_.data());
  }
  end_cluster();
}

void Units::Keep(std::size_t count) {
  if (count >= starts_.size()) return;
  text_.resize(Start(count));
  part_count_ -=
      static_cast<std::size_t>(std::count(parts_.begin() + static_cast<std::ptrdiff_t>(count), parts_.end(), true));
  starts_.resize(count);
  parts_.resize(count);
}

std::size_t Units::At(std::size_t offset) const {
  return static_cast<std::size_t>(std::ranges::lower_bound(starts_, offset) - starts_.begin());
}

// The units of `raw` that could show: no more than `most_units`, of which at most `most_parts` parts of divided
// clusters, each of which takes a line. Only a prefix little longer than these is segmented; `cut` tells whether
// anything was left out.
Units Segment(std::string_view raw, double most_units, double most_parts, bool& cut) {
  // A text of no more bytes has no more characters.
  const auto length = static_cast<double>(static_cast<double>(raw.size()) > most_units ? Length(raw) : raw.size());
  for (double characters = std::max(most_units, 1.0);; characters *= 2) {
    const bool whole = length <= characters;
    Units units(Printable(whole ? raw : LeftStr(raw, static_cast<std::ptrdiff_t>(characters))));
    const double count = static_cast<double>(units.Count());
    const bool enough = count > most_units || static_cast<double>(units.Parts()) > most_parts ||
                        characters >= most_units * kLongestCluster;
    if (whole || enough) {
      cut = !whole || count > most_units;
      if (count > most_units) units.Keep(static_cast<std::size_t>(most_units));
      return units;
    }
  }
}

// The bytes of the most characters of `text`, and at least `least`, that `fit`: a test that more characters only
// ever fail, so that a long line takes few measures.
template <class Fit>
std::size_t MostFitting(std::string_view text, std::size_t least, const Fit& fit) {
  std::vector<std::size_t> ends = {0};  // of each count of characters
  for (std::size_t offset = 0; offset < text.size();) {
    NextCharacter(text, offset);
    ends.push_back(offset);
  }
  std::size_t fits = std::min(least, ends.size() - 1);
  std::size_t too_many = ends.size();
  while (too_many - fits > 1) {
    const std::size_t middle = fits + (too_many - fits) / 2;
    (fit(text.substr(0, ends[middle])) ? fits : too_many) = middle;
  }
  return ends[fits];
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

class PangoTypesetter final : public Typesetter::Engine {
 public:
  explicit PangoTypesetter(std::string_view family);

  std::vector<TextLine> Break(std::string_view text, Font font, double width, double smallest_size,
                              std::size_t most_lines) override;
  void Paint(cairo_t* canvas, std::string_view line, Font font) override;

 private:
  void Load(std::string_view line, Font font);
  void LayOut(const Units& units, std::size_t first, std::size_t end, Font font, Font wrapped, double width,
              double smallest_size, std::size_t most_lines, std::vector<TextLine>& lines);
  void Wrap(const Units& units, std::size_t first, std::size_t end, Font font, double width, std::size_t most_lines,
            std::vector<TextLine>& lines);
  void AddLine(std::string_view line, Font font, double width, std::vector<TextLine>& lines);
  void MarkCut(TextLine& line, double width);
  TextLine Measure(std::string_view line, Font font);

  std::string family_;
  std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout_{NewLayout(), g_object_unref};
};

PangoTypesetter::PangoTypesetter(std::string_view family) : family_(family) {
  // Text must copy out of the page as it went in: no hyphen at a break, no ligature, no blank kerned away.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_attr_list_insert(attributes, pango_attr_font_features_new("liga=0,kern=0"));
  pango_layout_set_attributes(layout_.get(), attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_auto_dir(layout_.get(), FALSE);
}

std::vector<TextLine> PangoTypesetter::Break(std::string_view text, Font font, double width, double smallest_size,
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
    const auto lines_left = static_cast<double>(most_lines - lines.size());
    bool cut_here = false;
    const Units units = Segment(raw, lines_left * MostCharacters(wrapped, width), lines_left, cut_here);
    cut = cut || cut_here;

    // Each part of a divided cluster lies on lines of its own.
    for (std::size_t first = 0; first < units.Count() && lines.size() <= most_lines;) {
      std::size_t end = first + 1;
      if (!units.IsPart(first)) {
        while (end < units.Count() && !units.IsPart(end)) ++end;
      }
      LayOut(units, first, end, font, wrapped, width, smallest_size, most_lines, lines);
      first = end;
    }
  }
  if (lines.size() > most_lines) {
    lines.resize(most_lines);
    cut = true;
  }
  if (cut && !lines.empty()) MarkCut(lines.back(), width);
  return lines;
}

void PangoTypesetter::LayOut(const Units& units, std::size_t first, std::size_t end, Font font, Font wrapped,
                             double width, double smallest_size, std::size_t most_lines, std::vector<TextLine>& lines) {
  // One that no line can hold is not measured whole, which for a long one would cost time and overflow Pango's units.
  if (end - first > MostCharacters(wrapped, width)) return Wrap(units, first, end, wrapped, width, most_lines, lines);

  const std::string_view paragraph = units.Between(first, end);
  const TextLine whole = Measure(paragraph, font);
  if (whole.width <= width) {
    lines.push_back(whole);
    return;
  }
  const double fitting_size = std::floor(font.size * width / whole.width / kSizeStep) * kSizeStep;
  if (smallest_size > 0 && fitting_size >= smallest_size) {
    lines.push_back(Measure(paragraph, {fitting_size, font.bold}));
  } else {
    Wrap(units, first, end, wrapped, width, most_lines, lines);
  }
}

// Pango breaks a run without break points in more than linear time, so it is given a few lines' worth at a time. The
// last line of each part may have been broken early by the part's end, and is laid out again with the next part.
void PangoTypesetter::Wrap(const Units& units, std::size_t first, std::size_t end, Font font, double width,
                           std::size_t most_lines, std::vector<TextLine>& lines) {
  const std::size_t part_length = kLinesPerPart * MostCharacters(font, width);
  const std::size_t end_offset = units.Start(end);
  for (std::size_t offset = units.Start(first); offset < end_offset && lines.size() <= most_lines;) {
    const std::size_t part_end = units.Start(std::min(end, units.At(offset) + part_length));
    const std::string_view part = std::string_view(units.Text()).substr(offset, part_end - offset);
    Load(part, font);
    pango_layout_set_width(layout_.get(), pango_units_from_double(std::max(width, 0.0)));
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // start and length, in bytes
    for (const GSList* node = pango_layout_get_lines_readonly(layout_.get()); node != nullptr; node = node->next) {
      const auto* line = static_cast<const PangoLayoutLine*>(node->data);
      spans.emplace_back(line->start_index, line->length);
    }
    // A part on one line is of characters that take no width, and may end its line wherever it ends.
    const std::size_t whole_lines = part_end == end_offset || spans.size() < 2 ? spans.size() : spans.size() - 1;
    for (std::size_t i = 0; i < whole_lines && lines.size() <= most_lines; ++i) {
      const std::string_view piece = TrimView(part.substr(spans[i].first, spans[i].second));
      if (!piece.empty()) AddLine(piece, font, width, lines);
    }
    offset = whole_lines == spans.size() ? part_end : offset + spans[whole_lines].first;
  }
}

// A line still too wide holds a cluster that is, and is broken inside it.
void PangoTypesetter::AddLine(std::string_view line, Font font, double width, std::vector<TextLine>& lines) {
  TextLine measured = Measure(line, font);
  while (measured.width > width && Length(line) > 1) {
    const std::size_t fitting =
        MostFitting(line, 1, [&](std::string_view prefix) { return Measure(prefix, font).width <= width; });
    lines.push_back(Measure(line.substr(0, fitting), font));
    line.remove_prefix(fitting);
    measured = Measure(line, font);
  }
  lines.push_back(std::move(measured));
}

void PangoTypesetter::MarkCut(TextLine& line, double width) {
  const auto marked = [&](std::string_view prefix) { return Measure(TrimRight(prefix) + "…", line.font); };
  const std::string text = line.text;
  line = marked(
      text.substr(0, MostFitting(text, 0, [&](std::string_view prefix) { return marked(prefix).width <= width; })));
}

void PangoTypesetter::Paint(cairo_t* canvas, std::string_view line, Font font) {
  Load(line, font);
  pango_cairo_show_layout_line(canvas, pango_layout_get_line_readonly(layout_.get(), 0));
}

void PangoTypesetter::Load(std::string_view line, Font font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family_static(description, family_.c_str());
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(description, std::max(font.size, kSizeStep) * PANGO_SCALE);
  pango_layout_set_font_description(layout_.get(), description);
  pango_font_description_free(description);
  pango_layout_set_width(layout_.get(), -1);
  pango_layout_set_text(layout_.get(), line.data(), static_cast<int>(line.size()));
}

TextLine PangoTypesetter::Measure(std::string_view line, Font font) {
  Load(line, font);
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_extents(layout_.get(), &ink, &logical);
  const double width = pango_units_to_double(logical.width);
  // From the top of the line as the report draws it, and with the overhang that letters of a text face may have.
  const double baseline = pango_units_to_double(pango_layout_get_baseline(layout_.get()));
  const double slack = font.size * kOverhang;
  const double top = pango_units_to_double(ink.y) - baseline + font.size * kAscent + slack;
  const double left = pango_units_to_double(ink.x) + slack;
  const bool spills = ink.width > 0 && (top < 0 || left < 0 ||
                                        top + pango_units_to_double(ink.height) > font.size * kLineHeight + 2 * slack ||
                                        left + pango_units_to_double(ink.width) > width + 2 * slack);
  return {std::string(line), font, width, spills};
}

}  // namespace

std::unique_ptr<Typesetter::Engine> NewTypesetter(std::string_view family) {
  return std::make_unique<PangoTypesetter>(family);
}

}  // namespace kmr::report
