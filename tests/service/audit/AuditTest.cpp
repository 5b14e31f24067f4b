/*
 * Drives the audit of uploaded invoice files from end to end: an archive goes into the upload
 * folder, Unpack extracts it into a folder named as the archive without its extension, and Audit
 * judges the files there. A successful audit of an upload answers with counts, adds one row to
 * COBRANCA, sends one report by e-mail and removes the upload; the failure tests check which of
 * these must not happen. Unpack comes before Audit unless a test creates the folder itself. The
 * fixture's base supplies the shared state: the scratch folder, the billing database, the host and
 * its settings. The later tests cover the boleto priced from a billed audit, concurrent requests,
 * and archives or names chosen to confuse the bookkeeping.
 */
#include <gmock/gmock.h>

#include <thread>

#include "host/persistence/PersistencePlugin.h"
#include "host/persistence/RecordStore.h"
#include "infra/kmrBox.h"
#include "platform/crypto/Hash.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "tests/support/Archives.h"
#include "tests/support/AuditHost.h"
#include "tests/support/Browser.h"
#include "tests/support/EngineData.h"
#include "tests/support/EveryDoor.h"
#include "tests/support/Folders.h"
#include "tests/support/Notes.h"
#include "tests/support/Pdf.h"
#include "tests/support/Ports.h"
#include "tests/support/SmtpServer.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::WalkFiles;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

// StartsWith pins the failure to the very beginning of the answer, so a summary that merely quotes
// the message somewhere does not match.
auto Fails(const std::string& message) { return AllOf(StartsWith(R"({"result":"false")"), HasSubstr(message)); }

// Reads one counter from the first entry of "auditoria". The counters are JSON strings, so callers
// compare with "2" and not with 2.
std::string Count(std::string_view summary, std::string_view key) {
  return Json::ParseLenient(summary)["auditoria"][0][key].Text();
}

// The edit comes before the signing, so the signature covers the accented text. The accents matter
// to the encoding tests: they take different bytes in UTF-8 and in Windows-1252, where plain ASCII
// would be the same in both.
std::string AccentedNote() {
  return test::SignNote(test::Edited(test::UnsignedNote(), "<natOp>", "<natOp>Operação à vista - "));
}

// The stored rule 483 rejects it.
std::string NoteWithExcessiveDiscount(int number) {
  // The discount goes in before the note is signed, so the rule's finding is not mixed with one
  // about a broken signature. The number tells apart notes that would otherwise have the same id.
  return test::SignNote(
      test::Edited(test::UnsignedNote({.number = number}), "<indTot>", "<vDesc>900.00</vDesc><indTot>"));
}

// Googletest builds a new fixture for each test, so the handles and the message counts expected
// below start afresh in each one.
class AuditTest : public testing::Test, protected test::AuditHost {
 protected:
  // Flattens the billing table into one string: columns parted by a space, rows by "|", in the
  // order of HANDLE. Two audits of two notes read "1 2|2 2" for "HANDLE, QTXML", and an empty
  // table reads "". The columns are pasted into the SELECT, so expressions such as CURRENT_DATE -
  // DATAREL work too.
  std::string Billed(std::string_view columns) const {
    std::vector<std::string> rows;
    for (const auto& row : billing.Query(Format("SELECT %s FROM COBRANCA ORDER BY HANDLE", columns)).rows) {
      rows.push_back(Join(row, " "));
    }
    return Join(rows, "|");
  }

  // Runs a worker by itself over a record with these elements added.
  std::unique_ptr<TqbProduct> RunWorker(std::string_view name, const host::TFields& fields) const {
    // The worker reads its input from the record and writes its answer into the same one, so the
    // caller gets the record back and looks up "Resultado" or "filename" in it.
    auto record = host.CreateRequest("");
    for (const auto& [field, value] : fields) record->CreateElement("PT_String", field).SetAsString(value);
    KestrumNFePluginFactory().Create<TqbWorker>(name)->Execute(*record);
    return record;
  }
};

TEST_F(AuditTest, AnArchiveOfMixedFilesIsCountedBilledMailedAndRemovedAlone) {
  InstallSigningCertificate();
  const test::SmtpServer smtp;
  folder.Write("Plugins/Email/config.ini",
               Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", smtp.Port()));
  Set("QuantidadeExibicoes", "1");
  // Neither file belongs to the upload. The second lies in lote2, whose name begins with that of
  // the audited folder lote, so a removal that matched by prefix would take it as well.
  const std::vector<std::string> neighbours = {folder.Write("app/keep.txt", "1"), Upload("lote2/keep.xml", "2")};
  // Two of the four members are notes: one with its extension in capitals, one in the tx2 format
  // under an accented folder. The changed CFOP brings rejection 518 on the second. The truncated
  // XML and the text file must not add to any count, which gives 2 notes, 1 rejection and 0 schema
  // failures.
  const std::vector<test::Member> members = {
      {"NOTA.XML", AccentedNote()},
      {"março/nota.tx2",
       test::Edited(ReadFile(test::SourcePath("examples/nota.tx2")), "CFOP_I08=5101", "CFOP_I08=1101")},
      {"quebrado.xml", "<?xml version=\"1.0\"?><NFe>"},
      {"leia-me.txt", "not a document"}};

  int handle = 0;
  for (const auto& [name, bytes] : {std::pair{"lote.zip", test::Zip(members)}, {"lote.rar", test::Rar4(members)}}) {
    SCOPED_TRACE(name);
    // Both archives are uploaded as lote.bin, and the answer gives the path with the extension
    // that fits the content, .zip or .rar. The audit has to be asked for under that path.
    ASSERT_EQ(Unpack(Upload("lote.bin", bytes)), Format(R"({"result":"true","mensagem":"%s"})", UploadPath(name)));
    const std::string summary = Audit(UploadPath(name));
    ASSERT_THAT(summary, StartsWith(R"({"auditoria":[ {"notas": "2", "rejeicao": "1", "falhaesquema" : "0", )"));
    // The archive and its folder are gone, while lote2 and the file in it remain.
    EXPECT_THAT(ListFiles(UploadPath()), IsEmpty());
    EXPECT_THAT(ListFolders(UploadPath()), ElementsAre("lote2"));
    EXPECT_THAT(neighbours, testing::Each(testing::Truly(FileExists)));

    const std::vector<test::ReceivedMail> mail = smtp.Messages();
    // The server keeps the messages of both rounds, so round n expects n of them, and the newest
    // links to handle n. The second round therefore looks for id=2.
    ASSERT_THAT(mail, SizeIs(++handle));
    EXPECT_THAT(mail.back().recipients, ElementsAre("fiscal@example.com"));
    EXPECT_EQ(mail.back().body_type, "text/html");
    EXPECT_THAT(
        mail.back().body,
        AllOf(HasSubstr("Notas Avaliadas: 2."), HasSubstr("Rejeição[518]"),
              HasSubstr(Format("\"https://example.com/AuditoriaCompleta/index.html?id=%d&qtdxml=2\"", handle))));
  }
  // One row for each archive: handles 1 and 2, two notes each, and a report date zero days from
  // today.
  EXPECT_EQ(Billed("HANDLE, LICENCAID, QTXML, CURRENT_DATE - DATAREL"), "1 0000000040 2 0|2 0000000040 2 0");
  // The valid note's heading comes directly before its "valido" block, and the rejection only
  // later. The dot before 518 matches the bracket, which would otherwise need escaping.
  EXPECT_THAT(Billed("RELATORIO"),
              testing::ContainsRegex(test::NoteId() + "</h4><div class=\"valido\">.*Rejeição.518"));
  // The broken member is left out of the counts but not silently: the log names it.
  EXPECT_THAT(folder.Read("Log/kmrKestrumNFe.log"), HasSubstr("quebrado.xml ficou fora do resultado"));
}

// Each member is read as `validar` reads a file: one in Windows-1252 under a UTF-8 declaration, as Windows programs
// often write, is rejected for its bytes, and the counts and the e-mail say so; one in UTF-16 is judged as its text.
TEST_F(AuditTest, AMemberIsReadAsTheCommandReadsAFile) {
  InstallSigningCertificate();
  const test::SmtpServer smtp;
  folder.Write("Plugins/Email/config.ini",
               Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", smtp.Port()));
  const std::string note = Concat(R"(<?xml version="1.0" encoding="UTF-8"?>)", AccentedNote());
  // The bytes FF FE are the little-endian byte order mark that tells a reader the text is UTF-16.
  const std::string utf16 = Concat("\xFF\xFE", Utf8ToUtf16Le(test::SignNote(test::UnsignedNote({.number = 2}))));
  // Only the bytes of the first member differ between the cases. The UTF-16 note is counted in
  // both, so there are always 2 notes, and the single rejection belongs to the Windows-1252 bytes.
  const std::pair<std::string, std::string_view> cases[] = {
      {Utf8ToAnsi(note), R"("notas": "2", "rejeicao": "1", "falhaesquema" : "0")"},
      {note, R"("notas": "2", "rejeicao": "0", "falhaesquema" : "0")"},
  };
  for (const auto& [bytes, counts] : cases) {
    // Converting to Windows-1252 shortens every accented letter to one byte, so the comparison
    // tells the two cases apart.
    const bool valid = bytes == note;
    ASSERT_THAT(Unpack(Upload("lote.bin", test::Zip({{"ansi.xml", bytes}, {"utf16.xml", utf16}}))),
                HasSubstr(R"("result":"true")"));
    EXPECT_THAT(Audit(UploadPath("lote.zip")), HasSubstr(counts)) << valid;
    // One server receives the mail of both cases, so the report of the current one is the last
    // message.
    const std::vector<test::ReceivedMail> mail = smtp.Messages();
    ASSERT_FALSE(mail.empty());
    if (valid) {
      EXPECT_THAT(mail.back().body, HasSubstr("Todas as notas estão válidas."));
    } else {
      EXPECT_THAT(mail.back().body, AllOf(HasSubstr("Rejeição[402]"), Not(HasSubstr("Todas as notas"))));
    }
  }
}

// An audit counts what the validation of each member alone answers, read as the command reads a file: its notes, its
// rejections and its schema failures; a member that the validation refuses as a whole is left out.
TEST_F(AuditTest, AnAuditCountsWhatEachMemberAloneIsAnswered) {
  InstallSigningCertificate();
  const test::SmtpServer smtp;
  folder.Write("Plugins/Email/config.ini",
               Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", smtp.Port()));
  std::vector<test::Member> members;
  int notes = 0, rejections = 0, schema_failures = 0;
  // Builds the archive and the expected totals in the same pass, so both come from the same files.
  // Each member is decoded and reported alone before any audit runs.
  for (const auto& [name, bytes] : test::FilesForEveryDoor()) {
    members.push_back({name, bytes});
    const Json answer = Json::ParseLenient(Report(DecodeDocument(bytes), true));
    for (const Json& note : answer["notas"].Items()) {
      ++notes;
      // A finding whose text begins with "Rejeição[" is a rejection; any other is a schema
      // failure. One note may add several, so these totals can be larger than the number of notes.
      for (const Json& error : note["erros"].Items())
        ++(error.Text().starts_with("Rejeição[") ? rejections : schema_failures);
    }
  }
  ASSERT_THAT(Unpack(Upload("lote.bin", test::Zip(members))), HasSubstr(R"("result":"true")"));
  const std::string summary = Audit(UploadPath("lote.zip"));
  EXPECT_EQ(Count(summary, "notas"), std::to_string(notes)) << summary;
  EXPECT_EQ(Count(summary, "rejeicao"), std::to_string(rejections)) << summary;
  EXPECT_EQ(Count(summary, "falhaesquema"), std::to_string(schema_failures)) << summary;
  ASSERT_THAT(smtp.Messages(), SizeIs(1));
  EXPECT_THAT(smtp.Messages().back().body, Not(HasSubstr("Todas as notas")));
}

// With only the package that set-up installs, which has no XSD of a 3.10 note, an audit of such a note fails naming
// the file, the package that it needs and how to install it.
TEST_F(AuditTest, ANoteWhosePackageIsMissingFailsTheAuditNamingItsFileAndHowToInstallIt) {
  InstallSigningCertificate();
  for (const std::string_view link : {"Esquemas/vm60/PLS/pl_010c", "Esquemas/vm50a/PLS/pl_008i2"})
    ASSERT_TRUE(DeleteFile(folder.Path(link))) << link;
  folder.Link("Esquemas/vm60/PLS/pl_010b", test::SchemaPackage("pl_010b"));
  const std::string old = test::SignedNote({.layout = "3.10"});
  ASSERT_THAT(Unpack(Upload("lote.bin", test::Zip({{"nova.xml", test::SignedNote()}, {"antiga.xml", old}}))),
              HasSubstr(R"("result":"true")"));
  // The archive also holds a good 4.00 note, yet the whole audit fails: a missing package is not
  // treated like a broken file, which would be left out while the rest was counted.
  EXPECT_THAT(Audit(UploadPath("lote.zip")),
              AllOf(Fails("Não foi possível validar o XML antiga.xml: "),
                    HasSubstr("O esquema nfe_v3.10.xsd do pacote pl_008"), HasSubstr("instalado em vm50a/PLS/pl_008"),
                    HasSubstr("Instale o pacote com KESTRUM_SCHEMAS=<o zip ou a pasta do pacote> scripts/setup.")));
  // The 4.00 note alone still validates, so the failure above comes from the 3.10 note and not
  // from the exchange of packages.
  EXPECT_THAT(Report(test::SignedNote(), true), HasSubstr(R"("valido":"XML Válido")"));
  // Installed once the audit failed, the package serves the next audit of the archive that it kept.
  folder.Link("Esquemas/vm50a/PLS/pl_008i2", test::SchemaPackage("pl_008i2"));
  // There is no second Unpack: the failed audit left the extracted folder in place, and this one
  // finds both notes there.
  EXPECT_THAT(Audit(UploadPath("lote.zip")), HasSubstr(R"("notas": "2")"));
}

TEST_F(AuditTest, AHostileOrBrokenArchiveFailsAndLeavesNothing) {
  const test::Member good = {"nota.xml", test::SignedNote()};
  const std::string zip = test::Zip({good});
  // Each archive breaks in its own way: a name that climbs out of the folder, a link to ".." with
  // a file written through it, a ZIP cut off where its central directory begins (the bytes PK 01
  // 02), a RAR of two members cut 60 bytes past the length of one text, an encrypted member, and 1
  // MiB of spaces repeated 257 times, which makes 257 MiB.
  const std::pair<std::string, std::string> cases[] = {
      {test::Zip({good, {"../../escaped.xml", "!"}}), "aponta para fora"},
      {test::Rar5({good, {"up", "..", true}, {"up/escaped.xml", "!"}}), "é um link"},
      {zip.substr(0, zip.find("PK\x01\x02")), "Falha ao extrair arquivos"},
      {test::Rar4({good, good}).substr(0, good.content.size() + 60), "Arquivo corrompido"},
      {test::Rar4({{.name = "a", .content = "x", .encrypted = true}}), "protegido por senha"},
      {test::Zip({good, {.name = "bomb.xml", .content = std::string(1 << 20, ' '), .repeat = 257}}), "passa de"}};
  for (const auto& [bytes, message] : cases) {
    const std::string archive = Upload(bytes.starts_with("PK") ? "lote.zip" : "lote.rar", bytes);
    EXPECT_THAT(Unpack(archive), Fails(message));
    // The walk covers the whole of app.v2 and not just the upload folder: from uploads/lote,
    // "../../escaped.xml" would land there. Finding only the archive also shows that the good
    // member extracted before the failure was removed again.
    EXPECT_THAT(WalkFiles(folder.Path("app.v2")), ElementsAre(archive)) << message;
    // Removed by hand, since a failed Unpack keeps the archive and the next case expects to find
    // only its own.
    DeleteFile(archive);
  }
}

TEST_F(AuditTest, RequestsReachNothingOutsideTheUploadFolder) {
  const std::string zip = test::Zip({{"nota.xml", test::SignedNote()}});
  folder.Write("privado/nota.xml", test::SignedNote());
  Upload("vizinho/nota.xml", "");
  // The link has the name that atalho.zip would extract to, so both unpacking and auditing that
  // archive would end up in privado.
  folder.Link("app.v2/uploads/atalho", folder.Path("privado"));
  // Five ways out of the upload folder: a plain path elsewhere, a climb with "..", a link, the
  // sibling uploads2 that shares the folder's name as a prefix, and a NUL byte after "../uploads".
  // The explicit length 17 keeps the NUL and the "/a.zip" behind it, which a plain literal would
  // lose.
  for (const std::string& path :
       {folder.Write("privado.zip", zip), UploadPath("../../privado.zip"), Upload("atalho.zip", zip),
        folder.Write("app.v2/uploads2/a.zip", zip), UploadPath(std::string("../uploads\0/a.zip", 17))}) {
    EXPECT_THAT(Unpack(path), Fails("não está na pasta de arquivos enviados")) << path;
    EXPECT_THAT(Audit(path), Fails("não está na pasta de arquivos enviados")) << path;
  }
  // Without its extension ".zip" has no name left, and so no folder of its own inside the upload
  // folder.
  EXPECT_THAT(Unpack(Upload(".zip", zip)), Fails("não pode começar por um ponto"));
  EXPECT_THAT(Audit(UploadPath(".zip")), Fails("não pode começar por um ponto"));
  // With no extension to take off, there is no folder name to derive. The dot in the parent folder
  // app.v2 must not be taken for the start of an extension.
  EXPECT_THAT(Unpack(Upload("semponto", zip)), Fails("Diretório de extração não informado"));
  EXPECT_THAT(Audit(UploadPath("semponto")), Fails("Não existe nenhum diretório a ser validado"));
  EXPECT_THAT(Audit(UploadPath("nunca-descompactado.zip")), Fails("Não existe nenhum diretório a ser validado"));
  EXPECT_THAT(Unpack(UploadPath("ausente.zip")), Fails("Arquivo binário não existe"));
  // A file that is no archive is accepted as it stands; unpacking it is not an error.
  EXPECT_THAT(Unpack(Upload("texto.txt", "text")), StartsWith(R"({"result":"true")"));

  // The delete worker must refuse a folder outside, the upload folder itself, that same folder
  // spelled as "vizinho/..", and an empty name. Accepting the second or third would wipe the
  // uploads of everyone.
  for (const std::string& target : {folder.Path("privado"), UploadPath(), UploadPath("vizinho/.."), std::string()}) {
    const auto record =
        RunWorker("WK_kmrDeletarArquivoBinario", {{"filename", Upload("a.zip", "")}, {"diretorio", target}});
    EXPECT_THAT(record->Items("Resultado").AsString(), Fails("não está na pasta")) << target;
  }
  EXPECT_TRUE(FileExists(folder.Path("privado/nota.xml")) && FileExists(UploadPath("vizinho/nota.xml")));
  EXPECT_EQ(Billed("HANDLE"), "");
}

TEST_F(AuditTest, TheSampleFolderIsAuditedAndNeverChanged) {
  InstallSigningCertificate();
  // An empty path audits the configured sample folder, which needs no upload.
  EXPECT_THAT(Audit(""), HasSubstr(R"("notas": "2", "rejeicao": "0", "falhaesquema" : "0")"));

  const std::string sample = Upload("exemplo/nota.xml", test::SignedNote());
  // Puts the sample inside the upload folder, where an archive called exemplo.zip would extract
  // over it. Unpacking is refused, while auditing under that name reads the sample and leaves it
  // there.
  Set("CaminhoDiretorioAuditoriaPadrao", UploadPath("exemplo"));
  const std::string archive = Upload("exemplo.zip", test::Zip({{"nota.xml", "replaced"}}));
  EXPECT_THAT(Unpack(archive), Fails("auditoria de exemplo"));
  EXPECT_EQ(Count(Audit(archive), "notas"), "1");
  EXPECT_EQ(ReadFile(sample), test::SignedNote());
  // One message for each of the two audits that succeeded; the refused unpacking sent none.
  EXPECT_THAT(ListFiles(folder.Path("outbox"), "*.eml"), SizeIs(2));
}

TEST_F(AuditTest, AnUploadKeepsItsBytesAndOnlyTheExtensionOfItsName) {
  // The worker takes the file as text, so every byte travels as the Windows-1252 character of that
  // value, written in UTF-8. The name has dots in a folder, a climb and a second dot before the
  // extension, of which only ".zip" may survive.
  const auto store = [&](const std::string& bytes) {
    return RunWorker("WK_kmrSalvarArquivoBinario",
                     {{"filename", "a.b/../../lote.v2.zip"}, {"arquivobinario", AnsiToUtf8(bytes)}});
  };
  // The largest size accepted: exactly this many bytes are stored, and one more is refused.
  constexpr std::size_t kLargestUpload = 10'240'000;
  std::string bytes(kLargestUpload, 'x');
  // Puts each of the 256 byte values into the content once, so a value that the text conversion
  // did not carry back unchanged would show.
  for (int byte = 0; byte < 256; ++byte) bytes[byte] = static_cast<char>(byte);
  const std::string stored = store(bytes)->Items("filename").AsString();
  EXPECT_TRUE(Regex(Concat("^", Regex::Escape(UploadPath()), R"(\{[0-9A-F-]{36}\}\.zip$)")).IsMatch(stored)) << stored;
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both ten-megabyte strings on a
  // mismatch.
  EXPECT_TRUE(ReadFile(stored) == bytes);
  EXPECT_THAT(store(bytes + "x")->Items("Resultado").AsString(), Fails("O arquivo deve ter menos de 10Mb."));
  // Only the first file is there: the refused one left nothing behind.
  EXPECT_THAT(ListFiles(UploadPath()), SizeIs(1));
}

TEST_F(AuditTest, NoFileIsLostHoweverManyRulesFire) {
  constexpr int kFiles = 1510;  // more than Firebird takes in an IN list
  const std::string note = NoteWithExcessiveDiscount(1);
  ForceDirectories(UploadPath("lote"));
  // The loop writes the files and collects as many rule handles, 5000 to 6509, one to a line, so
  // the request further down also passes the bound on an IN list.
  std::string handles;
  for (int i = 0; i < kFiles; ++i) {
    AppendFile(UploadPath(Format("lote/%d.xml", i)), note);
    handles += Format("%d\r\n", 5000 + i);
  }
  // The folder was made directly, so no Unpack is needed: the audit only derives "lote" from
  // "lote.zip". Each file holds the same note, and each must still count.
  EXPECT_EQ(Count(Audit(UploadPath("lote.zip")), "notas"), std::to_string(kFiles));

  const auto record = host.Request("kmrValidacaoPersonalizada",
                                   {{"XML", note}, {"Login", "demo"}, {"CodProduto", "1"}, {"Handles", handles}});
  // The rule that fires gives its tags even though the request carried 1510 handles.
  EXPECT_EQ(record->Items("Tags").AsString(), R"("valores","desconto")") << record->Items("Resultado").AsString();
}

TEST_F(AuditTest, NothingIsMailedUnlessItWasBilledAndAnEmptyAuditIsBoth) {
  ForceDirectories(UploadPath("vazio"));
  Set("DatabaseCobranca", "Banco/ausente.fdb");
  EXPECT_THAT(Audit(UploadPath("vazio.zip")), Fails("Não foi possível pegar o handle do boleto: "));
  EXPECT_THAT(Boleto("1"), Fails("Ocorreu um erro durante a geração do boleto: "));
  Set("DatabaseCobranca", "");
  // With billing available again, a missing template still fails the audit under the billing
  // message, and the outbox stays empty.
  Set("CaminhoHTMLMensagemEmail", "ausente.html");
  EXPECT_THAT(Audit(UploadPath("vazio.zip")), Fails("handle do boleto: Não foi possível abrir o arquivo HTML."));
  EXPECT_THAT(ListFiles(folder.Path("outbox")), IsEmpty());

  Set("CaminhoHTMLMensagemEmail", "Auditoria/email.html");
  // A folder without any file is still a complete audit: it answers 0 notes with 1 schema failure,
  // and is billed and mailed like any other.
  EXPECT_THAT(Audit(UploadPath("vazio.zip")), HasSubstr(R"("notas": "0", "rejeicao": "0", "falhaesquema" : "1")"));
  // The text begins with the only row there is, so the failed attempts above left none.
  EXPECT_THAT(Billed("QTXML, RELATORIO"), AllOf(StartsWith("0 <!DOCTYPE"), HasSubstr("Não existem notas válidas")));
  EXPECT_THAT(ListFiles(folder.Path("outbox")), SizeIs(1));
}

// A stored rule that cannot run fails alone, whoever stored it: the notes are still judged by every other rule,
// counted and billed, and the rule is named among the alerts.
TEST_F(AuditTest, AStoredRuleThatCannotRunFailsAloneAndTheAuditIsWhole) {
  Database rules({.database = host::kDefaultRulesDatabase});
  // That does not compile; and that fails as it runs, on the second note alone.
  const std::pair<const char*, const char*> cases[] = {
      {"if ( then", "linha 1: esperava-se uma expressão"},
      {"if (fu_det_desconto > fu_det_valor) then StrToInt('abc');", "linha 1: 'abc' não é um número"}};
  // The counter lives through all rounds: each audit adds one message to the outbox, so round n
  // expects n.
  for (int audit = 1; const auto& [script, failure] : cases) {
    // The third member is no note and is left out, which keeps the count at 2. The single
    // rejection is the one that the excessive discount gets from another rule.
    const std::string archive =
        Upload("lote.zip",
               test::Zip({{"a.xml", test::SignedNote()}, {"b.xml", NoteWithExcessiveDiscount(2)}, {"c.tx2", "x"}}));
    ASSERT_THAT(Unpack(archive), StartsWith(R"({"result":"true")"));
    rules.Transact([&](SqlTransaction& transaction) {
      transaction.Execute("UPDATE TkmrRegra SET pascalscript = ? WHERE handle = 2", {script});
    });
    // Comes after the transaction that rewrote the rule and before the audit that has to see the
    // new script.
    host::CountChange(rules);

    EXPECT_THAT(Audit(archive),
                AllOf(HasSubstr(R"("notas": "2", "rejeicao": "1")"), HasSubstr(Concat(R"((handle 2), )", failure))))
        << script;
    EXPECT_THAT(Billed("QTXML"), EndsWith("2"));
    EXPECT_THAT(ListFiles(folder.Path("outbox")), SizeIs(audit++));
  }
}

// The audit reads the rules once for each day of its notes: a file of another day meets the rules of its own.
TEST_F(AuditTest, EachFileMeetsTheRulesOfItsOwnDay) {
  Database rules({.database = host::kDefaultRulesDatabase});
  rules.Transact([](SqlTransaction& transaction) {
    // The rule starts on the 16th. Of the three notes only b.xml is of that day, so exactly one
    // alert is expected; rules read once for the whole archive would give 0 or 3.
    transaction.Execute("UPDATE TkmrRegra SET pascalscript = ?, iniciovigencia = '2026-01-16' WHERE handle = 1",
                        {"_Rejeicoes.Add('#;kmr%MensagemRegra;#'); _Rejeicoes.Add('#;kmr%Handle;#');"});
  });
  host::CountChange(rules);
  // The day is changed before signing, so the note differs from its neighbours in its date and not
  // in the validity of its signature.
  const std::string later = test::SignNote(test::Edited(test::UnsignedNote({.number = 2}), "2026-01-15", "2026-01-16"));
  const std::string archive = Upload("lote.zip", test::Zip({{"a.xml", test::SignedNote({.number = 1})},
                                                            {"b.xml", later},
                                                            {"c.xml", test::SignedNote({.number = 3})}}));
  ASSERT_THAT(Unpack(archive), StartsWith(R"({"result":"true")"));
  EXPECT_THAT(Audit(archive), HasSubstr(R"("regradevalidacao" : "0", "alertas":"1")"));
  // Under the second note's heading, before the third's.
  const std::string report = Billed("RELATORIO");
  // Takes the first alert in the report. If there were none, the position would be npos, the
  // largest value, and the second comparison below would fail.
  const std::size_t alert = report.find("ico-alert");
  EXPECT_LT(report.find(test::NoteId({.number = 2})), alert);
  EXPECT_LT(alert, report.find(test::NoteId({.number = 3})));
}

// A layout that no manual knows is the fault of its own note: the audit counts it with its schema failure, and no
// answer shows where the server keeps its schemas, nor for a layout whose package is not installed.
TEST_F(AuditTest, ANoteOfALayoutThatDoesNotExistIsCountedWithItsOwnFailure) {
  const std::string unknown = test::Edited(test::SignedNote(), R"(versao="4.00")", R"(versao="9.99")");
  const std::string archive = Upload("lote.zip", test::Zip({{"a.xml", test::SignedNote()}, {"b.xml", unknown}}));
  ASSERT_THAT(Unpack(archive), StartsWith(R"({"result":"true")"));
  const std::string summary = Audit(archive);
  // Both notes are counted, and the unknown layout adds a schema failure and no rejection.
  EXPECT_THAT(summary, StartsWith(R"({"auditoria":[ {"notas": "2", "rejeicao": "0", "falhaesquema" : "1", )"));
  EXPECT_EQ(Billed("QTXML"), "2");

  const std::string layout_2_00 = test::Edited(test::SignedNote(), R"(versao="4.00")", R"(versao="2.00")");
  for (const std::string& note : {unknown, layout_2_00}) {
    const std::string answer =
        host.Request("kmrValidacaoPersonalizada", {{"XML", note}, {"Login", "demo"}, {"CodProduto", "1"}})
            ->Items("Resultado")
            .AsString();
    // folder.Path("") is the root of the scratch folder, so any full path below it that appeared
    // in an answer would be caught.
    EXPECT_THAT(answer, Not(HasSubstr(folder.Path("")))) << answer;
    EXPECT_THAT(answer, HasSubstr(note == unknown ? "não há esquema para o leiaute '9.99'" : "nfe_v2.00.xsd"))
        << answer;
  }
}

// Unlike an empty folder, which passes as an audit of 0 notes, a folder whose files all fail to be
// read is an error, and nothing is billed.
TEST_F(AuditTest, AnAuditOfFilesNoneOfWhichIsANoteFails) {
  Upload("lote/a.tx2", "x");
  Upload("lote/b.xml", "<?xml version=\"1.0\"?><NFe>");
  EXPECT_THAT(Audit(UploadPath("lote.zip")), Fails("Nenhum arquivo pôde ser validado: "));
  EXPECT_EQ(Billed("HANDLE"), "");
}

TEST_F(AuditTest, AFilePastTheInputBoundIsLeftOutUnread) {
  // Created before the variable is set, so the environment is restored however the test ends. The
  // variable belongs to the process, and the limit would otherwise carry over to later tests.
  const Finally restore([] { unsetenv("KESTRUM_MAX_INPUT_MB"); });
  setenv("KESTRUM_MAX_INPUT_MB", "1", 1);
  Upload("lote/a.xml", test::SignedNote());
  // The added 2 << 20 spaces are 2,097,152 bytes, which the log rounds to 2,1 MB. They follow a
  // complete note, so size is the only reason to leave the file out.
  Upload("lote/grande.xml", test::SignedNote() + std::string(2 << 20, ' '));
  EXPECT_EQ(Count(Audit(UploadPath("lote.zip")), "notas"), "1");
  EXPECT_THAT(
      folder.Read("Log/kmrKestrumNFe.log"),
      HasSubstr("grande.xml ficou fora do resultado: O arquivo grande.xml, com 2,1 MB, passa do limite de 1 MB"));
}

// Each failure comes after the delete worker has run.
TEST_F(AuditTest, AnUploadIsRemovedOnlyOnceItsAuditIsBilledAndMailed) {
  const std::string archive = Upload("lote.zip", test::Zip({{"nota.xml", test::SignedNote()}}));
  ASSERT_THAT(Unpack(archive), StartsWith(R"({"result":"true")"));
  const std::string mail_settings = folder.Read("Plugins/Email/config.ini");
  // All three must survive a failure: the archive, its folder and the note inside. If one were
  // missing, the same upload could not be audited again.
  const auto expect_kept = [&](std::string_view failure) {
    EXPECT_THAT(ListFiles(UploadPath()), ElementsAre("lote.zip")) << failure;
    EXPECT_THAT(ListFolders(UploadPath()), ElementsAre("lote")) << failure;
    EXPECT_TRUE(FileExists(UploadPath("lote/nota.xml"))) << failure;
  };

  Set("DatabaseCobranca", "Banco/ausente.fdb");
  EXPECT_THAT(Audit(archive), Fails("Não foi possível pegar o handle do boleto: "));
  expect_kept("billing");
  Set("DatabaseCobranca", "");
  // The line break would start a second mail header, here a hidden copy to another address, so the
  // address is refused before anything is billed.
  EXPECT_THAT(Audit(archive, "fiscal@example.com\r\nBcc: outro@example.com"), Fails("quebra de linha"));
  EXPECT_EQ(Billed("HANDLE"), "");
  expect_kept("address");
  // Points the plug-in at a port where no server listens, so the failure comes only at the
  // sending.
  folder.Write("Plugins/Email/config.ini",
               Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", test::FreePort()));
  EXPECT_THAT(Audit(archive), StartsWith(R"({"result":"false")"));
  expect_kept("mail");
  EXPECT_THAT(ListFiles(folder.Path("outbox")), IsEmpty());
  EXPECT_EQ(Billed("HANDLE"), "") << "an audit that was not sent is not billed";

  folder.Write("Plugins/Email/config.ini", mail_settings);
  // The same upload passes without being unpacked again. Of the four attempts only this one leaves
  // a row and a message, and now the files go.
  EXPECT_EQ(Count(Audit(archive), "notas"), "1");
  EXPECT_EQ(Billed("QTXML"), "1");
  EXPECT_THAT(ListFiles(UploadPath()), IsEmpty());
  EXPECT_THAT(ListFolders(UploadPath()), IsEmpty());
  EXPECT_THAT(ListFiles(folder.Path("outbox")), SizeIs(1));
}

TEST_F(AuditTest, WithoutItsRulesDatabaseAnAuditFailsBillsNothingAndKeepsItsArchive) {
  const std::string note = Upload("lote/nota.xml", test::SignedNote());
  // Port 1 on the local machine has no database server, so the connection fails while the first
  // note is being judged.
  host::TkmrPersistencePlugin::Config().WriteString("Database", "127.0.0.1/1:kestrum");
  EXPECT_THAT(Audit(UploadPath("lote.zip")),
              Fails("Não foi possível validar o XML nota.xml: Não foi possível conectar ao banco de dados de regras."));
  EXPECT_EQ(Billed("HANDLE"), "");
  EXPECT_THAT(ListFiles(folder.Path("outbox")), IsEmpty());
  EXPECT_TRUE(FileExists(note));
}

TEST_F(AuditTest, TheBillingDatabaseAndTheMailServerTellTheClientNothingOfThemselves) {
  ForceDirectories(UploadPath("vazio"));
  // Matches the system's own sentence and excludes what a database error would give away: the file
  // name "ausente", the word "error" and the name of the stored procedure.
  const auto own_words = [](std::string_view prefix) {
    return AllOf(Fails(Concat(prefix, "Não foi possível acessar o banco de dados de cobrança.")),
                 Not(HasSubstr("ausente")), Not(HasSubstr("error")), Not(HasSubstr("GETKMRHANDLE")));
  };
  Set("DatabaseCobranca", "Banco/ausente.fdb");
  EXPECT_THAT(Audit(UploadPath("vazio.zip")), own_words("Não foi possível pegar o handle do boleto: "));
  EXPECT_THAT(Boleto("1"), own_words("Ocorreu um erro durante a geração do boleto: "));
  Set("DatabaseCobranca", "");

  const int port = test::FreePort();
  const std::string mail_settings = folder.Read("Plugins/Email/config.ini");
  folder.Write("Plugins/Email/config.ini", Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", port));
  EXPECT_THAT(Audit(UploadPath("vazio.zip")),
              AllOf(Fails("Não foi possível enviar o relatório de auditoria por e-mail."), Not(HasSubstr("127.0.0.1")),
                    Not(HasSubstr(std::to_string(port)))));
  folder.Write("Plugins/Email/config.ini", mail_settings);

  // With the mail settings restored this audit succeeds, and the row it adds gives the requests
  // below a real handle to refer to.
  ASSERT_THAT(Audit(UploadPath("vazio.zip")), StartsWith(R"({"auditoria")"));
  const std::string sale = Billed("HANDLE");
  const std::pair<std::string, std::string> too_long[] = {{"CNPJ", std::string(21, '1')},
                                                          {"identificacao", std::string(256, 'a')},
                                                          {"UsuarioEmail", std::string(256, 'a')}};
  for (const auto& [field, value] : too_long) {
    host::TFields fields = {
        {"handleUsuario", sale}, {"CNPJ", "11444777000161"}, {"identificacao", "Fulano"}, {"UsuarioEmail", "a@b.com"}};
    // Swaps one value in a request that is otherwise complete, so only the length of that field
    // can cause the failure.
    for (auto& [name, given] : fields) {
      if (name == field) given = value;
    }
    EXPECT_THAT(Answer("kmrEnviarBoletoviaEmail", fields), Fails(Concat("Campo ", field, " deve ter no máximo")));
  }
  // The boundary from the other side: 256 characters of identificacao were refused, 255 are
  // accepted.
  EXPECT_THAT(Boleto(sale, std::string(255, 'a')), HasSubstr("NÃO PAGAR"));

  // The connection now works and the statement fails, a different error that must reach the client
  // in the same words.
  billing.RunScript("DROP PROCEDURE getkmrhandle;");
  EXPECT_THAT(Audit(UploadPath("vazio.zip")), own_words("Não foi possível pegar o handle do boleto: "));
  // What the client is not told is kept for the operator: the log has both the procedure and the
  // database file.
  EXPECT_THAT(folder.Read("Log/kmrKestrumNFe.log"), AllOf(HasSubstr("GETKMRHANDLE"), HasSubstr("ausente.fdb")));
  EXPECT_EQ(Billed("QTXML"), "0");
}

// Refused for good, to the sender, the recipient or the message, a report is not one to send again in a moment; nothing
// is billed, and the log keeps the server's own reply.
TEST_F(AuditTest, AMailServerThatRefusesForGoodIsNotToldToBeTriedAgain) {
  ForceDirectories(UploadPath("vazio"));
  // The first field names the SMTP command that the server refuses. In the second case it is
  // empty, and the refusal comes from the recipient's address.
  const struct {
    std::string refused;
    std::string email;
    std::string reply;
  } cases[] = {{"MAIL", "fiscal@example.com", "550 Sender refused"},
               {"", "unknown@example.com", "550 5.1.1 no such user"},
               {"DATA", "fiscal@example.com", "554 Message refused"}};
  for (const auto& [refused, email, reply] : cases) {
    // Each case starts its own server, so the settings must be rewritten with the new port. The
    // folder vazio serves all three, since a failed audit does not remove it.
    const test::SmtpServer smtp({.refused = refused});
    folder.Write("Plugins/Email/config.ini",
                 Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", smtp.Port()));
    EXPECT_THAT(
        Audit(UploadPath("vazio.zip"), email),
        AllOf(Fails("Não foi possível enviar o relatório de auditoria por e-mail: o servidor de e-mail o recusou."),
              Not(HasSubstr("Tente novamente")), Not(HasSubstr("127.0.0.1"))))
        << reply;
    EXPECT_THAT(folder.Read("Log/kmrKestrumNFe.log"), HasSubstr(Format("o servidor respondeu \"%s\"", reply)));
  }
  EXPECT_EQ(Billed("HANDLE"), "");
}

TEST_F(AuditTest, ThirtyNotesGetABoletoThatAScannerReads) {
  for (int number = 1; number <= 30; ++number)
    Upload(Format("lote/%d.xml", number), test::SignedNote({.number = number}));
  ASSERT_EQ(Count(Audit(UploadPath("lote.zip")), "notas"), "30");
  Set("AgenciaCedente", "1234-5");
  Set("ContaCedente", "76543-2");

  // The apostrophe and the markup pass through the database, the page and the printed PDF, and
  // must come out of each as plain text.
  const std::string page = Boleto("1", "D'Ávila <b>");
  // Thirty notes cost 17.70. The document is the first one numbered, is due 15 days after its date
  // and is dated today.
  EXPECT_EQ(Billed("SACADONOME, SACADOCPFCNPJ, VALORDOC, NUMDOC, VCTODOC - DATADOC, CURRENT_DATE - DATADOC"),
            "D'Ávila <b> 11444777000161 17.70 0000001 15 0");
  test::PrintInChromium(page, folder.Path("boleto.pdf"));
  const std::vector<std::string> sheets = test::PdfPages(folder.Path("boleto.pdf"));
  // ElementsAre with a single matcher also requires that the boleto prints on exactly one page.
  ASSERT_THAT(sheets, ElementsAre(AllOf(HasSubstr("D'ÁVILA <B> - CNPJ 11444777000161"), HasSubstr("17,70"),
                                        HasSubstr("d'avila<i>@example.com"), HasSubstr(DateToStr(Today() + 15)))));

  // Captures the typed line without the check digit that ends each of its first three fields;
  // those digits do not occur in the bars. The eighth group is the general check digit, and the
  // ninth has the due date and the value.
  const auto typed =
      Regex(R"((\d{4})(\d)\.(\d{4})\d (\d{5})\.(\d{5})\d (\d{5})\.(\d{5})\d (\d) (\d{14}))").Find(sheets[0]);
  ASSERT_TRUE(typed);
  const RegexMatch& line = *typed;
  // The bars hold the same digits in another order: the first 4, the general check digit, the 14
  // of date and value, then the 25 of the free field, 44 in all. The scanned code must equal this
  // sequence.
  const std::string bars = Concat(line[1], line[8], line[9], line[2], line[3], line[4], line[5], line[6], line[7]);
  EXPECT_THAT(test::PdfBarcodes(folder.Path("boleto.pdf")), ElementsAre(bars));
  // Skips 9 digits: the first 4, the check digit, and the 4 for the due date, which change with
  // the day of the run. Then come 17.70 as ten digits of cents, and the free field, where 1234-5
  // and 76543-2 appear without their check digits as 1234 and 0076543.
  EXPECT_EQ(bars.substr(9),
            "0000001770"
            "1234"
            "09"
            "00000000001"
            "0076543"
            "0");
}

TEST_F(AuditTest, ABoletoIsPricedByItsNotesAndAFailedOneChangesNothing) {
  billing.Transact([](SqlTransaction& transaction) {
    // Each row uses its number of notes as its handle, so Boleto("20") is the boleto for 20 notes.
    for (const char* notes : {"0", "19", "20", "100"}) {
      transaction.Execute("INSERT INTO COBRANCA (HANDLE, LICENCAID, DATAREL, QTXML) VALUES (?, '', 'TODAY', ?)",
                          {notes, notes});
    }
  });
  // A handle with no row gives an empty answer and not an error.
  EXPECT_EQ(Boleto("7"), "");
  EXPECT_THAT(Boleto("0", ""), Fails("Campo identificacao não existe ou não foi informado"));
  // Had the handle been pasted into the SQL, the condition would match every row; it fails as a
  // value instead.
  EXPECT_THAT(Boleto("0 or 1=1"), Fails("Ocorreu um erro durante a geração do boleto: "));
  for (const char* handle : {"0", "19", "20", "100"}) {
    EXPECT_THAT(Boleto(handle), AllOf(HasSubstr("charset=utf-8"), Not(HasSubstr("iso-8859-1"))));
  }
  Set("ContaCedente", "");
  EXPECT_THAT(Boleto("0"), Fails("O campo conta do boleto"));
  // The prices fit 9.90 below 20 notes, and from 20 on 2.70 plus 0.50 a note: 20 give 12.70 and
  // 100 give 52.70. The first boleto has number 0000001, so the failed requests before it used
  // none up, and the late failure changed nothing in row 0.
  EXPECT_EQ(Billed("NUMDOC, VALORDOC"), "0000001 9.90|0000002 9.90|0000003 12.70|0000004 52.70");
}

TEST_F(AuditTest, ConcurrentAuditsOfOneUploadBillAndMailItOnce) {
  const std::string archive =
      Upload("lote.zip", test::Zip({{"a.xml", test::SignedNote()}, {"b.xml", NoteWithExcessiveDiscount(2)}}));
  ASSERT_THAT(Unpack(archive), StartsWith(R"({"result":"true")"));
  std::vector<std::string> answers(3);
  {
    // A jthread joins when it is destroyed, so the end of this block waits for all three audits
    // before the answers are read. The vector is not resized meanwhile, which keeps each thread's
    // reference valid.
    std::vector<std::jthread> threads;
    for (std::string& answer : answers) threads.emplace_back([&] { answer = Audit(archive); });
  }
  // Exactly one request wins. The others must fail and not repeat the counts, or the client would
  // be billed twice for one upload.
  EXPECT_EQ(
      std::ranges::count_if(answers, [](const std::string& answer) { return answer.starts_with(R"({"auditoria")"); }),
      1);
  for (const std::string& answer : answers) {
    if (answer.starts_with(R"({"auditoria")")) {
      EXPECT_EQ(Count(answer, "notas"), "2");
    } else {
      // When the first had finished before it started, the upload was gone.
      EXPECT_THAT(answer, testing::AnyOf(Fails("já está sendo descompactado ou auditado por outra requisição"),
                                         Fails("Não existe nenhum diretório a ser validado")));
    }
  }
  EXPECT_EQ(Billed("QTXML"), "2");
  EXPECT_THAT(ListFiles(folder.Path("outbox")), SizeIs(1));
  EXPECT_THAT(ListFiles(UploadPath()), IsEmpty());
}

TEST_F(AuditTest, ConcurrentAuditsEachGetTheirOwnRecordAndMail) {
  for (int i = 1; i <= 4; ++i) {
    Upload(Format("lote%d.rar", i),
           test::Rar5({{"a.xml", test::SignedNote()}, {"b.xml", NoteWithExcessiveDiscount(2)}}));
  }
  {
    std::vector<std::jthread> threads;
    for (int i = 1; i <= 4; ++i) {
      // The path is captured by value, because i moves on while the threads run. Each thread
      // unpacks and audits its own archive, so none has to wait for another's upload.
      threads.emplace_back([this, archive = UploadPath(Format("lote%d.rar", i))] {
        Unpack(archive);
        EXPECT_EQ(Count(Audit(archive), "notas"), "2");
      });
    }
  }
  // Handles 1 to 4 occur once each, whichever thread finished first.
  EXPECT_EQ(Billed("HANDLE, QTXML"), "1 2|2 2|3 2|4 2");
  EXPECT_THAT(ListFiles(folder.Path("outbox")), SizeIs(4));
}

// An archive unpacked in the upload folder may hold another archive, and beside it anything that the system writes
// of its own about an upload.
TEST_F(AuditTest, NothingAnArchiveCarriesSpeaksForTheSystem) {
  // A row that no audit here created. The forged entries may neither remove nor alter it.
  billing.Transact([](SqlTransaction& transaction) {
    transaction.Execute("INSERT INTO COBRANCA (HANDLE, LICENCAID, DATAREL, QTXML) VALUES (13, '1', CURRENT_DATE, 5)");
  });
  const std::string outside = folder.Write("privado/.dados.removido/guardado.txt", "1");
  const std::string inner = test::Zip({{"nota.xml", test::SignedNote()}});
  // Names and contents shaped like the system's own records, placed beside y.zip inside the outer
  // archive. The explicit lengths keep the NUL bytes, where a plain literal would end.
  const test::Member forged[] = {{".y.reserva", std::string("C13\0", 4)},
                                 {".y.reserva", Concat("A", folder.Path("privado/dados"), std::string("\0E", 2))},
                                 {".y.reserva/", ""},
                                 {".y.zip.removido/a/b.txt", "1"}};
  for (const test::Member& member : forged) {
    SCOPED_TRACE(member.name);
    const std::string outer = Upload("x.zip", test::Zip({{"y.zip", inner}, member}));
    ASSERT_THAT(Unpack(outer), StartsWith(R"({"result":"true")"));
    ASSERT_THAT(Unpack(UploadPath("x/y.zip")), StartsWith(R"({"result":"true")"));
    EXPECT_EQ(Count(Audit(UploadPath("x/y.zip")), "notas"), "1");
    EXPECT_THAT(Audit(outer), StartsWith(R"({"auditoria")"));
    // Four members with two audits each add eight rows, all with lower handles, so row 13 stays
    // last as long as it exists.
    EXPECT_THAT(Billed("HANDLE"), testing::EndsWith("|13"));
    EXPECT_TRUE(FileExists(outside));
    // Auditing the outer archive clears the forged entries too: nothing remains in the whole of
    // app.v2.
    EXPECT_THAT(WalkFiles(folder.Path("app.v2")), IsEmpty());
  }
}

TEST_F(AuditTest, AClaimThatTheSystemDidNotWriteIsRefusedAndBlocksNoOtherUpload) {
  const std::string zip = test::Zip({{"nota.xml", test::SignedNote()}});
  const std::string archive = Upload("lote.zip", zip);
  // The claim's name is the hex SHA-256 of the real path of the folder that lote.zip extracts to.
  // It is kept in Reservas, outside the upload folder, where no archive extracts.
  const std::string claim = Concat("Reservas/", EncodeHex(Sha256(RealPath(UploadPath("lote")))), ".reserva");
  const std::string damaged[] = {"X",      std::string("A/etc\0", 6), Concat("A", UploadPath("outro.zip")), "C1x",
                                 "Ctreze", std::string("E\0Dmais", 7)};
  for (const std::string& bytes : damaged) {
    folder.Write(claim, bytes);
    EXPECT_THAT(Unpack(archive), Fails("A reserva deste arquivo não é a que o sistema gravou")) << bytes;
    EXPECT_THAT(Audit(archive), Fails("A reserva deste arquivo não é a que o sistema gravou")) << bytes;
    // The unknown claim is neither used nor overwritten: its bytes and the archive stay as they
    // were for someone to examine.
    EXPECT_EQ(folder.Read(claim), bytes);
    EXPECT_TRUE(FileExists(archive));
  }
  // Another upload has another path, hence another claim, and goes through while the damaged one
  // is still there.
  const std::string other = Upload("outro.zip", zip);
  ASSERT_THAT(Unpack(other), StartsWith(R"({"result":"true")"));
  EXPECT_EQ(Count(Audit(other), "notas"), "1");
}

// Our own words, with no text of the system's.
TEST_F(AuditTest, APathInAMissingFolderIsToldAsSuch) {
  const std::string missing = UploadPath("ausente/lote.zip");
  EXPECT_THAT(Unpack(missing), AllOf(Fails("Arquivo binário não existe"), Not(HasSubstr("No such file"))));
  EXPECT_THAT(Audit(missing),
              AllOf(Fails("Não existe nenhum diretório a ser validado"), Not(HasSubstr("No such file"))));
}

// The file tests take a text with a line break for no path.
TEST_F(AuditTest, AFileWithALineBreakInItsNameIsAuditedOrNamed) {
  Upload("lote/nl\nx.xml", NoteWithExcessiveDiscount(1));
  Upload("lote/nl\ny.xml", "<?xml version=\"1.0\"?><NFe>");
  const std::string summary = Audit(UploadPath("lote.zip"));
  EXPECT_EQ(Count(summary, "notas"), "1");
  EXPECT_NE(Count(summary, "rejeicao"), "0");
  // The log writes the line break in the name as a space, so the entry stays on one line.
  EXPECT_THAT(folder.Read("Log/kmrKestrumNFe.log"), HasSubstr("nl y.xml ficou fora do resultado"));
}

// Neither the depth of a note nor the length of its path keeps it out of the audit. Of two members with one path, the
// later is audited, and the log names the one that it replaced: also a name that the archive holds in its composed
// and its decomposed Unicode forms, which the archive's reader gives as one.
TEST_F(AuditTest, EveryUnpackedNoteIsAuditedAtAnyDepthAndAReplacedOneIsNamed) {
  std::string fundo;
  // 25 folders of 200 letters and a slash make 5025 bytes, past the 4096 that Linux takes in one
  // path, while each name stays under the limit of 255.
  for (int nivel = 0; nivel < 25; ++nivel) fundo += std::string(200, static_cast<char>('a' + nivel)) + "/";
  const std::string nfc = "caf\xC3\xA9.xml", nfd = "cafe\xCC\x81.xml";
  // "dup//./nota.xml" is the same path as "dup/nota.xml" once the empty and "." parts are dropped.
  // In both pairs the broken file comes first, so the count of 4 holds only if the later member is
  // the one audited.
  const std::string archive = Upload("lote.zip", test::Zip({{"raso.xml", test::SignedNote()},
                                                            {fundo + "fundo.xml", NoteWithExcessiveDiscount(2)},
                                                            {"dup/nota.xml", "<?xml version=\"1.0\"?><NFe>"},
                                                            {"dup//./nota.xml", NoteWithExcessiveDiscount(3)},
                                                            {nfc, "<?xml version=\"1.0\"?><NFe>"},
                                                            {nfd, NoteWithExcessiveDiscount(4)}}));
  ASSERT_THAT(Unpack(archive), StartsWith(R"({"result":"true")"));
  const std::string summary = Audit(archive);
  EXPECT_EQ(Count(summary, "notas"), "4") << summary;
  const std::string log = folder.Read("Log/kmrKestrumNFe.log");
  EXPECT_THAT(log, HasSubstr(R"(O item "dup/nota.xml" de )"));
  EXPECT_THAT(log, HasSubstr(Concat("O item \"", nfc, "\" de ")));
  // The two broken files were replaced before the audit ran, so it had none to leave out.
  EXPECT_THAT(log, Not(HasSubstr("ficou fora do resultado")));
}

// The answer and the log say which member could not be written, and why.
TEST_F(AuditTest, AFailedExtractionNamesTheMemberAndTheCause) {
  // 304 bytes in a single name, over the 255 that common file systems allow.
  const std::string longo = std::string(300, 'n') + ".xml";
  EXPECT_THAT(Unpack(Upload("longo.zip", test::Zip({{"raso.xml", test::SignedNote()}, {longo, "x"}}))),
              AllOf(Fails("Falha ao extrair arquivos: o item "), HasSubstr(longo), HasSubstr("longo demais")));
  EXPECT_THAT(folder.Read("Log/kmrKestrumNFe.log"), AllOf(HasSubstr(longo), HasSubstr("longo demais")));

  const std::string archive = Upload("alvo.zip", test::Zip({{"raso.xml", test::SignedNote()}}));
  // A plain file stands where the folder alvo has to be created, so the extraction cannot even
  // begin.
  folder.Write("app.v2/uploads/alvo", "not a folder");
  EXPECT_THAT(Unpack(archive), Fails("Falha ao extrair arquivos: Não foi possível"));
}

// An audit counts each note as it was written, whoever signed it, as the command judges it: a file of three notes
// counts what the three count alone, the faulty one's finding among them.
TEST_F(AuditTest, EachNoteCountsAsItWasWritten) {
  InstallSigningCertificate();
  const std::string nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  const std::string note = test::UnsignedNote();
  // One fault in each: a foreign namespace, an element after infNFe, an Id without its first three
  // characters, and a changed tpEmis in a note that is then signed.
  const std::string faulty[] = {
      test::Edited(note, nfe_namespace, " xmlns=\"urn:outro\""),
      test::Edited(note, "</infNFe>", "</infNFe><extra/>"),
      test::Edited(note, test::NoteId(), test::NoteId().substr(3)),
      test::SignNote(test::Edited(note, "<tpEmis>1<", "<tpEmis>5<")),
  };
  const std::string neighbours[] = {test::UnsignedNote({.number = 2}), test::SignedNote({.number = 3})};
  // The order matters below: position 0 is the number of notes, 1 the rejections and 2 the schema
  // failures.
  const char* const kinds[] = {"notas", "rejeicao", "falhaesquema", "regradevalidacao", "alertas"};
  // Wraps the notes in one <lote> file and returns its five counters in the order of kinds. A
  // successful audit removes its upload, so each call can use the name lote.zip again. A counter
  // that is no number becomes -1, which no real count can be.
  const auto counts = [&](const std::vector<std::string>& notes) {
    const std::string lot = Concat("<lote>", Join(notes, ""), "</lote>");
    EXPECT_THAT(Unpack(Upload("lote.zip", test::Zip({{"lote.xml", lot}}))), HasSubstr(R"("result":"true")"));
    const std::string summary = Audit(UploadPath("lote.zip"));
    std::vector<int> found;
    for (const char* kind : kinds) found.push_back(TryStrToInt(Count(summary, kind)).value_or(-1));
    return found;
  };
  // The neighbours are audited one at a time and their counters added up, findings included, so
  // they need not be free of any.
  std::vector<int> of_neighbours(std::size(kinds), 0);
  for (const std::string& neighbour : neighbours) {
    const std::vector<int> alone = counts({neighbour});
    for (std::size_t k = 0; k < alone.size(); ++k) of_neighbours[k] += alone[k];
  }
  for (const std::string& wrong : faulty) {
    std::vector<int> expected = counts({wrong});
    EXPECT_EQ(expected[0], 1);
    EXPECT_GT(expected[1] + expected[2], 0) << wrong.substr(0, 120);
    for (std::size_t k = 0; k < expected.size(); ++k) expected[k] += of_neighbours[k];
    // The faulty note stands between the other two, so a fault that spilled over to the note
    // before or after it would change the sum. For the notes themselves the expected count is 1 +
    // 1 + 1 = 3.
    EXPECT_EQ(counts({neighbours[0], wrong, neighbours[1]}), expected) << wrong.substr(0, 120);
  }
}

}  // namespace
}  // namespace kmr::service
