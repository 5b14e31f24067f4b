#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kmr::presenter {

inline constexpr std::string_view kBaseUrlMark = "#BaseUrl";

// Merges a page template with its data, and shows the page. A template may hold:
//
//   #Dados              the data, as it is given
//   #BaseUrl            the base address; also replaced in the data
//   #Largura, #Altura   the size, as CSS lengths
//
// When the base is a folder, a PNG file that is named under it goes into the page, which can then be moved or sent.
struct TkmrPresenterDialogX {
  int heigthHtml = 0;  // pixels
  int WidthHtml = 0;
  std::string BaseUrl;  // a folder, or an http or https address

  // Returns when the viewer does, and passes on what that throws.
  void Show(std::string_view json, std::string_view html) const;
};

// Takes a finished page: UTF-8, with a byte-order mark that overrules what its template declares.
using Viewer = std::function<void(std::string_view page)>;

// Replaces the viewer of the whole process; any thread may. An empty function restores the default, which writes the
// page to a temporary file and opens that in the user's browser.
void SetViewer(Viewer viewer);

}  // namespace kmr::presenter
