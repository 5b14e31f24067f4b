/*
 * Points the Firebird engine of this process at a root folder, by filling the folder and then
 * setting FIREBIRD_LOCK and FIREBIRD. The space check takes its folder from FIREBIRD_LOCK, so it
 * belongs after that preparation and before a database is opened.
 */
#include "platform/sql/EmbeddedEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/sql/Database.h"

namespace kmr::platform {
namespace {

// Without the Loopback provider, a file that cannot be opened is reported as such and not sought on a local server.
constexpr std::string_view kEmbeddedSettings = "ServerMode = SuperClassic\nProviders = Remote,Engine12\n";

}  // namespace

void LayOutFirebirdFolder(std::string_view folder, std::string_view settings) {
  const std::string root = ExpandFileName(folder);
  const std::string configuration = JoinPath(root, "firebird.conf");
  // Makes the root as well, which the links and firebird.conf need.
  ForceDirectories(JoinPath(root, "lock"));
  for (const char* name : {"plugins", "intl", "plugins.conf", "firebird.msg"}) {
    const std::string link = JoinPath(root, name);
    // EEXIST passes, so a later run or another process laying out the same folder does not fail.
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
  // Set last, as its presence makes later calls return early: when the layout throws, the next
  // call tries again.
  setenv("FIREBIRD", root.c_str(), 1);
}

void RequireRoomForEmbeddedEngine() {
  constexpr off_t kMappedBytes = off_t{4} << 20;
  const std::string folder = EnvironmentVariable("FIREBIRD_LOCK");
  // The probe has no name, so it vanishes when its descriptor closes.
  const Descriptor probe(open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, S_IRUSR | S_IWUSR));
  // Reserves 4 << 20 = 4,194,304 bytes; setting only a length could leave a sparse file that
  // proves nothing.
  if (probe && fallocate(probe.Number(), 0, 0, kMappedBytes) == 0) return;
  // Any other failure says nothing about the space.
  if (const int cause = errno; cause == ENOSPC || cause == EDQUOT || cause == EFBIG) {
    throw ESqlError(
        Fmt("Não há espaço em \"%s\" para abrir o banco de dados: %s", folder, std::generic_category().message(cause)));
  }
}

}  // namespace kmr::platform
