/*
 * Builds the whole HTML document as one string. WriteHtml fills the page head, stores the logo
 * once as a symbol, and then writes an SVG for each page, turning its shapes into elements one by
 * one. For each shape, Clips comes first, since it may have to add a clip path to the output, and
 * Markup then writes the element with the attributes from Extras. Coordinates stay in the
 * document's own units: the viewBox has the page's width and height, and the style sheet gives the
 * same numbers in points.
 */
#include <cmath>
#include <map>
#include <numbers>
#include <string_view>

#include "backends/report/output/Writers.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numbers.h"

namespace kmr::report {
namespace {

using namespace platform;

// An index such as %1:s picks an argument again, and the plain placeholders after it count on from
// there. So %3:s is the rule width, and the three %s that follow take arguments 4, 5 and 6.
// WriteHtml must pass its arguments in this order, and a literal percent sign has to be doubled.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%s</title>
<style>
@page { size: %spt %spt; margin: 0 }
body { margin: 0 }
.sheet { display: block; width: %1:spt; max-width: 100%%; background: #fff; break-inside: avoid }
.sheet + .sheet { break-before: page }
text { white-space: pre; text-rendering: geometricPrecision; font-variant-ligatures: none; font-kerning: none }
line { stroke: #000; stroke-width: %3:s; stroke-linecap: square }
line.dashed { stroke-width: %s; stroke-linecap: butt; stroke-dasharray: %s; stroke: %s }
@media screen { body { background: #ddd } .sheet { margin: 12pt auto; box-shadow: 0 1pt 4pt #888 } }
</style>
</head>
<body>
)";

// Held once, however many sheets show it.
constexpr std::string_view kLogo =
    R"(<svg width="0" height="0" style="position: absolute"><symbol id="logo" viewBox="0 0 %d %d">)"
    R"(<image width="%0:d" height="%d" href="data:image/png;base64,%s"/></symbol></svg>)";

// CSS and SVG need a decimal point whatever the locale, so it is given here: 12.5 becomes "12.50".
std::string Number(double value) { return FloatToFixed(value, 2, '.'); }

// Lightness runs from 0 for black to 1 for white: 0.5 gives 127.5, which rounds to
// rgb(128,128,128).
std::string Grey(double lightness) { return Format("rgb(%d,%0:d,%0:d)", std::lround(lightness * 255)); }

// The attributes that most shapes can do without.
std::string Extras(const Shape& shape) {
  std::string extras;
  // The angle is in radians and counter-clockwise, while SVG turns clockwise in degrees, hence the
  // minus: pi/2 becomes -90.00. The turn is about the shape's own x and y. The raw string needs
  // its longer delimiter because the text itself contains a bracket followed by a quote.
  if (shape.angle != 0) {
    extras += Format(R"-( transform="rotate(%s %s %s)")-", Number(-shape.angle * 180 / std::numbers::pi),
                     Number(shape.x), Number(shape.y));
  }
  // SVG fills with black by default, so a lightness of 0 needs no attribute.
  if (shape.lightness != 0) extras += Format(R"( fill="%s")", Grey(shape.lightness));
  if (shape.font.bold) extras += R"( font-weight="bold")";
  if (shape.kind == Shape::Kind::kDashedRule) extras += R"( class="dashed")";
  return extras;
}

// The clip paths of the texts that have to be kept inside their boxes, each written once, before its first use.
class Clips {
 public:
  // The attribute that keeps the shape inside its box, or none; a new clip path goes to `html` first.
  std::string Use(const Shape& shape, std::string& html) {
    if (!shape.clip) return {};
    // The box is relative to the shape's position, so a shape at x 100 with a clip at x 2 is cut
    // at 102.
    const Box& clip = *shape.clip;
    const std::string rect = Format(R"(<rect x="%s" y="%s" width="%s" height="%s"/>)", Number(shape.x + clip.x),
                                    Number(shape.y + clip.y), Number(clip.width), Number(clip.height));
    // The rectangle's markup is the key, so boxes that are equal after rounding to two decimals
    // share one path. The size is taken before the insertion, which makes the first id 1.
    auto [found, added] = ids_.try_emplace(rect, ids_.size() + 1);
    if (added) html.append("\n").append(Format(R"(<clipPath id="clip%d">%s</clipPath>)", found->second, rect));
    return Format(R"-( clip-path="url(#clip%d)")-", found->second);
  }

 private:
  std::map<std::string, std::size_t> ids_;
};

std::string Markup(const Shape& shape, std::string_view clip) {
  const std::string x = Number(shape.x);
  switch (shape.kind) {
    case Shape::Kind::kRule:
    case Shape::Kind::kDashedRule:
      return Format(R"(<line x1="%s" y1="%s" x2="%s" y2="%s"%s/>)", x, Number(shape.y), Number(shape.x + shape.width),
                    Number(shape.y + shape.height), Extras(shape));
    // The logo goes through the same format as a bar: its element name brings the reference to the
    // symbol along.
    case Shape::Kind::kFill:
    case Shape::Kind::kLogo:
      return Format(R"(<%s x="%s" y="%s" width="%s" height="%s"%s/>)",
                    shape.kind == Shape::Kind::kFill ? "rect" : R"(use href="#logo")", x, Number(shape.y),
                    Number(shape.width), Number(shape.height), Extras(shape));
    // SVG places text by its baseline, so the ascent is added to the top edge held in shape.y.
    case Shape::Kind::kText:
      // The length keeps a line inside its box in a browser that lacks the font.
      return Format(
          R"(<text x="%s" y="%s" font-size="%s" textLength="%s" lengthAdjust="spacingAndGlyphs"%s%s>%s</text>)", x,
          Number(shape.y + shape.font.size * kAscent), Number(shape.font.size), Number(shape.width), Extras(shape),
          clip, EscapeMarkup(shape.text));
  }
  return {};
}

}  // namespace

std::string WriteHtml(const Document& document) {
  const std::string width = Number(document.width);
  const std::string height = Number(document.height);
  std::string html = Format(kHead, EscapeMarkup(document.title), width, height, Number(kRuleWidth),
                            Number(kDashedRuleWidth), Number(kDashLength), Grey(kDashLightness));
  if (const Picture& logo = document.logo; !logo.png.empty()) {
    html += Format(kLogo, logo.width, logo.height, EncodeBase64(logo.png));
  }
  // One instance serves all pages, because ids have to be unique in the whole HTML document and
  // not just in one SVG.
  Clips clips;
  for (const Drawing& page : document.pages) {
    html += Format(R"(<svg class="sheet" viewBox="0 0 %s %s" font-family="%s, serif">)", width, height,
                   EscapeMarkup(document.font));
    for (const Shape& shape : page.shapes) {
      const std::string clip = clips.Use(shape, html);
      html.append("\n").append(Markup(shape, clip));
    }
    html += "\n</svg>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace kmr::report
