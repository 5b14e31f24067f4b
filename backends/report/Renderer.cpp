#include "backends/report/Renderer.h"

#include <mutex>

namespace kmr::report {

namespace {

std::mutex renderer_mutex;
std::shared_ptr<Renderer> replacement;

}  // namespace

std::shared_ptr<Renderer> CurrentRenderer() {
  const std::lock_guard lock(renderer_mutex);
  if (!replacement) throw EReportError("Nenhum gerador de relatórios está instalado.");
  return replacement;
}

void SetRenderer(std::shared_ptr<Renderer> renderer) {
  const std::lock_guard lock(renderer_mutex);
  replacement = std::move(renderer);
}

}  // namespace kmr::report
