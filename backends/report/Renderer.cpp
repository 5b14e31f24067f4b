#include "backends/report/Renderer.h"

#include <mutex>

#include "backends/report/TemplateRenderer.h"

namespace kmr::report {

namespace {

std::mutex renderer_mutex;
std::shared_ptr<Renderer> replacement;

}  // namespace

std::shared_ptr<Renderer> CurrentRenderer() {
  const std::lock_guard lock(renderer_mutex);
  return replacement ? replacement : std::make_shared<TemplateRenderer>();
}

void SetRenderer(std::shared_ptr<Renderer> renderer) {
  const std::lock_guard lock(renderer_mutex);
  replacement = std::move(renderer);
}

}  // namespace kmr::report
