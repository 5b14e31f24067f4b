#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <string>

#include "backends/cairo/Cairo.h"
#include "backends/report/Renderer.h"
#include "platform/runtime/Paths.h"

namespace kmr::report {

using namespace platform;

// More than a printer resolves in the few centimetres of a logo.
constexpr int kLongestSide = 800;

Picture ReadLogo(std::string_view path) {
  const std::string file = ResolvePath(path);
  int width = 0;
  int height = 0;
  gdk_pixbuf_get_file_info(file.c_str(), &width, &height);
  const int side = std::clamp(std::max(width, height), 1, kLongestSide);

  g_autoptr(GdkPixbuf) image = gdk_pixbuf_new_from_file_at_size(file.c_str(), side, side, nullptr);
  g_autofree gchar* png = nullptr;
  gsize size = 0;
  if (image == nullptr || gdk_pixbuf_save_to_buffer(image, &png, &size, "png", nullptr, nullptr) == FALSE) {
    throw EReportError(Fmt("O logotipo \"%s\" não é uma imagem válida.", path));
  }
  return {{png, size}, gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image)};
}

}  // namespace kmr::report
