#include <gmock/gmock.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "platform/crypto/Certificate.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "tests/support/Archives.h"
#include "tests/support/Firebird.h"
#include "tests/support/Folders.h"
#include "tests/support/Judges.h"
#include "tests/support/Notes.h"
#include "tests/support/ServiceHost.h"

namespace kmr::host {
namespace {

using namespace platform;
using namespace std::string_literals;
using namespace std::chrono_literals;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

std::string Batch(int notes) {
  std::string batch;
  for (int number = 1; number <= notes; ++number) batch += test::SignedNote({.number = number});
  return batch;
}

// What of the process `process` is outside `folder`: its descriptors other than sockets and the null device, and
// the variables of its environment that the command was given.
std::vector<std::string> Foreign(int process, std::string_view folder) {
  std::vector<std::string> foreign;
  const std::string own = Format("/proc/%s/", std::to_string(process));
  for (const auto& descriptor : std::filesystem::directory_iterator(own + "fd")) {
    std::error_code gone;
    const std::string target = std::filesystem::read_symlink(descriptor.path(), gone).native();
    if (!gone && !target.starts_with("socket:") && target != "/dev/null" && !target.starts_with(folder))
      foreign.push_back(descriptor.path().filename().native() + " -> " + target);
  }
  const std::string environment = ReadFile(own + "environ");
  for (const std::string_view variable : Split(environment, std::string_view("\0", 1)))
    if (variable.starts_with("KESTRUM_")) foreign.emplace_back(variable);
  return foreign;
}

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

  // Saves a rule of that name for the example's user and product.
  ProgramResult SaveRule(const std::string& name) const {
    return Run({"requisicao", "kmradicionarregrabd", "Login=demo", "CodProduto=1", "identificador=" + name,
                "mensagemregra=Cara", "regradevalidacao=O limite é 100", "iniciovigencia=01/02/2020", "handletipo=1",
                "handlestatus=1", "handleestagio=1",
                R"(expressao={"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":"100",)"
                R"("operadorlogico":"undefined"}]})"});
  }

  // What local mode needs: its settings, its certificate and a copy of the rules.
  void InstallLocalMode() const {
    const ProgramResult control = CaptureProgram(
        {folder_.Install("kestrum-control")},
        {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    ASSERT_EQ(control.exit_code, 0) << control.output << control.errors;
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

// Several files end with a count of what became of them, and show their progress while they last, on the standard error
// alone and only when it is a terminal: the answers do not change.
TEST_F(CommandTest, SeveralFilesEndWithACountAndShowTheirProgressOnATerminal) {
  const std::vector<std::string> files = {"nota.xml", "nota-rejeitada.xml", "missing.xml"};
  const char* const count = "kestrum: 3 arquivos: 1 válido, 1 rejeitado, 1 com falha.\n";
  for (const bool json : {false, true}) {
    std::vector<std::string> arguments = {"validar"};
    if (json) arguments.emplace_back("--json");
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ProgramResult piped = Run(arguments);
    EXPECT_EQ(piped.exit_code, 2);
    EXPECT_THAT(piped.errors, testing::EndsWith(count)) << json;
    EXPECT_THAT(piped.errors, Not(HasSubstr("\r"))) << json;
    EXPECT_THAT(piped.output, Not(HasSubstr("arquivos"))) << json;

    // script(1) gives the command a terminal, and keeps what it shows; the answers go to a file.
    const std::string answers = folder_.Path("respostas.txt");
    const ProgramResult shown = CaptureProgram(
        {"script", "-qec", Concat(folder_.Path("kestrum"), " ", Join(arguments, " "), " >", answers), "/dev/null"},
        {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    EXPECT_EQ(shown.exit_code, 2) << shown.output;
    EXPECT_THAT(shown.output, AllOf(HasSubstr("\rkestrum: 1 de 3 arquivos"), HasSubstr("kestrum: 3 arquivos: ")));
    EXPECT_EQ(ReadFile(answers), piped.output) << json;
  }

  // So does an audit.
  const std::string zip = folder_.Write(
      "arquivosbinario/lote.zip", test::Zip({{"a.xml", ReadFile(test::SourcePath("examples/nota.xml"))},
                                             {"b.xml", ReadFile(test::SourcePath("examples/nota-rejeitada.xml"))}}));
  ASSERT_EQ(Run({"requisicao", "kmrdescompactararquivo", "path=" + zip}).exit_code, 0);
  const ProgramResult audit =
      CaptureProgram({"script", "-qec",
                      Concat(folder_.Path("kestrum"), " requisicao kmrgerarrelatorio filename=", zip,
                             " email=f@example.com hostgui=https://example.com"),
                      "/dev/null"},
                     {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
  EXPECT_THAT(audit.output, HasSubstr("\rkestrum: 0 de 2 arquivos auditados"));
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
      {{"validar", "--help"}, 0, "Opções:\n  -h,--help"},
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
    EXPECT_THAT(help.output, Not(HasSubstr("Options"))) << program;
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

// The DANFE NFC-e is not printed, and the NF-e's form is no stand-in for it: an authorised NFC-e gets no file.
TEST_F(CommandTest, TheDanfeRefusesAnNfce) {
  const std::string note = ReadFile(test::SourcePath("examples/nota-autorizada.xml"));
  const std::string nfce =
      folder_.Write("nfce.xml", ReplaceAll(ReplaceAll(note, "<mod>55</mod>", "<mod>65</mod>"), "</infNFe>",
                                           "</infNFe><infNFeSupl><qrCode>https://example.com/qr?p=1</qrCode>"
                                           "<urlChave>https://example.com</urlChave></infNFeSupl>"));
  const ProgramResult result =
      CaptureProgram({folder_.Install("danfe"), nfce, "danfe.pdf"}, {.folder = folder_.Path("")});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_THAT(result.errors, HasSubstr("é uma NFC-e (modelo 65), e o DANFE NFC-e não é impresso."));
  EXPECT_FALSE(FileExists(folder_.Path("danfe.pdf")));
}

// The server that a command starts owes it nothing, and neither does its keeper: not its streams, environment,
// preloaded libraries or working folder, nor a cap that it ran under, which no server keeps serving the installation
// under once a command without it comes. The installation then serves as before.
TEST_F(CommandTest, TheDatabaseServerHoldsNothingOfTheCommandThatStartedIt) {
  constexpr int kNotes = 2000;
  const std::string batch = folder_.Write("lote.xml", Batch(kNotes));
  const auto capped = [](int server) {
    return !ContainsText(ReadFile(Format("/proc/%s/limits", std::to_string(server))),
                         "Max address space         unlimited");
  };
  const std::string preloaded = "libz.so.1";
  for (const std::string& starter : {"ulimit -v 400000"s, "exec <&- >&- 2>&-"s, "export LD_PRELOAD=" + preloaded}) {
    const bool capping = starter.starts_with("ulimit");
#if defined(__SANITIZE_ADDRESS__)
    if (capping || starter.starts_with("export")) continue;  // the sanitizer reserves more, and comes first
#endif
    StopLocalServer();
    CaptureProgram({"sh", "-c", starter + R"( && exec "$@")", "sh", folder_.Path("kestrum"), "validar", "nota.xml"},
                   {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    const std::optional<int> server = LocalServerProcess();
    ASSERT_TRUE(server) << starter;
    EXPECT_EQ(capped(*server), capping) << starter;
    const std::string keeper(Split(ReadFile(Format("/proc/%s/stat", std::to_string(*server))), " ").at(3));
    for (const std::string& process : {std::to_string(*server), keeper}) {
      EXPECT_THAT(Foreign(std::stoi(process), folder_.Path()), testing::IsEmpty()) << starter;
      EXPECT_THAT(ReadFile("/proc/" + process + "/maps"), Not(HasSubstr(preloaded))) << starter;
    }
    EXPECT_EQ(ReadFile("/proc/" + keeper + "/environ"), ReadFile(Format("/proc/%s/environ", std::to_string(*server))));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + keeper + "/cwd"), folder_.Path("firebird/server"));

    const ProgramResult one = Run({"validar", "nota.xml"});
    EXPECT_EQ(one.exit_code, 0) << starter << one.errors;
    const ProgramResult all = Run({"validar", batch});
    EXPECT_EQ(all.exit_code, 0) << starter << all.errors;
    EXPECT_EQ(Split(all.output, "XML Válido\n").size(), kNotes + 1) << starter;
    const std::optional<int> serving = LocalServerProcess();
    ASSERT_TRUE(serving) << starter;
    EXPECT_FALSE(capped(*serving)) << starter;
  }
}

// The server's own ends of its connections on loopback that are open, or whose client has gone and which it has not yet
// closed (ESTABLISHED and CLOSE_WAIT in the kernel's table).
int ServerSocketsInUse(int port) {
  char own[8];
  std::snprintf(own, sizeof own, ":%04X", port);
  int in_use = 0;
  const std::string table = ReadFile("/proc/net/tcp");
  for (const std::string_view line : SplitLines(table)) {
    const std::vector<std::string_view> fields = Split(TrimView(line), " ");
    if (fields.size() > 3 && fields[1].ends_with(own) && (fields[3] == "01" || fields[3] == "08")) ++in_use;
  }
  return in_use;
}

// A command leaves its connection for the server to close as the process ends: the server closes each one, and none
// piles up, while the commands get their verdicts as before.
TEST_F(CommandTest, TheServerClosesTheConnectionsThatCommandsLeave) {
  for (int command = 0; command < 8; ++command) {
    const ProgramResult validated = Run({"validar", "nota.xml"});
    ASSERT_EQ(validated.exit_code, 0) << validated.errors;
  }
  const int port = test::LocalServerPort();
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (ServerSocketsInUse(port) > 0 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ServerSocketsInUse(port), 0);
}

// Commands under a cap and without one, at once and in turn: each is served by a server whose limits are at least its
// own, and none fails. A server capped by one is replaced once the calls under way on it are done.
TEST_F(CommandTest, EveryCommandIsServedByAServerWithLimitsAtLeastItsOwn) {
  const std::string batch = folder_.Write("lote.xml", Batch(2000));
  const auto run = [&](const std::string& cap, std::vector<std::string> command) {
    command.insert(command.begin(), folder_.Path("kestrum"));
    if (!cap.empty()) command.insert(command.begin(), {"sh", "-c", cap + R"( && exec "$@")", "sh"});
    return CaptureProgram(
        command, {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
  };
  const struct {
    std::string cap;
    std::vector<std::string> command;
  } loops[] = {
#if !defined(__SANITIZE_ADDRESS__)
    {"ulimit -v 1500000", {"validar", "nota.xml"}},
    {"ulimit -v 1500000", {"validar", batch}},
    {"ulimit -v 1500000", {"requisicao", "kmrlistarregras", "Login=demo"}},
#endif
    {"ulimit -n 64", {"validar", "nota.xml"}},
    {"", {"validar", "nota.xml"}},
    {"", {"requisicao", "kmrlistarregras", "Login=demo"}},
  };
  const auto end = std::chrono::steady_clock::now() + 40s;
  std::vector<std::future<std::pair<int, std::string>>> ran;
  for (const auto& loop : loops) {
    ran.push_back(std::async(std::launch::async, [&] {
      int commands = 0;
      std::string failures;
      while (std::chrono::steady_clock::now() < end && failures.size() < 10'000) {
        const ProgramResult result = run(loop.cap, loop.command);
        ++commands;
        if (result.exit_code != 0) failures += Concat(std::to_string(result.exit_code), ": ", result.errors, "\n");
      }
      return std::pair(commands, failures);
    }));
  }
  for (std::size_t loop = 0; loop < ran.size(); ++loop) {
    const auto [commands, failures] = ran[loop].get();
    EXPECT_GT(commands, 0);
    EXPECT_EQ(failures, "") << loops[loop].cap << " " << loops[loop].command[0] << " of " << commands;
  }

  // A server that kept a low limit of open files would refuse some of so many connections.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kAtOnce = 16;  // each process under the sanitizer takes several times the memory
#else
  constexpr int kAtOnce = 65;
#endif
  ASSERT_EQ(run("ulimit -n 64", {"validar", "nota.xml"}).exit_code, 0);
  std::vector<std::future<ProgramResult>> many;
  for (int command = 0; command < kAtOnce; ++command)
    many.push_back(std::async(std::launch::async, [&] { return run("", {"validar", "nota.xml"}); }));
  for (auto& command : many) {
    const ProgramResult result = command.get();
    EXPECT_EQ(result.exit_code, 0) << result.errors;
  }
  const std::optional<int> serving = LocalServerProcess();
  ASSERT_TRUE(serving);
  EXPECT_THAT(ReadFile(Format("/proc/%s/limits", std::to_string(*serving))),
              Not(testing::ContainsRegex("Max open files +64 ")));
}

// A query, a batch and 20 rule saves at once whose server stops as it answers their first connection, in the midst of
// the attach: each ends within the bound of its wait (a connection's 10 s, a writer's 30 s or a call's 60 s), and says
// what is wrong and what to do.
TEST_F(CommandTest, AServerThatStopsAtAConnectionEndsEveryCommandWithinItsBoundSayingWhatToDo) {
  const std::string batch = folder_.Write("lote.xml", Batch(2000));
  ASSERT_EQ(Run({"validar", "nota.xml"}).exit_code, 0);
  const std::optional<int> server = LocalServerProcess();
  ASSERT_TRUE(server);
  const std::vector<std::string> commands[] = {{"requisicao", "kmrlistarregras", "Login=demo"}, {"validar", batch}};
  // The stop lands in the attach, or in the call right after it.
  const auto within_its_bound = [](const ProgramResult& result, std::chrono::steady_clock::duration took) {
    const std::string said = result.output + result.errors;
    EXPECT_EQ(result.exit_code, 2) << said;
    EXPECT_THAT(said, HasSubstr("pare-o com \"kestrum-database --parar\""));
    EXPECT_THAT(said, Not(HasSubstr("outra feita ao mesmo tempo")));
    EXPECT_LT(took, ContainsText(said, "à conexão em 10 s") ? 13s : 65s) << said;
  };
  for (const std::vector<std::string>& command : commands) {
    const test::StopAtTheNextConnection stop(*server, test::LocalServerPort(), true);
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult result = Run(command);
    EXPECT_TRUE(stop.Stopped()) << command[1];
    within_its_bound(result, std::chrono::steady_clock::now() - start);
  }

  const test::StopAtTheNextConnection stop(*server, test::LocalServerPort(), true);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::future<std::pair<ProgramResult, std::chrono::steady_clock::duration>>> saves;
  for (int save = 0; save < 20; ++save) {
    saves.push_back(std::async(std::launch::async, [&, save] {
      ProgramResult result = SaveRule("Total acima de " + std::to_string(save));
      return std::pair(std::move(result), std::chrono::steady_clock::now() - start);
    }));
  }
  for (auto& save : saves) {
    const auto [result, took] = save.get();
    within_its_bound(result, took);
  }
  EXPECT_TRUE(stop.Stopped());
}

// A save that another one of its kind keeps waiting past a writer's bound waits for a server that does not answer: it
// is told so, and not that another change stood in its way.
TEST_F(CommandTest, ASaveThatWaitsBehindASilentOneIsToldThatTheServerDoesNotAnswer) {
  ASSERT_EQ(Run({"requisicao", "kmrlistarregras", "Login=demo"}).exit_code, 0);
  const std::string lock = folder_.Path("Banco/.TkmrRegra.exclusivo");
  const BackgroundProgram holder({"flock", "--exclusive", "--no-fork", lock, "sleep", "60"});
  for (int tries = 0; !IsFileLocked(lock) && tries < 500; ++tries) std::this_thread::sleep_for(10ms);
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult saved = SaveRule("Total acima de 100");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 35s);
  EXPECT_EQ(saved.exit_code, 2) << saved.output << saved.errors;
  EXPECT_THAT(saved.output + saved.errors,
              AllOf(HasSubstr("espera há mais de 30 s pelo servidor de banco de dados, que não responde"),
                    HasSubstr("kestrum-database --parar"), Not(HasSubstr("outra feita ao mesmo tempo"))));
}

// Whatever keeps the server busy or stopped once a command has written its answers costs that command no wait.
TEST_F(CommandTest, ACommandWhoseWorkIsDoneEndsAtOnceThoughItsServerStopped) {
  constexpr int kNotes = 2000;
  const std::string batch = folder_.Write("lote.xml", Batch(kNotes));
  const std::string answers = folder_.Path("respostas.txt");
  ASSERT_EQ(Run({"validar", "nota.xml"}).exit_code, 0);
  const std::optional<int> server = LocalServerProcess();
  ASSERT_TRUE(server);
  const Finally resume([&] { kill(*server, SIGCONT); });
  auto judged = std::async(std::launch::async, [&] {
    return CaptureProgram(
        {"sh", "-c", R"(exec "$0" validar "$1" > "$2")", folder_.Path("kestrum"), batch, answers},
        {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
  });
  const auto all_written = [&] {
    return FileExists(answers) && Split(ReadFile(answers), "XML Válido\n").size() == kNotes + 1;
  };
  for (int tries = 0; !all_written() && tries < 6000; ++tries) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(all_written());
  kill(*server, SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  const ProgramResult result = judged.get();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2s);
  EXPECT_EQ(result.exit_code, 0) << result.errors;
}

// Another process that holds the start past its bound: each command fails once the bound has passed, not twice that.
TEST_F(CommandTest, AStartHeldElsewhereEndsEachCommandWithinItsBound) {
  ASSERT_EQ(Run({"validar", "nota.xml"}).exit_code, 0);
  ASSERT_TRUE(StopLocalServer());
  const std::string lock = folder_.Path("firebird/server/starting.lock");
  const BackgroundProgram holder({"flock", "--exclusive", "--no-fork", lock, "sleep", "120"});
  for (int tries = 0; !IsFileLocked(lock) && tries < 500; ++tries) std::this_thread::sleep_for(10ms);
  const auto start = std::chrono::steady_clock::now();
  auto listed = std::async(std::launch::async, [&] { return Run({"requisicao", "kmrlistarregras", "Login=demo"}); });
  for (const ProgramResult& result : {Run({"validar", "nota.xml"}), listed.get()}) {
    EXPECT_EQ(result.exit_code, 2) << result.output << result.errors;
    EXPECT_THAT(result.output + result.errors, HasSubstr("kestrum-database --parar"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 24s);
}

// Under a tight cap the threads of a database call may not start: the command then fails in our words, and never
// aborts.
TEST_F(CommandTest, ADatabaseCallUnderATightCapFailsOrWorksButNeverAborts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the cap";
#endif
  for (const char* cap : {"80000", "100000", "150000"}) {
    const ProgramResult result = CaptureProgram(
        {"sh", "-c", Concat("ulimit -v ", cap, R"( && exec "$@")"), "sh", folder_.Path("kestrum"), "requisicao",
         "kmrlistarregras", "Login=demo"},
        {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    EXPECT_THAT(result.exit_code, testing::AnyOf(0, 2)) << cap << result.errors;
    EXPECT_THAT(result.errors, AllOf(Not(HasSubstr("terminate called")), Not(HasSubstr("std::")))) << cap;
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

// Below the lowest limit, the dynamic loader cannot map the program's libraries, and says so in its own words. Every
// limit up to 300 MB is tried (every twentieth for a note of 990 items, which takes a second), since a library may need
// memory at one step that a cap a megabyte away leaves; the runs go four at a time, each in a process of its own. The
// database server is first warm, started here without a limit, then cold before each run, which then starts it under
// the same cap.
TEST_F(CommandTest, UnderEveryMemoryLimitEachCommandAnswersInPortuguese) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the cap";
#endif
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  InstallLocalMode();
  const std::string large = folder_.Write("itens.xml", test::SignedNote({.items = 990}));
  // The printer takes only an authorised note: the example's, with its first item repeated up to 990.
  const std::string authorised = ReadFile(test::SourcePath("examples/nota-autorizada.xml"));
  const std::string item = Concat("<det nItem=\"1\">", Between(authorised, "<det nItem=\"1\">", "</det>"), "</det>");
  const int others = static_cast<int>(Split(authorised, "<det ").size()) - 2;
  std::string items;
  for (int number = 1; number <= 990 - others; ++number)
    items += ReplaceFirst(item, "nItem=\"1\"", Format("nItem=\"%d\"", number));
  const std::string large_authorised = folder_.Write("itens-autorizada.xml", ReplaceFirst(authorised, item, items));
  // Each run audits a file of its own, as two audits of one file at once refuse each other.
  const std::string zip = test::Zip({{"nota.xml", ReadFile(test::SourcePath("examples/nota.xml"))}});
  for (int megabytes = 0; megabytes <= 1000; ++megabytes)
    folder_.Write(Format("arquivosbinario/%d.zip", megabytes), zip);
  const std::string audit =
      "\"$0\" requisicao kmrdescompactararquivo path=\"$1\" >/dev/null && \"$0\" requisicao kmrgerarrelatorio "
      "filename=\"$1\" email=f@example.com hostgui=https://example.com";
  const std::string kestrum = folder_.Path("kestrum");
  const struct {
    std::string name;
    std::vector<std::string> command;
    int from = 20;  // MB
    int step = 1;   // MB, below 300
  } commands[] = {
      {"validar", {kestrum, "validar", "nota.xml"}},
      {"validar --local", {kestrum, "validar", "--local", "nota.tx2"}},
      {"validar de 990 itens", {kestrum, "validar", large}, 60, 20},
      {"kmrlistarregras", {kestrum, "requisicao", "kmrlistarregras", "Login=demo"}},
      {"auditoria", {"sh", "-c", audit, kestrum, folder_.Path("arquivosbinario/%d.zip")}},
      {"converter", {folder_.Install("converter"), "tx2", "pl_010c", "nota.tx2"}},
      {"danfe", {folder_.Install("danfe"), "nota-autorizada.xml", folder_.Path("danfe.pdf")}},
      {"danfe de 990 itens", {folder_.Path("danfe"), large_authorised, folder_.Path("itens.pdf")}, 60, 20},
      {"cliente", {folder_.Install("cliente"), folder_.Path("libkmrKestrumClientX.so"), "nota.xml", "ModoOperacao=0"}},
  };
  const RunOptions options = {.folder = test::SourcePath("examples"),
                              .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}};
  // Run here without a limit, which also starts the database server; the highest limit must give the same.
  std::vector<int> unlimited;
  for (const auto& command : commands) {
    std::vector<std::string> arguments;
    for (const std::string& argument : command.command) arguments.push_back(ReplaceAll(argument, "%d", "0"));
    unlimited.push_back(CaptureProgram(arguments, options).exit_code);
  }
  ASSERT_THAT(unlimited, testing::Each(testing::Lt(3)));

  std::vector<int> limits;
  for (int megabytes = 20; megabytes < 300; ++megabytes) limits.push_back(megabytes);
  for (int megabytes = 300; megabytes <= 1000; megabytes += 100) limits.push_back(megabytes);
  struct Run {
    std::size_t command;
    int megabytes;
    bool cold;
    ProgramResult result;
  };
  std::vector<Run> runs;
  for (std::size_t command = 0; command < std::size(commands); ++command) {
    for (const int megabytes : limits)
      if (megabytes >= commands[command].from && (megabytes >= 300 || megabytes % commands[command].step == 0))
        runs.push_back({command, megabytes, false, {}});
    // Those of a server that starts under the cap lie between these.
    for (int megabytes = 90; megabytes <= 280; megabytes += 10)
      if (command == 0 || commands[command].name == "kmrlistarregras") runs.push_back({command, megabytes, true, {}});
  }
  const auto capped = [&](const Run& run) {
    std::vector<std::string> command = {"sh", "-c", R"(ulimit -v "$0" && exec "$@")",
                                        std::to_string(run.megabytes << 10)};
    for (const std::string& argument : commands[run.command].command)
      command.push_back(ReplaceAll(argument, "%d", std::to_string(run.megabytes)));
    return CaptureProgram(command, options);
  };
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&] {
      for (std::size_t at; (at = next++) < runs.size();)
        if (!runs[at].cold) runs[at].result = capped(runs[at]);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (Run& run : runs) {
    if (!run.cold) continue;
    StopLocalServer();
    run.result = capped(run);
  }

  static const Regex kEnglish(
      R"((?i)\b(terminate|what\(\)|error|failed|cannot|unable|memory|resource|unavailable|consistency|rejected)\b)");
  std::vector<bool> loaded(std::size(commands), false);
  for (const Run& run : runs) {
    const std::string where =
        Concat(commands[run.command].name, " at ", std::to_string(run.megabytes), run.cold ? " MB, cold: " : " MB: ");
    if (!loaded[run.command] && run.result.exit_code == 127) continue;
    loaded[run.command] = true;
    const std::string said = run.result.output + run.result.errors;
    EXPECT_THAT(run.result.exit_code, testing::AnyOf(0, 1, 2)) << where << said;
    EXPECT_FALSE(kEnglish.IsMatch(said)) << where << said;
    EXPECT_THAT(said, Not(HasSubstr("bad_alloc"))) << where << said;
    if (run.megabytes == limits.back()) {
      EXPECT_EQ(run.result.exit_code, unlimited[run.command]) << where << said;
    }
  }
  for (std::size_t command = 0; command < std::size(commands); ++command)
    EXPECT_TRUE(loaded[command]) << commands[command].name;
}

// A write past a limit of file size fails as any refused write does, is told, and ends the command with 2; its logs
// are renamed before an entry takes them past the limit.
TEST_F(CommandTest, AWritePastTheLimitOfFileSizeIsAFailureThatEachCommandTells) {
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  InstallLocalMode();
  // Started here without the limit, which a server that a command starts would keep.
  ASSERT_EQ(Run({"requisicao", "kmrlistarregras", "Login=demo"}).exit_code, 0);
  const std::string kestrum = folder_.Path("kestrum");
  const std::string to_file = R"(ulimit -f 1 && exec "$@" > "$0")";
  const std::string answer = folder_.Path("resposta.txt");
  const std::vector<std::vector<std::string>> commands = {
      {"sh", "-c", to_file, answer, kestrum, "validar", "nota-rejeitada.xml", "nota-rejeitada.xml", "nota.xml"},
      {"sh", "-c", to_file, answer, kestrum, "validar", "--local", "nota-rejeitada.xml", "nota-rejeitada.xml"},
      {"sh", "-c", to_file, answer, kestrum, "requisicao", "kmrlistarregras", "Login=demo"},
      {"sh", "-c", to_file, answer, folder_.Install("converter"), "tx2", "pl_010c", "nota.tx2"},
      {"sh", "-c", to_file, answer, folder_.Install("danfe"), "nota-autorizada.xml", folder_.Path("danfe.pdf")},
      {"sh", "-c", to_file, answer, folder_.Install("cliente"), folder_.Path("libkmrKestrumClientX.so"),
       "nota-rejeitada.xml", "ModoOperacao=0"},
  };
  for (const std::vector<std::string>& command : commands) {
    const ProgramResult result = CaptureProgram(
        command, {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
    EXPECT_EQ(result.exit_code, 2) << command[5] << ": " << result.errors;
    EXPECT_THAT(result.errors, testing::ContainsRegex("[Nn]ão foi possível (escrever|gravar)")) << command[5];
  }
  for (const std::string& log : test::WalkFiles(folder_.Path(""), "*.log")) EXPECT_LE(FileSize(log), 1024) << log;
}

// A value of any size is quoted in part, so that neither the answer nor the logs grow with it, at the most detailed log
// level too.
TEST_F(CommandTest, AValueOfAnySizeIsQuotedInPartInTheAnswerAndTheLogs) {
  folder_.Write("Plugins/log/config.ini", "[Log]\nNivel=3\n");
  const std::string filter = folder_.Write("filtro.txt", std::string(16 << 20, 'a'));
  const std::string path = folder_.Write("caminho.txt", "/tmp/" + std::string(1 << 20, 'b'));
  const auto logs = [&] {
    std::int64_t size = 0;
    for (const std::string& file : test::WalkFiles(folder_.Path(""), "*.log")) size += FileSize(file);
    return size;
  };
  constexpr std::size_t kMost = 64 << 10;
  for (const std::vector<std::string>& request :
       {std::vector<std::string>{"requisicao", "kmrlistarregras", "Login=demo", "Filtro=@" + filter},
        {"requisicao", "kmrdescompactararquivo", "path=@" + path}}) {
    const std::int64_t before = logs();
    const ProgramResult result = Run(request);
    EXPECT_EQ(result.exit_code, 2) << request[1];
    EXPECT_LT(result.output.size(), kMost) << request[1];
    EXPECT_LT(result.errors.size(), kMost) << request[1];
    EXPECT_THAT(result.errors, HasSubstr("...")) << request[1];
    EXPECT_LT(logs() - before, static_cast<std::int64_t>(kMost)) << request[1];
  }
}

// Whatever a note holds, judging it takes no more than the operations guide gives, 40 times its size, and its answer
// less than its size: here 990 items whose every element carries 60 attributes that the schema refuses, some two
// million findings of one kind.
TEST_F(CommandTest, ANoteOfMillionsOfFindingsIsJudgedWithinItsMemoryAndAnswersInLessThanItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the cap";
#endif
  std::string attributes;
  for (int i = 0; i < 60; ++i) attributes += Format(" a%d=\"1\"", i);
  const std::string plain = test::SignedNote({.items = 990});
  std::string note;
  for (std::size_t at = 0; at < plain.size(); ++at) {
    const bool tag_ends = plain[at] == '>' && plain[at - 1] != '?';
    if (tag_ends) {
      const std::size_t open = plain.rfind('<', at);
      const bool closing = plain[open + 1] == '/';
      if (!closing) note.insert(plain[at - 1] == '/' ? note.size() - 1 : note.size(), attributes);
    }
    note += plain[at];
  }
  const std::string file = folder_.Write("atributos.xml", note);
  ASSERT_EQ(Run({"requisicao", "kmrlistarregras", "Login=demo"}).exit_code, 0);  // starts the server without the cap
  constexpr std::size_t kProgram = 128 << 20;  // what the command holds before it reads a note, with room to spare
  const std::size_t cap = 40 * note.size() + kProgram;
  const ProgramResult result =
      CaptureProgram({"sh", "-c", R"(ulimit -v "$0" && exec "$@")", std::to_string(cap >> 10), folder_.Path("kestrum"),
                      "validar", file},
                     {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
  EXPECT_EQ(result.exit_code, 1) << note.size() << " bytes: " << result.errors;
  EXPECT_LT(result.output.size() + result.errors.size(), note.size() / 100);
  EXPECT_THAT(result.output, testing::ContainsRegex("\nFalha de Esquema: … e mais [0-9]+ do mesmo tipo\n"));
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

// A file in Windows-1252 grows as it is decoded: both modes, the converter and the printer apply the bound to what it
// decodes to.
TEST_F(CommandTest, ADocumentThatPassesTheBoundOnlyUntilItIsDecodedIsRefusedWhereverItIsDecoded) {
  InstallLocalMode();
  const std::string note = Utf8ToAnsi(ReadFile(test::SourcePath("examples/nota.xml")));
  const std::string file = folder_.Write("ansi.xml", Concat(note, "<!--", std::string(600'000, '\xE9'), "-->"));
  const std::vector<std::vector<std::string>> doors = {
      {folder_.Path("kestrum"), "validar", file},
      {folder_.Path("kestrum"), "validar", "--local", file},
      {folder_.Install("converter"), "xml", "pl_010c", file},
      {folder_.Install("danfe"), file, folder_.Path("danfe.pdf")},
  };
  for (const std::vector<std::string>& command : doors) {
    const ProgramResult result =
        CaptureProgram(command, {.folder = test::SourcePath("examples"),
                                 .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile(), "KESTRUM_MAX_INPUT_MB=1"}});
    EXPECT_EQ(result.exit_code, 2) << Join(command, " ") << result.output;
    EXPECT_THAT(result.errors, AllOf(HasSubstr("O XML em UTF-8, com 1,2 MB, passa do limite de 1 MB da entrada"),
                                     Not(HasSubstr("could not"))))
        << Join(command, " ");
  }
}

// Each field is asked in its order: PathXsd first, SalvarXML fifth, QuantidadeExibicoes sixteenth, SenhaAuditoria
// twenty-first; of the e-mail's, Porta third. An empty line keeps a value.
std::string Answers(int kept, std::string_view answer, int then_kept = 0) {
  return Concat(std::string(kept, '\n'), answer, "\n", std::string(then_kept, '\n'));
}

TEST_F(CommandTest, ConfiguringSavesWhatChangedAndNothingWhenAnAnswerIsWrongOrTheInputEnds) {
  const std::string file = folder_.Path("Plugins/KestrumNFE/config.ini");
  const std::string before = ReadFile(file);
  const std::string email_before = folder_.Read("Plugins/Email/config.ini");
  folder_.Write("pacotes/vm60/PLS/pl_010b/nfe_v4.00.xsd", "<xs:schema/>");
  folder_.Write("vazia/leiame.txt", "");
  const struct {
    std::vector<std::string> command;
    std::string input;
    const char* says;
  } refused[] = {
      {{"configurar"}, "-\n", "O campo PathXsd é obrigatório."},
      {{"configurar"}, "x\n", "/x não existe."},
      {{"configurar"}, folder_.Path("vazia") + "\n", "não tem pacotes de esquemas"},
      {{"configurar"}, Answers(4, "talvez"), "O campo SalvarXML aceita true ou false, e não \"talvez\"."},
      {{"configurar"}, Answers(15, "cinco"), "O campo QuantidadeExibicoes aceita um número inteiro"},
      {{"configurar"}, Answers(15, "-3"), "O campo QuantidadeExibicoes aceita um número inteiro"},
      {{"configurar", "--email"}, Answers(2, "smtp"), "A porta é um número de 1 a 65535, e não \"smtp\"."},
      // Answered well, and then the input ends before the last question.
      {{"configurar"}, Answers(0, folder_.Path("pacotes"), 5), "nada foi gravado"},
      {{"configurar"}, "", "nada foi gravado"},
  };
  for (const auto& [command, input, says] : refused) {
    const ProgramResult result = Run(command, input);
    EXPECT_EQ(result.exit_code, 2) << says;
    EXPECT_THAT(result.errors, AllOf(HasSubstr(says), HasSubstr("nada foi gravado"))) << says;
    EXPECT_EQ(ReadFile(file), before) << says;
  }
  EXPECT_EQ(folder_.Read("Plugins/Email/config.ini"), email_before);

  // A wrong answer is asked again; the file keeps its line ends and gains only the keys that were answered.
  const ProgramResult saved =
      Run({"configurar"}, "x\n" + Answers(0, folder_.Path("pacotes"), 19) + Answers(0, "segredo", 40));
  ASSERT_EQ(saved.exit_code, 0) << saved.errors;
  EXPECT_THAT(saved.errors, HasSubstr("/x não existe."));
  const std::string after = ReadFile(file);
  EXPECT_FALSE(Contains(after, "\r"));
  std::vector<std::string> changed;
  for (const std::string_view line : SplitLines(after))
    if (!Contains(before, Concat(line, "\n"))) changed.emplace_back(line.substr(0, line.find('=')));
  EXPECT_THAT(changed, testing::UnorderedElementsAre("PathXsd", "SenhaAuditoria"));
  EXPECT_THAT(Run({"configurar"}, std::string(60, '\n')).output,
              AllOf(HasSubstr("Caminho XSD * (PathXsd) [" + folder_.Path("pacotes") + "]"),
                    HasSubstr("(SenhaAuditoria) [********]"), Not(HasSubstr("segredo"))));
  EXPECT_EQ(ReadFile(file), after);

  EXPECT_EQ(Run({"configurar", "--email"}, "\nsmtp.example\n\n\nana\nsegredo\n\n").exit_code, 0);
  EXPECT_THAT(folder_.Read("Plugins/Email/config.ini"),
              AllOf(HasSubstr("Servidor=smtp.example"), testing::ContainsRegex("Senha=[[:graph:]]"),
                    Not(HasSubstr("segredo"))));
}

// A hostile input costs no more than its size at any door: four times as many attributes at one element, unknown REC
// values or characters of a TX2 field's name take at most six times the processor time (libxml2 compares each
// attribute with all before it, and each unknown value is a write of the log), and the logs and the answer grow by less
// than the input. Each size is timed by the quickest of two runs.
TEST_F(CommandTest, AHostileInputCostsNoMoreThanItsSizeAtEveryDoor) {
  folder_.Write("Certificados/kestrum.pem", Certificate::Generate({.common_name = "Kestrum"}).Pem());
  InstallLocalMode();
  const std::string xml = ReadFile(test::SourcePath("examples/nota.xml"));
  const std::string rec = ReadFile(test::SourcePath("examples/nota.rec"));
  const std::string tx2 = ReadFile(test::SourcePath("examples/nota.tx2"));
  const struct {
    std::string format;
    std::function<std::string(int n)> input;
    int n;
  } inputs[] = {
      {"xml",
       [&](int n) {
         std::string attributes;
         for (int i = 0; i < n; ++i) attributes += Format(" a%d=\"1\"", i);
         return ReplaceFirst(xml, "<ide>", Concat("<ide", attributes, ">"));
       },
       10'000},
      {"rec",
       [&](int n) {
         std::string values;
         for (int i = 0; i < n; ++i) values += "1|";
         return ReplaceFirst(rec, "\nH|1||", Concat("\nH|1||", values));
       },
       25'000},
      {"tx2", [&](int n) { return ReplaceFirst(tx2, "\ncNF_B03=", Concat("\n", std::string(n, 'x'), "=1\ncNF_B03=")); },
       1'000'000},
  };
  const auto logs = [&] {
    std::size_t size = 0;
    for (const std::string& file : test::WalkFiles(folder_.Path(""), "*.log"))
      size += static_cast<std::size_t>(FileSize(file));
    return size;
  };
  const auto processor_time = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const std::string pdf = folder_.Path("danfe.pdf");
  for (const auto& [format, input, n] : inputs) {
    const std::string files[] = {folder_.Write("n." + format, input(n)), folder_.Write("4n." + format, input(4 * n))};
    const std::string archives[] = {
        folder_.Write("arquivosbinario/n.zip", test::Zip({{"n.xml", ReadFile(files[0])}})),
        folder_.Write("arquivosbinario/4n.zip", test::Zip({{"4n.xml", ReadFile(files[1])}}))};
    const std::string audit =
        "\"$0\" requisicao kmrdescompactararquivo path=\"$1\" >/dev/null && \"$0\" requisicao "
        "kmrgerarrelatorio filename=\"$1\" email=f@example.com hostgui=https://example.com";
    const std::vector<std::vector<std::string>> doors = {
        {folder_.Path("kestrum"), "validar", "%s"},
        {folder_.Path("kestrum"), "validar", "--local", "%s"},
        {folder_.Path("kestrum"), "requisicao", "kmrkestrumlote", "XML=@%s"},
        {folder_.Install("converter"), format, "pl_010c", "%s"},
        {folder_.Install("danfe"), "%s", pdf},
        {"sh", "-c", audit, folder_.Path("kestrum"), "%z"},
    };
    for (const std::vector<std::string>& door : doors) {
      if ((door[0].ends_with("danfe") || door[0] == "sh") && format != "xml") continue;
      double times[2] = {};
      for (int size = 0; size < 2; ++size) {
        std::vector<std::string> command = door;
        for (std::string& argument : command)
          argument = ReplaceEach(argument, {{"%s", files[size]}, {"%z", archives[size]}});
        times[size] = 1e9;
        for (int run = 0; run < 2; ++run) {
          const std::size_t logs_before = logs();
          const double start = processor_time();
          const ProgramResult result = CaptureProgram(
              command,
              {.folder = test::SourcePath("examples"), .environment = {"KESTRUM_KEY_FILE=" + SecretKeyFile()}});
          times[size] = std::min(times[size], processor_time() - start);
          const std::string where = Concat(format, " ", size == 0 ? "n" : "4n", ": ", Join(door, " "));
          const auto input_size = static_cast<std::size_t>(FileSize(files[size]));
          EXPECT_LT(result.exit_code, 128) << where;
          EXPECT_LT(result.output.size() + result.errors.size(), input_size) << where;
          EXPECT_LT(logs() - logs_before, input_size) << where;
          if (format == "xml") {
            EXPECT_THAT(result.output + result.errors, HasSubstr("O elemento ide tem mais de 64 atributos")) << where;
          }
        }
      }
      EXPECT_LT(times[1], 6 * times[0]) << format << ": " << Join(door, " ");
    }
  }
}

}  // namespace
}  // namespace kmr::host
