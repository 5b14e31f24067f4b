/*
 * Lists, tests or unpacks an archive and tells its caller of the course through handlers. Extract
 * and Test reset the run in Begin. For a RAR, OpenVolumes first gathers the headers of the
 * volumes; then ForEachMember goes through the members with an ArchiveReader, and the count of
 * announced members links each to its header. A ZIP goes straight to Unpack. Failures while
 * members are read end in Guarded, which turns them into a Report.
 */
#include "platform/archive/kmrUnRar.h"

#include <algorithm>
#include <unordered_map>

#include "platform/archive/Disk.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

using enum TRarStatus;

KMR_EXCEPTION(ERefusedMember, Exception);

// Leaves the reading of a member when a handler has set StopProcessing.
struct Stopped {};

std::string_view MessageOf(TRarError code) {
  switch (code) {
    case kRarBadData: return "dados corrompidos";
    case kRarBadArchive: return "Arquivo corrompido";
    case kRarUnknownFormat: return "formato desconhecido";
    case kRarVolumeError: return "Erro de volume";
    case kRarCreateError: return "erro ao criar arquivo";
    case kRarCloseError: return "erro ao fechar arquivo";
    case kRarReadError: return "erro de leitura";
    case kRarWriteError: return "erro de gravação";
    default: return "Falha ao extrair arquivos";
  }
}

// Refuses a member before anything is made for it on disk: names such as "../x" or "/x" through
// SplitMemberName, links and devices by their type.
MemberPath CheckedPath(const ArchiveMember& member) {
  std::optional<MemberPath> path = SplitMemberName(member.name);
  if (!path) throw ERefusedMember(Fmt("O item \"%s\" aponta para fora da pasta de extração", member.name));
  if (member.type == ArchiveMember::Type::kLinkOrDevice) {
    throw ERefusedMember(Fmt("O item \"%s\" é um link ou um arquivo especial", member.name));
  }
  return std::move(*path);
}

}  // namespace

std::size_t TkmrUnRar::CommentSize() const { return Length(comment_); }

ArchiveKind TkmrUnRar::GetFileType(std::string_view file_name) {
  // A ZIP usually starts with "PK" and two control characters; the comparison below counts on Trim
  // to drop these.
  const std::string signature = Trim(ReadFileSlice(file_name, 0, 4));
  const std::string extension = ExtractFileExt(file_name);
  if (SameText(signature, "Rar!") || SameText(extension, ".rar")) return ArchiveKind::kRar;
  if (SameText(signature, "PK") || SameText(extension, ".zip")) return ArchiveKind::kZip;
  return ArchiveKind::kUnknown;
}

void TkmrUnRar::Extract() {
  Begin();
  kind_ = GetFileType(FileName);
  if (kind_ == ArchiveKind::kUnknown) throw EkmrRarException(MessageOf(kRarUnknownFormat));
  AdoptExtension();
  if (kind_ == ArchiveKind::kZip) {
    // A ZIP replaces the caller's own settings, and they stay changed after the run. With
    // ooAlways, IsWanted accepts each member at once, FileList or not.
    OverrideEvent = TOverrideOptions::ooAlways;
    Mode = TkmrRarMode::rmExtract;
  }
  if (Mode == TkmrRarMode::rmExtract && TrimView(Directory).empty()) {
    Report("Diretório de extração não informado", kRarNoCode);
  } else if (kind_ == ArchiveKind::kZip) {
    ExtractZip();
  } else {
    WalkRar([this] { Unpack(); });
  }
}

bool TkmrUnRar::Test() {
  Begin();
  kind_ = ArchiveKind::kRar;
  WalkRar([this] { ForEachMember([this](ArchiveReader&, const ArchiveMember& member) { Announce(member); }); });
  return false;
}

void TkmrUnRar::Begin() {
  if (!FileExists(FileName)) throw EkmrRarException(Fmt("Arquivo %s não encontrado", FileName));
  StopProcessing = false;
  failed_ = false;
  headers_.clear();
  comment_.clear();
  progress_ = {};
  size_unpacked_ = 0;
  member_.clear();
}

void TkmrUnRar::AdoptExtension() {
  const std::string_view extension = kind_ == ArchiveKind::kZip ? ".zip" : ".rar";
  if (SameText(ExtractFileExt(FileName), extension)) return;
  const std::string renamed = ChangeFileExt(FileName, extension);
  // When the new name is taken, FileName keeps the old one and the run goes on. Other failures
  // throw EInOutError to the caller, as this runs outside Guarded.
  if (RenameUnlessTaken(FileName, renamed)) FileName = renamed;
}

void TkmrUnRar::ExtractZip() {
  Status("Preparando linha de comando", rsOnOpen);
  Status(Format("O comando gerado foi: x %s -o%s -r -aoa", FileName, Directory), rsAfterClose);
  volumes_ = {ResolvePath(FileName)};
  Guarded([this] { Unpack(); });
  Status(Format("O código de retorno foi %d", failed_ ? int{kZipFailure} : 0), rsAfterClose);
}

void TkmrUnRar::WalkRar(const std::function<void()>& walk) {
  Status("", rsOnBeforeOpen);
  OpenVolumes();
  Status("", rsOnOpen);
  if (OnComment && !comment_.empty()) OnComment(comment_);
  // After a failed opening the walk is left out, but rsAfterClose is still sent.
  if (!failed_) {
    Guarded([&] {
      // An extra pass over the members, to have the totals before the first OnProgress; its limits
      // refuse an archive that claims too much before anything is written.
      if (CanProgress) {
        ForEachMember([this](ArchiveReader&, const ArchiveMember& member) {
          CheckLimits(++progress_.FileCount, member.size);
          progress_.SizeCount += member.size;
        });
      }
      walk();
      // Each header must have met its member: with five headers and four members read, the archive
      // is told as damaged.
      if (!StopProcessing && progress_.FilesProcessed != std::ssize(headers_)) throw EArchiveError(FileName);
    });
  }
  Status("", rsAfterClose);
}

void TkmrUnRar::OpenVolumes() {
  volumes_ = {ResolvePath(FileName)};
  try {
    while (ReadVolume()) {
      std::string next = NextRarVolumeName(volumes_.back());
      if (!FileExists(next) && !AskForVolume(next)) return Report(MessageOf(kRarVolumeError), kRarVolumeError);
      volumes_.push_back(ResolvePath(next));
      if (OnVolChange) OnVolChange(next, TVolumeMode::kNotify);
    }
  } catch (const EInOutError&) {
    Report(MessageOf(kRarReadError), kRarReadError);
  }
}

bool TkmrUnRar::ReadVolume() {
  using enum RarVolume::Ending;
  std::optional<RarVolume> volume = ReadRarVolume(volumes_.back());
  if (!volume) {
    Report(MessageOf(kRarUnknownFormat), kRarUnknownFormat);
    return false;
  }
  if (volumes_.size() == 1) comment_ = volume->comment;
  for (TkmrRarHeaderData& header : volume->members) {
    // A member cut over three volumes has three headers but comes from the reader once, so the
    // pieces share one entry. Without this, CurrentHeader would give later members the wrong
    // header. When no header precedes it, a continued piece becomes an entry of its own.
    if (header.FlagContinuePrevVol && !headers_.empty()) {
      headers_.back().FileCRC = header.FileCRC;  // only the last piece has that of the whole
    } else {
      headers_.push_back(std::move(header));
    }
  }
  if (volume->ending == kEncrypted || std::ranges::any_of(headers_, &TkmrRarHeaderData::FlagNeedPassword)) {
    AskForPassword();
    Report("Não é possível extrair um arquivo RAR protegido por senha", kRarUnknownFormat);
  } else if (volume->ending == kCutShort) {
    Report(MessageOf(kRarBadArchive), kRarBadArchive);
  }
  return !failed_ && volume->ending == kMoreVolumes;
}

bool TkmrUnRar::AskForVolume(std::string& volume) {
  if (OnVolChange) {
    OnVolChange(volume, TVolumeMode::kAsk);
  } else if (PromptForVolumn) {
    volume = Prompt({.caption = "Próximo Arquivo: ...", .text = volume}).value_or("");
  }
  // A volume already in use is refused, since giving the same one again and again would never end.
  return !StopProcessing && FileExists(volume) && std::ranges::count(volumes_, ResolvePath(volume)) == 0;
}

std::string TkmrUnRar::AskForPassword() {
  // Password comes first, then the handler, then the prompt. With none of them, Report marks the
  // run as failed and the result is empty.
  std::string password = Password;
  if (!password.empty()) return password;
  if (OnPassword) {
    OnPassword(password);
  } else if (PromptForPass) {
    password = Prompt({.caption = "Senha: ...", .text = "", .masked = true}).value_or("");
  } else {
    Report("Senha não encontrada!", kRarNoCode);
  }
  if (!password.empty()) Status("Uma senha foi informada", rsOnPassword);
  return password;
}

// A ZIP archive's failure is told as one; the message names the member that was being unpacked, if any, and the
// cause, since a server's log or a user must see which one could not be written, and why.
void TkmrUnRar::Guarded(const std::function<void()>& work) {
  const bool zip = kind_ == ArchiveKind::kZip;
  const auto report = [&](TRarError rar_code, std::string_view cause) {
    const TRarError code = zip ? kZipFailure : rar_code;
    std::string message(MessageOf(code));
    if (!member_.empty()) message += Format(": o item \"%s\"", member_);
    if (!cause.empty() && cause != message) message += Concat(": ", cause);
    Report(message, code);
  };
  // EFileWriteError is an EInOutError, so it must be caught before that one, or it would be told
  // as a failure to create. Types not listed go on to the caller.
  try {
    work();
  } catch (const Stopped&) {
    // A stop is no failure: nothing is reported and failed_ is untouched.
    return;
  } catch (const ERefusedMember& refusal) {
    Report(refusal.Message(), zip ? kZipFailure : kRarCreateError);
  } catch (const EArchiveError&) {
    report(kRarBadData, zip ? MessageOf(kRarBadData) : "");
  } catch (const EFileWriteError& error) {
    report(kRarWriteError, error.Message());
  } catch (const EFileCloseError& error) {
    report(kRarCloseError, error.Message());
  } catch (const EInOutError& error) {
    report(kRarCreateError, error.Message());
  }
}

void TkmrUnRar::ForEachMember(const Visit& visit) {
  ArchiveReader reader(kind_, volumes_, [this] { return AskForPassword(); });
  while (!StopProcessing) {
    const std::optional<ArchiveMember> member = reader.Next();
    if (!member) break;
    visit(reader, *member);
  }
}

void TkmrUnRar::Unpack() {
  std::optional<TargetFolder> folder;
  if (Mode == TkmrRarMode::rmExtract) folder.emplace(Directory);
  // The member that made each file of this extraction, by its path once split.
  std::unordered_map<std::string, std::string> made;
  ForEachMember([&](ArchiveReader& reader, const ArchiveMember& member) {
    Announce(member);
    const MemberPath path = CheckedPath(member);
    const std::string target = Join(path, "/");
    if (StopProcessing || !IsWanted(member, JoinPath(Directory, target))) return;

    if (member.type == ArchiveMember::Type::kFolder) {
      if (folder) folder->AddFolder(path);
    } else if (folder) {
      folder->AddFile(path, [&](const TargetFolder::Sink& sink) { ReadWithinLimit(reader, sink); });
      // "a\b" and "a//b" both become "a/b", so the second replaces the first. A third is told
      // against the second, hence the update below.
      if (auto [earlier, first] = made.try_emplace(target, member.name); !first) {
        if (OnReplaced) OnReplaced(earlier->second, member.name);
        earlier->second = member.name;
      }
    } else {
      ReadWithinLimit(reader, [](std::string_view) {});
    }
    // Folders on the way count as well: one member "a/b/c/d.txt" can make three.
    if (folder) CheckLimits(folder->FoldersMade(), 0);
    member_.clear();
  });
}

void TkmrUnRar::Announce(const ArchiveMember& member) {
  member_ = member.name;
  // The count must rise before CurrentHeader uses it. Each size is tested alone, then as part of
  // the sum, so a huge claim is refused before it is added.
  CheckLimits(++progress_.FilesProcessed, member.size);
  CheckLimits(0, progress_.SizeProcessed += member.size);
  if (OnFileProcessing && kind_ == ArchiveKind::kRar) {
    TkmrRarHeaderData header = CurrentHeader();
    header.FileName = member.name;
    header.UnpSize = member.size;
    header.FileTime = member.modified;
    OnFileProcessing(header, kRarNoCode);
  }
  if (OnProgress) OnProgress(progress_);
}

const TkmrRarHeaderData& TkmrUnRar::CurrentHeader() const {
  // The third member announced has headers_[2]; a member beyond the last header means that the two
  // do not match.
  if (progress_.FilesProcessed > std::ssize(headers_)) throw EArchiveError(FileName);
  return headers_[progress_.FilesProcessed - 1];
}

bool TkmrUnRar::IsWanted(const ArchiveMember& member, std::string_view target) const {
  if (OverrideEvent == TOverrideOptions::ooAlways) return true;
  // Entries of FileList are compared with the whole target path, Directory included, not with the
  // name in the archive.
  const auto is_target = [&](const std::string& listed) { return AnsiSameText(ReplaceAll(listed, "\\", "/"), target); };
  if (!FileList.IsEmpty() && std::ranges::none_of(FileList, is_target)) return false;
  if (member.type == ArchiveMember::Type::kFolder || Mode == TkmrRarMode::rmList || !FileExists(target)) return true;
  bool can_override = false;
  if (OverrideEvent == TOverrideOptions::ooEvent && OnOverride) OnOverride(target, can_override);
  return can_override;
}

// A header may understate its member's size, so what really comes out is counted too.
void TkmrUnRar::ReadWithinLimit(ArchiveReader& reader, const std::function<void(std::string_view)>& sink) {
  const std::uint32_t crc = reader.Read([&](std::string_view bytes) {
    if (StopProcessing) throw Stopped{};
    // The total runs over all members, and is tested before the bytes reach the sink.
    CheckLimits(0, size_unpacked_ += std::ssize(bytes));
    sink(bytes);
  });
  if (kind_ != ArchiveKind::kRar) return;
  const std::string& expected = CurrentHeader().FileCRC;
  // When unpacking to disk, this throw comes while AddFile is still in `produce`, so a wrong
  // checksum leaves the old file in place.
  if (!expected.empty() && expected != CrcText(crc)) throw EArchiveError(FileName);
}

// Reaching a limit exactly is allowed; callers give 0 for the side they do not test.
void TkmrUnRar::CheckLimits(std::int64_t members, std::int64_t size) const {
  if (members > MemberLimit) throw ERefusedMember(Fmt("O arquivo tem mais de %d itens", MemberLimit));
  if (size > SizeLimit) throw ERefusedMember(Fmt("O conteúdo descompactado passa de %d bytes", SizeLimit));
}

void TkmrUnRar::Report(std::string_view message, int code) {
  // Set even with no handler. Report returns, so a caller must stop by itself.
  failed_ = true;
  if (OnError) OnError(message, code);
}

void TkmrUnRar::Status(std::string_view message, TRarStatus status) const {
  if (OnRarStatus) OnRarStatus(message, status);
}

}  // namespace kmr::platform
