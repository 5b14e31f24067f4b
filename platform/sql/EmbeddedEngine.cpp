#include "platform/sql/EmbeddedEngine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"

namespace kmr::platform {
namespace {

// Without the Loopback provider, a file that cannot be opened is reported as such and not sought on a local server.
constexpr std::string_view kEmbeddedSettings = "ServerMode = SuperClassic\nProviders = Remote,Engine12\n";

}  // namespace

void LayOutFirebirdFolder(std::string_view folder, std::string_view settings) {
  const std::string root = ExpandFileName(folder);
  const std::string configuration = JoinPath(root, "firebird.conf");
  ForceDirectories(JoinPath(root, "lock"));
  for (const char* name : {"plugins", "intl", "plugins.conf", "firebird.msg"}) {
    const std::string link = JoinPath(root, name);
    if (symlink(JoinPath(KESTRUM_FIREBIRD_FOLDER, name).c_str(), link.c_str()) != 0 && errno != EEXIST) {
      throw EInOutError(Fmt("Não foi possível criar o atalho %s.", link));
    }
  }
  if (!FileExists(configuration)) WriteNewFile(configuration, settings);
}

void PrepareEmbeddedEngine(std::string_view folder) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (!EnvironmentVariable("FIREBIRD").empty()) return;
  const std::string root = ExpandFileName(folder);
  LayOutFirebirdFolder(root, kEmbeddedSettings);
  setenv("FIREBIRD_LOCK", JoinPath(root, "lock").c_str(), 1);
  setenv("FIREBIRD", root.c_str(), 1);
}

}  // namespace kmr::platform
