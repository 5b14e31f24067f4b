#include <gmock/gmock.h>

#include <future>

#include "platform/crypto/Certificate.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Judges.h"
#include "tests/support/Notes.h"
#include "tests/support/ServiceHost.h"

namespace kmr::host {
namespace {

using namespace platform;
using namespace std::string_literals;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// Runs the real command, installed in a temporary folder, from the folder of the examples.
class CommandTest : public testing::Test {
 protected:
  CommandTest() {
    folder_.Install("kestrum");
    folder_.Link("libkmrKestrumClientX.so", test::StagePath("libkmrKestrumClientX.so"));
  }

  ProgramResult Run(std::vector<std::string> arguments, std::string input = {}) const {
    arguments.insert(arguments.begin(), folder_.Path("kestrum"));
    return CaptureProgram(arguments, {.input = std::move(input),
                                      .folder = test::SourcePath("examples"),
                                      .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
  }

  test::ServiceFolder folder_;
};

TEST_F(CommandTest, TheExamplesGetTheirVerdictsFromTwoProcessesAtOnce) {
  auto other = std::async(std::launch::async, [&] { return Run({"validar", "nota-rejeitada.xml"}); });
  const ProgramResult valid = Run({"validar", "nota.xml"});
  EXPECT_EQ(valid.exit_code, 0) << valid.errors;
  EXPECT_THAT(valid.output, testing::MatchesRegex("Nota NFe[0-9]{44}\nXML Válido\n"));
  EXPECT_TRUE(test::XmlsecVerifies(ReadFile(test::SourcePath("examples/nota.xml"))));

  const ProgramResult rejected = other.get();
  EXPECT_EQ(rejected.exit_code, 1) << rejected.errors;
  EXPECT_THAT(rejected.output,
              AllOf(HasSubstr("\nFalha de Esquema: "), HasSubstr("\nRejeição[483]: "), Not(HasSubstr("Assinatura"))));
}

TEST_F(CommandTest, TextAndUnsignedXmlAreConvertedSignedAndFoundValid) {
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string note = ReadFile(test::SourcePath("examples/nota.xml"));
  const std::string signature = Concat("<Signature", Between(note, "<Signature", "</Signature>"), "</Signature>");
  const std::string unsigned_note = ReplaceAll(ReplaceAll(note, signature, ""), "><", ">\r\n  <");
  for (const std::string& file : {"nota.tx2"s, "nota.rec"s, folder_.Write("unsigned.xml", unsigned_note)}) {
    const ProgramResult result = Run({"validar", file});
    EXPECT_EQ(result.exit_code, 0) << file << result.errors;
    EXPECT_THAT(result.output, testing::MatchesRegex("Nota NFe[0-9]{44}\nXML Válido\n"));
  }
}

TEST_F(CommandTest, AValueCutToFitItsFieldFailsTheNote) {
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  for (const auto& [tx2, failure] : test::ValuesTooLong()) {
    const ProgramResult result = Run({"validar", folder_.Write("cut.tx2", tx2)});
    EXPECT_EQ(result.exit_code, 1) << failure << result.errors;
    EXPECT_THAT(result.output, AllOf(HasSubstr(Concat("\n", failure, "\n")), Not(HasSubstr("XML Válido"))));
  }
}

TEST_F(CommandTest, ABadFileDoesNotStopThoseAfterIt) {
  const std::string note = ReadFile(test::SourcePath("examples/nota.xml"));
  const ProgramResult result =
      Run({"validar", "--json", "missing.xml", folder_.Write("empty.xml", ""), folder_.Write("junk", "\x01\xFF\xFE<"),
           folder_.Write("none.xml", "<a versao='4.00'><dhEmi>2026-01-15</dhEmi><Signature/></a>"),
           folder_.Write("ansi.xml", Utf8ToAnsi(note)), "-"},
          Concat(kUtf8Bom, note));
  EXPECT_EQ(result.exit_code, 2);
  std::vector<std::string> verdicts;
  for (const std::string_view line : SplitLines(result.output)) {
    const Json answer = Json::Parse(line);
    verdicts.push_back(answer["result"].Text() + answer["notas"][0]["valido"].Text());
  }
  // The note in Windows-1252 that declares UTF-8 is judged, and rejected for it.
  EXPECT_THAT(verdicts, testing::ElementsAre("false", "false", "false", "false", "", "XML Válido"));
  EXPECT_THAT(result.errors,
              AllOf(HasSubstr("kestrum: missing.xml: "), HasSubstr("empty.xml: Campo xml deve ser informado")));
}

TEST_F(CommandTest, ADatabaseThatIsDownIsNamedAsTheCause) {
  EXPECT_EQ(Run({"configurar", "--banco"}, "127.0.0.1/1:kestrum\nana\nsegredo\n").exit_code, 0);
  const ProgramResult result = Run({"validar", "nota.xml"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_THAT(result.errors, AllOf(testing::ContainsRegex("causa: .*127.0.0.1"), Not(HasSubstr("segredo"))));
}

TEST_F(CommandTest, ARequestTakesValuesAndFilesAndRefusesWhatItsRecordCannotHold) {
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    const char* text;
  } cases[] = {
      {{"requisicao", "kmrkestrumlote", "xml=@nota.xml"}, 0, "VALID&kmrDlmt;XML Válido\n"},
      {{"requisicao", "kmrkestrumlote"}, 2, R"({"result":"false","mensagem":"Campo xml deve ser informado"})"},
      {{"requisicao", "kmrkestrumlote", "xlm=1"}, 2, "não tem o campo xlm"},
      {{"requisicao", "kmrkestrumlote", "xml"}, 2, "NOME=VALOR"},
      {{"requisicao", "kmradicionarregrabd", "handletipo=um"}, 2, "deve ser um número inteiro"},
      {{"requisicao", "nada"}, 2, "não existe"},
      {{"validar"}, 2, "ARQUIVO"},
      {{"--help"}, 0, "  kmrcriarscripts\n"},
  };
  for (const auto& [arguments, exit_code, text] : cases) {
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.exit_code, exit_code) << text;
    EXPECT_THAT(result.output + result.errors, HasSubstr(text));
  }
}

TEST_F(CommandTest, TheHelpLinesUpItsDescriptionsAfterAnAccentedName) {
  const std::string help = Run({"--help"}).output;
  std::vector<std::size_t> columns;
  for (const std::string_view description : {"Responde em JSON", "Grava também o relatório"}) {
    const std::size_t at = help.find(description);
    ASSERT_NE(at, kNotFound) << description;
    columns.push_back(Length(help.substr(0, at)) - Length(help.substr(0, help.rfind('\n', at) + 1)));
  }
  EXPECT_EQ(columns[0], columns[1]) << help;
}

TEST_F(CommandTest, EveryProgramFailsWithTwoWhenItsOutputCannotBeWritten) {
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string to_full_disk = R"(exec "$@" > /dev/full)";
  const std::vector<std::vector<std::string>> commands = {
      {"sh", "-c", to_full_disk, "sh", folder_.Path("kestrum"), "validar", "nota.xml"},
      {"sh", "-c", to_full_disk, "sh", folder_.Install("converter"), "tx2", "pl_010c", "nota.tx2"},
      {folder_.Install("danfe"), "nota-autorizada.xml", "/dev/full"},
      {"sh", "-c", to_full_disk, "sh", folder_.Path("kestrum"), "--help"},
  };
  for (const std::vector<std::string>& command : commands) {
    const ProgramResult result = CaptureProgram(
        command, {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    EXPECT_EQ(result.exit_code, 2) << command[command.size() - 3];
    EXPECT_THAT(result.errors,
                testing::ContainsRegex("^(kestrum|converter|danfe): (.+: )?Não foi possível (escrever|gravar)"));
  }
}

// A closed stream would be taken by the next file opened, such as one of the database engine's, which would get the
// answer.
TEST_F(CommandTest, AClosedOutputIsAFailedWriteAndNoFileGetsWhatWasMeantForIt) {
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  const std::string kestrum = folder_.Path("kestrum");
  const struct {
    std::vector<std::string> command;
    std::string closed;
  } cases[] = {
      {{kestrum, "validar", "nota.xml"}, ">&-"},
      {{kestrum, "validar", "nota.xml"}, "<&- >&- 2>&-"},
      {{kestrum, "requisicao", "kmrkestrumlote", "XML=@nota.xml"}, ">&-"},
      {{kestrum, "--help"}, ">&-"},
      {{folder_.Install("converter"), "tx2", "pl_010c", "nota.tx2"}, ">&-"},
  };
  for (const auto& [command, closed] : cases) {
    std::vector<std::string> shell = {"sh", "-c", Concat(R"(exec "$@" )", closed), "sh"};
    shell.insert(shell.end(), command.begin(), command.end());
    const ProgramResult result = CaptureProgram(
        shell, {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    EXPECT_EQ(result.exit_code, 2) << command[1] << " " << closed;
    if (!Contains(closed, "2>&-")) {
      EXPECT_THAT(result.errors, HasSubstr("Não foi possível escrever na saída padrão."));
    }
  }
  for (const std::string& file : test::WalkFiles(folder_.Path(""))) {
    if (!Contains(file, "/Log")) {
      EXPECT_THAT(ReadFile(file), Not(HasSubstr("XML Válido"))) << file;
    }
  }
}

TEST_F(CommandTest, TheArgumentsAndTheHelpAreInOurWords) {
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    const char* text;
  } cases[] = {
      {{"validr", "nota.xml"}, 2, "kestrum: \"validr\" não é um subcomando; use um destes: validar, requisicao"},
      {{}, 2, "kestrum: Falta o subcomando"},
      {{"validar", "--bogus", "nota.xml"}, 2, "kestrum: Argumento desconhecido: --bogus. \"kestrum --help\" mostra"},
      {{"validar"}, 2, "kestrum: Falta ARQUIVO."},
      {{"validar", "nota.xml", "--html"}, 2, "kestrum: Falta o valor de --html."},
      {{"validar", "--html", "a", "--html", "b", "nota.xml"}, 2, "kestrum: --html aceita um só valor."},
      {{"validar", "--json=x", "nota.xml"}, 2, "kestrum: --json não aceita o valor \"x\"."},
      {{"configurar", "--banco", "--email"}, 2, "kestrum: --banco e --email não podem ser usados juntos."},
      {{"--help"}, 0, "Uso: kestrum [OPÇÕES] SUBCOMANDO\n"},
  };
  for (const auto& [arguments, exit_code, text] : cases) {
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.exit_code, exit_code) << text;
    EXPECT_THAT(result.output + result.errors, HasSubstr(text));
    for (const char* english :
         {"required", "REQUIRED", "Usage", "Excludes", "expected", "TEXT", "Options", "Subcommand"})
      EXPECT_THAT(result.output + result.errors, Not(HasSubstr(english))) << text;
  }
}

// Each installer answers for its arguments before it installs anything.
TEST_F(CommandTest, TheInstallersAnswerTheirHelpAndRefuseWhatTheyDoNotKnow) {
  for (const char* program : {"kestrum-control", "kestrum-database"}) {
    const std::string path = folder_.Install(program);
    const std::vector<std::string> before = test::WalkFiles(folder_.Path(""));
    const ProgramResult help = CaptureProgram({path, "--help"});
    EXPECT_EQ(help.exit_code, 0) << program;
    EXPECT_THAT(help.output, HasSubstr(Concat("Uso: ", program, " [OPÇÕES]")));
    const ProgramResult unknown = CaptureProgram({path, "--bogus"});
    EXPECT_EQ(unknown.exit_code, 2) << program;
    EXPECT_THAT(unknown.errors, HasSubstr(Concat(program, ": Argumento desconhecido: --bogus.")));
    EXPECT_EQ(test::WalkFiles(folder_.Path("")), before) << program;
  }
}

TEST_F(CommandTest, TheSystemsFailuresAreNamedInOurWords) {
  const struct {
    std::vector<std::string> command;
    const char* text;
  } cases[] = {
      {{folder_.Path("kestrum"), "validar", "missing.xml"}, "missing.xml\": o arquivo ou a pasta não existe"},
      {{folder_.Path("kestrum"), "validar", "."}, "é uma pasta"},
      {{folder_.Install("danfe"), "nota-autorizada.xml", "/dev/full"}, "o disco está cheio"},
  };
  for (const auto& [command, text] : cases) {
    const ProgramResult result = CaptureProgram(command, {.folder = test::SourcePath("examples")});
    EXPECT_EQ(result.exit_code, 2) << text;
    EXPECT_THAT(result.errors, HasSubstr(text));
  }
}

TEST_F(CommandTest, TheDanfeRefusesAnOutputWhoseNameSaysNoFormatOfItsOwn) {
  const std::string danfe = folder_.Install("danfe");
  for (const std::string target : {"saida.txt", "-"}) {
    const ProgramResult result =
        CaptureProgram({danfe, test::SourcePath("examples/nota-autorizada.xml"), target}, {.folder = folder_.Path("")});
    EXPECT_EQ(result.exit_code, 2) << target;
    EXPECT_THAT(result.errors, HasSubstr("a saída deve ser um arquivo .pdf ou .html: " + target));
    EXPECT_FALSE(FileExists(folder_.Path(target))) << target;
  }
}

// Some 20 MB whose tree takes some 700 MB, far more than the command needs to start.
TEST_F(CommandTest, ALackOfMemoryWhileParsingIsAFailureInOurWords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the cap";
#endif
  std::string elements;
  for (int i = 0; i < 5'000'000; ++i) elements += "<b/>";
  const std::string batch = folder_.Write(
      "lote.xml", Concat(R"(<?xml version="1.0"?><NFe><infNFe versao="4.00">)", elements, "</infNFe></NFe>"));
  for (const char* format : {"--json", "-"}) {
    std::vector<std::string> command = {
        "sh",  "-c",      R"(ulimit -v 500000 && exec "$@")", "sh", folder_.Path("kestrum"), "validar", format,
        batch, "nota.xml"};
    if (format == "-"s) command.erase(command.begin() + 6);
    const ProgramResult result = CaptureProgram(
        command, {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    EXPECT_EQ(result.exit_code, 2) << format << result.errors;
    EXPECT_THAT(result.errors, AllOf(HasSubstr("lote.xml: Não há memória suficiente."), Not(HasSubstr("bad_alloc"))))
        << format;
    // The memory is given back, and the next file is judged.
    EXPECT_THAT(result.output, HasSubstr("XML Válido")) << format;
  }
}

// Below the lowest limit, the dynamic loader cannot map the program's libraries, and says so in its own words.
TEST_F(CommandTest, UnderEveryMemoryLimitEachCommandAnswersInPortuguese) {
  const struct {
    std::string name;
    std::vector<std::string> command;
  } commands[] = {
      {"validar", {folder_.Path("kestrum"), "validar", "nota.xml"}},
      {"kmrlistarregras", {folder_.Path("kestrum"), "requisicao", "kmrlistarregras", "Login=demo"}},
      {"danfe", {folder_.Install("danfe"), "nota-autorizada.xml", folder_.Path("danfe.pdf")}},
  };
  const RunOptions options = {.folder = test::SourcePath("examples"),
                              .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}};
  // Started here without a limit, so that none of the runs below starts the database server.
  ASSERT_EQ(Run({"requisicao", "kmrlistarregras", "Login=demo"}).exit_code, 0);

  std::vector<int> limits;
  for (int megabytes = 20; megabytes < 300; megabytes += 10) limits.push_back(megabytes);
  for (int megabytes = 300; megabytes <= 1000; megabytes += 100) limits.push_back(megabytes);
  static const Regex kEnglish(R"(\b(terminate|what\(\)|error|failed|cannot|unable|memory|Resource|unavailable)\b)");
  for (const auto& [name, command] : commands) {
    bool loaded = false;
    for (const int megabytes : limits) {
      std::vector<std::string> capped = {"sh", "-c", R"(ulimit -v "$0" && exec "$@")", std::to_string(megabytes << 10)};
      capped.insert(capped.end(), command.begin(), command.end());
      const ProgramResult result = CaptureProgram(capped, options);
      if (!loaded && result.exit_code == 127) continue;
      loaded = true;
      const std::string said = result.output + result.errors;
      EXPECT_THAT(result.exit_code, testing::AnyOf(0, 1, 2)) << name << " at " << megabytes << " MB: " << said;
      EXPECT_FALSE(kEnglish.IsMatch(said)) << name << " at " << megabytes << " MB: " << said;
    }
    EXPECT_TRUE(loaded) << name;
  }
}

// A small bound stands for the default one, which only /dev/zero passes here.
TEST_F(CommandTest, AnInputPastTheBoundIsRefusedAtEveryDoorBeforeItIsRead) {
  const std::string note = ReadFile(test::SourcePath("examples/nota.xml"));
  const std::string large = folder_.Write("grande.xml", note + std::string(1024 * 1024, ' '));
  const std::string bound = "passa do limite de 1 MB da entrada (KESTRUM_MAX_INPUT_MB).";
  const struct {
    std::vector<std::string> arguments;
    std::string input;
  } doors[] = {
      {{"validar", large}, {}},
      {{"validar", "--local", large}, {}},
      {{"validar", "-"}, ReadFile(large)},
      {{"requisicao", "kmrkestrumlote", "XML=@" + large}, {}},
  };
  for (const auto& [arguments, input] : doors) {
    std::vector<std::string> command = {folder_.Path("kestrum")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramResult result =
        CaptureProgram(command, {.input = input,
                                 .folder = test::SourcePath("examples"),
                                 .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile(), "KESTRUM_MAX_INPUT_MB=1"}});
    EXPECT_EQ(result.exit_code, 2) << arguments[1];
    EXPECT_THAT(result.errors, HasSubstr(bound)) << arguments[1];
  }

  const ProgramResult zeros = Run({"validar", "/dev/zero"});
  EXPECT_EQ(zeros.exit_code, 2);
  EXPECT_THAT(zeros.errors, HasSubstr("O arquivo /dev/zero passa do limite de 64 MB da entrada"));
  for (const char* bad : {"0", "2048", "x"}) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"validar", "nota.xml"}, {"requisicao", "kmrkestrumlote", "XML=<a/>"}}) {
      std::vector<std::string> command = {folder_.Path("kestrum")};
      command.insert(command.end(), arguments.begin(), arguments.end());
      const ProgramResult result = CaptureProgram(
          command, {.folder = test::SourcePath("examples"), .environment = {Concat("KESTRUM_MAX_INPUT_MB=", bad)}});
      EXPECT_EQ(result.exit_code, 2) << arguments[0] << bad;
      EXPECT_THAT(result.errors, HasSubstr("KESTRUM_MAX_INPUT_MB deve ser um número inteiro de megabytes, de 1 a 2047"))
          << arguments[0] << bad;
    }
  }
}

TEST_F(CommandTest, ConfiguringSavesTheAnswersUnlessARequiredOneIsBlank) {
  const std::string before = folder_.Read("Plugins/KestrumNFE/config.ini");
  const ProgramResult refused = Run({"configurar"}, "-\n");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_THAT(refused.errors, HasSubstr("PathXsd é obrigatório"));
  EXPECT_EQ(folder_.Read("Plugins/KestrumNFE/config.ini"), before);

  EXPECT_EQ(Run({"configurar"}, "-\n/srv/xsd" + std::string(20, '\n') + "segredo\n").exit_code, 0);
  EXPECT_THAT(Run({"configurar"}).output, AllOf(HasSubstr("Caminho XSD * (PathXsd) [/srv/xsd]"),
                                                HasSubstr("(SenhaAuditoria) [********]"), Not(HasSubstr("segredo"))));

  EXPECT_EQ(Run({"configurar", "--email"}, "\nsmtp.example\n\n\nana\nsegredo\n").exit_code, 0);
  EXPECT_THAT(folder_.Read("Plugins/Email/config.ini"),
              AllOf(HasSubstr("Servidor=smtp.example"), testing::ContainsRegex("Senha=[[:graph:]]"),
                    Not(HasSubstr("segredo"))));
}

}  // namespace
}  // namespace kmr::host
