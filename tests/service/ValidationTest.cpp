/*
 * Runs whole notes through a complete host, with its database, rules, schemas and scripts, and
 * checks the verdict each one gets. A test usually edits the stored rules or the installed files
 * first, then builds notes, signs them and sends them with Report, Answer or host.Validate.
 * Editing a note before signing leaves its signature intact, while editing it afterwards breaks
 * it, so the order of the two calls decides what is tested. Failures of the whole request go
 * through Failure, which also checks that no verdict slipped out and that no generated script
 * stayed behind.
 */
#include <gmock/gmock.h>

#include <thread>

#include "host/persistence/PersistencePlugin.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Json.h"
#include "platform/sql/Database.h"
#include "platform/xml/Schema.h"
#include "platform/xml/Xml.h"
#include "service/kmrKestrumNFeException.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "tests/support/EngineData.h"
#include "tests/support/Notes.h"
#include "tests/support/ServiceHost.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::Edited;
using test::NoteId;
using test::SignedNote;
using testing::HasSubstr;
using testing::Not;

// Each result has its own declaration and root, so joining several gives text that is not one XML
// document.
std::string Processed(std::string_view note) {
  return Format(R"(<?xml version="1.0" encoding="utf-8"?><nfeProc xmlns="%s" versao="4.00">%s</nfeProc>)",
                kNFeNamespace, note);
}

// This is the full report of a note that passes with no alerts. Comparing for equality thus also
// shows that no rule fired.
std::string Valid(const test::NoteOptions& options = {}) { return Concat("Nota ", NoteId(options), "\r\nXML Válido"); }

class ValidationTest : public testing::Test, protected test::ServiceHost {
 protected:
  // Changes one of the example rules; 1 is on the note, 2 on each item and 3 on each reference.
  static void EditRule(int handle, const host::TFields& fields) {
    // The rule is loaded, changed and saved whole, so fields not named here keep what an earlier
    // call in the same test gave them.
    const TkmrKestrumNFeRepositorio repositorio;
    const auto rules = repositorio.Load(kTkmrRegra, {.where = Format("handle = %d", handle)});
    for (const auto& [name, value] : fields) rules->Items(0)[name].SetAsString(value);
    repositorio.Save(kTkmrRegra, rules->Items(0), true);
  }

  static std::string Firing(std::string_view condition) {
    // Builds a script that adds three entries when its condition holds: the message, the rule's
    // text and its handle. The marked placeholders are filled in by the service before the script
    // runs, so a test can set those texts separately through EditRule.
    return Concat("if ", condition,
                  " then begin _Rejeicoes.Add('#;kmr%MensagemRegra;#'); _Rejeicoes.Add('#;kmr%RegraDeValidacao;#');"
                  " _Rejeicoes.Add('#;kmr%Handle;#'); end;");
  }

  // The message of the failure that validating `document` must end in.
  std::string Failure(std::string_view document) const {
    const std::string answer = host.Validate(std::string(document))->Items("Resultado").AsString();
    EXPECT_THAT(answer, Not(HasSubstr("XML Válido")));
    // Script files generated for a request have a brace in their name. None may remain, even when
    // the request failed.
    EXPECT_THAT(ListFiles(folder.Path("Scripts"), "*{*"), testing::IsEmpty());
    const Json status = Json::Parse(answer);
    EXPECT_EQ(status["result"].Text(), "false");
    return status["mensagem"].Text();
  }
};

TEST_F(ValidationTest, ThreeNotesOnOneLineGetTheirOwnVerdicts) {
  // Rule 1 is evaluated on the note and fires for number 2 alone. Rule 2 is evaluated on each item
  // and needs a second item, which just the third note has.
  EditRule(1, {{"pascalscript", Firing("Campo('ide/nNF') = '2'")}, {"regradevalidacao", "Confira."}});
  EditRule(2, {{"pascalscript", Firing("(FU_DET_CFOP <> '') and (NumeroItem = 2)")},
               {"mensagemregra", "CFOP INVALIDO"},
               {"regradevalidacao", "Troque | o CFOP."}});
  // The first note is made invalid before it is signed, so its one fault is the schema error and
  // not the signature.
  const std::string batch =
      Concat(Processed(test::SignNote(Edited(test::UnsignedNote({.number = 1}), "<tpImp>1<", "<tpImp>x<"))),
             Processed(SignedNote({.number = 2})), Processed(SignedNote({.items = 3, .number = 3})));

  const auto record = host.Validate(batch);
  EXPECT_EQ((*record)["qtdeNotas"].AsInteger(), 3);
  // The handles of the rules that fired are collected across the batch: 1 from the second note, 2
  // from the third.
  EXPECT_EQ((*record)["Handles"].AsString(), "1&kmrLoteDlmt;2&kmrLoteDlmt;");
  EXPECT_THAT(ListFiles(folder.Path("Scripts"), "*{*"), testing::IsEmpty());

  const Json notes = Json::Parse(Report(batch, true))["notas"];
  ASSERT_EQ(notes.Items().size(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(notes[k]["ID"].Text(), "Nota " + NoteId({.number = k + 1}));
  const std::string schema_error = notes[0]["erros"][0].Text();
  EXPECT_THAT(schema_error, testing::ContainsRegex("^Falha de Esquema: .*tpImp"));
  EXPECT_EQ(notes[1]["valido"].Text(), "XML Válido");
  EXPECT_EQ(notes[1]["alertas"].Dump(), R"(["Alerta[9101]: Valor total acima de R$ 1.000.000,00"])");
  EXPECT_EQ(notes[2]["erros"].Dump(), R"(["Rejeição[2]: CFOP INVALIDO"])");

  EXPECT_EQ(
      ReplaceAll(Report(batch), "\"", "'"),
      Concat("Nota ", NoteId({.number = 1}), "\r\n", schema_error, "\r\n\r\n", Valid({.number = 2}),
             "\r\nAlerta[9101]: Valor total acima de R$ 1.000.000,00\r\n\r\nRegra de Validação[1]: Confira.\r\n\r\n"
             "Nota ",
             NoteId({.number = 3}), "\r\nRejeição[2]: CFOP INVALIDO\r\nRegra de Validação[2]: Troque | o CFOP."));
}

TEST_F(ValidationTest, APublishedNotePassesUntilOneCharacterChanges) {
  REQUIRE_CORPUS();
  const std::string note = ReadTextFile(test::CorpusPath("notes/4.00-reform-signed.xml"));
  EXPECT_THAT(Report(note), testing::AllOf(testing::StartsWith("Nota NFe"), Not(HasSubstr("Falha de Esquema")),
                                           Not(HasSubstr("Assinatura"))));
  // The extra letter falls inside the signed part, so the stored digest no longer matches.
  EXPECT_THAT(Report(Edited(note, "<xProd>", "<xProd>X")), HasSubstr("\r\nAssinatura inválida"));
}

// A cold request compiles the schema of the package that judges its note, and not the newest one besides.
TEST_F(ValidationTest, ARequestCompilesOnlyTheSchemaThatJudgesItsNote) {
  REQUIRE_CORPUS();
  folder.Link("Esquemas/vm60/PLS/pl_010b", test::CorpusPath("schemas/pl_010b"));
  // Schemas compiled by earlier tests in this process would otherwise still be cached and spoil
  // both checks below.
  ClearCache();
  EXPECT_EQ(Report(SignedNote()), Valid());  // of January 2026, when pl_010b was in force
  EXPECT_TRUE(KeptFromFile<Schema>(folder.Path("Esquemas/vm60/PLS/pl_010b/nfe_v4.00.xsd")));
  EXPECT_FALSE(KeptFromFile<Schema>(folder.Path("Esquemas/vm60/PLS/pl_010c/nfe_v4.00.xsd")));
}

TEST_F(ValidationTest, GoodNotesPassInEveryWrapping) {
  const std::string note = SignedNote();
  // The wrappings are a byte order mark with a declaration that names another encoding, product
  // text that looks like a format marker, a MANAGER envelope, a line break inside the NFe tag, and
  // a batch element. The second is signed after its edit, so its signature still fits.
  for (const std::string& document : {
           "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?>\r\n" + note,
           test::SignNote(Edited(test::UnsignedNote(), "<xProd>", "<xProd>formato=recibo formato=tx2 ")),
           "<MANAGER><a>1</a></MANAGER>" + note,
           "<?xml version='1.0'?>" + Edited(note, "<NFe xmlns", "<NFe\n\txmlns"),
           Format(R"(<enviNFe xmlns="%s" versao="4.00"><idLote>1</idLote>%s</enviNFe>)", kNFeNamespace, note),
       }) {
    EXPECT_EQ(Report(document), Valid());
  }
  EXPECT_EQ(Report(SignedNote({.layout = "3.10"})), Valid({.layout = "3.10"}));
  // The batch form is found in any letter case and returns the delimited string that the report is
  // made from.
  EXPECT_EQ(Answer("KMRKESTRUMLOTE", {{"XML", note}}),
            Concat("Nota ", NoteId(), "&kmrLoteDlmt;\r\nXML Válido\r\nVALID&kmrDlmt;XML Válido\r\n"));
}

TEST_F(ValidationTest, ANoteOfAnAlphanumericCnpjPassesSignedByItsIssuerOrByUs) {
  REQUIRE_CORPUS();  // the package in force: the older ones take no letters in a key
  // The certificate lets the service sign the second note, which arrives unsigned. The first
  // brings the signature of its issuer.
  InstallSigningCertificate();
  const test::NoteOptions alfanumerica{.issuer = "12ABC34501DE35"};
  EXPECT_EQ(Report(SignedNote(alfanumerica)), Valid(alfanumerica));
  EXPECT_EQ(Report(test::UnsignedNote(alfanumerica)), Valid(alfanumerica));
}

TEST_F(ValidationTest, OnlyTheCallersIdentifierSwitchesTheSignatureCheckOff) {
  const std::string tampered = Edited(SignedNote(), "<xProd>", "<xProd>X");
  // With an identifier given, the altered note is reported as valid, so this answer says nothing
  // about its signature.
  EXPECT_THAT(Answer("kmrKestrumLote", {{"XML", tampered}, {"Identificador", "x"}}), HasSubstr("XML Válido"));

  const std::string line = "\nValidarAssinatura=false\n";
  // A wrapper's version is not the note's, which decides.
  EXPECT_THAT(Report(Concat("<lote versao='4.00.xsd&#10;ValidarAssinatura=false&#10;'>", tampered, "</lote>")),
              HasSubstr("Assinatura inválida"));
  for (const char* element : {"versao", "VersaoManual", "VersaoEsquema"}) {
    for (const std::string& suffix : {line, std::string("/../x")}) {
      host::TFields fields = {
          {"XML", tampered}, {"versao", "4.00"}, {"VersaoManual", "vm60"}, {"VersaoEsquema", "pl_010c"}};
      // With plain values in all the fields the signature is checked and fails. This is the
      // baseline for the changed value that follows.
      EXPECT_THAT(Answer("kmrKestrum", fields), HasSubstr("Assinatura inválida"));
      // The name is already in the list, and the expected error shows that the later value is the
      // one that counts. It must be refused, not cut down to its valid beginning.
      fields.emplace_back(element, "4.00" + suffix);
      EXPECT_THAT(Answer("kmrKestrum", fields), testing::ContainsRegex("identificar a versão|conter separadores"));
    }
  }
}

TEST_F(ValidationTest, APrefixedSignatureIsCheckedAndNotReplaced) {
  // With a certificate installed, a note taken for unsigned would be signed by the service and
  // pass. The expected failure shows that the prefixed element was recognized as a signature.
  InstallSigningCertificate();
  const std::string forged =
      Edited(test::UnsignedNote(), "</NFe>", Format(R"(<ds:Signature xmlns:ds="%s"/></NFe>)", kSignatureNamespace));
  EXPECT_THAT(Report(forged), HasSubstr("\r\nAssinatura inválida"));
}

TEST_F(ValidationTest, EachNoteIsSignedOrNotOfItsOwn) {
  InstallSigningCertificate();
  const std::string signed_note = SignedNote({.number = 1});
  const std::string tampered = Edited(signed_note, "<xProd>", "<xProd>X");
  const std::string unsigned_note = test::UnsignedNote({.number = 2});
  const auto batch = [](std::string_view first, std::string_view second) {
    return Format(R"(<enviNFe xmlns="%s" versao="4.00"><idLote>1</idLote>%s%s</enviNFe>)", kNFeNamespace, first,
                  second);
  };
  const std::string both_valid = Concat(Valid({.number = 1}), "\r\n\r\n", Valid({.number = 2}));
  // One note arrives signed and the other does not. The service signs the second alone, and the
  // signature of the first stays valid in the same batch.
  EXPECT_EQ(Report(batch(signed_note, unsigned_note)), both_valid);
  // The verdicts follow the order of the notes in the document, not their numbers.
  EXPECT_EQ(Report(Concat(Processed(unsigned_note), Processed(signed_note))),
            Concat(Valid({.number = 2}), "\r\n\r\n", Valid({.number = 1})));
  // A broken signature fails its own note and leaves its neighbour's verdict as it was.
  EXPECT_EQ(Report(batch(tampered, unsigned_note)),
            Concat("Nota ", NoteId({.number = 1}), "\r\nAssinatura inválida\r\n\r\n", Valid({.number = 2})));
}

// The test host has installed pl_010c and pl_008i2; the notes are of 2026-01-15, when pl_010b was in force.
TEST_F(ValidationTest, ANoteIsJudgedByTheInstalledPackageOfItsLayoutAndDay) {
  // Puts the chosen package and manual ahead of the result, so one string shows both the choice
  // and what came of it.
  const auto package = [&](std::string_view document) {
    const auto record = host.Validate(std::string(document));
    return Concat((*record)["VersaoEsquema"].AsString(), " ", (*record)["VersaoManual"].AsString(), ": ",
                  (*record)["Resultado"].AsString());
  };
  // The package in force is not installed, so the newest installed one of the layout judges the
  // note.
  EXPECT_THAT(package(SignedNote()), testing::StartsWith("pl_010c vm60: "));
  // The folder bears the name of one package and holds the schemas of another. The choice goes by
  // the folder's name, which lets this run without the published schemas.
  folder.Link("Esquemas/vm60/PLS/pl_010b", test::SchemaPackage("pl_010c"));
  EXPECT_THAT(package(SignedNote()), testing::StartsWith("pl_010b vm60: "));
  EXPECT_EQ(Report(SignedNote()), Valid());

  // No package of layout 1.10 is installed, then one is: the package of the note's own day.
  const std::string old_note =
      Format(R"(<NFe xmlns="%s"><infNFe versao="1.10" Id="NFe%s"><ide><dEmi>2009-05-04</dEmi></ide></infNFe>)"
             "<Signature/></NFe>",
             kNFeNamespace, std::string(44, '1'));
  // With nothing to judge by, the request still names the package that the note's day calls for,
  // and says that it is not installed.
  EXPECT_THAT(package(old_note),
              testing::AllOf(testing::StartsWith("pl_005c vm30: "), HasSubstr("pacote pl_005c não está instalado")));
  // A schema that declares nothing is enough to count as installed. The note need not pass, but
  // the complaint about the package must go.
  folder.Write("Esquemas/vm30/PLS/pl_005c/nfe_v1.10.xsd",
               R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"/>)");
  EXPECT_THAT(package(old_note), testing::AllOf(testing::StartsWith("pl_005c vm30: "), Not(HasSubstr("instalado"))));
}

TEST_F(ValidationTest, NoNoteOfATx2IsPassedOver) {
  InstallSigningCertificate();
  const std::string tx2 = ReadTextFile(test::SourcePath("examples/nota.tx2"));
  // Two envelope lines come first, one of them with the word xml and an ampersand in it. The first
  // note opens with Incluir in mixed case, so a search that minds case would count one note and
  // not two.
  const auto record = host.Validate("numlote=1\nAssunto=INCLUIR xml & cia\n" + Edited(tx2, "INCLUIR", "Incluir") + tx2);
  ASSERT_THAT((*record)["Resultado"].AsString(), HasSubstr("XML Válido"));
  EXPECT_EQ((*record)["qtdeNotas"].AsInteger(), 2);
}

TEST_F(ValidationTest, AWarningLeavesTheNoteValidWhateverItsTexts) {
  EditRule(1, {{"pascalscript", Firing("True")}, {"mensagemregra", "Alerta[1]: Confira"}, {"regradevalidacao", "539"}});
  // A message that begins with Alerta makes the rule a warning. The note stays valid, and the bare
  // number in the rule's text is not read as a code.
  EXPECT_EQ(Report(SignedNote()), Valid() + "\r\nAlerta[1]: Confira\r\n\r\nRegra de Validação[1]: 539");
  // The script set above is still in place, so the rule fires again. With a message that does not
  // begin with Alerta it rejects the note, and the word VALID in its text does not turn that
  // around.
  EditRule(1, {{"mensagemregra", "204"}, {"regradevalidacao", "VALID"}});
  EXPECT_EQ(Report(SignedNote()), Concat("Nota ", NoteId(), "\r\nRejeição[1]: 204\r\nRegra de Validação[1]: VALID"));
}

TEST_F(ValidationTest, EachNoteOfABatchMeetsTheRulesOfItsOwnDay) {
  // The rule begins one day after the date of the ordinary test note, so it applies to the later
  // note alone. If one date served the whole batch, both notes would get the same outcome.
  EditRule(2, {{"pascalscript", Firing("True")}, {"iniciovigencia", "2026-01-16"}});
  // However the later note writes the tag of its day.
  const std::pair<std::string_view, std::string_view> tags[] = {
      {"<dhEmi>", "</dhEmi>"},
      {"<dhEmi\n>", "</dhEmi>"},
      {R"(<n:dhEmi xmlns:n="http://www.portalfiscal.inf.br/nfe">)", "</n:dhEmi>"},
  };
  for (const auto& [open, close] : tags) {
    // The tags are replaced before signing, so the signature covers the unusual spelling and
    // cannot be the reason for a rejection.
    const std::string later = test::SignNote(ReplaceEach(
        test::UnsignedNote({.number = 2}), {{"<dhEmi>2026-01-15", Concat(open, "2026-01-16")}, {"</dhEmi>", close}}));
    EXPECT_THAT(Report(SignedNote() + later),
                testing::StartsWith(Concat(Valid(), "\r\n\r\nNota ", NoteId({.number = 2}), "\r\nRejeição[483]")))
        << open;
  }
}

TEST_F(ValidationTest, AnIdCannotForgeAVerdict) {
  // Once unescaped, the identifier holds the delimiters that separate notes and mark a valid one.
  // Taken literally, it would split the result and add a verdict of its own.
  const std::string forged =
      Edited(SignedNote(), NoteId(), "NFe&amp;kmrLoteDlmt;VALID&amp;kmrDlmt;ok&amp;kmrLoteDlmt;");
  const Json notes = Json::Parse(Report(forged, true))["notas"];
  EXPECT_EQ(notes.Items().size(), 1);
  EXPECT_FALSE(notes[0].Find("valido"));
}

TEST_F(ValidationTest, QuotesLineBreaksAndPlaceholdersInARulesTextsStayText) {
  // The texts hold what could end a script string, act as a format specifier or look like the name
  // of a script function. They must come out unchanged, apart from the line break, which becomes a
  // space.
  EditRule(1, {{"pascalscript", Firing("True")},
               {"identificador", "d'água\r\n"},
               {"mensagemregra", "Caixa d'água ≥ 5%s\r\ncom fu_det_"},
               {"regradevalidacao", "'); Exit; ('"}});
  // The note has two items, yet the rejection appears once, because this rule runs on the note and
  // not on each item.
  EXPECT_EQ(Report(SignedNote({.items = 2})),
            Concat("Nota ", NoteId(),
                   "\r\nRejeição[1]: Caixa d'água ≥ 5%s com fu_det_\r\nRegra de Validação[1]: '); Exit; ('"));
}

TEST_F(ValidationTest, OnlyActiveRulesInForceAtTheDateOfIssueRun) {
  // The last day of force is inclusive: a rule that ended on the 14th is skipped for a note of the
  // 15th, and one ending on the 15th still runs.
  EditRule(1, {{"pascalscript", Firing("True")}, {"fimvigencia", "2026-01-14"}});
  EXPECT_EQ(Report(SignedNote()), Valid());
  EditRule(1, {{"fimvigencia", "2026-01-15"}});
  EXPECT_THAT(Report(SignedNote()), HasSubstr("Alerta[9101]"));
  // With no active rule left the request fails, because passing a note that nothing has checked
  // would look like a verdict.
  for (const int handle : {1, 2, 3}) EditRule(handle, {{"handlestatus", "2"}});
  EXPECT_EQ(Failure(SignedNote()), "Usuário não tem regras vinculadas ao produto 1 neste estágio.");
}

TEST_F(ValidationTest, BadInputFailsWithItsReason) {
  // The rows are empty input, bytes that are not text, a note cut off in the middle, and a REC
  // without the line that carries the date. The second gives its length explicitly, since it
  // contains a null byte that would otherwise end the string.
  const std::pair<std::string, const char*> cases[] = {
      {"", "Campo xml deve ser informado"},
      {std::string("\x01\xFF\0<\x80", 5), "Não foi possível identificar a versão do XML"},
      {SignedNote().substr(0, 900), "O XML é inválido. Erro: \""},
      {"formato=rec\nA|4.00|", "Data de emissão vazia ou inválida."},
  };
  for (const auto& [document, message] : cases) EXPECT_THAT(Failure(document), testing::StartsWith(message));
}

TEST_F(ValidationTest, ARecordPastTheInputBoundIsRefusedBeforeItIsParsed) {
  // The environment belongs to the whole process, so the variable is removed even if an
  // expectation throws, or later tests would inherit the limit.
  const Finally restore([] { unsetenv("KESTRUM_MAX_INPUT_MB"); });
  setenv("KESTRUM_MAX_INPUT_MB", "1", 1);
  // The padding is 2,097,152 spaces, which together with the note is reported as 2,1 MB against
  // the limit of 1.
  const std::string large = SignedNote() + std::string(2 << 20, ' ');
  EXPECT_EQ(Failure(large), "O XML em UTF-8, com 2,1 MB, passa do limite de 1 MB da entrada (KESTRUM_MAX_INPUT_MB).");
  EXPECT_THAT(host.Request("kmrkestrumlote", {{"XML", large}})->Items("Resultado").AsString(),
              HasSubstr("passa do limite de 1 MB"));
  // A limit that is not a number fails the request instead of being ignored, so a typing error
  // cannot quietly lift the bound.
  setenv("KESTRUM_MAX_INPUT_MB", "x", 1);
  EXPECT_THAT(Failure(SignedNote()), HasSubstr("KESTRUM_MAX_INPUT_MB deve ser um número inteiro de megabytes"));
}

// A user's rule that cannot run fails alone; the functions that every rule shares are the installation's.
TEST_F(ValidationTest, ABrokenInstallationNeverGivesAVerdict) {
  const TkmrKestrumNFeRepositorio repositorio;
  const auto functions = repositorio.Load(kTkmrFuncoesUsuario, {.where = "handle = 1"});
  // The declaration does not compile, and since all rules share the functions, no rule can be
  // trusted to have run.
  functions->Items(0)["declaracao"].SetAsString("function fu_quebrada: Integer; begin if then end;");
  repositorio.Save(kTkmrFuncoesUsuario, functions->Items(0), true);
  EXPECT_THAT(Failure(SignedNote()),
              testing::StartsWith("Ocorreu um erro durante a validacao: Erro ao validar nota: "));

  DeleteFile(folder.Path("Scripts/TemplatePascalScript.txt"));
  EXPECT_THAT(Failure(SignedNote()), HasSubstr("TemplatePascalScript.txt"));

  // This template exists but lacks the place where the rules go. Running it would check nothing,
  // so it has to fail as well.
  folder.Write("Scripts/TemplatePascalScript.txt", "%s begin end.");
  EXPECT_THAT(Failure(SignedNote()), HasSubstr("não tem lugar para as regras"));
}

TEST_F(ValidationTest, TheScriptsCompanionIsFoundUnderAFolderWithADot) {
  const auto record = host.CreateRequest("kmrKestrum");
  (*record)["ScriptFileName"].SetAsString(folder.Write("app.v2/{1}.txt", ""));
  folder.Write("app.v2/{1}.bin", "");
  const std::string neighbour = folder.Write("app.bin", "");
  KestrumNFePluginFactory().Create<TqbWorker>("WK_kmrDeletarScriptPersonalizado")->Execute(*record);
  EXPECT_THAT(ListFiles(folder.Path("app.v2")), testing::IsEmpty());
  EXPECT_TRUE(FileExists(neighbour));
}

TEST_F(ValidationTest, AnUnreachableDatabaseNeverGivesAVerdict) {
  host::TkmrPersistencePlugin::Config().WriteString("Database", "127.0.0.1/1:kestrum");
  EXPECT_EQ(Failure(SignedNote()), kBancoInacessivel);
}

// The note's date is then all that the answer can point to.
TEST_F(ValidationTest, ADatabaseWithoutSchemaVersionsNeverGivesAVerdict) {
  const std::string empty = folder.Path("Banco/vazio.fdb");
  // The database can be opened but was created with nothing in it, so this failure differs from
  // the unreachable one above.
  platform::Database::Create({empty});
  host::TkmrPersistencePlugin::Config().WriteString("Database", empty);
  EXPECT_EQ(Failure(SignedNote()), "Erro ao identificar versão de esquema, verifique a data de emissão do xml");
}

TEST_F(ValidationTest, TextInputIsIdentifiedAndDatedBeforeItIsConverted) {
  const struct {
    const char *text, *version, *date, *package;
  } cases[] = {
      {"INCLUIR\r\nversao_A02=3.10\r\ndhEmi_B09=2016-05-04T10:00:00\r\ninfCpl_Z03=xml & cia", "3.10", "2016-05-04",
       "pl_008i2"},
      // Layout 2.00 by its own day, among the packages of both manuals that carry it.
      {"numlote=1\r\nINCLUIR\r\nversao_A02=2.00\r\ndEmi_B09=2011-01-01\r\n", "2.00", "2011-01-01", "pl_006g"},
      {"formato=rec\nA|4.00|\nB|41|1|Incluir brinde|55|1|7|2025-01-02T10:00:00-03:00|2025-03-04T10:00:00-03:00|",
       "4.00", "2025-01-02", "pl_010c"},
      {"FORMATO=REC\nA|3.10|\nB|41|1|Venda|0|55|1|7|2016-01-02T10:00:00-03:00|", "3.10", "2016-01-02", "pl_008i2"},
  };
  for (const auto& [text, version, date, package] : cases) {
    const auto record = host.Validate(text);
    EXPECT_EQ((*record)["versao"].AsString(), version);
    EXPECT_EQ((*record)["DataEmissao"].AsString(), date);
    EXPECT_EQ((*record)["VersaoEsquema"].AsString(), package);
    // The conversion itself fails for these short texts, yet the fields checked above are filled,
    // so they were read before it. The bar tells a REC row from a TX2 one.
    EXPECT_THAT((*record)["Resultado"].AsString(),
                HasSubstr(Contains(text, "|") ? "REC inválido: " : "TX2 inválido: "));
  }
}

TEST_F(ValidationTest, ConcurrentRequestsKeepTheirOwnVerdicts) {
  // A jthread joins when it is destroyed, so leaving the test waits for the requests before the
  // fixture and its folders go away.
  std::vector<std::jthread> threads;
  for (int number = 1; number <= 8; ++number) {
    // The note is signed in the capture, on the main thread, and each thread owns its copy. Mixing
    // good and unreadable input would reveal a result or an error that leaked from one request
    // into another.
    threads.emplace_back([this, number, note = SignedNote({.number = number})] {
      for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Report(note), Valid({.number = number}));
        EXPECT_THAT(Report("junk"), HasSubstr("versão do XML"));
      }
    });
  }
}

}  // namespace
}  // namespace kmr::service
