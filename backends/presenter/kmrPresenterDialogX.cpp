#include "backends/presenter/kmrPresenterDialogX.h"

#include <map>
#include <mutex>

#include "platform/runtime/Desktop.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::presenter {

using namespace platform;

namespace {

std::mutex viewer_mutex;
Viewer replaced_viewer;

Viewer CurrentViewer() {
  const std::lock_guard lock(viewer_mutex);
  if (replaced_viewer) return replaced_viewer;
  return [](std::string_view page) { ShowOnDesktop(page, ".html"); };
}

// Where a name under the base is found, in a form that is safe in an attribute.
std::string AddressOf(std::string_view base, std::string_view name) {
  if (StartsText(base, "http://") || StartsText(base, "https://")) return EscapeMarkup(Concat(base, name));
  const std::string folder = WithTrailingSeparator(ExpandFileName(base));
  if (!name.empty() && FileExists(Concat(folder, name)))
    return "data:image/png;base64," + EncodeBase64(ReadFile(Concat(folder, name)));
  return Concat("file://", ReplaceAll(EncodeUrl(folder), "%2F", "/"), name);
}

std::string WithAddresses(std::string_view text, std::string_view base) {
  static const Regex kAddress(Concat(kBaseUrlMark, R"(([\w/-]+\.png)?)"));
  std::map<std::string_view, std::string> known;
  return kAddress.Replace(text, [&](const RegexMatch& match) {
    const auto [entry, is_new] = known.try_emplace(match[1]);
    if (is_new) entry->second = AddressOf(base, match[1]);
    return entry->second;
  });
}

}  // namespace

void TkmrPresenterDialogX::Show(std::string_view json, std::string_view html) const {
  const std::string page =
      ReplaceEach(WithoutBom(html),
                  {{"#Dados", json}, {"#Largura", Format("%dpx", WidthHtml)}, {"#Altura", Format("%dpx", heigthHtml)}});
  CurrentViewer()(Concat(kUtf8Bom, WithAddresses(page, BaseUrl)));
}

void SetViewer(Viewer viewer) {
  const std::lock_guard lock(viewer_mutex);
  replaced_viewer = std::move(viewer);
}

}  // namespace kmr::presenter
