/*
 * Collects what was found in a note and writes it as one piece of the answer. The Add methods sort
 * their texts into failures, rejections, alerts and explanations, and AppendPiece writes these
 * groups in that order, followed by the handles. Script and schema texts pass through Neutralised
 * first, because AddSchemaFailures later cuts a finished answer apart at the same delimiters.
 */
#include "backends/engine/Verdict.h"

#include <algorithm>
#include <unordered_set>

#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

constexpr std::string_view kRejection = "Rejeição";
constexpr std::string_view kAlert = "Alerta";
constexpr std::string_view kExplanation = "Regra de Validação";
constexpr std::string_view kNoHandle = "0";
constexpr std::string_view kValid = "XML Válido";
constexpr std::string_view kHandleDelimiter = "&kmrHandleDlmt;";
constexpr std::string_view kNoteDelimiter = "&kmrDlmt;";

// Callers search the answer for these texts. A dot after the first character of each keeps it readable.
std::string Neutralised(std::string_view text) {
  // The lookaheads leave just the first character in the match, so "&kmrDlmt;" becomes
  // "&·kmrDlmt;" and "Exception" becomes "E·xception".
  static const Regex kTrigger(
      R"((?i)&(?=kmr(?:Lote|Handle)?Dlmt;|pipe;)|#(?=;kmr%)|e(?=xception)|"(?=result":"false"))");
  std::string line = Trim(text);
  std::ranges::replace_if(line, IsBlank, ' ');
  return kTrigger.Replace(line, [](const RegexMatch& match) { return Concat(match[0], "·"); });
}

// True for a line such as "Rejeição[557]: texto" when the kind is "Rejeição". WithPrefix then
// leaves the line alone, so a script can give a code of its own in place of the handle.
bool HasPrefix(std::string_view line, std::string_view kind) {
  if (!line.starts_with(Concat(kind, "["))) return false;
  line.remove_prefix(kind.size() + 1);
  const std::size_t end = line.find("]: ");
  return end != kNotFound && IsDigits(line.substr(0, end));
}

std::string WithPrefix(std::string_view line, std::string_view kind, std::string_view handle) {
  return HasPrefix(line, kind) ? std::string(line) : Concat(kind, "[", handle, "]: ", line);
}

std::string SchemaFailure(std::string_view text) { return "Falha de Esquema: " + Neutralised(text); }

}  // namespace

void Verdict::AddSchemaFailure(std::string_view text) { failures_.push_back(SchemaFailure(text)); }

void Verdict::AddBadSignature() { failures_.emplace_back("Assinatura inválida"); }

void Verdict::AddFiredRules(std::span<const std::string> entries) {
  while (!entries.empty()) {
    // The entries "m1", "e1", "12", "m2", "0" make two groups: m1 with explanation e1 under handle
    // 12, then m2 under 0. A message made up of digits alone would be taken for a handle.
    const auto handle = std::ranges::find_if(entries, IsDigits);
    if (handle == entries.end()) break;
    AddRule({entries.begin(), handle}, *handle);
    entries = {handle + 1, entries.end()};
  }
  // A script that forgets the handle has still rejected the note.
  for (const std::string& entry : entries) AddMessage(entry, kNoHandle);
}

void Verdict::AddRule(std::span<const std::string> texts, std::string_view handle) {
  if (handle != kNoHandle) handles_.emplace_back(handle);
  // A handle without any text still rejects the note, with "Regra sem mensagem". Exactly two texts
  // are a message and its explanation; with three or more, each one is a message.
  if (texts.empty()) AddMessage({}, handle);
  if (texts.size() != 2) {
    for (const std::string& text : texts) AddMessage(text, handle);
    return;
  }
  AddMessage(texts[0], handle);
  if (const std::string line = Neutralised(texts[1]); !line.empty())
    explanations_.push_back(WithPrefix(line, kExplanation, handle));
}

void Verdict::AddMessage(std::string_view text, std::string_view handle) {
  const std::string line = Neutralised(text);
  // The script makes an alert by writing the full prefix itself, as in "Alerta[7]: texto".
  // Anything else counts as a rejection.
  if (HasPrefix(line, kAlert))
    alerts_.push_back(line);
  else
    rejections_.push_back(WithPrefix(line.empty() ? "Regra sem mensagem" : line, kRejection, handle));
}

void Verdict::AppendPiece(std::string& answer, bool with_handles) const {
  std::vector<std::string_view> lines;
  // Alerts do not make a note invalid: one alert alone gives "XML Válido" and then the alert line.
  if (failures_.empty() && rejections_.empty()) lines.emplace_back(kValid);
  for (const auto* kind : {&failures_, &rejections_, &alerts_, &explanations_})
    lines.insert(lines.end(), kind->begin(), kind->end());

  std::vector<std::string_view> handles;
  std::unordered_set<std::string_view> seen;
  // A rule that fired several times is listed once, at its first place. Without handles the list
  // is empty, but its delimiter is still written.
  for (const std::string& handle : handles_)
    if (with_handles && seen.insert(handle).second) handles.push_back(handle);

  answer += Concat(Join(lines, kCrLf), kHandleDelimiter, Join(handles, ","), kNoteDelimiter);
}

std::string AddSchemaFailures(std::string_view answer, std::span<const NoteFailure> failures) {
  if (failures.empty()) return std::string(answer);
  std::string result;
  std::size_t note = 0;
  for (std::string_view rest = answer; !rest.empty(); ++note) {
    const std::size_t end = rest.find(kNoteDelimiter);
    const std::string_view piece = rest.substr(0, end);
    // The last piece may lack its delimiter; then the whole rest is taken and the loop ends.
    rest.remove_prefix(end == kNotFound ? rest.size() : end + kNoteDelimiter.size());

    std::vector<std::string> lines;
    for (const NoteFailure& failure : failures)
      if (failure.note == note)
        lines.push_back(failure.rejection ? Neutralised(failure.text) : SchemaFailure(failure.text));
    // Everything from the handle delimiter on is carried over unchanged; without one, the whole
    // piece counts as lines.
    const std::size_t handles = std::min(piece.find(kHandleDelimiter), piece.size());
    if (!lines.empty()) {
      for (const std::string_view line : Split(piece.substr(0, handles), kCrLf))
        if (line != kValid && !line.empty()) lines.emplace_back(line);
    }
    result += lines.empty() ? piece : Concat(Join(lines, kCrLf), piece.substr(handles));
    if (end != kNotFound) result += kNoteDelimiter;
  }
  return result;
}

}  // namespace kmr::engine
