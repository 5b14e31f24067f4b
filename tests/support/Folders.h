#pragma once

// Where tests find things, and where they may write.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Files.h"

namespace kmr::test {

// A path under the repository's root.
std::string SourcePath(std::string_view name = {});

// A path under the build's image of the host program's folder. Tests only read there.
std::string StagePath(std::string_view name = {});

// A path under the published schemas and notes: KESTRUM_CORPUS, by default ../shared/nfe.
std::string CorpusPath(std::string_view name = {});

// The sorted paths of the files in and below a folder, following no links. A missing folder has none.
std::vector<std::string> WalkFiles(std::string_view folder, std::string_view mask = "*");

// Whether that material is there. In CI its absence throws, so that no test is skipped unseen.
bool HasCorpus();

#define REQUIRE_CORPUS()         \
  if (!::kmr::test::HasCorpus()) \
  GTEST_SKIP() << "needs the published NF-e material: set KESTRUM_CORPUS (see CONTRIBUTING.md)"

// A temporary folder that stands as the host program's folder while it lives, so that logs and settings land in it.
// It also holds the key of the stored secrets; a child process needs KESTRUM_KEY_FILE to name that file. The database
// server of this installation, when one was started, is stopped with it.
class HostFolder : public platform::TemporaryFolder {
 public:
  HostFolder();
  ~HostFolder();

  // Writes a file, creating its folders, and gives its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const { return platform::ReadFile(Path(name)); }

  // Copies a file or folder of the build's image here, under the same name, and gives its path.
  std::string Install(std::string_view name) const;

  // Makes `name` a link to `target`, which is quicker than a copy when the test only reads it.
  std::string Link(std::string_view name, std::string_view target) const;

 private:
  std::string previous_;
  std::string previous_key_file_;
};

}  // namespace kmr::test
