#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ArchiveReader.h"
#include "platform/archive/RarHeaders.h"
#include "platform/runtime/StringList.h"

namespace kmr::platform {

KMR_EXCEPTION(EkmrRarException, EArchiveError);

enum class TkmrRarMode { rmExtract, rmList };  // listing reads and checks every member, and writes nothing
enum class TOverrideOptions { ooNever, ooEvent, ooAlways };
enum class TRarStatus { rsOnBeforeOpen, rsOnOpen, rsAfterClose, rsOnPassword };
enum class TVolumeMode { kAsk, kNotify };  // the next volume is missing, or was found

// The codes of OnError. Once extraction has begun, every failure of a ZIP archive has kZipFailure.
enum TRarError : int {
  kRarNoCode = 0,
  kZipFailure = 2,
  kRarBadData = 12,
  kRarBadArchive = 13,
  kRarUnknownFormat = 14,
  kRarVolumeError = 15,
  kRarCreateError = 16,
  kRarCloseError = 17,
  kRarReadError = 18,
  kRarWriteError = 19,
};

struct TRarProgress {
  std::int64_t FilesProcessed = 0;
  std::int64_t FileCount = 0;  // the two totals are known only with CanProgress
  std::int64_t SizeProcessed = 0;
  std::int64_t SizeCount = 0;
};

// A question for the user, with one field and the buttons "Ok" and "Cancelar".
struct TRarPrompt {
  std::string caption;
  std::string text;  // what the field holds at first
  bool masked = false;
};

// Unpacks a RAR or ZIP archive that may be hostile. A member that is a link, or whose name is absolute or has "..",
// ends the extraction with an error, as does one that passes a limit or cannot be written, and the error names the
// member and the cause; what came before it stays. An extractor serves
// one thread at a time.
class TkmrUnRar {
 public:
  std::string FileName;
  std::string Password;  // opens a ZIP archive; an encrypted RAR archive is always an error
  std::string Directory;
  StringList FileList;  // when not empty, the only targets (folder and member name) to extract, unless ooAlways
  TkmrRarMode Mode = TkmrRarMode::rmExtract;
  TOverrideOptions OverrideEvent = TOverrideOptions::ooNever;  // a ZIP archive sets ooAlways and rmExtract
  bool CanProgress = false;
  bool StopProcessing = false;  // for a handler to set
  bool PromptForPass = false;
  bool PromptForVolumn = false;
  std::int64_t SizeLimit = std::int64_t{256} << 20;  // of all members together, unpacked
  int MemberLimit = 50'000;                          // files and folders

  // Failures are reported here and nowhere else. The message never holds the password.
  std::function<void(std::string_view message, int code)> OnError;
  std::function<void(std::string& password)> OnPassword;
  std::function<void(std::string_view comment)> OnComment;
  std::function<void(const TkmrRarHeaderData& member, int status)> OnFileProcessing;  // RAR only
  std::function<void(std::string_view file_name, bool& can_override)> OnOverride;
  std::function<void(const TRarProgress& progress)> OnProgress;
  std::function<void(std::string_view message, TRarStatus status)> OnRarStatus;
  std::function<void(std::string& volume, TVolumeMode mode)> OnVolChange;  // when asked, it may name another file
  // A file that a later member of the same path, once its name is split (see SplitMemberName), replaced.
  std::function<void(std::string_view replaced, std::string_view by)> OnReplaced;

  // Gives the text that the user confirmed. The default cancels.
  std::function<std::optional<std::string>(const TRarPrompt&)> Prompt = [](const TRarPrompt&) { return std::nullopt; };

  // Of the RAR archive last opened. A compressed comment, which RAR 4 may have, reads as none.
  const std::string& ArchivComment() const { return comment_; }
  std::size_t CommentSize() const;

  static int DllVersion() { return ArchiveReader::LibraryVersion(); }

  // By the first bytes or else the extension. Throws EInOutError when the file cannot be read.
  static ArchiveKind GetFileType(std::string_view file_name);

  // First gives the archive the extension of its type, unless that name is taken; FileName follows. Throws
  // EkmrRarException when the file is missing or of neither type. Extracting to an empty Directory is an error of
  // either type, and never falls back on the current folder.
  void Extract();

  // Walks a RAR archive with its events and skips every member. Always false.
  bool Test();

 private:
  using Visit = std::function<void(ArchiveReader&, const ArchiveMember&)>;

  void Begin();
  void AdoptExtension();
  void ExtractZip();
  void WalkRar(const std::function<void()>& walk);
  void OpenVolumes();
  bool ReadVolume();  // whether another follows
  bool AskForVolume(std::string& volume);
  std::string AskForPassword();

  void Guarded(const std::function<void()>& work);
  void ForEachMember(const Visit& visit);
  void Unpack();
  void Announce(const ArchiveMember& member);
  const TkmrRarHeaderData& CurrentHeader() const;
  bool IsWanted(const ArchiveMember& member, std::string_view target) const;
  void ReadWithinLimit(ArchiveReader& reader, const std::function<void(std::string_view)>& sink);
  void CheckLimits(std::int64_t members, std::int64_t size) const;

  void Report(std::string_view message, int code);
  void Status(std::string_view message, TRarStatus status) const;

  ArchiveKind kind_ = ArchiveKind::kUnknown;
  std::vector<std::string> volumes_;
  std::vector<TkmrRarHeaderData> headers_;  // one for each member of a RAR archive
  std::string comment_;
  TRarProgress progress_;
  std::int64_t size_unpacked_ = 0;
  bool failed_ = false;
  std::string member_;  // the one being unpacked
};

}  // namespace kmr::platform
