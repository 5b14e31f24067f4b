// What a host leaves on the disk when it is killed, and when the disk is full.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

#include "host/persistence/PersistencePlugin.h"
#include "infra/kmrUtils.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "service/kmrKestrumNFeException.h"
#include "tests/support/Archives.h"
#include "tests/support/AuditHost.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Notes.h"
#include "tests/support/Rules.h"

namespace kmr::host {
namespace {

using namespace platform;
using test::HostProcess;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

constexpr char kFailure[] = R"({"result":"false")";
constexpr std::size_t kScriptSize = 100'000;

class Durability : public testing::Test {
 protected:
  Durability() {
    ForceDirectories(folder_.Path("Regras"));
    folder_.Write("Amostra/nota.xml", test::SignedNote());
    service_.Set("CaminhoDiretorioAuditoriaPadrao", folder_.Path("Amostra"));
  }

  // Starts host after host, each of which repeats `write` with a new number until it is killed. The kill comes at a
  // random moment of the time that the write before took, so it falls inside one on a machine of any speed.
  void KillDuring(const std::function<void(const HostProcess&, int)>& write) const {
    constexpr int kKills = 6;
    std::mt19937 random(std::random_device{}());
    for (int kills = 0, number = 0; kills < kKills; ++kills) {
      const HostProcess host(folder_.Path());
      write(host, ++number);
      const auto start = std::chrono::steady_clock::now();
      write(host, ++number);
      const auto delay = (std::chrono::steady_clock::now() - start) * std::uniform_real_distribution(0.0, 1.2)(random);
      const std::jthread killer([&] {
        std::this_thread::sleep_for(delay);
        host.Kill();
      });
      EXPECT_THROW(while (true) write(host, ++number), test::EHostDied);
    }
  }

  static bool WaitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(pause);
    return condition();
  }

  static std::string SaveRule(const HostProcess& host, int number, std::string legal_basis = {}) {
    TFields rule = test::RuleAgainstItems(Format("Regra %d", number), 2);
    rule.emplace_back("embasamentolegal", std::move(legal_basis));
    return host.Answer(test::kAddRule, rule);
  }

  static std::string Audit(const HostProcess& host, int number) {
    return host.Answer("kmrGerarRelatorio",
                       {{"email", Format("fiscal%d@example.com", number)}, {"hostgui", "https://example.com"}});
  }

  static std::string Boleto(const HostProcess& host, const std::string& sale, const std::string& payer) {
    return host.Answer("kmrEnviarBoletoviaEmail", {{"handleUsuario", sale},
                                                   {"CNPJ", "11444777000161"},
                                                   {"identificacao", payer},
                                                   {"UsuarioEmail", "fiscal@example.com"}});
  }

  std::string Download(const HostProcess& host, int version) {
    served_version_ = version;
    return host.DownloadRules(rules_server_.Url(), folder_.Path("Regras/"));
  }

  // The version in the downloaded file, which must be whole and have no half-written draft beside it.
  int DownloadedVersion() const {
    for (const std::string& file : ListFiles(folder_.Path("Regras"), "*"))
      EXPECT_TRUE(Utf16LeToUtf8(folder_.Read("Regras/" + file)).ends_with("fim")) << file;
    return std::stoi(std::string(Between(Utf16LeToUtf8(folder_.Read("Regras/regras.txt")), "versao ", ";")));
  }

  // Each call opens the database anew, so that only the hosts keep it open.
  static SqlResult Rules(std::string_view sql) { return Database({.database = kDefaultRulesDatabase}).Query(sql); }
  SqlResult Sales(std::string_view sql) const { return Database(service_.billing.Address()).Query(sql); }

  test::AuditHost service_;
  const test::HostFolder& folder_ = service_.folder;

 private:
  std::atomic<int> served_version_ = 0;
  const test::LoopbackServer rules_server_{[this](const test::ReceivedRequest&) {
    const std::string script = Format("versao %d;%sfim", served_version_.load(), std::string(kScriptSize, ' '));
    return test::Reply{.body = Format(R"({"Script" : "%s"})", EncodeBase64Utf16(script))};
  }};
};

TEST_F(Durability, AKilledHostLosesNoAcknowledgedRule) {
  std::map<int, std::string> handles;
  KillDuring([&](const HostProcess& host, int number) {
    const std::string answer = SaveRule(host, number);
    handles[number] = test::SavedHandle(answer);
    EXPECT_NE(handles[number], "") << answer;
  });

  const std::string verdict = HostProcess(folder_.Path()).Validate(test::SignedNote({.items = 2}));
  for (const auto& [number, handle] : handles)
    EXPECT_THAT(verdict, HasSubstr(Format("Rejeição[%s]: Regra %d", handle, number)));
}

TEST_F(Durability, AKilledHostLosesNoAcknowledgedSaleOrBoleto) {
  std::vector<int> audits;
  KillDuring([&](const HostProcess& host, int number) {
    EXPECT_THAT(Audit(host, number), StartsWith(R"({"auditoria")"));
    audits.push_back(number);
  });
  const SqlResult sales = Sales("SELECT handle, relatorio FROM COBRANCA ORDER BY handle");
  ASSERT_GE(sales.rows.size(), audits.size());
  for (const auto& sale : sales.rows) EXPECT_EQ(sale[1], sales.rows[0][1]);
  EXPECT_GE(ListFiles(folder_.Path("outbox"), "*.eml").size(), audits.size());

  // A boleto replaces the one before it, so each is issued for a sale of its own.
  Database(service_.billing.Address())
      .RunScript(
          "INSERT INTO COBRANCA (handle, licencaid, datarel, qtxml) "
          "SELECT 1000 + ROW_NUMBER() OVER (), '1', CURRENT_DATE, 1 FROM RDB$TYPES, RDB$CHARACTER_SETS ROWS 5000;");
  std::vector<std::string> billed;
  KillDuring([&](const HostProcess& host, int number) {
    const std::string payer = std::to_string(1000 + number);
    EXPECT_THAT(Boleto(host, payer, payer), HasSubstr("NÃO PAGAR"));
    billed.push_back(payer);
  });
  EXPECT_EQ(Sales(Format("SELECT COUNT(DISTINCT numdoc) FROM COBRANCA WHERE sacadonome = handle AND handle IN (%s)",
                         Join(billed, ",")))
                .Scalar(),
            std::to_string(billed.size()));
}

TEST_F(Durability, AnUploadThatAKilledAuditSetAsideIsGivenBackAndBilledOnce) {
  const std::string zip = test::Zip({{"a.xml", test::SignedNote()}, {"b.xml", test::SignedNote({.number = 2})}});
  // It never answers, so the audit waits for it with its report billed and its upload set aside.
  const test::LoopbackServer mail_server(test::Reply{});
  const std::string mail_settings = folder_.Read("Plugins/Email/config.ini");
  // The killed audit spells the upload otherwise than the requests after it.
  int audits = 0;
  for (const std::string_view spelling : {"lote.zip", "lote/../lote.zip"}) {
    SCOPED_TRACE(spelling);
    ++audits;
    const std::string archive = service_.Upload("lote.zip", zip);
    ASSERT_THAT(service_.Unpack(archive), StartsWith(R"({"result":"true")"));
    folder_.Write("Plugins/Email/config.ini",
                  Format("[DEFAULT]\nServidor=127.0.0.1\nPorta=%d\nSeguranca=nenhuma", mail_server.Port()));
    {
      const HostProcess host(folder_.Path());
      const std::jthread audit([&] {
        EXPECT_THROW(host.Answer("kmrGerarRelatorio", {{"filename", service_.UploadPath(spelling)},
                                                       {"email", "fiscal@example.com"},
                                                       {"hostgui", "https://example.com"}}),
                     test::EHostDied);
      });
      ASSERT_TRUE(WaitFor([&] {
        return FileExists(service_.UploadPath(".lote.zip.removido")) &&
               Sales("SELECT COUNT(*) FROM COBRANCA").Scalar() == std::to_string(audits);
      }));
      for (const std::string& answer : {service_.Audit(archive), service_.Unpack(archive)}) {
        EXPECT_THAT(answer, HasSubstr("já está sendo descompactado ou auditado por outra requisição"));
      }
      host.Kill();
    }
    folder_.Write("Plugins/Email/config.ini", mail_settings);

    EXPECT_THAT(service_.Unpack(archive), StartsWith(R"({"result":"true")"));
    EXPECT_THAT(service_.Audit(archive), StartsWith(R"({"auditoria":[ {"notas": "2")"));
    EXPECT_EQ(Sales("SELECT COUNT(*) FROM COBRANCA WHERE QTXML = 2").Scalar(), std::to_string(audits));
    EXPECT_THAT(ListFiles(folder_.Path("outbox"), "*.eml"), testing::SizeIs(audits));
    EXPECT_THAT(ListFiles(service_.UploadPath()), IsEmpty());
    EXPECT_THAT(ListFolders(service_.UploadPath()), IsEmpty());
  }
}

TEST_F(Durability, AnUnpackKilledHalfWayIsRefusedUntilItIsUnpackedAgain) {
  const std::string archive =
      service_.Upload("lote.zip", test::Zip({{"a.xml", test::SignedNote()},
                                             {.name = "b.bin", .content = std::string(1 << 20, '\0'), .repeat = 200},
                                             {"c.xml", test::SignedNote({.number = 2})}}));
  {
    const HostProcess host(folder_.Path());
    const std::jthread unpack([&] {
      EXPECT_THROW(host.Answer("kmrDescompactarArquivo", {{"path", archive}}), test::EHostDied);
    });
    // While it writes the long member after it.
    ASSERT_TRUE(WaitFor([&] { return FileExists(service_.UploadPath("lote/a.xml")); }, std::chrono::milliseconds(1)));
    host.Kill();
  }
  EXPECT_THAT(service_.Audit(archive), HasSubstr("não foi descompactado por inteiro"));
  EXPECT_FALSE(DirectoryExists(service_.UploadPath("lote")));
  EXPECT_EQ(Sales("SELECT COUNT(*) FROM COBRANCA").Scalar(), "0");
  EXPECT_THAT(ListFiles(folder_.Path("outbox"), "*.eml"), IsEmpty());

  EXPECT_THAT(service_.Unpack(archive), StartsWith(R"({"result":"true")"));
  EXPECT_THAT(service_.Audit(archive), StartsWith(R"({"auditoria":[ {"notas": "2")"));
  EXPECT_THAT(Sales("SELECT QTXML FROM COBRANCA").rows, ElementsAre(ElementsAre("2")));
  EXPECT_THAT(ListFiles(folder_.Path("outbox"), "*.eml"), testing::SizeIs(1));
}

// The log is a pipe that the test fills once the mailing worker starts, so that the host stops at the first line that
// it logs after that: the one that names the new billing record, once it has been written.
TEST_F(Durability, AnAuditKilledJustAfterBillingIsBilledAndMailedOnce) {
  const std::string archive = service_.Upload("lote.zip", test::Zip({{"a.xml", test::SignedNote()}}));
  ASSERT_THAT(service_.Unpack(archive), StartsWith(R"({"result":"true")"));
  folder_.Write("Plugins/log/config.ini", "[Log]\nNivel=3\n");
  const std::string log = folder_.Path("Log/kmrKestrumNFe.log");
  ForceDirectories(ExtractFilePath(log));
  DeleteFile(log);
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(log.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_TRUE(reader >= 0 && writer >= 0);
  {
    const HostProcess host(folder_.Path());
    const std::jthread audit([&] {
      EXPECT_THROW(
          host.Answer("kmrGerarRelatorio",
                      {{"filename", archive}, {"email", "fiscal@example.com"}, {"hostgui", "https://example.com"}}),
          test::EHostDied);
    });
    std::string lines;
    ASSERT_TRUE(WaitFor(
        [&] {
          char buffer[4096];
          for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;) lines.append(buffer, count);
          return lines.find("Iniciando o Worker: TkmrEnviarAuditoriaViaEmail") != std::string::npos;
        },
        std::chrono::milliseconds(1)));
    const std::string filler(4096, 'x');
    while (write(writer, filler.data(), filler.size()) > 0) {
    }
    // Time enough to write the record and reach that line.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    host.Kill();
  }
  close(reader);
  close(writer);
  DeleteFile(log);

  EXPECT_THAT(service_.Unpack(archive), StartsWith(R"({"result":"true")"));
  EXPECT_THAT(service_.Audit(archive), StartsWith(R"({"auditoria":[ {"notas": "1")"));
  EXPECT_EQ(Sales("SELECT COUNT(*) FROM COBRANCA").Scalar(), "1");
  EXPECT_THAT(ListFiles(folder_.Path("outbox"), "*.eml"), testing::SizeIs(1));
}

TEST_F(Durability, AKilledDownloadLeavesTheOldRulesOrTheNewAndNothingHalfWritten) {
  int acknowledged = 0;
  KillDuring([&](const HostProcess& host, int number) {
    if (acknowledged > 0) {
      EXPECT_THAT(DownloadedVersion(), testing::AnyOf(acknowledged, acknowledged + 1));
    }
    EXPECT_EQ(Download(host, number), "");
    acknowledged = number;
  });

  // The worst moment, which chance seldom finds: half way through the write.
  const HostProcess host(folder_.Path());
  ASSERT_EQ(Download(host, 1), "");
  host.LimitFiles(kScriptSize, HostProcess::Beyond::kDies);
  EXPECT_THROW(Download(host, 2), test::EHostDied);
  EXPECT_EQ(DownloadedVersion(), 1);
}

TEST_F(Durability, AFullDiskFailsTheDownloadAndKeepsTheOldRules) {
  const HostProcess host(folder_.Path());
  host.LimitFiles(kScriptSize);
  EXPECT_THAT(Download(host, 1), HasSubstr("Não foi possível gravar o arquivo"));
  EXPECT_THAT(ListFiles(folder_.Path("Regras"), "*"), ElementsAre());

  host.LimitFiles();
  ASSERT_EQ(Download(host, 2), "");
  host.LimitFiles(kScriptSize);
  Download(host, 3);
  EXPECT_EQ(DownloadedVersion(), 2);
}

TEST_F(Durability, ADatabaseThatCannotGrowFailsTheSaveUntilThereIsRoom) {
  const HostProcess host(folder_.Path());
  ASSERT_NE(test::SavedHandle(SaveRule(host, 1)), "");
  const std::int64_t size = FileSize(DatabaseAddress{.database = kDefaultRulesDatabase}.LocalFile());
  host.LimitFiles(size);
  EXPECT_THAT(SaveRule(host, 2, std::string(size, 'x')), StartsWith(kFailure));

  host.LimitFiles();
  EXPECT_NE(test::SavedHandle(SaveRule(host, 3)), "");
  EXPECT_THAT(Rules("SELECT identificador FROM TkmrRegra WHERE handle > 3 ORDER BY handle").rows,
              ElementsAre(ElementsAre("Regra 1"), ElementsAre("Regra 3")));
}

TEST_F(Durability, ADiskThatTakesNothingFailsEveryWriteUntilThereIsRoom) {
  folder_.Link("kmrS3Lib.so", test::StagePath("kmrS3Lib.so"));
  service_.Set("SalvarXML", "true");
  const HostProcess host(folder_.Path());
  const auto write_everything = [&](int number) {
    return std::vector{SaveRule(host, number), Audit(host, number), Boleto(host, "1", "Fulano"),
                       host.Validate(test::SignedNote({.number = number}))};
  };
  const auto succeeded = ElementsAre(StartsWith(R"({"result":"true")"), StartsWith(R"({"auditoria")"),
                                     HasSubstr("NÃO PAGAR"), HasSubstr("XML Válido"));
  ASSERT_THAT(write_everything(1), succeeded);
  host.LimitFiles(0);
  EXPECT_THAT(write_everything(2), testing::Each(StartsWith(kFailure)));
  host.LimitFiles();
  EXPECT_THAT(write_everything(3), succeeded);
  EXPECT_EQ(Sales("SELECT COUNT(*) FROM COBRANCA").Scalar(), "2");
}

// Some 20 MB whose tree takes some 700 MB: the request fails alone, and the host serves the next.
TEST_F(Durability, ARequestThatRunsOutOfMemoryWhileParsingFailsAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the cap";
#endif
  std::string elements;
  for (int i = 0; i < 5'000'000; ++i) elements += "<b/>";
  const std::string batch = Concat(R"(<?xml version="1.0"?><NFe><infNFe versao="4.00">)", elements, "</infNFe></NFe>");
  const HostProcess host(folder_.Path());
  ASSERT_THAT(host.Validate(test::SignedNote()), HasSubstr("XML Válido"));
  host.LimitMemory(std::int64_t{300} << 20);
  for (const char* key : {"kmrkestrumlote", "kmrValidacaoPersonalizada"}) {
    EXPECT_THAT(host.Answer(key, {{"XML", batch}, {"Login", "demo"}, {"CodProduto", "1"}}),
                AllOf(StartsWith(kFailure), HasSubstr("Não há memória suficiente."), Not(HasSubstr("bad_alloc"))))
        << key;
  }
  EXPECT_THAT(host.Validate(test::SignedNote()), HasSubstr("XML Válido"));
  host.LimitMemory(std::nullopt);
}

// The server is started by the first process that needs it, and there is no room for the files that it maps.
TEST_F(Durability, NoRoomToStartTheDatabaseServerIsNamedAsADatabaseFailure) {
  const HostProcess host(folder_.Path());
  ASSERT_THAT(host.Validate(test::SignedNote()), HasSubstr("XML Válido"));
  ASSERT_TRUE(StopLocalServer());
  // Room for the logs, not for the server's files.
  host.LimitFiles(std::int64_t{1} << 20);
  for (const std::string& answer : {host.Validate(test::SignedNote()), Audit(host, 1)}) {
    EXPECT_THAT(answer, AllOf(HasSubstr("Não foi possível"), HasSubstr("banco de dados de"),
                              Not(HasSubstr("versão de esquema"))));
  }
}

}  // namespace
}  // namespace kmr::host
