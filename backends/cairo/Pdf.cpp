#include <cairo-pdf.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "backends/cairo/Cairo.h"
#include "backends/report/Renderer.h"

namespace kmr::report {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Canvas = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

cairo_status_t AppendBytes(void* target, const unsigned char* bytes, unsigned int count) {
  try {
    static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(bytes), count);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

cairo_status_t TakeBytes(void* source, unsigned char* bytes, unsigned int count) {
  auto& rest = *static_cast<std::string_view*>(source);
  if (rest.size() < count) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(rest.begin(), count, bytes);
  rest.remove_prefix(count);
  return CAIRO_STATUS_SUCCESS;
}

Surface DecodePng(std::string_view png) {
  return {png.empty() ? nullptr : cairo_image_surface_create_from_png_stream(TakeBytes, &png), cairo_surface_destroy};
}

void Check(cairo_status_t status) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  throw EReportError(platform::Fmt("Não foi possível gerar o PDF: %s", cairo_status_to_string(status)));
}

void Stroke(cairo_t* canvas, const Shape& rule, double line_width) {
  cairo_set_line_width(canvas, line_width);
  cairo_move_to(canvas, 0, 0);
  cairo_line_to(canvas, rule.width, rule.height);
  cairo_stroke(canvas);
}

void Paint(cairo_t* canvas, const Shape& shape, Typesetter::Engine& typesetter, cairo_surface_t* logo) {
  cairo_save(canvas);
  cairo_translate(canvas, shape.x, shape.y);
  cairo_rotate(canvas, -shape.angle);
  if (const std::optional<Box>& clip = shape.clip) {
    cairo_rectangle(canvas, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(canvas);
  }
  cairo_set_source_rgb(canvas, shape.lightness, shape.lightness, shape.lightness);
  switch (shape.kind) {
    case Shape::Kind::kRule:
      cairo_set_line_cap(canvas, CAIRO_LINE_CAP_SQUARE);
      Stroke(canvas, shape, kRuleWidth);
      break;
    case Shape::Kind::kDashedRule:
      cairo_set_source_rgb(canvas, kDashLightness, kDashLightness, kDashLightness);
      cairo_set_dash(canvas, &kDashLength, 1, 0);
      Stroke(canvas, shape, kDashedRuleWidth);
      break;
    case Shape::Kind::kFill:
      cairo_rectangle(canvas, 0, 0, shape.width, shape.height);
      cairo_fill(canvas);
      break;
    case Shape::Kind::kText:
      cairo_move_to(canvas, 0, shape.font.size * kAscent);
      typesetter.Paint(canvas, shape.text, shape.font);
      cairo_new_path(canvas);
      break;
    case Shape::Kind::kLogo:
      cairo_scale(canvas, shape.width / cairo_image_surface_get_width(logo),
                  shape.height / cairo_image_surface_get_height(logo));
      cairo_set_source_surface(canvas, logo, 0, 0);
      cairo_paint(canvas);
      break;
  }
  cairo_restore(canvas);
}

}  // namespace

std::string DrawPdf(const Document& document) {
  std::string pdf;
  const Surface surface(cairo_pdf_surface_create_for_stream(AppendBytes, &pdf, document.width, document.height),
                        cairo_surface_destroy);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, document.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Kestrum");

  const Canvas canvas(cairo_create(surface.get()), cairo_destroy);
  const Surface logo = DecodePng(document.logo.png);
  const std::unique_ptr<Typesetter::Engine> typesetter = NewTypesetter(document.font);
  for (const Drawing& page : document.pages) {
    for (const Shape& shape : page.shapes) Paint(canvas.get(), shape, *typesetter, logo.get());
    cairo_show_page(canvas.get());
  }
  Check(cairo_status(canvas.get()));
  cairo_surface_finish(surface.get());
  Check(cairo_surface_status(surface.get()));
  return pdf;
}

}  // namespace kmr::report
