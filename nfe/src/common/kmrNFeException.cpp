#include "nfe/src/common/kmrNFeException.h"

#include <mutex>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"

namespace kmr::nfe {

using namespace platform;

namespace {

std::mutex hook_mutex;
TOnExcecaoEvent on_excecao;

// A copy, so that the hook runs unlocked and may raise exceptions of its own.
TOnExcecaoEvent HookAtual() {
  const std::lock_guard lock(hook_mutex);
  return on_excecao;
}

}  // namespace

EkmrException::EkmrException(ExceptionClass thrown, const ExceptionMessage& message, std::string_view path_log,
                             std::string_view nome_log)
    : Exception(thrown, message) {
  const Finally notificar([this] { NotificarExcecao(); });
  if (nome_log.empty()) return;
  const std::string linha = Format("[%s] %d - %s : %s", FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", Now()),
                                   CurrentThreadId(), ClassName(), Message());
  vornalt::TkmrVornaltUtils::AppendToFile(linha, JoinPath(path_log.empty() ? HostFolder() : path_log, nome_log));
}

void EkmrException::NotificarExcecao() const {
  if (const TOnExcecaoEvent hook = HookAtual()) hook(*this);
}

void SetOnExcecao(TOnExcecaoEvent hook) {
  const std::lock_guard lock(hook_mutex);
  on_excecao = std::move(hook);
}

}  // namespace kmr::nfe
