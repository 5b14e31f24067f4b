/*
 * Unpacks zip and RAR archives built by the tests and checks both the files left on disk and the
 * errors reported. Extract stores the bytes in the host folder, runs the extractor and returns the
 * errors gathered by OnError; Written then lists the files under "deep". Settings of the extractor
 * last through a test, so later steps build on earlier ones, and Reset clears the unpacked files
 * where a step needs an empty target.
 */
#include <gmock/gmock.h>

#include "platform/archive/kmrUnRar.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "tests/support/Archives.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::platform {
namespace {

using test::Member;
using test::WalkFiles;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Pairs a builder with a file name whose extension fits what it builds, so that extraction doesn't
// rename the file.
struct ArchiveFormat {
  std::string_view file;
  std::string (*build)(const std::vector<Member>&);
};
constexpr ArchiveFormat kFormats[] = {{"a.zip", test::Zip}, {"a4.rar", test::Rar4}, {"a5.rar", test::Rar5}};

class UnRar : public testing::Test {
 protected:
  UnRar() {
    // The target sits one level below "deep", so a member that climbs to the parent still shows up
    // in Written and is removed by Reset.
    extractor_.Directory = folder_.Path("deep/out");
    extractor_.OnError = [this](std::string_view message, int code) {
      errors_.push_back(Format("%d %s", code, message));
    };
  }

  // The errors of an extraction.
  std::vector<std::string> Extract(std::string_view name, std::string_view bytes) {
    extractor_.FileName = folder_.Write(name, bytes);
    extractor_.Extract();
    // Empties the list as well, so each call returns just its own errors.
    return std::exchange(errors_, {});
  }

  // "name=content" of every file below the target's parent.
  std::vector<std::string> Written() const {
    std::vector<std::string> files = WalkFiles(folder_.Path("deep"));
    // Cuts the path down to the part below "deep", as in "out/A.xml=2".
    for (std::string& file : files) file = Concat(file.substr(folder_.Path("deep/").size()), "=", ReadFile(file));
    return files;
  }

  void Reset() const { DeleteTree(folder_.Path("deep")); }

  test::HostFolder folder_;
  TkmrUnRar extractor_;
  std::vector<std::string> errors_;
};

TEST_F(UnRar, UnpacksFoldersAccentsAndNamesThatDifferOnlyInCase) {
  extractor_.OverrideEvent = TOverrideOptions::ooAlways;
  for (const auto& [file, build] : kFormats) {
    SCOPED_TRACE(file);
    Reset();
    EXPECT_THAT(Extract(file, build({{"vazia/"}, {"março/ação.xml", "1"}, {"A.xml", "2"}, {"./a.xml", "3"}, {"0"}})),
                IsEmpty());
    EXPECT_THAT(Written(), ElementsAre("out/0=", "out/A.xml=2", "out/a.xml=3", "out/março/ação.xml=1"));
    // Written lists files, so the empty folder needs a check of its own.
    EXPECT_TRUE(DirectoryExists(folder_.Path("deep/out/vazia")));
  }
}

TEST_F(UnRar, RefusesMembersThatCouldLeaveTheFolder) {
  // Steps to the parent at the start and in the middle, backslashes, a drive letter and an
  // absolute path. The last entry, "up" with "..", matters together with the member "up/x" that
  // follows: through a link to the parent, that file would land in "deep".
  const std::vector<Member> hostile = {
      {"../x", "!"},     {"a/../../x", "!"}, {"..\\x", "!"}, {"C:\\x", "!"}, {folder_.Path("deep/x"), "!"},
      {"up", "..", true}};
  for (const auto& [file, build] : kFormats) {
    for (const Member& member : hostile) {
      SCOPED_TRACE(Concat(file, " ", member.name));
      // One error and no files: the refusal ends the extraction, so the ordinary member after the
      // hostile one isn't written either.
      EXPECT_THAT(Extract(file, build({member, {"up/x", "!"}})), ElementsAre(HasSubstr("O item")));
      EXPECT_THAT(Written(), IsEmpty());
    }
  }
}

TEST_F(UnRar, FollowsNoLinkThatWasAlreadyThere) {
  folder_.Write("deep/precious", "kept");
  ForceDirectories(extractor_.Directory);
  folder_.Link("deep/out/up", folder_.Path("deep"));
  folder_.Link("deep/out/file", folder_.Path("deep/precious"));
  // A link in the place of a file is replaced rather than written through, so "precious" keeps its
  // content. A link in the place of a folder isn't entered, and the member below it fails.
  EXPECT_THAT(Extract("a.zip", test::Zip({{"file", "new"}, {"up/precious", "!"}})),
              ElementsAre(R"(2 Falha ao extrair arquivos: o item "up/precious": Não foi possível criar a pasta "up": )"
                          "uma parte do caminho não é uma pasta"));
  EXPECT_THAT(Written(), ElementsAre("out/file=new", "precious=kept"));
}

TEST_F(UnRar, AnArchiveCutAtAnyByteOrWithAChangedOneIsAnError) {
  extractor_.OverrideEvent = TOverrideOptions::ooAlways;
  for (const auto& [file, build] : kFormats) {
    std::string bytes = build({{"a.xml", "first"}, {"b.xml", "second"}});
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      // Covers each proper prefix, from no bytes to all but the last, and expects exactly one
      // error for each.
      EXPECT_EQ(Extract(file, bytes.substr(0, size)).size(), 1) << file << " cut at " << size;
    }
    // A cut after the first member can leave that member unpacked, so the folder is cleared before
    // the next check.
    Reset();
    // The name takes 5 bytes, so this flips a bit in the third byte after it. The same flip
    // further down restores the archive.
    bytes[bytes.find("a.xml") + 7] ^= 1;
    EXPECT_THAT(Extract(file, bytes),
                ElementsAre(file == "a.zip" ? R"(2 Falha ao extrair arquivos: o item "a.xml": dados corrompidos)"
                                            : R"(12 dados corrompidos: o item "a.xml")"));
    EXPECT_THAT(Written(), IsEmpty()) << file;
    // Over a file that was there, a member that fails keeps it, and a whole one replaces it.
    folder_.Write("deep/out/a.xml", "old");
    Extract(file, bytes);
    EXPECT_THAT(Written(), ElementsAre("out/a.xml=old")) << file;
    bytes[bytes.find("a.xml") + 7] ^= 1;
    EXPECT_THAT(Extract(file, bytes), IsEmpty()) << file;
    EXPECT_THAT(Written(), ElementsAre("out/a.xml=first", "out/b.xml=second")) << file;
    Reset();
  }
}

TEST_F(UnRar, BoundsTheSizeAndTheMemberCount) {
  extractor_.SizeLimit = 100'000;
  extractor_.MemberLimit = 3;
  // Unpacks to 1000 times 1000 bytes, ten times the limit, from a small archive.
  std::string bomb = test::Zip({{.name = "a", .content = std::string(1000, 'x'), .repeat = 1000}});
  EXPECT_THAT(Extract("a.zip", bomb), ElementsAre("2 O conteúdo descompactado passa de 100000 bytes"));
  // With a smaller size declared, the limit has to hold for the bytes really unpacked. The
  // explicit length 4 is needed because the literals contain zero bytes, where a plain C string
  // would end.
  const std::string understated = ReplaceAll(bomb, {"\x40\x42\x0F\x00", 4}, {"\x01\x00\x00\x00", 4});
  EXPECT_THAT(Extract("a.zip", understated), ElementsAre("2 O conteúdo descompactado passa de 100000 bytes"));
  EXPECT_THAT(Written(), IsEmpty());

  EXPECT_THAT(Extract("a.rar", test::Rar4({{"1"}, {"2"}, {"3"}, {"4"}})),
              ElementsAre("16 O arquivo tem mais de 3 itens"));
  // A single member, but its four folders count towards the limit of 3 too.
  EXPECT_THAT(Extract("a.rar", test::Rar4({{"a/b/c/d/1"}})), ElementsAre("16 O arquivo tem mais de 3 itens"));
}

TEST_F(UnRar, AZipOpensOnlyWithItsPasswordWhichNoEventShows) {
  folder_.Write("nota.xml", "<NFe/>");
  // The password has a space and a quote, so it must reach the decryption unaltered.
  const std::string locked = RunProgram({"zip", "-qP", "a \"b", "-", "nota.xml"}, {.folder = folder_.Path()});
  const char* const kLocked = R"(2 Falha ao extrair arquivos: o item "nota.xml": dados corrompidos)";
  std::string statuses;
  extractor_.OnRarStatus = [&](std::string_view message, TRarStatus) { statuses += Concat(message, "\n"); };

  EXPECT_THAT(Extract("a.zip", locked), ElementsAre("0 Senha não encontrada!", kLocked));
  EXPECT_THAT(statuses, testing::EndsWith("O código de retorno foi 2\n"));
  extractor_.PromptForPass = true;
  // With prompting on but no Prompt handler, the notice about the missing password is gone and the
  // member still fails.
  EXPECT_THAT(Extract("a.zip", locked), ElementsAre(kLocked));
  extractor_.Password = "wrong";
  EXPECT_THAT(Extract("a.zip", locked), ElementsAre(kLocked));
  EXPECT_THAT(Written(), IsEmpty());

  // Cleared so that the extractor asks Prompt instead of using the wrong password again.
  extractor_.Password = "";
  extractor_.Prompt = [](const TRarPrompt& prompt) { return prompt.masked ? "a \"b" : ""; };
  EXPECT_THAT(Extract("a.zip", locked), IsEmpty());
  EXPECT_THAT(Written(), ElementsAre("out/nota.xml=<NFe/>"));
  // The statuses come from all four attempts, including the one that succeeded.
  EXPECT_THAT(statuses, testing::Not(HasSubstr("a \"b")));
}

TEST_F(UnRar, AnEncryptedRarIsAnError) {
  extractor_.Password = "secret";
  for (const auto build : {test::Rar4, test::Rar5}) {
    EXPECT_THAT(Extract("a.rar", build({{.name = "a", .content = "x", .encrypted = true}})),
                ElementsAre(HasSubstr("protegido por senha")));
  }
  EXPECT_THAT(Written(), IsEmpty());
}

TEST_F(UnRar, RenamesByDetectedTypeButNeverOverAnotherFile) {
  EXPECT_THAT(Extract("lote.bin", test::Zip({{"a", "1"}})), IsEmpty());
  EXPECT_EQ(extractor_.FileName, folder_.Path("lote.zip"));
  const std::string first = folder_.Read("lote.zip");

  // This is a zip too, but "lote.zip" is taken by the first archive, so the file keeps its name
  // and is unpacked from there.
  EXPECT_THAT(Extract("lote.dat", test::Zip({{"b", "2"}})), IsEmpty());
  EXPECT_EQ(extractor_.FileName, folder_.Path("lote.dat"));
  EXPECT_EQ(folder_.Read("lote.zip"), first);
  EXPECT_THAT(ListFiles(folder_.Path(), "lote.*"), ElementsAre("lote.dat", "lote.zip"));

  // Content of no known type throws instead of going through OnError.
  EXPECT_EQ(test::Thrown<EkmrRarException>([&] { Extract("lote.txt", "text"); }), "formato desconhecido");
  // A blank folder counts as none.
  extractor_.Directory = " ";
  for (const auto& [file, build] : kFormats) {
    EXPECT_THAT(Extract(file, build({{"a", "1"}})), ElementsAre("0 Diretório de extração não informado"));
  }
}

TEST_F(UnRar, TheOverrideOptionAndTheFileListChooseTheMembersOfARar) {
  const std::string rar = test::Rar4({{"a", "new"}, {"b", "new"}, {"c", "new"}});
  folder_.Write("deep/out/a", "old");
  // The list holds target paths, with either kind of slash, and "%0:s" uses the first argument
  // again. Member "c" isn't listed, so it is never unpacked.
  extractor_.FileList.SetText(Format("%s\\a\n%0:s/b", extractor_.Directory));
  // Without an OnOverride handler, ooEvent keeps the existing file just as ooNever does.
  for (const auto option : {TOverrideOptions::ooNever, TOverrideOptions::ooEvent}) {
    extractor_.OverrideEvent = option;
    Extract("a.rar", rar);
    EXPECT_THAT(Written(), ElementsAre("out/a=old", "out/b=new"));
  }
  extractor_.OnOverride = [](std::string_view file, bool& can_override) { can_override = file.ends_with("/a"); };
  Extract("a.rar", rar);
  EXPECT_THAT(Written(), ElementsAre("out/a=new", "out/b=new"));
}

TEST_F(UnRar, ListingReportsProgressWritesNothingAndCanBeStopped) {
  std::vector<std::string> events;
  extractor_.Mode = TkmrRarMode::rmList;
  extractor_.CanProgress = true;
  extractor_.OnFileProcessing = [&](const TkmrRarHeaderData& member, int) {
    events.push_back(Concat(member.FileName, " ", DateTimeToStr(member.FileTime)));
    // Assigned for each member, so the flag is false again when a later run starts with "a".
    extractor_.StopProcessing = member.FileName == "b";
  };
  extractor_.OnProgress = [&](const TRarProgress& now) {
    events.push_back(Format("%d/%d %d/%d", now.FilesProcessed, now.FileCount, now.SizeProcessed, now.SizeCount));
  };
  EXPECT_THAT(Extract("a.rar", test::Rar4({{"a", "1"}, {"b", "22"}, {"c", "333"}})), IsEmpty());
  // The totals, 3 members and 1 + 2 + 3 = 6 bytes, are known from the first event. The member that
  // asks to stop still gets its progress event, and "c" is never reached.
  EXPECT_THAT(events, ElementsAre("a 15/01/2026 12:00:00", "1/3 1/6", "b 15/01/2026 12:00:00", "2/3 3/6"));
  EXPECT_FALSE(extractor_.Test());
  // Test meets the same stop at "b" and adds four more events.
  EXPECT_EQ(events.size(), 8);
  EXPECT_FALSE(DirectoryExists(extractor_.Directory));
}

TEST_F(UnRar, DescribesTheCommentAndTheMembersOfARar) {
  std::vector<std::string> events;
  extractor_.OnComment = [&](std::string_view comment) { events.emplace_back(comment); };
  extractor_.OnFileProcessing = [&](const TkmrRarHeaderData& member, int) {
    events.push_back(Format("%s %d %s %s %s %d.%d", member.FileName, member.PackSize, member.FileCRC, member.HostOS,
                            member.Method, member.MajorVersionNeeded, member.MinorVersionNeeded));
  };
  EXPECT_THAT(Extract("a.rar", test::Rar4({{"a", "123456789"}})), IsEmpty());
  EXPECT_THAT(Extract("a.rar", test::CommentedRar5("março", {{"b", "123456789"}})), IsEmpty());
  // The packed size equals the 9 bytes of content because the members are stored, and cbf43926 is
  // the well-known CRC-32 of "123456789".
  EXPECT_THAT(events, ElementsAre("a 9 cbf43926 Unix armazenado 2.0", "março", "b 9 cbf43926 Unix armazenado 5.0"));
  // Counts characters: "março" has 5, but takes 6 bytes in UTF-8.
  EXPECT_EQ(extractor_.CommentSize(), 5);
}

TEST_F(UnRar, JoinsVolumesAndAsksForAMissingOne) {
  const std::vector<std::string> volumes = test::Rar4Volumes({"a", "first half, second half"});
  // The second volume lies under a name the extractor can't derive from "a.part1.rar", so it has
  // to ask.
  folder_.Write("elsewhere.rar", volumes[1]);
  extractor_.PromptForVolumn = true;
  EXPECT_THAT(Extract("a.part1.rar", volumes[0]), ElementsAre("15 Erro de volume"));

  // The prompt text carries the expected path, and the answer is the path to use instead.
  extractor_.Prompt = [&](const TRarPrompt& prompt) { return ReplaceAll(prompt.text, "a.part2", "elsewhere"); };
  EXPECT_THAT(Extract("a.part1.rar", volumes[0]), IsEmpty());
  EXPECT_THAT(Written(), ElementsAre("out/a=first half, second half"));

  Reset();
  // In the older naming the volume after "b.rar" is "b.r00", which is found without help from the
  // prompt.
  folder_.Write("b.r00", volumes[1]);
  EXPECT_THAT(Extract("b.rar", volumes[0]), IsEmpty());
  EXPECT_THAT(Written(), ElementsAre("out/a=first half, second half"));
}

}  // namespace
}  // namespace kmr::platform
