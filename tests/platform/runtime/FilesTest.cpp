/*
 * Tries the helpers for paths, files, folder trees, locks, INI files, logs, caches and child
 * processes against the real system. The fixture's folder holds the files of a test and is also
 * the root to which paths with a leading backslash resolve. States that the helpers would not
 * produce themselves, such as a path beyond PATH_MAX, a foreign lock or a change in place, are
 * arranged with direct system calls. Some tests count the descriptors of the process or lower its
 * file size limit, so they depend on state that is shared by the whole process and not just by the
 * fixture.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Cache.h"
#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/FolderTree.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::platform {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

class Files : public testing::Test {
 protected:
  test::HostFolder host_;
};

TEST_F(Files, PathsResolveDespiteSeparatorsAndCase) {
  const std::string file = host_.Write("Templates/vm60/Nota.xml", "wrong case");
  EXPECT_EQ(ResolvePath("\\templates\\\\VM60/nota.XML"), file);
  // Folders that exist take their case from the disk, TEMPLATES becoming Templates, while the
  // missing New stays as written and keeps its final separator.
  EXPECT_EQ(ResolvePath("\\TEMPLATES\\New\\"), host_.Path("Templates/New/"));
  // With Nota.xml and nota.xml side by side, the name that matches exactly has to win over the one
  // that differs in case.
  host_.Link("Templates/vm60/nota.xml", host_.Write("other", "exact"));
  EXPECT_EQ(ReadFile("\\Templates\\VM60\\nota.xml"), "exact");
  // On Linux a backslash is an ordinary character in a name. The plain rename creates such a file,
  // and ReadFile has to find it under that literal name and not look for a.xml in a folder called
  // notas.
  AppendFile(host_.Path("unpacked"), "as named");
  ASSERT_EQ(rename(host_.Path("unpacked").c_str(), host_.Path("notas\\a.xml").c_str()), 0);
  EXPECT_EQ(ReadFile(host_.Path("notas\\a.xml")), "as named");
  const std::string accented = host_.Write("Ação.xml", "");
  EXPECT_EQ(ResolvePath("\\AÇÃO.XML"), accented);
  // A text this long exceeds what the system takes as a path, and the answer is still false and
  // not an exception.
  EXPECT_FALSE(FileExists("<NFe>" + std::string(100'000, '/')));
  // A system call would stop at the zero byte and open the existing file, so the name has to be
  // refused before it gets that far.
  EXPECT_THROW(ReadFile(file + std::string("\0x", 2)), EInOutError);
  // The dot in the folder's name starts no extension, so .bin is appended to name and v2 stays.
  EXPECT_EQ(ChangeFileExt("a.v2\\name", ".bin"), "a.v2\\name.bin");
}

TEST_F(Files, ReplacingKeepsTheModeAndLeavesNoDraft) {
  const std::string path = host_.Path("secret");
  WriteFile(path, "one", {.owner_only = true});
  // The second write does not ask for owner_only, so the 0600 checked below can only have been
  // carried over from the file that was there.
  WriteFile(path, "two", {.durable = true});
  EXPECT_FALSE(WriteNewFile(path, "three"));
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  EXPECT_EQ(ReadFile(path), "two");
  // A leftover temporary file from either write would show up in this list.
  EXPECT_THAT(ListFiles(host_.Path()), ElementsAre("secret"));
  EXPECT_THAT(test::Thrown<EInOutError>([&] { WriteFile(host_.Path("no/folder"), ""); }), HasSubstr("no/folder"));
  // Writes to /dev/full fail as on a full disk.
  EXPECT_THROW(AppendFile("/dev/full", "x"), EInOutError);
}

TEST_F(Files, WritingDestroysNeitherALinkNorAPipe) {
  // Renaming a new file over the path would replace the link itself and leave the shared file with
  // its old text.
  WriteFile(host_.Link("config.ini", host_.Write("shared/config.ini", "old")), "new");
  EXPECT_EQ(host_.Read("shared/config.ini"), "new");

  const std::string pipe = host_.Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened first and without blocking: opening a pipe to write waits until it
  // has a reader, so WriteFile would hang without this one.
  const Descriptor reader(open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
  WriteFile(pipe, "x");
  char received = 0;
  EXPECT_EQ(read(reader.Number(), &received, 1), 1);
}

TEST_F(Files, AFileReplacedByRootStaysItsOwners) {
  constexpr uid_t kServiceUser = 1234;
  const std::string path = host_.Write("config.ini", "");
  // Giving a file away takes a privilege that an ordinary user lacks, so without it there is
  // nothing to test.
  if (chown(path.c_str(), kServiceUser, kServiceUser) != 0) GTEST_SKIP() << "only root can give a file away";
  WriteFile(path, "secret", {.owner_only = true});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // A file put in the place of another belongs to whoever wrote it. With mode 0600 and root as its
  // owner, the service user could no longer open its own settings.
  EXPECT_EQ(status.st_uid, kServiceUser);
}

TEST_F(Files, ListsAndDeletesFollowNoLinks) {
  const std::string kept = host_.Write("outside/kept.xml", "");
  host_.Write("tree/sub/b[1].XML", "");
  host_.Write("tree/a.xml", "");
  host_.Write("tree/c.txt", "");
  host_.Link("tree/link", host_.Path("outside"));
  EXPECT_THAT(ListFiles(host_.Path("tree"), "*.xml"), ElementsAre("a.xml"));
  // Brackets in a mask stand for themselves and ? takes the 1. Read as a shell character class,
  // [?] would not match the name at all.
  EXPECT_THAT(ListFiles(host_.Path("tree/sub"), "B[?].*"), ElementsAre("b[1].XML"));
  EXPECT_TRUE(IsInsideFolder(host_.Path("tree/new/file"), host_.Path("tree")));
  // These leave the tree through a link, through a link reached after a .. step, and through ..
  // written with backslashes. The last, tree2, merely shares the first letters of the folder's
  // name, so comparing text prefixes is not enough.
  for (const char* escape : {"tree/link/kept.xml", "tree/new/../link/x", "tree\\..\\x", "tree2"}) {
    EXPECT_FALSE(IsInsideFolder(host_.Path(escape), host_.Path("tree"))) << escape;
  }
  // The final slash makes the system follow the link, so a deletion that passes the path on
  // unchanged would empty the outside folder.
  DeleteTree(host_.Link("second", host_.Path("outside")) + "/");
  DeleteTree(host_.Path("tree"));
  EXPECT_FALSE(DirectoryExists(host_.Path("tree")));
  EXPECT_TRUE(FileExists(kept));
}

// Past the longest path that the system takes, and without following a link on the way.
TEST_F(Files, AFolderTreeReachesEveryFileAtAnyDepthAndFollowsNoLinks) {
  host_.Write("tree/sub/b.XML", "b");
  host_.Write("tree/a.xml", "a");
  host_.Write("tree/c.txt", "c");
  host_.Write("outside/kept.xml", "");
  host_.Link("tree/folder", host_.Path("outside"));
  host_.Link("tree/file.xml", host_.Path("outside/kept.xml"));
  std::string deep;
  {
    // Each folder is made relative to the descriptor of the one above, since the full path could
    // not be given to a system call: 2100 levels of "d/" make 4200 characters, plus 9 for the file
    // name, against a PATH_MAX of 4096.
    Descriptor folder(open(host_.Path("tree").c_str(), O_RDONLY | O_DIRECTORY));
    for (int level = 0; level < 2100; ++level) {
      ASSERT_EQ(mkdirat(folder.Number(), "d", 0700), 0);
      folder = Descriptor(openat(folder.Number(), "d", O_RDONLY | O_DIRECTORY));
      deep += "d/";
    }
    const Descriptor file(openat(folder.Number(), "fundo.xml", O_WRONLY | O_CREAT, 0600));
    ASSERT_EQ(write(file.Number(), "fundo", 5), 5);
  }
  deep += "fundo.xml";
  ASSERT_GT(deep.size(), PATH_MAX);

  const FolderTree tree(host_.Path("tree"));
  // The names are relative to the tree and sorted, and the mask ignores case. The links folder and
  // file.xml do not appear, though the second matches the mask.
  EXPECT_THAT(tree.Files("*.xml"), ElementsAre("a.xml", deep, "sub/b.XML"));
  EXPECT_EQ(tree.Read(deep), "fundo");
  // The predicate is given the size in bytes and decides whether the content is returned; a
  // refusal gives nullopt and is not an error.
  EXPECT_EQ(tree.Read(deep, [](std::int64_t size) { return size == 5; }), "fundo");
  EXPECT_EQ(tree.Read(deep, [](std::int64_t) { return false; }), std::nullopt);
  // A link is refused both as the file itself and as a folder on the way to it.
  EXPECT_THAT(test::Thrown([&] { tree.Read("file.xml"); }), HasSubstr("\"file.xml\""));
  EXPECT_THAT(test::Thrown([&] { tree.Read("folder/kept.xml"); }), HasSubstr("\"folder/kept.xml\""));
  // The root may be reached through a link; only those below it are left alone.
  EXPECT_THAT(FolderTree(host_.Link("alias", host_.Path("tree"))).Files("*.xml"),
              ElementsAre("a.xml", deep, "sub/b.XML"));
}

TEST_F(Files, AWaitForALockEnds) {
  const std::string path = host_.Write("locked", "");
  // Without write permission the lock test has to manage with a descriptor opened for reading,
  // except when root runs it.
  chmod(path.c_str(), 0400);
  EXPECT_FALSE(IsFileLocked(path));
  const Descriptor holder(open(path.c_str(), O_RDONLY));
  // An flock lock belongs to the open file description, so this one conflicts with a descriptor
  // that the same process opens separately, and no second process is needed.
  ASSERT_EQ(flock(holder.Number(), LOCK_EX), 0);
  EXPECT_THROW(WaitUntilUnlocked(path, 1ms), EInOutError);
}

// A waiter that opened the file before its holder deleted it must not win a lock on a file that nobody else can find.
TEST_F(Files, ConcurrentFileLocksHaveOneHolderAndLeaveNoFileWhenAsked) {
  const std::string path = host_.Path("claim");
  std::optional<FileLock> first = FileLock::TryLock(path);
  ASSERT_TRUE(first);
  first->Write("noted");
  EXPECT_FALSE(FileLock::TryLock(path));
  std::atomic<bool> second_holds = false;
  std::jthread waiter([&] {
    const FileLock second = FileLock::Lock(path);
    second_holds = true;
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(second.Read(), "");
  });
  // The pause lets the waiter open the file and block on it, which is the state that the deletion
  // below has to cope with.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(second_holds);
  // The release removes the file that the waiter has open. The waiter must then end up with a lock
  // on a file that exists at the path, and an empty one, without the note of the first holder.
  first->DeleteWhenReleased();
  first.reset();
  waiter.join();
  EXPECT_TRUE(second_holds);
  // The second holder asked for no deletion, so its file can be locked again.
  EXPECT_EQ(FileLock::TryLock(path)->Read(), "");
}

TEST_F(Files, IniFilesKeepWhatTheyDoNotKnow) {
  // The file is in the ANSI code page, where \xE3 is ã. ReadString converts it to UTF-8, and
  // saving has to write the same single byte back.
  const std::string path = host_.Write("a.ini", "; top\n[Other]\nx = 1\n[NFE]\n;note\nNome=Jo\xE3o\n\n");
  IniFile ini = *IniFile::Load(path);
  EXPECT_EQ(ini.ReadString("nfe", "NOME"), "João");
  // A value that is not a number gives the default.
  EXPECT_EQ(ini.ReadInteger("nfe", "nome", 7), 7);
  // Written as it is, this value would open a section [b]. The inner line break becomes a space,
  // the final one goes, and the quotes keep the leading space. The new key follows the last one of
  // its section, ahead of the blank line.
  ini.WriteString("nfe", "Senha", " a\r\n[b]\r\n");
  ini.Save(path);
  EXPECT_EQ(ReadFile(path), "; top\n[Other]\nx = 1\n[NFE]\n;note\nNome=Jo\xE3o\nSenha=\" a [b]\"\n\n");
  EXPECT_EQ(IniFile::Load(path)->ReadString("NFE", "Senha"), " a [b]");

  // Each file keeps its own line ends, and a new one has those of Windows.
  for (const auto& [text, saved] : {std::pair{"[A]\r\nx=1\r\n", "[A]\r\nx=2\r\n"}, {"", "[A]\r\nx=2\r\n"}}) {
    IniFile other(text);
    other.WriteString("A", "x", "2");
    EXPECT_EQ(other.Text(), saved) << text;
  }
}

// How many descriptors of this process lead to files under the folder, removed ones included.
int DescriptorsUnder(const std::string& folder) {
  // A link that vanishes during the walk only sets the error and reads as an empty path, which is
  // not counted. The descriptor of the walk itself leads into /proc and does not count either.
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error).native().starts_with(folder)) ++count;
  }
  return count;
}

TEST_F(Files, ALogStaysOpenAndIsCreatedAnewWhenRemovedOrRenamed) {
  const std::string log = host_.Write("Log/kmr.log", "");
  for (int i = 0; i < 100; ++i) AppendLogEntry(log, "entrada\r\n");
  EXPECT_EQ(DescriptorsUnder(host_.Path()), 1);
  EXPECT_EQ(host_.Read("Log/kmr.log").size(), 100 * std::string_view("entrada\r\n").size());

  // The open descriptor now leads to a file without a name. Entries would go on being written
  // there and be lost unless the next call compares the path with what it has open.
  ASSERT_TRUE(DeleteFile(log));
  AppendLogEntry(log, "depois de apagado\r\n");
  EXPECT_EQ(host_.Read("Log/kmr.log"), "depois de apagado\r\n");
  // Here the descriptor still leads to a file that exists, under its new name, and the next entry
  // must not land in it.
  RenameFile(log, host_.Path("Log/antigo.log"));
  AppendLogEntry(log, "depois de renomeado\r\n");
  EXPECT_EQ(host_.Read("Log/kmr.log"), "depois de renomeado\r\n");
  EXPECT_EQ(host_.Read("Log/antigo.log"), "depois de apagado\r\n");
  // Still one, so the descriptors of the removed and the renamed file were closed and not just
  // replaced.
  EXPECT_EQ(DescriptorsUnder(host_.Path()), 1);

  // Beyond the bound the least recently used is closed, and reopened at its next entry.
  for (std::size_t i = 0; i < kLogsKeptOpen + 8; ++i)
    AppendLogEntry(host_.Path("Log/" + std::to_string(i) + ".log"), "x\r\n");
  // The loop above pushed this log out, so the entry has to be appended to what the file already
  // holds.
  AppendLogEntry(log, "depois de fechado\r\n");
  EXPECT_EQ(DescriptorsUnder(host_.Path()), static_cast<int>(kLogsKeptOpen));
  EXPECT_EQ(host_.Read("Log/0.log"), "x\r\n");
  EXPECT_EQ(host_.Read("Log/kmr.log"), "depois de renomeado\r\ndepois de fechado\r\n");

  EXPECT_THAT(test::Thrown<EInOutError>([&] { AppendLogEntry(host_.Path("no/folder.log"), "x"); }),
              HasSubstr("no/folder.log"));
  EXPECT_THROW(AppendLogEntry("/dev/full", "x"), EInOutError);
}

// Under a limit of file size an entry that passes it would end the process by SIGXFSZ, which this one leaves fatal.
TEST_F(Files, ALogIsRenamedBeforeAnEntryTakesItPastItsBoundOrTheLimitOfFileSize) {
  const std::string log = host_.Write("Log/kmr.log", "");
  const std::string megabyte(1 << 20, 'a');
  for (int i = 0; i < 20; ++i) AppendLogEntry(log, megabyte);
  // Twenty entries of 1 MiB leave 16 in the renamed file and 4 in the new one. The next 17 bring
  // the count to 21, so the file is renamed again at 16 and 5 remain.
  EXPECT_EQ(FileSize(log + ".1"), static_cast<std::int64_t>(kLogBytes));
  EXPECT_EQ(FileSize(log), 4 * std::ssize(megabyte));
  for (int i = 0; i < 17; ++i) AppendLogEntry(log, megabyte);
  EXPECT_EQ(FileSize(log + ".1"), static_cast<std::int64_t>(kLogBytes)) << "the older one is replaced";
  EXPECT_EQ(FileSize(log), 5 * std::ssize(megabyte));

  constexpr rlim_t kLimit = 64 << 10;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit capped = before;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again.
  capped.rlim_cur = std::min(kLimit, before.rlim_max);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
  // The limit holds for the whole process, so it has to be restored even when an assertion leaves
  // the test early.
  const Finally restore([&] { setrlimit(RLIMIT_FSIZE, &before); });
  const std::string entry(10 << 10, 'b');
  for (int i = 0; i < 20; ++i) AppendLogEntry(log, entry);
  // The log of 5 MiB is already past the limit, so the first entry renames it. Six entries of 10
  // KiB fit in 64 KiB and a seventh does not, which splits the twenty into 6, 6, 6 and 2.
  EXPECT_EQ(FileSize(log + ".1"), 6 * std::ssize(entry));
  EXPECT_EQ(FileSize(log), 2 * std::ssize(entry));
  EXPECT_THAT(test::Thrown<EInOutError>([&] { AppendLogEntry(log, std::string(kLimit + 1, 'c')); }),
              HasSubstr("o arquivo passa do tamanho permitido"));
  // An entry that fits in no file is refused before anything is renamed, so the log keeps its two
  // entries.
  EXPECT_EQ(FileSize(log), 2 * std::ssize(entry));
}

TEST_F(Files, ConcurrentLogEntriesStayWhole) {
  constexpr int kEntries = 300;
  const std::string log = host_.Path("shared.log");
  std::vector<std::jthread> writers;
  for (const char mark : {'a', 'b'}) {
    writers.emplace_back([&, entry = std::string(5000, mark) + "\r\n"] {
      for (int i = 0; i < kEntries; ++i) AppendLogEntry(log, entry);
    });
  }
  // Destroying the threads joins them, so the file is complete when it is read.
  writers.clear();
  const std::string written = ReadFile(log);
  ASSERT_EQ(written.size(), 2 * kEntries * 5002U);
  for (std::size_t at = 0; at < written.size(); at += 5002) {
    // Each stretch of 5002 bytes has to be 5000 equal marks and then the line break, so the first
    // other byte lies at offset 5000. A shorter run means that the other thread wrote into the
    // entry.
    ASSERT_EQ(written.find_first_not_of(written[at], at), at + 5000) << "entrada partida em " << at;
  }
}

// The result is the shared pointer itself, so two calls can be compared by address to see whether
// the value was loaded again.
std::shared_ptr<const std::string> CachedContent(const std::string& path) {
  return CachedFromFile<std::string>(path,
                                     [](SourceFile& file) { return std::make_shared<std::string>(file.content); });
}

TEST_F(Files, TheCacheSharesAValueUntilItsFileChanges) {
  const std::string path = host_.Write("file", "0");
  EXPECT_EQ(CachedContent(path), CachedContent(path));
  // In place and at once, so that neither the inode, the size nor, mostly, the time tells.
  const Descriptor file(open(path.c_str(), O_WRONLY));
  for (const char* content : {"1", "2", "3"}) {
    ASSERT_EQ(pwrite(file.Number(), content, 1, 0), 1);
    EXPECT_EQ(*CachedContent(path), content);
  }
  DeleteFile(path);
  // A value still in the cache must not hide that its file is gone.
  EXPECT_THROW(CachedContent(path), EInOutError);
}

// A hold sees each file as its thread first found it, and holds no failure; other threads, and the thread once the
// hold ends, see the change.
TEST_F(Files, AHoldSeesFilesAsItsThreadFirstFoundThem) {
  const std::string path = host_.Write("file", "0");
  const std::string missing = host_.Path("missing");
  {
    const CacheHold hold;
    EXPECT_EQ(*CachedContent(path), "0");
    host_.Write("file", "changed");
    EXPECT_EQ(*CachedContent(path), "0");
    EXPECT_EQ(std::async(std::launch::async, [&] { return *CachedContent(path); }).get(), "changed");
    // The other thread has just loaded the new content, and that must not replace what this thread
    // holds.
    EXPECT_EQ(*CachedContent(path), "0");

    // The failure is not kept, so a file that appears during the same hold is found on the next
    // call.
    EXPECT_THROW(CachedContent(missing), EInOutError);
    host_.Write("missing", "found");
    EXPECT_EQ(*CachedContent(missing), "found");
  }
  EXPECT_EQ(*CachedContent(path), "changed");
}

// So does what its thread found on disk, such as where a name leads.
TEST_F(Files, AHoldKeepsWhatItsThreadFoundOnDisk) {
  // The function given to FoundOnDisk does the actual look at the disk; within a hold, its first
  // success is what later calls under the same key get.
  const auto found = [&] { return FoundOnDisk("name", [&] { return ReadFile(host_.Path("name")); }); };
  {
    const CacheHold hold;
    EXPECT_THROW(found(), EInOutError);
    host_.Write("name", "first");
    EXPECT_EQ(found(), "first");
    host_.Write("name", "second");
    EXPECT_EQ(found(), "first");
    EXPECT_EQ(std::async(std::launch::async, found).get(), "second");
  }
  EXPECT_EQ(found(), "second");
}

TEST_F(Files, TheCacheStaysBoundedUnderConcurrentUse) {
  const auto number = [](int n) {
    return CachedByKey<int>(std::to_string(n), [n] { return std::make_shared<int>(n); });
  };
  // Only the cache owns this value, so the weak pointer expires as soon as the cache drops it. The
  // thousand later keys have to push it out.
  const std::weak_ptr<const int> oldest = number(-1);
  const std::string path = host_.Write("file", "content");
  std::vector<std::jthread> threads(8);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      // The threads ask for the same keys at about the same time, so loads, hits and removals
      // overlap, and each caller must still get the value of its own key.
      for (int n = 0; n < 1000; ++n) ASSERT_TRUE(*number(n) == n && *CachedContent(path) == "content");
    });
  }
  threads.clear();
  EXPECT_TRUE(oldest.expired());
}

TEST(Process, PassesArgumentsUntouchedAndReportsEveryFailure) {
  // No shell sees the arguments: the semicolon, the variable and the star come back as they were
  // given.
  EXPECT_EQ(RunProgram({"printf", "%s|", "a;b", "$HOME *"}), "a;b|$HOME *|");
  const std::string large(1'000'000, 'x');
  // This is more than a pipe holds, so the input has to be written while the output is being read,
  // or parent and child would wait for each other.
  EXPECT_EQ(RunProgram({"cat"}, {.input = large}), large);
  EXPECT_EQ(RunProgram({"printenv", "HOME"}, {.environment = {"HOME=/elsewhere"}}), "/elsewhere\n");
  EXPECT_THAT(test::Thrown<EProcessError>([] { RunProgram({"cat", "/no/such/file"}); }), HasSubstr("/no/such/file"));
  EXPECT_THROW(RunProgram({"no-such-program"}), EProcessError);
  EXPECT_THROW(RunProgram({"sleep", "60"}, {.time_out = 20ms}), EProcessError);
}

}  // namespace
}  // namespace kmr::platform
