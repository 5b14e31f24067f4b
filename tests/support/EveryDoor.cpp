/*
 * Makes the shared list of awkward input files by small edits to good notes. Starting from a
 * generated XML note and the sample TX2 and REC files, each entry changes the encoding, day,
 * layout, namespace, structure or Id, and some put the altered note beside good ones. Everything
 * is built anew at each call.
 */
#include "tests/support/EveryDoor.h"

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Notes.h"

namespace kmr::test {

using namespace platform;

namespace {

std::string Example(std::string_view name) { return ReadFile(SourcePath(Concat("examples/", name))); }

// Only states an encoding and converts nothing, so the caller may state one and store the bytes in
// another, as ansi.xml does.
std::string Declared(std::string_view encoding, std::string_view note) {
  return Concat("<?xml version=\"1.0\" encoding=\"", encoding, "\"?>", note);
}

// The line break is part of the text, so replacing it with nothing removes the whole line and
// leaves no blank one.
constexpr std::string_view kTx2Day = "dhEmi_B09=2025-11-10T09:30:00-03:00\n";

// The sample TX2's note under another number, with the line of its day replaced.
std::string Tx2Note(int number, std::string_view day_line = kTx2Day) {
  return Edited(Edited(Example("nota.tx2"), "nNF_B08=1042", Format("nNF_B08=%d", number)), kTx2Day, day_line);
}

}  // namespace

std::vector<FileForEveryDoor> FilesForEveryDoor() {
  const std::string accented = Edited(UnsignedNote(), "<natOp>", "<natOp>Venda de produção - ");
  // The accented letters take two bytes in UTF-8 but one in Windows-1252, so a wrong decoding
  // shows.
  const std::string rec = Example("nota.rec");
  // Splits the sample at its first "A|": the note follows, and what precedes it holds the count,
  // which becomes 2 when two notes are joined.
  const std::string rec_note = rec.substr(rec.find("A|"));
  const std::string second_rec_note =
      Edited(Edited(rec_note, "|1042|", "|1043|"), "2025-11-10T09:30:00-03:00", "ontem");
  // February has no day 30, yet the text still has the shape of a date.
  const std::string impossible_day = Edited(UnsignedNote({.number = 2}), "2026-01-15", "2021-02-30");
  const std::string plain = UnsignedNote();
  // The leading space belongs to the match, so the attribute can be removed or replaced whole.
  const std::string_view nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  const std::string unknown_layout = Edited(UnsignedNote({.number = 4}), R"(versao="4.00")", R"(versao="9.99")");
  // Dated 2020 rather than 2026, so that the note after it in the envelope falls in another
  // period.
  const std::string earlier = Edited(UnsignedNote({.number = 3}), "2026-01-15", "2020-01-15");
  const std::string_view envelope = R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">)";
  const std::string tx2 = Tx2Note(1042);
  return {
      {"ansi.xml", Utf8ToAnsi(Declared("UTF-8", accented))},
      {"utf16.xml", Concat("\xFF\xFE", Utf8ToUtf16Le(Declared("UTF-16", accented)))},
      {"latin1.xml", Utf8ToAnsi(Declared("ISO-8859-1", accented))},
      {"nul.xml", Concat(accented, std::string(16, '\0'))},
      {"depois.xml", Concat(accented, "\nfim do arquivo")},
      {"dia-vazio.tx2", Concat(tx2, Tx2Note(1043, "dhEmi_B09=\n"))},
      {"dia-ontem.tx2", Concat(tx2, Tx2Note(1043, "dhEmi_B09=ontem\n"), Tx2Note(1044))},
      {"dia-ausente.tx2", Concat(tx2, Tx2Note(1043, ""))},
      {"primeiro-dia.tx2", Concat(Tx2Note(1042, "dhEmi_B09=2025-02-30\n"), Tx2Note(1043), Tx2Note(1044))},
      {"dia-ontem.rec",
       Concat(Edited(rec.substr(0, rec.find("A|")), "NOTAFISCAL|1|", "NOTAFISCAL|2|"), rec_note, second_rec_note)},
      {"dia-impossivel.xml", impossible_day},
      {"dia-impossivel-depois.xml", Concat(envelope, "<idLote>1</idLote>", earlier, impossible_day, "</enviNFe>")},
      {"leiaute-999.xml", unknown_layout},
      {"sem-namespace.xml", Edited(plain, nfe_namespace, "")},
      {"outro-namespace.xml", Edited(plain, nfe_namespace, R"( xmlns="urn:outro")")},
      {"elemento-a-mais.xml", Edited(plain, "</infNFe>", "</infNFe><extra/>")},
      {"id-sem-prefixo.xml", Edited(plain, R"(Id="NFe)", R"(Id=")")},
      {"id-vazio.xml", Edited(plain, Concat(R"(Id=")", NoteId(), R"(")"), R"(Id="")")},
      {"leiaute-999-depois.xml", Concat(envelope, "<idLote>1</idLote>", earlier, unknown_layout, "</enviNFe>")},
  };
}

}  // namespace kmr::test
