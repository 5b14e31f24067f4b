/*
 * Locates the material that tests read and gives them a temporary host folder to write in. The
 * path functions join names to folders fixed by the build or, for the corpus, by an environment
 * variable. HostFolder redirects process-wide settings to itself and puts the earlier ones back at
 * its end, so nested ones must end in reverse order.
 */
#include "tests/support/Folders.h"

#include <algorithm>
#include <filesystem>

#include "platform/crypto/Secrets.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/sql/LocalServer.h"

namespace kmr::test {

using namespace platform;

std::string SourcePath(std::string_view name) { return JoinPath(KESTRUM_SOURCE_FOLDER, name); }

std::string StagePath(std::string_view name) { return JoinPath(KESTRUM_STAGE_FOLDER, name); }

std::string CorpusPath(std::string_view name) {
  const std::string named = EnvironmentVariable("KESTRUM_CORPUS");
  // A variable that is set but empty counts as unset.
  return JoinPath(ExpandFileName(named.empty() ? SourcePath("../shared/nfe") : named), name);
}

std::vector<std::string> WalkFiles(std::string_view folder, std::string_view mask) {
  std::vector<std::string> found;
  if (!DirectoryExists(folder)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(folder))) {
    // The link test is needed because is_regular_file looks through a link at its target. The mask
    // sees only the file's name, not its folders.
    if (!entry.is_symlink() && entry.is_regular_file() && MatchesMask(entry.path().filename().native(), mask))
      found.push_back(entry.path().native());
  }
  // Directory iteration has no defined order, so sorting keeps results repeatable.
  std::ranges::sort(found);
  return found;
}

bool HasCorpus() {
  if (DirectoryExists(CorpusPath("schemas"))) return true;
  if (!EnvironmentVariable("CI").empty()) throw Exception("CI needs the published NF-e material at " + CorpusPath());
  return false;
}

// The initialisers save the old settings before the body replaces them.
HostFolder::HostFolder() : previous_(platform::HostFolder()), previous_key_file_(SecretKeyFile()) {
  SetHostFolder(Path());
  SetSecretKeyFile(Path("secret.key"));
  Link("firebird/bin", SourcePath("runtime/firebird/bin"));
}

HostFolder::~HostFolder() {
  try {
    // This runs while the host folder is still ours; the base class, which owns the folder, is
    // destroyed only after this body.
    StopLocalServer();
  } catch (const Exception&) {
    // One left running does no harm to other tests.
  }
  SetHostFolder(previous_);
  SetSecretKeyFile(previous_key_file_);
}

std::string HostFolder::Write(std::string_view name, std::string_view bytes) const {
  ForceDirectories(ExtractFilePath(Path(name)));
  WriteFile(Path(name), bytes);
  return Path(name);
}

std::string HostFolder::Install(std::string_view name) const {
  using std::filesystem::copy_options;
  ForceDirectories(ExtractFilePath(Path(name)));
  std::filesystem::copy(StagePath(name), Path(name),
                        copy_options::recursive | copy_options::overwrite_existing | copy_options::copy_symlinks);
  return Path(name);
}

std::string HostFolder::Link(std::string_view name, std::string_view target) const {
  ForceDirectories(ExtractFilePath(Path(name)));
  // Throws if `name` exists already, but a missing target goes unnoticed here.
  std::filesystem::create_symlink(target, Path(name));
  return Path(name);
}

}  // namespace kmr::test
