#include "backends/report/Backend.h"

#include "backends/report/Logo.h"
#include "backends/report/output/Writers.h"
#include "platform/runtime/System.h"

namespace kmr::report {

// The address space that loading the graphics libraries and setting up their fonts takes, with their threads and room
// to spare: a DANFE takes 35 MB more than the program had before it, and the font library ends the process when it
// cannot start a thread, as it could not with 55 MB left.
constexpr std::size_t kPrintingNeed = 64 << 20;

const PrintBackend& LoadPrintBackend() {
  static const PrintBackend& backend = []() -> const PrintBackend& {
    // The font library does not survive every allocation that fails while it reads its settings.
    platform::RequireAddressSpace(kPrintingNeed, "imprimir");
    return *platform::CompanionFunction<const PrintBackend*()>(kPrintBackendFile, kPrintBackendEntry)();
  }();
  return backend;
}

Typesetter::Typesetter(std::string_view family) : engine_(LoadPrintBackend().typesetter(family)) {}

Typesetter::~Typesetter() = default;

Typesetter::Engine::~Engine() = default;

std::string WritePdf(const Document& document) { return LoadPrintBackend().write_pdf(document); }

Picture LoadLogo(std::string_view path) {
  // An empty path gives no picture, and needs no library.
  return path.empty() ? Picture{} : LoadPrintBackend().load_logo(path);
}

}  // namespace kmr::report
