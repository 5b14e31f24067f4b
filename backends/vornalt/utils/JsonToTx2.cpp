/*
 * Writes JSON as TX2 command and field lines by mutual recursion. WriteRecords takes a lone object
 * as one record or walks an array, and WriteRecord frames one record and calls WriteRecords again
 * for its nested groups. They append to one string, which is returned only at the end, so an
 * exception leaves the caller with no partial text.
 */
#include <algorithm>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Text.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

// The TX2 commands around the lines of one record.
struct Frame {
  std::string open;
  std::string close;
};

Frame FrameOf(std::string_view group) {
  if (SameText(group, "itens")) return {"INCLUIRITEM", "SALVARITEM"};
  if (SameText(group, "cobranca")) return {"INCLUIRCOBRANCA", "SALVARCOBRANCA"};
  return {Concat("INCLUIRPARTE=", group), Concat("SALVARPARTE=", group)};
}

bool IsGroup(const Json& value) { return value.IsObject() || value.IsArray(); }

// A key becomes the start of a line, where it must not read as a command.
void CheckKey(std::string_view key) {
  // With "=" in a key, "a=b" and the value 1 would give "a=b=1", which no longer shows where the
  // name ends.
  const bool plain = !key.empty() && std::ranges::none_of(key, [](char c) { return IsBlank(c) || c == '='; });
  const bool command = IsOneOf(UpperCase(key), {"INCLUIR", "SALVAR", "CANCELAR", "INCLUIRITEM", "SALVARITEM",
                                                "INCLUIRCOBRANCA", "SALVARCOBRANCA", "INCLUIRPARTE", "SALVARPARTE"});
  if (!plain || command) throw EVornaltError(Fmt("\"%s\" não é um nome de campo ou de grupo.", Excerpt(key)));
}

void WriteRecords(const Json& group, const Frame& frame, std::string& tx2);

// Fields come before groups, whatever their order in the JSON, because opening a group posts pending records.
void WriteRecord(const Json& record, const Frame& frame, std::string& tx2) {
  // IsGroup accepts any array, so one of plain values, such as [1, 2], gets as far as this and is
  // refused.
  if (!record.IsObject()) throw EVornaltError("Cada nota, item ou parte do JSON deve ser um objeto.");
  const std::vector<std::string>& keys = record.Names();
  const std::vector<Json>& values = record.Items();
  tx2 += Concat(frame.open, kCrLf);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    CheckKey(keys[i]);
    // CheckKey has already run, so a bad name is refused even for a null. A null writes no line,
    // whereas an empty string still writes "name=".
    if (IsGroup(values[i]) || values[i].IsNull()) continue;
    // The pair "\r\n" has an entry of its own, so that one line break gives one blank and not two.
    tx2 += Concat(keys[i], "=", ReplaceEach(values[i].Text(), {{"\r\n", " "}, {"\r", " "}, {"\n", " "}}), kCrLf);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (IsGroup(values[i])) WriteRecords(values[i], FrameOf(keys[i]), tx2);
  }
  tx2 += Concat(frame.close, kCrLf);
}

void WriteRecords(const Json& group, const Frame& frame, std::string& tx2) {
  if (!group.IsArray()) return WriteRecord(group, frame, tx2);
  for (const Json& record : group.Items()) WriteRecord(record, frame, tx2);
}

}  // namespace

// {"a": 1, "itens": [{"b": 2}]} gives the lines INCLUIR, a=1, INCLUIRITEM, b=2, SALVARITEM,
// SALVAR. An empty array gives an empty text.
std::string TkmrVornaltUtils::GerarJsonParaTx2(std::string_view json) {
  const Json document = Json::ParseLenient(WithoutBom(json));
  // "notas" is a wrapper only as the sole member. Beside any other member it is an ordinary group
  // of a single note.
  const Json* notes = document.Names().size() == 1 ? document.Find("notas") : nullptr;
  std::string tx2;
  WriteRecords(notes ? *notes : document, {"INCLUIR", "SALVAR"}, tx2);
  return tx2;
}

}  // namespace kmr::vornalt
