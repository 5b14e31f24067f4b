// ZIP, RAR and gzip: unpacking stays within its limits, makes no link, and writes nothing outside the target folder.

#include <filesystem>

#include "fuzz/Target.h"
#include "platform/archive/Compression.h"
#include "platform/archive/kmrUnRar.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"
#include "tests/support/Archives.h"
#include "tests/support/Folders.h"

namespace kmr::fuzz {
namespace {

using namespace platform;
using test::WalkFiles;

constexpr std::size_t kSizeLimit = 1 << 20;
constexpr std::string_view kListMark = "members\n";

// A RAR header has a checksum, which no mutation survives. So an input may also be the mark and a line for each
// member, "name|content" or "name|target|link", which is then packed soundly.
std::string Packed(std::string_view input) {
  if (!input.starts_with(kListMark)) return std::string(input);
  std::vector<test::Member> members;
  for (const std::string_view line : SplitLines(input.substr(kListMark.size()))) {
    const auto fields = Split(line, "|");
    if (fields.size() > 1) members.push_back({std::string(fields[0]), std::string(fields[1]), fields.size() > 2});
  }
  return input.size() % 2 == 0 ? test::Rar4(members) : test::Rar5(members);
}

void RequireOnlyInside(const TemporaryFolder& sandbox, const std::string& target) {
  std::uintmax_t size = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.Path())) {
    const std::string path = entry.path().string();
    Require(!entry.is_symlink(), "no link is made", path);
    Require(path.starts_with(target) || target.starts_with(path + "/"), "nothing is written outside", path);
    if (entry.is_regular_file()) size += entry.file_size();
  }
  Require(size <= kSizeLimit, "the size limit holds");
}

class ArchiveTarget : public Target {
 public:
  Inputs Seeds() const override {
    const std::vector<test::Member> members = {{"lote/", ""}, {"lote/ação.xml", "<NFe/>"}, {"../fora.xml", "<NFe/>"}};
    Inputs seeds = ReadSeeds({"fuzz/seeds/archive"});
    seeds.insert(seeds.end(),
                 {test::Zip(members), test::Zip({{"atalho", "..", true}, {"atalho/a", "b"}}), test::Rar4(members),
                  test::CommentedRar5("lote", members), test::Rar4Volumes(members[1]).front(), Gzip("<NFe/>")});
    return seeds;
  }

  bool Run(std::string_view input) override {
    const std::string bytes = Packed(input);
    Accepts(input, [&] { Require(Gunzip(bytes, kSizeLimit).size() <= kSizeLimit, "gzip keeps its limit"); });
    Accepts(input, [&] { Require(UnzipFirstFile(bytes, kSizeLimit).size() <= kSizeLimit, "ZIP keeps its limit"); });

    const TemporaryFolder upload, sandbox;
    const std::string target = sandbox.Path("one/two/target/");
    TkmrUnRar extractor;
    extractor.FileName = upload.Path("lote.rar");
    extractor.Directory = target;
    extractor.Password = "senha";
    extractor.CanProgress = true;
    extractor.SizeLimit = kSizeLimit;
    extractor.MemberLimit = 50;
    extractor.OnError = [&](std::string_view message, int /*code*/) { RequireOwnWords(message, input); };
    WriteFile(extractor.FileName, bytes);
    Accepts(input, [&] { extractor.Extract(); });
    RequireOnlyInside(sandbox, target);
    return !WalkFiles(target).empty();
  }
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<ArchiveTarget>(); }

}  // namespace kmr::fuzz
