/*
 * Drives the validation of notes in local mode and compares it with validation through the
 * service, so that both give one verdict for one input. The LocalMode tests call the client class
 * in this process, on a host folder of their own, and look at answers, totals and failure
 * messages. The LocalCommand tests install the command in a folder, run its set-up once in the
 * constructor, and then run it with and without --local on the same file, comparing exit code and
 * output. Inputs are mostly built by small edits of an example or of a generated note, so that one
 * known fault stands in an otherwise valid file. In the command's exit codes 0 stands for valid
 * notes, 1 for a note judged and refused, and 2 for a file that could not be judged; helpers cut
 * reports into one piece per note for comparison.
 */
#include <gmock/gmock.h>
#include <stdlib.h>

#include <functional>
#include <future>
#include <map>
#include <span>
#include <vector>

#include "control/kmrKestrumClientException.h"
#include "control/kmrKestrumClientX.h"
#include "control/local/Vigencia.h"
#include "control/local/kmrKestrumLocal.h"
#include "control/local/kmrKestrumLocalConversorEntrada.h"
#include "host/ControlInstallation.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Process.h"
#include "service/utils/DataDeEmissao.h"
#include "tests/support/EngineData.h"
#include "tests/support/EveryDoor.h"
#include "tests/support/Judges.h"
#include "tests/support/Notes.h"
#include "tests/support/Thrown.h"
#include "tests/support/ValidationServer.h"

namespace kmr::control {
namespace {

using namespace platform;
using test::Edited;
using test::Thrown;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The text comes back with the line ends of the file. The tests that search or edit it count on
// "\n", and the one that needs CRLF converts it itself.
std::string Example(std::string_view name) { return ReadFile(test::SourcePath(Concat("examples/", name))); }

// The member order matters: the host is built before the client that works in it, and is destroyed
// after it, while folder_ is a reference into the host and so must follow it. Every test gets a
// new host folder, which lets a test delete or overwrite the rules and certificates without
// touching the next one.
class LocalMode : public testing::Test {
 protected:
  // The mode is set after the configuration is loaded, so local mode holds whatever that
  // configuration says. Tests that need the server switch the mode themselves and switch it back.
  LocalMode() {
    client_.LoadConfig("");
    client_.SetModoOperacao(TModoOperacao::moLocal);
  }

  // Without the words that start every failure.
  std::string Failure(std::string_view input) {
    // The expected texts in the tests start where this prefix ends. A check of a message that must
    // be the same in both modes uses Thrown directly instead, because a removed prefix would go
    // unnoticed here.
    return ReplaceFirst(Thrown<EkmrKestrumClientValidarException>([&] { client_.ValidarXml(input, ""); }),
                        "Ocorreu um erro durante a validação local: ", "");
  }

  test::ControlHost service_;
  const test::HostFolder& folder_ = service_.folder;
  TkmrKestrumClientX client_;
};

// The order is the point of this test: validate through the server, download its rules, let the
// server stop at the end of the block, then validate the same text locally and compare. Anything
// that local mode still asked of the server would fail in the second half.
TEST_F(LocalMode, DownloadedRulesGiveTheServersVerdictsWithTheServerStopped) {
  const std::string good = ReplaceAll(Example("nota.tx2"), "\n", kCrLf);
  // The second note differs in its number, which gives it a label of its own, and in a discount of
  // 9999.00 put into an item, which earns rejection 483. One valid and one refused note in the
  // same text show that the verdicts do not run together.
  const std::string bad =
      Edited(Edited(good, "nNF_B08=1042", "nNF_B08=1043"), "SALVARITEM", "vDesc_I17=9999.00\r\nSALVARITEM");
  // Needed for the part that goes through the server, since a TX2 carries no signature. The other
  // tests of this fixture have unsigned notes judged locally without this step.
  service_.InstallSigningCertificate();
  // Without the installed rules, the local half can run only on what DownloadRegras brings. If the
  // download did nothing, validation would fail with the request to download the rules that a
  // later test expects.
  DeleteFile(folder_.Path("Scripts/regras.txt"));

  // Declared outside the block because the answers must outlive the server, which is destroyed at
  // the closing brace.
  std::string text, json;
  // The kind of answer is a setting of the client and not an argument of the call, so it is set
  // again before each validation. The same lambda serves both halves, which keeps text and
  // delimiter identical.
  const auto validate = [&](TResposta kind) {
    client_.TipoResposta = kind;
    return client_.ValidarXml(good + bad, "|");
  };
  {
    const test::ValidationServer server(service_.host);
    client_.SetServidor(server.Url());
    client_.SetModoOperacao(TModoOperacao::moCliente);
    // No password has been set yet, so the server must refuse the user. This shows that the
    // answers below really come from a server that checks the login, and not from a local
    // fallback.
    EXPECT_EQ(Thrown([&] { validate(TResposta::trTexto); }), "Usuário não encontrado");
    client_.Senha = test::ValidationServer::kPassword;
    text = validate(TResposta::trTexto);
    json = validate(TResposta::trJSON);
    // Must come while the server is still alive, and after the two validations whose answers it is
    // to reproduce.
    client_.DownloadRegras();
  }
  EXPECT_THAT(text, testing::ContainsRegex(R"(^\|Nota NFe[0-9]*1042[0-9]*\|XML Válido\|)"));
  EXPECT_THAT(text, testing::ContainsRegex(R"(\|Nota NFe[0-9]*1043[0-9]*\|Rejeição\[483\])"));
  // Copied before the client validates again, so that the total of the local run is compared with
  // the one that the server's run left.
  const std::string rejections = client_.TotalRejeicao;

  client_.SetModoOperacao(TModoOperacao::moLocal);
  // Automatic updating is switched on although no server answers any more: validation must go on
  // with the rules already downloaded and give the same text.
  client_.AtualizarRegrasAutomaticamente = true;
  EXPECT_EQ(validate(TResposta::trTexto), text);
  EXPECT_EQ(client_.TotalRejeicao, rejections);
  // Just the part of the JSON before "tags" is compared; what follows it is left out of the claim
  // that both answers are equal.
  EXPECT_EQ(Between(validate(TResposta::trJSON), "{", "\"tags\""), Between(json, "{", "\"tags\""));
}

TEST_F(LocalMode, XmlOfBothLayoutsIsValidSignedOrNotAlsoFromConcurrentControls) {
  // Each call makes its own client, so the two threads share no object of the test. What they may
  // share lies in the library and the host folder, and that is what the concurrent run puts to the
  // test.
  const auto validate = [](const test::NoteOptions& options) {
    TkmrKestrumClientX client;
    client.LoadConfig("");
    client.SetModoOperacao(TModoOperacao::moLocal);
    for (const std::string& note : {test::SignedNote(options), test::UnsignedNote(options)}) {
      // The whole answer is compared, so a second finding or a stray line fails as well. The
      // signed and the unsigned form must give the same text, since signing leaves the note's Id
      // as it is.
      EXPECT_EQ(client.ValidarXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + note, ""),
                "|Nota " + test::NoteId(options) + "|XML Válido|");
    }
  };
  // The future has to be kept in a variable: the destructor of one that std::async returned waits
  // for the thread. As an unnamed temporary it would wait at once, and the two validations would
  // run one after the other. Here the wait comes at the end of the test, while the fixture still
  // exists.
  const auto other = std::async(std::launch::async, validate, test::NoteOptions{.layout = "3.10"});
  validate({});
}

// Whether one note of a batch is signed says nothing of the others: each gets the verdict that it gets alone.
TEST_F(LocalMode, AnUnsignedNoteBesideASignedOneIsSignedAndJudgedAsAlone) {
  const test::NoteOptions unsigned_options{.number = 2};
  const std::string signed_note = test::SignedNote();
  const std::string unsigned_note = test::UnsignedNote(unsigned_options);
  const std::string valid = "|XML Válido|";
  // Both orders are tried, because a decision taken from the first note alone, such as whether to
  // sign, would show in just one of them.
  for (const auto& [first, second] : {std::pair(signed_note, unsigned_note), std::pair(unsigned_note, signed_note)}) {
    const std::string answer = client_.ValidarXml(
        Concat(R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><idLote>1</idLote>)", first, second,
               "</enviNFe>"),
        "|");
    // Both notes must be valid under their own labels. The last condition rules out a schema
    // failure that would stand in the answer beside the two valid lines.
    EXPECT_THAT(answer,
                AllOf(HasSubstr(Concat("|Nota ", test::NoteId(), valid)),
                      HasSubstr(Concat("|Nota ", test::NoteId(unsigned_options), valid)), Not(HasSubstr("Falha"))));
  }
}

TEST_F(LocalMode, NoNoteOfATx2IsPassedOver) {
  const std::string good = Example("nota.tx2");
  const std::string bad = Edited(good, "SALVARITEM", "vDesc_I17=9999.00\nSALVARITEM");
  // The second note is cut from INCLUIR on, so the lines before it stand once at the head of the
  // joined text, and it gets another number to have another label.
  const std::string second = Edited(good.substr(good.find("INCLUIR")), "nNF_B08=1042", "nNF_B08=1043");
  // The first note opens with "Incluir" in mixed case and holds the fault. A reader that knew just
  // the capital form would pass over it and report the valid second note alone, so rejection 483
  // is what proves that the first was read.
  EXPECT_THAT(client_.ValidarXml(ReplaceAll(bad, "INCLUIR", "Incluir") + second, ""),
              AllOf(HasSubstr("|Rejeição[483]"), HasSubstr("|XML Válido|")));
}

// The good note comes first and the one with the overlong value second. The test asks for two
// things: the failure is told under the second note, and the first keeps its valid verdict.
TEST_F(LocalMode, AValueCutToFitItsFieldFailsOnlyItsOwnNote) {
  const std::string good = Example("nota.tx2");
  for (const auto& [tx2, failure] : test::ValuesTooLong()) {
    const std::string second = Edited(tx2.substr(tx2.find("INCLUIR")), "nNF_B08=1042", "nNF_B08=1043");
    const std::string answer = client_.ValidarXml(good + second, "");
    // The answer up to the first line break is the first note's line, here matched as a whole.
    EXPECT_THAT(answer.substr(0, answer.find(kCrLf)),
                testing::MatchesRegex(R"(\|Nota NFe[0-9]*1042[0-9]*\|XML Válido\|)"));
    EXPECT_THAT(answer, HasSubstr(Concat("|", failure, "|"))) << answer;
    // The first and the last occurrence are at the same place, so there is exactly one valid
    // verdict. Had neither been found, the two would be equal as well, but the match above has
    // already shown that one exists.
    EXPECT_EQ(answer.find("XML Válido"), answer.rfind("XML Válido"));
  }
}

// The word stands in the label itself, "Nota EXCEPTION" followed by the digits of the key. An
// answer that begins so is still a list of notes with errors to count, and must not pass for a
// failure of the whole validation.
TEST_F(LocalMode, ANoteWhoseIdSaysExceptionHasItsErrorsCounted) {
  client_.TipoResposta = TResposta::trJSON;
  const std::string answer = client_.ValidarXml(Edited(test::SignedNote(), "Id=\"NFe", "Id=\"EXCEPTION"), "");
  EXPECT_THAT(answer, StartsWith(R"({"notas":[{"ID":"Nota EXCEPTION)"));
  // The total is text, hence the comparison with "0" in quotes. The exact number is left open, as
  // the changed Id may break more than one rule.
  EXPECT_NE(client_.TotalRejeicao, "0");
}

TEST_F(LocalMode, ACharacterOutsideTheCodePageStillFailsTheSchema) {
  // The sign ≥ does not exist in windows-1252. The message must quote it unchanged, which shows
  // that the value reached the schema as it was written and was not replaced by a character that
  // would pass.
  EXPECT_THAT(client_.ValidarXml(Edited(test::SignedNote(), "<natOp>", "<natOp>A≥"), ""), HasSubstr("o valor 'A≥"));
  // The note was edited after it was signed, yet the total is 1: in local mode the schema's
  // finding is the one that counts, with none for the signature.
  EXPECT_EQ(client_.TotalRejeicao, "1");
}

// The steps build on each other: a file broken or deleted early stays so for the later checks.
// Which message wins when two things are wrong therefore also tells the order in which validation
// needs them, so moving a line can change the expected text.
TEST_F(LocalMode, BadInputAndMissingFilesGiveNoVerdict) {
  const std::string note = test::SignedNote();
  EXPECT_THAT(Failure(" "), StartsWith("Não foi possível identificar a versão do XML"));
  // There is a date here but no versao attribute, so the layout stays unknown. The next input has
  // both and gets past this point, to fail because it holds no NF-e.
  EXPECT_THAT(Failure("<a><dhEmi>2026-01-15</dhEmi></a>"), StartsWith("Não foi possível identificar a versão do XML"));
  EXPECT_EQ(Failure("<a versao=\"4.00\"><dhEmi>2026-01-15</dhEmi><Signature>x</Signature></a>"),
            "Não foi encontrada nenhuma NF-e no arquivo.");
  EXPECT_THAT(Failure(Edited(Example("nota.tx2"), "cUF_B02", "naoExiste")), StartsWith("TX2 inválido: "));

  // The rules file is written in UTF-16LE with its date line first, as the reader expects, so that
  // the failure comes from the broken script and not from the encoding or the header.
  folder_.Write("Scripts/regras.txt", Utf8ToUtf16Le("Data=2026-01-01\r\nbegin if end."));
  EXPECT_THAT(Failure(note), StartsWith("Ocorreu um erro durante a execução do script. Erro: "));
  DeleteFile(folder_.Path("Esquemas/KestrumLocal.pfx"));
  // The broken script is still in place, yet the missing file is what gets reported: it is needed
  // before the script runs.
  EXPECT_EQ(Failure(note), "O arquivo não existe: \"\\Esquemas\\KestrumLocal.pfx\"");
  // With the same file missing an unsigned note fails sooner and with another message, because it
  // has to be signed first. With the file present, unsigned notes pass in the tests above.
  EXPECT_EQ(Failure(test::UnsignedNote()), "Certificado informado no campo NomeCertificado é inválido");
  DeleteFile(folder_.Path("Scripts/regras.txt"));
  // Both files are missing now and the rules are named, so they are looked for before the
  // certificate of the line above.
  EXPECT_THAT(Failure(note), StartsWith("É necessário realizar o download do arquivo \\Scripts\\regras.txt, pois"));
}

TEST_F(LocalMode, ATextPastTheInputBoundIsRefusedInEitherMode) {
  setenv("KESTRUM_MAX_INPUT_MB", "1", 1);
  // The limit lives in the environment of the whole test process. The guard removes it even when a
  // check throws; otherwise later tests in this process would run with a bound of 1 MB.
  const Finally restore([] { unsetenv("KESTRUM_MAX_INPUT_MB"); });
  // The blanks alone come to 1024 * 1024 bytes, and the note puts its own length on top, so the
  // text is past one megabyte whether that is counted as 1,000,000 or 1,048,576 bytes. Blanks
  // after the end of the note leave the XML itself valid, so size is the one reason to refuse it.
  const std::string large = test::SignedNote() + std::string(1024 * 1024, ' ');
  for (const TModoOperacao mode : {TModoOperacao::moLocal, TModoOperacao::moCliente}) {
    client_.SetModoOperacao(mode);
    // No server is started here, so the refusal in client mode comes before any request is sent.
    // The message is compared whole, and in neither mode does it carry the prefix of local
    // failures.
    EXPECT_EQ(Thrown<EkmrKestrumClientValidarException>([&] { client_.ValidarXml(large, ""); }),
              "O XML em UTF-8, com 1,1 MB, passa do limite de 1 MB da entrada (KESTRUM_MAX_INPUT_MB).");
  }
}

TEST_F(LocalMode, TheLayoutOfTextInputChoosesItsPackage) {
  // The four periods overlap from 2010 to 2030, so for the days below the date alone cannot decide
  // and the layout has to. The package pl_009 stands last, with a longer period, and is the result
  // for a layout that is empty or has no package of its own.
  const std::string validity =
      folder_.Write("v.csv",
                    "de,até,pacote,manual\n2010-01-01,2030-01-01,pl_006s,vm50\n"
                    "2010-01-01,2030-01-01,pl_008i2,vm50a\n2010-01-01,2030-01-01,pl_010c,vm60\n"
                    "2009-01-01,2030-01-01,pl_009,vm60\n");
  // Each expected text is day, layout and package. The blank after "4.00 " is dropped, and a
  // missing versao_A02 leaves two blanks in a row. In record B, counting the B as 0, the day is
  // field 8 in layouts that have the extra 0 before 55, and field 7 in 4.00. A REC of layout 2.00
  // without a day, or with one such as 10/05/2010, gets 2014-01-01.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"formato=tx2\r\nINCLUIR\r\nversao_A02=3.10\r\nId_A03=\r\ndhEmi_B09=2016-05-10T08:00:00-03:00\r\n",
       "2016-05-10 3.10 pl_008i2"},
      {"INCLUIR\r\nversao_A02=4.00 \r\ndEmi_B09=2023-05-10\r\n", "2023-05-10 4.00 pl_010c"},
      {"INCLUIR\r\ndEmi_B09=2023-05-10\r\n", "2023-05-10  pl_009"},
      {"INCLUIR\nversao_A02=2.00\ndEmi_B09=2012-01-01\n", "2012-01-01 2.00 pl_006s"},
      {"INCLUIR\nversao_A02=1.10\ndEmi_B09=2012-01-01\n", "2012-01-01 1.10 pl_009"},
      {"formato=rec\r\nA|2.00|\r\n", "2014-01-01 2.00 pl_006s"},
      {"formato=rec\r\nA|3.10|\r\nB|41|1|V|0|55|1|7|2016-01-15T10:00:00-03:00|\r\n", "2016-01-15 3.10 pl_008i2"},
      {"formato=rec\r\nA|4.00|\r\nB|41|1|V|55|1|7|2023-05-10T10:00:00-03:00|\r\n", "2023-05-10 4.00 pl_010c"},
      {"formato=rec\r\nA|2.00|\r\nB|41|1|V|0|55|1|7|10/05/2010|\r\n", "2014-01-01 2.00 pl_006s"},
  };
  for (const auto& [input, expected] : cases) {
    TkmrKestrumLocalConversorEntrada normaliser{.CaminhoArquivoVigencia = validity};
    // Processa fails on these fragments and Thrown absorbs the exception. The check after it reads
    // the fields that were filled before the failure, so day, layout and package must be settled
    // before the notes are converted.
    Thrown([&, input = input] { normaliser.Processa(input); });  // these stop short of a whole note
    EXPECT_EQ(Concat(normaliser.DataEmissao, " ", normaliser.VersaoManual, " ", normaliser.VersaoEsquema), expected);
  }
}

TEST_F(LocalMode, ARecOfLayout310IsConvertedAndSigned) {
  const std::string rec =
      "formato=rec\nNOTAFISCAL|1|\nA|3.10||\nB|41|73519046|Venda|0|55|1|7|2016-01-15T10:00:00-03:00||1|1|4106902|1|1||"
      "2|1|0|1|0|K|||\n"
      "C|Loja||1234567890||||3|\nC02|11222333000181|\n";
  // The Id shows that the fields were read from the right places: 41 for the state, 1601 for
  // January 2016, 11222333000181 for the CNPJ, 55 for the model, 001 for the series and 000000007
  // for the number. The rest of the key is left open, and so is the verdict.
  EXPECT_THAT(client_.ValidarXml(rec, ""), StartsWith("|Nota NFe4116011122233300018155001000000007"));
}

TEST_F(LocalMode, SetUpAgainKeepsWhatWasEdited) {
  // First the list of periods as set-up writes it: the header, the oldest period and the open one
  // at the end, with CRLF throughout these lines. Later tests lean on its dates, for instance
  // pl_010c being in force from 2026-04-06.
  EXPECT_THAT(folder_.Read("Scripts/vigencia.csv"),
              testing::AllOf(StartsWith("inicio,fim,pacote,manual\r\n2008-10-01,2008-11-02,pl_005a,vm30\r\n"),
                             testing::EndsWith("\r\n2026-04-06,9999-12-31,pl_010c,vm60\r\n")));
  client_.Login = "ana";
  client_.SaveConfig("");
  folder_.Write("Scripts/vigencia.csv", "minha");
  folder_.Write("Scripts/regras.txt", "minhas");
  // The contents of the four files are joined into one text, so one comparison covers a change in
  // any of them. Settings and certificate are included because running set-up again must not
  // replace a saved login or an existing key either.
  const auto state = [&] {
    return Concat(folder_.Read("NfeConfig.ini"), folder_.Read("Esquemas/KestrumLocal.pfx"),
                  folder_.Read("Scripts/vigencia.csv"), folder_.Read("Scripts/regras.txt"));
  };
  const std::string before = state();
  // Both halves of set-up are run again over the edited files. The edits are nothing that set-up
  // would write itself ("minha", "minhas"), so an overwrite cannot go unseen.
  host::InstallControlSettings();
  host::InstallControlRules(service_.host);
  EXPECT_EQ(state(), before);
}

TEST(Validity, AnInstalledPackageOfTheLayoutWinsOrElseTheOneInForceIsNamed) {
  const test::HostFolder host;
  const std::string file =
      host.Write("v.csv", "t\r\n2019-01-01,2019-12-31,pl_009,vm60\r\n2020-01-01,2020-12-31,pl_009i,vm60\r\n");
  const std::string schemas = host.Path("Esquemas/");
  // The folder of schemas is passed on each call and starts without packages, so the first three
  // answers rest on the list alone. The layout defaults to 4.00 to keep the calls about the day
  // short.
  const auto package = [&](TDateTime day, std::string_view layout = "4.00") {
    return BuscarVersaoEsquema(file, day, layout, schemas, "");
  };
  // The last day of a period belongs to it.
  EXPECT_EQ(package(EncodeDate(2019, 12, 31)), "pl_009");
  // A day before both periods still gets a name, that of the last line of the list, and no
  // exception.
  EXPECT_EQ(package(EncodeDate(2018, 12, 31)), "pl_009i");
  // The day lies in the period of pl_009, but the layout is 3.10, which neither line serves with
  // its manual vm60; the answer is again the last line.
  EXPECT_EQ(package(EncodeDate(2019, 6, 1), "3.10"), "pl_009i");
  // An empty file is enough, so a package counts as installed by the presence of its schema for
  // the layout, not by its content. From here on pl_009i wins on a day of 2019, outside its own
  // period, because pl_009 is not installed.
  host.Write("Esquemas/vm60/PLS/pl_009i/nfe_v4.00.xsd", "");
  EXPECT_EQ(package(EncodeDate(2019, 12, 31)), "pl_009i");

  // A list that exists but cannot be read as periods and a list that is missing are told apart by
  // the exception type, so a caller can say which of the two it was.
  EXPECT_THROW(BuscarVersaoEsquema(host.Write("v.csv", "t\nontem,hoje"), 0, "4.00", schemas, ""),
               EkmrVersaoEsquemaInvalidaException);
  EXPECT_THROW(BuscarVersaoEsquema(host.Path("x"), 0, "4.00", schemas, ""), EkmrCarregarArquivoVigenciaException);
}

TEST(EngineAnswer, EachBlockGoesUnderItsOwnNote) {
  // Three notes and two blocks: nothing stands before the first delimiter, so note 1 gets no block
  // and the labels start at note 2. The words "não é XML Válido" within a longer text stay a
  // finding, while a block that consists of "xml válido", in whatever case, also gets the VALID
  // line. The "|" of the text is kept and the tail "resto" is dropped.
  EXPECT_EQ(RotularNotas("&kmrDlmt;a|b\r\nnão é XML Válido&kmrHandleDlmt;&kmrDlmt;xml válido&kmrHandleDlmt;resto",
                         {"1", "2", "3"}),
            "Nota 2&kmrLoteDlmt;\r\na|b\r\nnão é XML Válido\r\n"
            "&kmrLoteDlmt;Nota 3&kmrLoteDlmt;\r\nxml válido\r\nVALID&kmrDlmt;XML Válido\r\n");
  // This text lacks the mark that closes a block. An exception is wanted here, since labels given
  // by guesswork could put a verdict under the wrong note.
  EXPECT_THROW(RotularNotas("XML Válido&kmrDlmt;", {"1", "2"}), Exception);
}

// The command in a host folder that set-up has made ready, run from the folder of the examples.
class LocalCommand : public testing::Test {
 protected:
  // The library is linked in before the set-up program runs, and set-up is finished before a test
  // starts. The command itself is installed by a member initialiser, which runs before this body.
  LocalCommand() {
    folder.Link("libkmrKestrumClientX.so", test::StagePath("libkmrKestrumClientX.so"));
    RunProgram({folder.Install("kestrum-control")}, options);
  }

  // `kestrum validar` of these arguments, in local mode or not.
  ProgramResult Validate(std::vector<std::string> arguments, bool local) const {
    // The vector is a copy, so the caller's list is not changed. For {"--json", file} in local
    // mode the call becomes: kestrum validar --json file --local, with the option after the files.
    arguments.insert(arguments.begin(), {kestrum, "validar"});
    if (local) arguments.emplace_back("--local");
    return CaptureProgram(arguments, options);
  }

  // Declared first because the command's path below is made from it. The options hold the examples
  // folder as working folder, which is why tests can name "nota.xml" or "nota.rec" without a path.
  const test::ServiceFolder folder;
  const RunOptions options{.folder = test::SourcePath("examples"),
                           .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}};
  const std::string kestrum = folder.Install("kestrum");
};

TEST_F(LocalCommand, ValidatesAfterSetUpWithNoDatabaseAndWritesThePage) {
  // This run needs the database, so it has to come before the folder Banco is deleted. Its output
  // is the measure for the local run afterwards.
  const ProgramResult plugin = CaptureProgram({kestrum, "validar", "nota.xml", "nota-rejeitada.xml"}, options);
  DeleteTree(folder.Path("Banco"));

  const ProgramResult local =
      CaptureProgram({kestrum, "validar", "--local", "nota.xml", "nota-rejeitada.xml"}, options);
  // One of the two notes is refused, which makes the exit code 1 although the other is valid.
  EXPECT_EQ(local.exit_code, 1) << local.errors;
  EXPECT_EQ(local.output, plugin.output);
  EXPECT_THAT(RunProgram({kestrum, "validar", "--local", "nota.tx2"}, options), HasSubstr("\nXML Válido\n"));

  const std::vector<std::string> with_page = {
      kestrum, "validar", "--local", "--html", folder.Path("p.html"), "nota-rejeitada.xml", "falta.xml"};
  // The missing file raises the exit code to 2, above the 1 of the rejected note, and yet the page
  // is written and names both.
  EXPECT_EQ(CaptureProgram(with_page, options).exit_code, 2);
  // The page must not contain file addresses, which would carry the folders of this machine to
  // whoever receives it.
  EXPECT_THAT(folder.Read("p.html"),
              AllOf(HasSubstr("Rejeição[483]"), HasSubstr("falta.xml"), Not(HasSubstr("file://"))));
}

// No installed package of this note's date has its layout: neither mode may judge it, and both name the same cause.
TEST_F(LocalCommand, ANoteThatCannotBeJudgedFailsInBothModesForTheSameCause) {
  REQUIRE_CORPUS();
  // Most tests that compare the two modes begin by writing a new certificate into the install. The
  // local run of the TX2 in the test above gets by without it.
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string file = test::CorpusPath("notes/2.00-signed.xml");
  const std::string_view cause = "O esquema nfe_v2.00.xsd do pacote pl_006g ";
  const ProgramResult plugin = CaptureProgram({kestrum, "validar", file}, options);
  const ProgramResult local = CaptureProgram({kestrum, "validar", "--local", file}, options);
  for (const ProgramResult* result : {&plugin, &local}) {
    EXPECT_EQ(result->exit_code, 2) << result->output;
    // An assertion and not an expectation, because the comparison after the loop cuts both
    // messages at this cause: if it were not found, substr would be called with npos and throw.
    ASSERT_THAT(result->errors, HasSubstr(cause));
  }
  // The two modes may put different words in front, so the messages are compared from the cause to
  // their end.
  EXPECT_EQ(local.errors.substr(local.errors.find(cause)), plugin.errors.substr(plugin.errors.find(cause)));
}

// A note is judged by the package in force on its day: a 3.10 note of 2017 whose recipient has no country by pl_008i2,
// published in 2016, which takes it, and not by pl_008i1, which does not.
TEST_F(LocalCommand, BothModesJudgeANoteByThePackageInForceOnItsDay) {
  REQUIRE_CORPUS();
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  // The older package of the same layout is linked in as well. With pl_008i2 alone the test would
  // pass even if the day were ignored.
  folder.Link("Esquemas/vm50a/PLS/pl_008i1", test::CorpusPath("schemas/pl_008i1"));
  const std::string authorised = ReadFile(test::CorpusPath("notes/3.10-authorised.xml"));
  std::string note = Concat("<NFe", Between(authorised, "<NFe", "</NFe>"), "</NFe>");
  // The signature is taken out before the edits below, since it would no longer fit the changed
  // text. The note is then treated as an unsigned one.
  note = ReplaceAll(note, Concat("<Signature", Between(note, "<Signature", "</Signature>"), "</Signature>"), "");
  // The day moves from 2015 to 2017, which brings the note under the newer package. The country is
  // removed from enderDest, the recipient's address; the last argument points the edit there, so
  // that the issuer's address keeps its own.
  note = Edited(Edited(note, "2015-01-31T14:57:19", "2017-03-10T10:00:00"), "<cPais>1058</cPais><xPais>BRASIL</xPais>",
                "", "<enderDest>");
  const std::string file = folder.Write("nota-2017.xml", note);
  for (const bool local : {false, true}) {
    const ProgramResult result = Validate({"--json", file}, local);
    // The exit code is not checked: the moved date may earn other rejections, and the claim is
    // just about the package and the absence of a schema failure.
    EXPECT_THAT(result.output, AllOf(HasSubstr(R"("pacote":"pl_008i2")"), Not(HasSubstr("Falha de Esquema"))))
        << local << result.errors;
  }
}

// A new install has no package newer than pl_010b: the answer is the same, and the command says which package judged
// in place of the one in force, once, and how to install it.
TEST_F(LocalCommand, TheCommandNamesThePackageThatJudgedInPlaceOfTheOneInForce) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  // The newest package is taken out and the one before it put in. The note's day, 2026-12-01, lies
  // after 2026-04-06, when pl_010c comes into force, so another package has to stand in for it.
  DeleteFile(folder.Path("Esquemas/vm60/PLS/pl_010c"));
  folder.Link("Esquemas/vm60/PLS/pl_010b", test::SchemaPackage("pl_010b"));
  const std::string note = Edited(test::UnsignedNote({.issuer = "12ABC34501DE35"}), "2026-01-15", "2026-12-01");
  const std::string file = folder.Write("hoje.xml", note);
  for (const bool local : {false, true}) {
    // The same file is given twice, so two answers name pl_010b while the notice on the error
    // stream must appear a single time in the run, not once per file.
    const ProgramResult result = Validate({"--json", file, file}, local);
    // With --json the output holds one answer per line, one for each file, so each line is parsed
    // on its own.
    for (const std::string_view line : SplitLines(result.output))
      EXPECT_EQ(Json::Parse(line)["notas"][0]["pacote"].Text(), "pl_010b") << local << line;
    EXPECT_EQ(CountOccurrences(result.errors, "kestrum: pl_010b julgou notas no lugar de pl_010c"), 1) << result.errors;
    EXPECT_THAT(result.errors, HasSubstr("KESTRUM_SCHEMAS=<zip do PL_010c, como a SEFAZ o publica> scripts/setup"));
  }
}

// A wrapper that names another layout does not change the note's: both modes judge it by its own.
TEST_F(LocalCommand, ANoteInAWrapperOfAnotherLayoutIsJudgedByItsOwn) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  for (const std::string& note : {test::UnsignedNote(), test::SignedNote()}) {
    // The wrapper's versao="3.10" comes before that of the note in the text. A reader that took
    // the first versao it met would look for a schema of layout 3.10 and refuse a note of 4.00.
    const std::string file =
        folder.Write("processo.xml", Concat("<nfeProc", nfe_namespace, " versao=\"3.10\">", note, "</nfeProc>"));
    const ProgramResult plugin = CaptureProgram({kestrum, "validar", file}, options);
    const ProgramResult local = CaptureProgram({kestrum, "validar", "--local", file}, options);
    EXPECT_EQ(plugin.exit_code, 0) << plugin.output << plugin.errors;
    EXPECT_THAT(plugin.output, HasSubstr("\nXML Válido\n"));
    EXPECT_EQ(local.exit_code, plugin.exit_code) << local.errors;
    EXPECT_EQ(local.output, plugin.output);
  }
}

// A CNPJ of the right form goes into the key, whatever its check digits: rule 207 judges them, in its own note alone.
TEST_F(LocalCommand, ACnpjOfWrongCheckDigitsFailsOnlyItsOwnNoteInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string tx2 = Example("nota.tx2");
  const std::string second = Edited(tx2.substr(tx2.find("INCLUIR")), "nNF_B08=1042", "nNF_B08=1043");
  // Each value is one step away from a CNPJ with right check digits that is used elsewhere here:
  // 11222333000181 and, in the form with letters, 12ABC34501DE35. Nothing but the last digit is
  // wrong.
  for (const std::string cnpj : {"11222333000182", "12ABC34501DE36"}) {
    const std::string file =
        folder.Write("duas.tx2", tx2 + Edited(second, "CNPJ_C02=11222333000181", "CNPJ_C02=" + cnpj));
    const ProgramResult plugin = CaptureProgram({kestrum, "validar", file}, options);
    const ProgramResult local = CaptureProgram({kestrum, "validar", "--local", file}, options);
    EXPECT_EQ(plugin.exit_code, 1) << cnpj << plugin.errors;
    // After "NFe" come six digits, two for the state and four for year and month, and then the
    // CNPJ, so the pattern finds the wrong number inside the second key. The last condition allows
    // one "Válido" in the whole output, which keeps the second note from being reported as valid
    // too.
    EXPECT_THAT(plugin.output,
                AllOf(testing::ContainsRegex(Concat("^Nota NFe[0-9]{44}\nXML Válido\n\nNota NFe[0-9]{6}", cnpj)),
                      HasSubstr("\nRejeição[207]: "), testing::Not(testing::ContainsRegex("Válido(.|\n)*Válido"))));
    EXPECT_EQ(local.exit_code, plugin.exit_code) << cnpj << local.errors;
    EXPECT_EQ(local.output, plugin.output);
  }
}

// Both read the day of issue of layout 4.00 one field earlier in record B than that of 3.10.
TEST_F(LocalCommand, ARecOfLayout400GetsTheSameVerdictInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  // The example is found through the working folder of the runs. The sample joins it where the
  // corpus is present, so the test has a case to check even without it.
  std::vector<std::string> files = {"nota.rec"};
  if (test::HasCorpus()) {
    const std::string sample = ReadFile(test::CorpusPath("rec/sample-4.00.txt"));
    // The sample lacks the line that names its format, and it is put in front here.
    files.push_back(folder.Write("amostra.rec", "formato=rec\r\n" + sample));
  }
  for (const std::string& file : files) {
    const ProgramResult plugin = CaptureProgram({kestrum, "validar", file}, options);
    const ProgramResult local = CaptureProgram({kestrum, "validar", "--local", file}, options);
    // The sample need not be valid: it is enough that a note was read and judged. Should neither
    // mode find one, two empty outputs would be equal, and this check prevents that.
    EXPECT_THAT(plugin.output, StartsWith("Nota NFe")) << file << plugin.errors;
    EXPECT_EQ(local.exit_code, plugin.exit_code) << file << local.errors;
    EXPECT_EQ(local.output, plugin.output);
  }
}

// A note of layout 2.00 whose day of issue cannot be read is judged by the package in force on a fixed day of its
// layout, whose schema names the bad date; one that can be read is judged by the package of its own day.
TEST_F(LocalCommand, ANoteOfLayout200WithAnUnreadableDayIsJudgedAndTheSchemaNamesIt) {
  REQUIRE_CORPUS();
  folder.Link("Esquemas/vm50/PLS/pl_006s", test::CorpusPath("schemas/pl_006s"));
  const std::string note = ReadFile(test::CorpusPath("notes/2.00-signed.xml"));
  // One day has the right form but does not exist, the other is written in another form.
  // Unchanged, with its day of 2010-11-02, the same note asks for pl_006g, as the test of the
  // missing schema shows.
  for (const std::string_view day : {"2010-02-30", "02/11/2010"}) {
    const std::string file = folder.Write("antiga.xml", Edited(note, "<dEmi>2010-11-02", Concat("<dEmi>", day)));
    for (const bool local : {false, true}) {
      const ProgramResult result = Validate({"--json", file}, local);
      EXPECT_EQ(result.exit_code, 1) << day << local << result.errors;
      // The finding must point at dEmi. This keeps the unreadable day visible to the user,
      // although it has been replaced by a fixed one for choosing the package.
      EXPECT_THAT(result.output, AllOf(HasSubstr(R"("pacote":"pl_006s")"), HasSubstr("/ide/dEmi: "))) << day << local;
    }
  }
}

// A note inside another is judged once, whatever stands beside them.
TEST_F(LocalCommand, ANoteInsideANoteIsJudgedOnceBesideAnUnsignedOne) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string outer = test::SignedNote({.number = 1});
  // The inner note is inserted just before the last closing tag of the outer one. A search for
  // elements that also goes into a found note could report number 2 twice, or end number 1 at the
  // inner closing tag.
  const std::string nested = Concat(outer.substr(0, outer.rfind("</NFe>")), test::SignedNote({.number = 2}), "</NFe>");
  const std::string file =
      folder.Write("dentro.xml", Concat("<lote>", nested, test::UnsignedNote({.number = 3}), "</lote>"));
  for (const bool local : {false, true}) {
    const ProgramResult result = Validate({file}, local);
    // Three labels in all, and in the loop one for each number, rule out both a note judged twice
    // and one left out in favour of another.
    EXPECT_EQ(CountOccurrences(result.output, "Nota NFe"), 3) << local << result.output << result.errors;
    for (const int number : {1, 2, 3})
      EXPECT_EQ(CountOccurrences(result.output, "Nota " + test::NoteId({.number = number})), 1) << local << number;
  }
}

// Each note of a batch is judged by the package of its own layout and day, whichever stands first.
TEST_F(LocalCommand, EachNoteOfABatchIsJudgedByThePackageOfItsOwnDayInBothModes) {
  REQUIRE_CORPUS();
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  folder.Link("Esquemas/vm60/PLS/pl_009", test::CorpusPath("schemas/pl_009"));
  folder.Link("Esquemas/vm60/PLS/pl_010b", test::CorpusPath("schemas/pl_010b"));
  // Gives the bare NFe element without the document around it, so that it can be placed in a lot.
  // The early return matters because the removal needs a signature to cut out.
  const auto unsigned_note = [](std::string_view file) {
    const std::string note = ReadFile(test::CorpusPath(Concat("notes/", file)));
    const std::string bare = Concat("<NFe", Between(note, "<NFe", "</NFe>"), "</NFe>");
    if (!Contains(bare, "<Signature")) return bare;
    return ReplaceAll(bare, Concat("<Signature", Between(bare, "<Signature", "</Signature>"), "</Signature>"), "");
  };
  const std::string of_2021 = unsigned_note("4.00-unsigned.xml"), of_2026 = unsigned_note("4.00-reform-signed.xml");
  const std::string of_2016 = test::SignedNote({.layout = "3.10"}), of_2026_too = test::UnsignedNote();
  const std::string nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  // The first two cases hold the same notes in both orders, so a package chosen once from the
  // first note fails in one of them. The third mixes layouts; its note of 2026-01-15 falls before
  // pl_010c comes into force on 2026-04-06 and so belongs to pl_010b.
  const struct {
    std::vector<std::string> notes;
    std::vector<std::string_view> packages;
  } cases[] = {
      {{of_2021, of_2026}, {"pl_009", "pl_010b"}},
      {{of_2026, of_2021}, {"pl_010b", "pl_009"}},
      {{of_2026_too, of_2016}, {"pl_010b", "pl_008i2"}},  // of two layouts
  };
  for (const auto& [notes, packages] : cases) {
    std::string batch = Concat("<enviNFe", nfe_namespace, " versao=\"4.00\"><idLote>1</idLote>");
    for (const std::string& note : notes) batch += note;
    const std::string file = folder.Write("lote.xml", batch + "</enviNFe>");
    for (const bool local : {false, true}) {
      const ProgramResult result = Validate({"--json", file}, local);
      // Either verdict will do, but with 2 there would be no answer to parse. The number of notes
      // is asserted next, before the loop indexes them.
      ASSERT_NE(result.exit_code, 2) << local << result.errors;
      const Json answer = Json::Parse(result.output);
      ASSERT_EQ(answer["notas"].Items().size(), packages.size()) << local << result.output;
      for (std::size_t i = 0; i < packages.size(); ++i) {
        const Json& note = answer["notas"][i];
        EXPECT_EQ(note["pacote"].Text(), packages[i]) << local << i;
        EXPECT_THAT(note.Dump(), Not(HasSubstr("Falha de Esquema"))) << local << i;
      }
    }
  }
}

// The canonical form of a note with thousands of namespace declarations would take minutes to make: both modes refuse
// one with more than a layout needs before they sign or check it, while a note with those that a layout needs and a
// wrapper's passes. Fewer than an element's attributes may be, they are refused for their number in scope.
TEST_F(LocalCommand, ANoteWithMoreNamespacesThanALayoutNeedsIsRefusedInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  // Forty declarations, p0 to p39, are well past the bound of 16 and still few enough to be quick.
  // The accepted lot declares xsi and a, which with the note's own namespace stays far below it.
  std::string declarations;
  for (int i = 0; i < 40; ++i) declarations += Format(" xmlns:p%d=\"urn:p%d\"", i, i);
  const std::string instance = R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";
  const std::string lot = Concat("<lote", instance, " xmlns:a=\"urn:a\">", test::UnsignedNote(), "</lote>");
  for (const bool signs : {false, true}) {
    const std::string note = signs ? test::SignedNote() : test::UnsignedNote();
    // The declarations go into the start tag of NFe, with the blank kept so that the attributes
    // after them stay separate. In the signed case this also spoils the signature, yet the number
    // of namespaces must be what is reported.
    const std::string refused = folder.Write("muitos.xml", Edited(note, "<NFe ", Concat("<NFe", declarations, " ")));
    // Signed in its lot, whose declarations its signature then covers.
    const std::string passed = folder.Write("lote.xml", signs ? test::SignNote(lot) : lot);
    for (const bool local : {false, true}) {
      // Both files go into one run: the refusal of the first sets the exit code to 2 but must not
      // stop the second from being judged.
      const ProgramResult result = Validate({refused, passed}, local);
      EXPECT_EQ(result.exit_code, 2) << local << result.output;
      EXPECT_THAT(
          result.errors,
          HasSubstr(Concat("muitos.xml: ", local ? "Ocorreu um erro durante a validação local: " : "", "A nota ",
                           test::NoteId(), " declara mais de 16 namespaces, e nenhum leiaute precisa de tantos.")))
          << local;
      EXPECT_THAT(result.output, HasSubstr("\nXML Válido\n")) << local << result.errors;
    }
  }
}

// A note in contingency without its justification gets the tax authority's rejection, and the note beside it its own
// verdict.
TEST_F(LocalCommand, ANoteInContingencyWithoutItsJustificationFailsOnlyItselfInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string example = Example("nota.xml");
  const std::string valid = Concat("<NFe", Between(example, "<NFe", "</NFe>"), "</NFe>");
  // The second note becomes model 65 with tpEmis 9 and gets neither dhCont nor xJust. Model and
  // emission type fit together, so the missing justification, rejection 557, is what remains.
  const std::string offline =
      Edited(Edited(test::UnsignedNote({.number = 2}), "<mod>55</mod>", "<mod>65</mod>"), "<tpEmis>1", "<tpEmis>9");
  const std::string nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  const std::string file = folder.Write(
      "lote.xml",
      Concat("<enviNFe", nfe_namespace, " versao=\"4.00\"><idLote>1</idLote>", valid, offline, "</enviNFe>"));
  for (const bool local : {false, true}) {
    const ProgramResult result = Validate({file}, local);
    EXPECT_EQ(result.exit_code, 1) << local << result.errors;
    // The pattern is anchored at the start and runs across both notes, so it fixes their order and
    // leaves no room for another finding between the first verdict and the second label.
    EXPECT_THAT(result.output,
                testing::ContainsRegex("^Nota NFe[0-9]{44}\nXML Válido\n\nNota " + test::NoteId({.number = 2}) +
                                       "\nRejeição\\[557\\]: A Justificativa de entrada em contingência deve ser "
                                       "informada\n"))
        << local;
  }
}

// Signing covers only infNFe, but an NFC-e's QR code is still the note's: a placeholder fails the schema in both modes.
TEST_F(LocalCommand, TheQrCodeOfAnUnsignedNfceIsJudgedWithItInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string nfce = Edited(test::UnsignedNote(), "<mod>55</mod>", "<mod>65</mod>");
  // The supplement stands after infNFe, outside what signing covers. If it were dropped when the
  // note is signed, the note would pass, and the placeholder "x" is there to make that visible. No
  // finding about the signature may appear beside it.
  const std::string file = folder.Write(
      "nfce.xml",
      Edited(nfce, "</infNFe>", "</infNFe><infNFeSupl><qrCode>x</qrCode><urlChave>y</urlChave></infNFeSupl>"));
  for (const bool local : {false, true}) {
    const ProgramResult result = Validate({file}, local);
    EXPECT_EQ(result.exit_code, 1) << local << result.errors;
    EXPECT_THAT(result.output,
                AllOf(HasSubstr("\nFalha de Esquema: NFe/infNFeSupl/qrCode: "), Not(HasSubstr("Assinatura"))))
        << local;
  }
}

// The tax authority refuses a note that says it is UTF-8 and is not; one that says which code page it is in passes.
TEST_F(LocalCommand, ANoteWhoseBytesAreNotTheUtf8ThatItDeclaresIsRejectedAtEveryDoor) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  // The byte E7 is ç in windows-1252. In UTF-8 it opens a sequence of three bytes, and the "o"
  // after it cannot continue one, so the text is not UTF-8.
  const std::string note = Edited(test::UnsignedNote(), "<natOp>Venda", "<natOp>Servi\xE7o e venda");
  const std::string rejection = "Rejeição[402]: XML da área de dados com codificação diferente de UTF-8";
  // XML without a declaration is UTF-8 by default, so the second case is refused like the first.
  // The third names the code page that the bytes are really in, and the same note is valid.
  const struct {
    std::string_view declaration;
    bool rejected;
  } cases[] = {
      {R"(<?xml version="1.0" encoding="UTF-8"?>)", true},
      {"", true},
      {R"(<?xml version="1.0" encoding="windows-1252"?>)", false},
  };
  for (const auto& [declaration, rejected] : cases) {
    const std::string file = folder.Write("ansi.xml", Concat(declaration, note));
    for (const bool local : {false, true}) {
      const ProgramResult result = Validate({file}, local);
      EXPECT_EQ(result.exit_code, rejected ? 1 : 0) << declaration << local << result.errors;
      EXPECT_THAT(result.output, rejected ? HasSubstr(Concat("\n", rejection, "\n")) : HasSubstr("\nXML Válido\n"))
          << declaration << local;
    }
    // The third door is a request to the service for a lot. Together the two checks below ask for
    // exactly one of the two outcomes: the rejection or a valid note.
    const ProgramResult batch = CaptureProgram({kestrum, "requisicao", "kmrkestrumlote", "XML=@" + file}, options);
    EXPECT_EQ(Contains(batch.output, rejection), rejected) << declaration << batch.output << batch.errors;
    EXPECT_EQ(Contains(batch.output, "XML Válido"), !rejected) << declaration;
  }
}

// What is wrong with one note's identification is that note's own failure, in either order and either mode: the note
// beside it is valid, and alone it still gets a verdict. Blanks, attributes and line breaks inside the tags of its day
// change nothing, as XML reads it.
TEST_F(LocalCommand, EachNoteOfAFileGetsItsOwnVerdictWhateverIsWrongWithAnother) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string valid = test::UnsignedNote();
  const std::string other = test::UnsignedNote({.number = 2});
  const std::string other_id = test::NoteId({.number = 2});
  // The last character of the key is replaced by "x", a small letter, which leaves the length
  // right and just the kind of character wrong. The label of that note carries the changed key,
  // hence the id in each row.
  const std::string bad_key = Concat(other_id.substr(0, other_id.size() - 1), "x");
  // The first rows change one thing in the identification: a day that does not exist, no day, an
  // unknown emission type, a justification of five letters where 15 are needed, a bad key. The
  // last three write the day's tags in other ways that XML allows, and expect no failure.
  const struct {
    std::string note;
    std::string_view failure;  // empty when the note is valid
    std::string id;
  } cases[] = {
      {Edited(other, "2026-01-15", "2026-02-30"), "Falha de Esquema: Data de emissão vazia ou inválida.", other_id},
      {Edited(other, "<dhEmi>2026-01-15T10:30:00-03:00</dhEmi>", ""),
       "Falha de Esquema: Data de emissão vazia ou inválida.", other_id},
      {Edited(other, "<tpEmis>1", "<tpEmis>8"),
       "Falha de Esquema: Tipo de Emissão 8 é inválido. Utilize (1,2,3,4,5,6 ou 7)", other_id},
      {Edited(Edited(other, "<tpEmis>1", "<tpEmis>5"), "</ide>",
              "<dhCont>2026-01-15T10:00:00-03:00</dhCont><xJust>curta</xJust></ide>"),
       "Falha de Esquema: A justificativa para entrada em contingência deve ter no mínimo 15 dígitos.", other_id},
      {Edited(other, other_id, bad_key),
       "Falha de Esquema: Chave inválida, a chave deve conter 44 caracteres, apenas números e, no CNPJ, letras "
       "maiúsculas",
       bad_key},
      {Edited(other, "<dhEmi>", "<dhEmi >"), "", other_id},
      {Edited(other, "<dhEmi>", "<dhEmi xmlns:z=\"urn:z\">"), "", other_id},
      {Edited(other, "</dhEmi>", "</dhEmi\n>"), "", other_id},
  };
  const std::string nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  const std::string xsd = test::SchemaPackage("pl_010c") + "/nfe_v4.00.xsd";
  for (const auto& [note, failure, id] : cases) {
    if (failure.empty()) {
      // An outside judge confirms that the rows called valid are valid, so a failure further down
      // is one of the validator and not of the row.
      ASSERT_TRUE(test::XmllintValidates(test::SignNote(note), xsd)) << note;
    }
    for (const std::string_view order : {"wrong first", "valid first", "alone"}) {
      // The wrong note stands before, after or without its neighbour. Alone it shows that a file
      // whose notes are all wrong still gives a verdict and not exit code 2.
      const std::string notes = order == "alone" ? note : order == "wrong first" ? note + valid : valid + note;
      const std::string file = folder.Write(
          "lote.xml", Concat("<enviNFe", nfe_namespace, " versao=\"4.00\"><idLote>1</idLote>", notes, "</enviNFe>"));
      for (const bool local : {false, true}) {
        const ProgramResult result = Validate({file}, local);
        EXPECT_EQ(result.exit_code, failure.empty() ? 0 : 1) << failure << order << local << result.errors;
        if (order != "alone") {
          EXPECT_THAT(result.output, HasSubstr(Concat("Nota ", test::NoteId(), "\nXML Válido\n")))
              << failure << order << local;
        }
        const std::string label = Concat("Nota ", id, "\n");
        ASSERT_THAT(result.output, HasSubstr(label)) << failure << order << local;
        // The text runs from the end of the label to the end of the output, so it may include the
        // next note. That is why a valid verdict is looked for at its start, and a failure
        // anywhere within it. The label is asserted first, so find cannot return npos.
        const std::string verdict = result.output.substr(result.output.find(label) + label.size());
        if (failure.empty()) {
          EXPECT_THAT(verdict, StartsWith("XML Válido\n")) << order << local;
        } else {
          EXPECT_THAT(verdict, AllOf(HasSubstr(Concat(failure, "\n")), Not(StartsWith("XML Válido"))))
              << failure << order << local;
        }
      }
    }
  }
}

// The verdicts of a report by their labels, "Nota NFe…" with what follows up to the next.
std::map<std::string, std::string> Blocks(std::string_view report) {
  // Blocks are separated by a blank line and filed under their first line. A label that came twice
  // would keep just the last block, which is why callers also check the number of blocks.
  std::map<std::string, std::string> blocks;
  for (const std::string_view block : Split(report, "\n\n")) {
    const std::string_view text = TrimView(block);
    if (!text.empty()) blocks[std::string(text.substr(0, text.find('\n')))] = std::string(text);
  }
  return blocks;
}

// A note of a TX2 or REC whose day cannot be read fails alone, wherever it stands and whatever is wrong with its day,
// and the notes beside it get the verdicts that they get alone; the first note's day chooses the package that writes
// them all, so without it the whole file fails, saying so.
TEST_F(LocalCommand, ANoteOfATextWhoseDayCannotBeReadFailsAloneUnlessItIsTheFirst) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string day = "2025-11-10T09:30:00-03:00";
  const std::string tx2 = Example("nota.tx2");
  const std::string rec = Example("nota.rec");
  // All that stands before the first record A: the lines that belong to the file and not to a
  // note.
  const std::string rec_header = rec.substr(0, rec.find("A|"));
  // What differs between the two formats is held as functions: how to give a note another number,
  // and how to join notes into a file. The bad days are empty, a word, a day that does not exist
  // and, for TX2, no line at all. A TX2 note here is the whole example, so it needs no separate
  // header.
  const struct {
    std::string_view format;
    std::string (*note)(std::string_view text, int number);
    std::string (*file)(std::string_view header, const std::vector<std::string>& notes);
    std::vector<std::pair<std::string, std::string>> bad_days;  // what the day becomes
  } formats[] = {
      {"tx2",
       [](std::string_view text, int number) { return Edited(text, "nNF_B08=1042", Format("nNF_B08=%d", number)); },
       [](std::string_view, const std::vector<std::string>& notes) { return Join(notes, ""); },
       {{Concat("dhEmi_B09=", day), "dhEmi_B09="},
        {Concat("dhEmi_B09=", day), "dhEmi_B09=ontem"},
        {Concat("dhEmi_B09=", day, "\n"), ""},
        {Concat("dhEmi_B09=", day), "dhEmi_B09=2025-02-30"}}},
      {"rec",
       [](std::string_view text, int number) {
         // A REC note runs from its record A on, and the number is found between its bars.
         return Edited(std::string(text.substr(text.find("A|"))), "|1042|", Format("|%d|", number));
       },
       [](std::string_view header, const std::vector<std::string>& notes) {
         // The header states how many notes follow, so a file of three has to say NOTAFISCAL|3|;
         // left at 1 it would contradict its content.
         return Concat(Edited(header, "NOTAFISCAL|1|", Format("NOTAFISCAL|%d|", notes.size())), Join(notes, ""));
       },
       {{day, ""}, {day, "ontem"}, {day, "2025-02-30"}}},
  };
  for (const auto& [format, note, file, bad_days] : formats) {
    const std::string& example = format == "tx2" ? tx2 : rec;
    const std::string header = format == "tx2" ? "" : rec_header;
    const std::vector<std::string> notes = {note(example, 1042), note(example, 1043), note(example, 1044)};
    // Indexed by the mode, false for the plug-in and true for local. The verdicts of the notes
    // alone are collected first, and the batches are measured against them.
    std::map<std::string, std::string> alone[2];
    for (const std::string& one : notes) {
      for (const bool local : {false, true}) {
        const ProgramResult result = Validate({folder.Write(Concat("so.", format), file(header, {one}))}, local);
        ASSERT_EQ(result.exit_code, 0) << result.output << result.errors;
        // The three notes have different numbers and so different labels, and merging loses none
        // of them.
        alone[local].merge(Blocks(result.output));
      }
    }
    for (const auto& [from, to] : bad_days) {
      for (std::size_t bad = 0; bad < notes.size(); ++bad) {
        std::vector<std::string> edited = notes;
        edited[bad] = Edited(edited[bad], from, to);
        const std::string path = folder.Write(Concat("lote.", format), file(header, edited));
        for (const bool local : {false, true}) {
          SCOPED_TRACE(Concat(format, " ", to, " in note ", std::to_string(bad + 1), local ? " local" : ""));
          const ProgramResult result = Validate({path}, local);
          // Without the first note's day no package can be chosen, so the whole file fails and
          // there are no blocks to look at.
          if (bad == 0) {
            EXPECT_EQ(result.exit_code, 2);
            EXPECT_THAT(result.errors, HasSubstr(service::kDataDaPrimeiraNotaInvalida));
            continue;
          }
          EXPECT_EQ(result.exit_code, 1) << result.errors;
          const std::map<std::string, std::string> blocks = Blocks(result.output);
          ASSERT_EQ(blocks.size(), 3U) << result.output;
          std::size_t failed = 0;
          for (const auto& [label, block] : blocks) {
            // The broken note is recognised by its label: the day goes into the key, so with
            // another day the label is none of those seen alone. The others must match their lone
            // verdict word for word, and the counter makes sure that exactly one note falls out.
            if (alone[local].contains(label)) {
              EXPECT_EQ(block, alone[local].at(label));
            } else {
              ++failed;
              EXPECT_THAT(block, HasSubstr("\nFalha de Esquema: Data de emissão vazia ou inválida.\n"));
            }
          }
          EXPECT_EQ(failed, 1U) << result.output;
        }
      }
    }
  }
}

// The notes of a JSON answer by their labels: the verdict and the package that judged each.
std::map<std::string, std::string> Verdicts(std::string_view answer, bool with_package = true) {
  // A verdict becomes one text: the value of valido, then a line per error, then the package, for
  // instance "\npacote pl_010c" at the end. Two answers can then be compared as maps, without
  // regard to the order of the notes. The package can be left out where a caller compares with an
  // answer that need not name it.
  std::map<std::string, std::string> verdicts;
  const Json parsed = Json::ParseLenient(answer);
  for (const Json& note : parsed["notas"].Items()) {
    std::string verdict = note["valido"].Text();
    for (const Json& error : note["erros"].Items()) verdict += Concat("\n", error.Text());
    if (with_package) verdict += Concat("\npacote ", note["pacote"].Text());
    verdicts[note["ID"].Text()] = verdict;
  }
  return verdicts;
}

// Each file gets one answer, note by note, from the plug-in, local mode and the C example in local mode; a note whose
// day is no day of the calendar is judged by the same package alone and after a note of another period, and one of a
// layout that no package has is judged by none.
TEST_F(LocalCommand, EveryDoorGivesAFileTheSameAnswerNoteByNote) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string cliente = folder.Install("cliente");
  const std::string library = test::StagePath("libkmrKestrumClientX.so");
  // One map per mode, plug-in first, from file name to the verdicts of its notes. They are kept
  // beyond the loop because the checks at the end compare files with each other.
  std::map<std::string, std::map<std::string, std::string>> answers[2];
  for (const auto& [name, bytes] : test::FilesForEveryDoor()) {
    SCOPED_TRACE(name);
    const std::string path = folder.Write(name, bytes);
    const ProgramResult plugin = Validate({"--json", path}, false);
    const ProgramResult local = Validate({"--json", path}, true);
    EXPECT_EQ(local.exit_code, plugin.exit_code) << plugin.errors << local.errors;
    // With exit code 2 there is no full answer to take apart, so such files are compared by exit
    // code alone.
    const bool failed = plugin.exit_code == 2;
    if (!failed) {
      answers[0][name] = Verdicts(plugin.output);
      answers[1][name] = Verdicts(local.output);
      EXPECT_EQ(answers[1][name], answers[0][name]);
    }
    // The two settings put the example into local mode with a JSON answer, which makes its output
    // comparable with that of --json.
    const ProgramResult example = CaptureProgram({cliente, library, path, "ModoOperacao=0", "TipoResposta=1"}, options);
    EXPECT_EQ(example.exit_code, plugin.exit_code) << example.errors;
    if (!failed) {
      std::map<std::string, std::string> without_package = Verdicts(plugin.output, false);
      // The example prints its totals after the answer. They are cut off at the last
      // "\nRejeições:", so that a finding that uses the word does not end the JSON too early.
      EXPECT_EQ(Verdicts(example.output.substr(0, example.output.rfind("\nRejeições:")), false), without_package);
    }
  }
  for (const auto& door : answers) {
    // Each name stands for a pair of files, one with the note alone and one, "-depois", where it
    // follows another note. The number says which note is meant. A verdict that depended on the
    // neighbour's period would differ between the two.
    for (const auto& [file, number] : {std::pair{"dia-impossivel", 2}, {"leiaute-999", 4}}) {
      const std::map<std::string, std::string>& alone = door.at(Concat(file, ".xml"));
      const std::string id = Concat("Nota ", test::NoteId({.number = number}));
      ASSERT_TRUE(alone.contains(id)) << file;
      EXPECT_EQ(door.at(Concat(file, "-depois.xml")).at(id), alone.at(id));
    }
    // The package name is empty, so the text ends right after the word: no package judged this
    // note.
    EXPECT_THAT(door.at("leiaute-999.xml").begin()->second, testing::EndsWith("\npacote "));
  }
}

// A note that is not XML is valid at no door, also one that escaping would mend, and a text of any length within the
// input's bound is parsed as the rest: the parser's own 10 MB bound of a text was told as a lack of memory. Every door
// gives the same reason, in our words, with the line of the file as the user wrote it.
TEST_F(LocalCommand, ANoteThatIsNotXmlIsValidAtNoDoor) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string note = test::UnsignedNote();
  const std::string cliente = folder.Install("cliente");
  const std::string library = test::StagePath("libkmrKestrumClientX.so");
  // Ten million characters, long enough to reach the parser's own bound. The closing tag in that
  // row is wrong, so the expected message proves that the parser got past the long text to the
  // real fault.
  const std::string long_text(10'000'000, 'x');
  // The note laid out as an editor would, one element a line, and cut inside natOp.
  const std::string laid_out = ReplaceAll(note, "><", ">\n<");
  // "<natOp>" has 7 characters, so adding 10 keeps three letters of its content, and the file ends
  // inside an element that is still open.
  const std::string cut = laid_out.substr(0, laid_out.find("<natOp>") + 10) + "\n";
  // Lines count from 1, so the result is one more than the number of line breaks before the tag.
  const auto line_of = [&](std::string_view tag) {
    return std::to_string(1 + std::count(laid_out.begin(), laid_out.begin() + laid_out.find(tag), '\n'));
  };
  // Where the fault is an unclosed or wrongly closed element, the line expected is the one on
  // which that element was opened. The row with a declaration in front expects one line more, and
  // its CRLF line ends must count once each. Some reasons stop before the line number, which
  // leaves it open.
  const std::pair<std::string, std::string> cases[] = {
      {Edited(note, "<natOp>", "<natOp>&undefinida;"), "A entidade &undefinida; não está definida (linha 1)"},
      {Edited(note, "<natOp>", "<natOp>A & B "), "Falta um nome depois de '<' ou '&'"},
      {Edited(Edited(note, "<natOp>", Concat("<natOp>", long_text)), "</natOp>", "</nat>"),
       "O elemento natOp, aberto na linha 1, é fechado por </nat> (linha 1)"},
      {cut, Concat("O elemento natOp não é fechado antes do fim do XML (linha ", line_of("<natOp>"), ")")},
      {Concat("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", ReplaceAll(cut, "\n", "\r\n")),
       Concat("O elemento natOp não é fechado antes do fim do XML (linha ",
              std::to_string(std::stoi(line_of("<natOp>")) + 1), ")")},
      {Edited(laid_out, "</natOp>", "</natOp>\n</ide>"),
       Concat("O elemento infNFe, aberto na linha ", line_of("<infNFe"), ", é fechado por </ide>")},
      {Edited(note, "<natOp>", "<x:natOp>"), "O prefixo x não foi declarado (linha 1)"},
      {Edited(note, "versao=\"4.00\"", "versao=4.00"), "O valor de um atributo deve vir entre aspas (linha 1)"},
  };
  for (const auto& [broken, reason] : cases) {
    const std::string file = folder.Write("nota.xml", broken);
    const ProgramResult plugin = Validate({file}, false);
    const ProgramResult local = Validate({file}, true);
    const ProgramResult example = CaptureProgram({cliente, library, file, "ModoOperacao=0"}, options);
    for (const ProgramResult* result : {&plugin, &local, &example}) {
      // A file that cannot be parsed counts as not judged, exit code 2, and is not reported as a
      // refused note.
      EXPECT_EQ(result->exit_code, 2) << reason << result->output;
      EXPECT_THAT(result->errors, HasSubstr(Concat("O XML é inválido. Erro: \"", reason))) << reason;
      EXPECT_TRUE(test::InOurWords(result->errors));
    }
  }
}

// Model 65 has an offline contingency of its own, tpEmis 9, which model 55 lacks.
TEST_F(LocalCommand, AnNfceInOfflineContingencyGetsAVerdictInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  // All three fields are given, emission type, start and a justification of sufficient length, so
  // the model is the one thing that decides between the two runs.
  const std::string contingencia =
      "tpEmis_B22=9\ndhCont_B28=2025-11-10T09:00:00-03:00\nxJust_B29=Sem acesso ao servidor da Sefaz";
  const std::string nfce =
      Edited(Edited(Example("nota.tx2"), "mod_B06=55", "mod_B06=65"), "tpEmis_B22=1", contingencia);
  for (const std::string_view modelo : {"65", "55"}) {
    const std::string file = folder.Write("offline.tx2", Edited(nfce, "mod_B06=65", Concat("mod_B06=", modelo)));
    const ProgramResult plugin = CaptureProgram({kestrum, "validar", file}, options);
    const ProgramResult local = CaptureProgram({kestrum, "validar", "--local", file}, options);
    for (const ProgramResult* result : {&plugin, &local}) {
      if (modelo == "65") {
        EXPECT_EQ(result->exit_code, 0) << result->output << result->errors;
        // The key is taken apart by position: 20 digits for state, month and CNPJ, then model 65,
        // 12 for series and number, the 9 of the emission type, and 9 for the code and the check
        // digit, 44 in all.
        EXPECT_THAT(result->output, testing::MatchesRegex("Nota NFe[0-9]{20}65[0-9]{12}9[0-9]{9}\nXML Válido\n"));
      } else {
        EXPECT_EQ(result->exit_code, 1) << result->output << result->errors;
        EXPECT_THAT(result->output,
                    HasSubstr("\nFalha de Esquema: Tipo de Emissão 9 é inválido. Utilize (1,2,3,4,5,6 ou 7)\n"));
      }
    }
  }
}

// Values of the lengths that the patterns of an NCM and a plate do not take fail in both modes, though xmllint, on the
// same library, takes them.
TEST_F(LocalCommand, AValueThatItsPatternRefusesFailsTheNoteInBothModes) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string note = Example("nota.xml");
  // The example is signed; it is cut before the signature and closed again, so that the edited
  // values cannot clash with an old signature.
  const std::string unsigned_note = Concat(note.substr(0, note.find("<Signature")), "</NFe>");
  const auto with_plate = [&](std::string_view plate) {
    return Edited(unsigned_note, "<modFrete>0</modFrete>",
                  Concat("<modFrete>0</modFrete><veicTransp><placa>", plate, "</placa><UF>PR</UF></veicTransp>"));
  };
  struct Case {
    std::string note;
    std::string failure;  // empty for a valid note
  };
  // The NCM has 9 digits where the pattern takes 2 or 8, and the first plate has 9 characters. The
  // last row is a plate of the accepted form, which shows that the added vehicle itself does no
  // harm.
  const Case cases[] = {
      {Edited(unsigned_note, "<NCM>11022000</NCM>", "<NCM>110220009</NCM>"),
       "Falha de Esquema: NFe/infNFe/det[2]/prod/NCM: o valor '110220009' não segue o padrão '[0-9]{2}|[0-9]{8}'"},
      {with_plate("AAAA11111"), "Falha de Esquema: NFe/infNFe/transp/veicTransp/placa: o valor 'AAAA11111' não segue"},
      {with_plate("ABC1D23"), ""},
  };
  const std::string xsd = test::SchemaPackage("pl_010c") + "/nfe_v4.00.xsd";
  for (const auto& [input, failure] : cases) {
    const std::string file = folder.Write("nota.xml", input);
    const ProgramResult plugin = CaptureProgram({kestrum, "validar", file}, options);
    const ProgramResult local = CaptureProgram({kestrum, "validar", "--local", file}, options);
    EXPECT_EQ(plugin.exit_code, failure.empty() ? 0 : 1) << plugin.output << plugin.errors;
    EXPECT_THAT(plugin.output, failure.empty() ? HasSubstr("\nXML Válido\n") : HasSubstr(Concat("\n", failure)));
    EXPECT_EQ(local.exit_code, plugin.exit_code) << local.errors;
    EXPECT_EQ(local.output, plugin.output);
    // Should this fail, the library has mended its counted repetitions itself.
    EXPECT_TRUE(test::XmllintValidates(test::SignNote(input), xsd)) << failure;
  }
}

// The notes' lines in an answer of the command (a blank line between notes) or of the C example (each line between
// "|" with its note's label in front, and the totals after the last), in the order of the notes.
std::vector<std::string> Blocks(std::string_view answer, bool example) {
  // Gives a list and not a map, because callers compare the place of a note in the file as well as
  // its text.
  std::vector<std::string> blocks;
  if (!example) {
    for (const std::string_view block : Split(answer, "\n\n"))
      if (!TrimView(block).empty()) blocks.emplace_back(TrimView(block));
    return blocks;
  }
  std::string label;
  // The cut after the last "|" drops the totals. Without any "|" the position is npos, and npos +
  // 1 is 0, so an answer with no notes gives an empty list.
  for (const std::string_view line : SplitLines(answer.substr(0, answer.rfind('|') + 1))) {
    const std::string_view own = line.substr(0, line.find('|', 1));
    if (!own.starts_with("|Nota")) continue;
    // The example repeats the label on each line of a note. Lines "|Nota A|e1|" and "|Nota A|e2|"
    // become the one block "|Nota A|e1||e2|". This joins just neighbouring lines, so two notes in
    // a row with the same label would melt into one.
    if (own == label)
      blocks.back() += line.substr(own.size());
    else
      blocks.emplace_back(line);
    label = own;
  }
  return blocks;
}

// Each note is judged as it was written, whoever signed it: what the validator adds to sign a note takes nothing from
// its verdict, and a fault of one note is its own finding, beside neighbours that keep theirs, at every door. The
// audit's side is AuditTest.EachNoteCountsAsItWasWritten.
TEST_F(LocalCommand, EachNoteIsJudgedAsItWasWrittenWhoeverSignedIt) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string cliente = folder.Install("cliente");
  const std::string library = test::StagePath("libkmrKestrumClientX.so");
  const std::string nfe_namespace = R"( xmlns="http://www.portalfiscal.inf.br/nfe")";
  const std::string note = test::UnsignedNote();
  const std::string id = test::NoteId();
  const std::string key = id.substr(3);
  // The edits are made before signing, so the signature fits the changed note and the finding can
  // come from the content alone.
  const auto with_ide = [&](std::string_view tp_emis, std::string_view more) {
    return test::SignNote(
        Edited(Edited(note, "<tpEmis>1<", Concat("<tpEmis>", tp_emis, "<")), "</verProc>", Concat("</verProc>", more)));
  };
  const std::string contingency = "<dhCont>2026-01-15T09:00:00-03:00</dhCont><xJust>Sem acesso ao servidor</xJust>";
  const std::string lot = R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><idLote>1</idLote>)";
  const std::string lot_xsi =
      R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" )"
      R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" versao="4.00"><idLote>1</idLote>)";
  // By default the note stands in an element without a namespace, so a note that declares none has
  // none. Rows that need the opposite give the lot as wrapper, whose default namespace the note
  // would otherwise inherit.
  struct Case {
    std::string name, note, finding;
    std::string start = "<lote>", end = "</lote>";  // what holds the note and its neighbours
    bool checks_signature = false;                  // local mode checks none
  };
  // Each row holds one fault and the text that must name it. In the last one the note itself is
  // correct, but the lot declares xsi around it: the namespaces in scope belong to what is signed,
  // and this signature was made without that one.
  const Case cases[] = {
      {"no namespace", Edited(note, nfe_namespace, ""), "Falha de Esquema: NFe: o esquema não declara este elemento"},
      {"empty namespace", Edited(note, nfe_namespace, " xmlns=\"\""),
       "Falha de Esquema: NFe: o esquema não declara este elemento", lot, "</enviNFe>"},
      {"another namespace", Edited(note, nfe_namespace, " xmlns=\"urn:outro\""),
       "Falha de Esquema: NFe: o esquema não declara este elemento", lot, "</enviNFe>"},
      {"element beside infNFe", Edited(note, "</infNFe>", "</infNFe><extra/>"),
       "Falha de Esquema: NFe/extra: elemento inesperado"},
      {"attribute of NFe", Edited(note, nfe_namespace, nfe_namespace + " foo=\"1\""),
       "Falha de Esquema: NFe/@foo: atributo não permitido"},
      {"Id without NFe", Edited(note, id, key),
       Concat("Falha de Esquema: NFe/infNFe/@Id: o valor '", key, "' não é do tipo exigido")},
      {"empty Id", Edited(note, id, ""), "Falha de Esquema: NFe/infNFe/@Id: o valor '' não é do tipo exigido"},
      {"Id of another length", Edited(note, id, "NFe1"),
       "Falha de Esquema: NFe/infNFe/@Id: o valor 'NFe1' não segue o padrão"},
      {"557 signed by its issuer", with_ide("5", ""),
       "Rejeição[557]: A Justificativa de entrada em contingência deve ser informada"},
      {"556 signed by its issuer", with_ide("1", contingency), "Rejeição[556]: Justificativa de entrada"},
      {"model 55 in offline contingency", with_ide("9", contingency),
       "Falha de Esquema: Tipo de Emissão 9 é inválido. Utilize (1,2,3,4,5,6 ou 7)"},
      {"signed without the lot's declarations", test::SignedNote(), "Assinatura inválida", lot_xsi, "</enviNFe>", true},
  };
  const std::string neighbours[] = {test::UnsignedNote({.number = 2}), test::UnsignedNote({.number = 3})};

  struct Door {
    std::string name;
    bool example;
    std::function<ProgramResult(const std::string& file)> validate;
  };
  const std::vector<Door> doors = {
      {"plug-in", false, [&](const std::string& file) { return Validate({file}, false); }},
      {"local", false, [&](const std::string& file) { return Validate({file}, true); }},
      {"C example", true,
       [&](const std::string& file) {
         return CaptureProgram({cliente, library, file, "ModoOperacao=0"}, options);
       }},
  };

  for (const Case& row : cases) {
    // The same wrapper is used for one note and for three, so that lone and joint verdicts differ
    // in nothing but the neighbours.
    const auto file_of = [&](std::span<const std::string> notes) {
      return Concat(row.start, Join(notes, ""), row.end);
    };
    // Each note alone, at each door.
    std::map<std::string, std::vector<std::string>> alone;  // by door: the faulty note's block, then its neighbours'
    for (const std::string& each : {row.note, neighbours[0], neighbours[1]}) {
      const std::string file = folder.Write("nota.xml", file_of({&each, 1}));
      for (const Door& door : doors) {
        const ProgramResult result = door.validate(file);
        const std::vector<std::string> blocks = Blocks(result.output, door.example);
        // The lists filled here are read by position later, with the faulty note at 0 and the
        // neighbours at 1 and 2, so a missing block must end the test at once.
        ASSERT_EQ(blocks.size(), 1u) << row.name << " " << door.name << result.output << result.errors;
        alone[door.name].push_back(blocks[0]);
      }
    }
    for (const Door& door : doors) {
      const std::string& faulty = alone[door.name][0];
      // The signature row is checked for its finding at the plug-in alone. The comparison in
      // threes below still covers it at all doors.
      if (door.name != "plug-in" && row.checks_signature) continue;
      EXPECT_THAT(faulty, AllOf(HasSubstr(row.finding), Not(HasSubstr("XML Válido")))) << row.name << door.name;
    }

    // First, middle and last of three, with the neighbours' blocks as they are alone.
    for (std::size_t place = 0; place < 3; ++place) {
      std::vector<std::string> notes(neighbours, neighbours + 2);
      notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(place), row.note);
      const std::string file = folder.Write("lote.xml", file_of(notes));
      for (const Door& door : doors) {
        const ProgramResult result = door.validate(file);
        std::vector<std::string> blocks = Blocks(result.output, door.example);
        ASSERT_EQ(blocks.size(), 3u) << row.name << place << door.name << result.output << result.errors;
        const std::string faulty = blocks[place];
        // With the faulty block taken out, what is left are the neighbours in their own order,
        // ready to be compared with entries 1 and 2 of the lone verdicts.
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(place));
        EXPECT_EQ(faulty, alone[door.name][0]) << row.name << place << door.name;
        EXPECT_EQ(blocks, std::vector(alone[door.name].begin() + 1, alone[door.name].end()))
            << row.name << place << door.name;
      }
    }
  }
}

// A file holds as many notes as its bound lets it, and each gets its verdict in both modes: the validator signs any
// number, where a lot that the tax authority takes holds 50 at most.
TEST_F(LocalCommand, AFileOfAnyNumberOfUnsignedNotesGetsAVerdictForEach) {
  folder.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string tx2 = Example("nota.tx2");
  const std::string tx2_note = tx2.substr(tx2.find("INCLUIR"));
  // The first count is one above the 50 of a lot, the next goes past twice that number, and the
  // last is large enough to show any bound of a few hundred.
  for (const int count : {51, 120, 500}) {
    // The TX2 text starts with the lines before INCLUIR, once for the file, and the loop appends
    // notes without them. The numbers run from 1 to count, so no two notes share a key.
    std::string xml, text = tx2.substr(0, tx2.find("INCLUIR"));
    for (int k = 1; k <= count; ++k) {
      xml += test::UnsignedNote({.number = k});
      text += Edited(tx2_note, "nNF_B08=1042", Format("nNF_B08=%d", k));
    }
    const std::string files[] = {
        folder.Write("lote.xml", Concat(R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">)",
                                        "<idLote>1</idLote>", xml, "</enviNFe>")),
        folder.Write("lote.tx2", text)};
    for (const std::string& file : files) {
      if (count == 500 && file.ends_with(".tx2")) continue;  // 120 show it, and a converted note costs more
      for (const bool local : {false, true}) {
        const ProgramResult result = Validate({file}, local);
        EXPECT_EQ(result.exit_code, 0) << file << local << result.errors;
        // The count must be exact: a lower one means notes passed over, for instance beyond a
        // first lot, even when the exit code is 0.
        EXPECT_EQ(CountOccurrences(result.output, "\nXML Válido\n"), static_cast<std::size_t>(count))
            << file << local << result.errors;
      }
    }
  }
}

}  // namespace
}  // namespace kmr::control
