#include <gmock/gmock.h>
#include <unistd.h>

#include <deque>
#include <future>
#include <set>

#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "platform/runtime/Text.h"
#include "tests/support/Firebird.h"
#include "tests/support/Folders.h"
#include "tests/support/HostProcess.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Notes.h"
#include "tests/support/Rules.h"
#include "tests/support/ServiceHost.h"

namespace kmr::host {
namespace {

using namespace platform;
using test::HostProcess;
using test::WalkFiles;
using testing::HasSubstr;
using testing::StartsWith;

std::string LogsOf(const TemporaryFolder& folder) {
  std::string logs;
  for (const std::string& file : WalkFiles(folder.Path(), "*.log")) logs += ReadTextFile(file);
  return logs;
}

// Host processes that have a folder each, as on separate machines, and share a database server and an object store.
class SeveralHosts : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "needs to download the Debian package firebird3.0-server";
    const DatabaseAddress address = server_->Address("regras.fdb");
    TkmrPersistenceConfig& config = TkmrPersistencePlugin::Config();
    config.WriteString("Database", address.database);
    config.WriteString("Usuario", address.user);
    config.WriteString("Senha", address.password);
    InstallRulesDatabase(address);
    model_.Set("SalvarXML", "true");
    model_.Set("UrlArmazenamento", store_.Url());
    model_.Set("ChaveArmazenamento", "CHAVE");
    model_.Set("SegredoArmazenamento", "segredo");

    for (const TemporaryFolder& folder : folders_) {
      for (const char* name : {"Esquemas", "Scripts", "Amostras", "Templates", "Plugins", "xsd"})
        ASSERT_EQ(symlink(model_.folder.Path(name).c_str(), folder.Path(name).c_str()), 0);
      ASSERT_EQ(symlink(test::StagePath("kmrS3Lib.so").c_str(), folder.Path("kmrS3Lib.so").c_str()), 0);
      hosts_.emplace_back(folder.Path());
    }
  }

  static std::string AddRule(const HostProcess& host, std::string_view name) {
    return host.Answer(test::kAddRule, test::RuleAgainstItems(name, 1));
  }

  const std::unique_ptr<test::FirebirdServer> server_ = test::FirebirdServer::Fetch();
  const test::LoopbackServer store_{test::Reply{}};
  const test::ServiceHost model_{};
  TemporaryFolder folders_[3];
  std::deque<HostProcess> hosts_;
  const std::string note_ = test::SignedNote();
};

TEST_F(SeveralHosts, ShareTheirRulesAndTheirStoredNotes) {
  EXPECT_THAT(hosts_[1].Validate(note_), HasSubstr("XML Válido"));
  const std::string handle = test::SavedHandle(AddRule(hosts_[0], "Nova"));
  EXPECT_THAT(hosts_[1].Validate(note_), HasSubstr("Rejeição[" + handle + "]: Nova"));
  hosts_[2].Answer("DeletarRegra", {{"Login", "demo"}, {"handleregra", handle}});
  EXPECT_THAT(hosts_[1].Validate(note_), HasSubstr("XML Válido"));

  hosts_[0].Validate(test::SignedNote({.number = 2}));
  const std::string listed = hosts_[2].Answer("kmrListarXmls", {{"Login", "demo"}});
  ASSERT_EQ(store_.Requests().size(), 4U);
  for (const test::ReceivedRequest& put : store_.Requests()) EXPECT_THAT(listed, HasSubstr(store_.Url(put.path)));
}

TEST_F(SeveralHosts, SavingAtOnceGetDistinctHandles) {
  constexpr int kRulesEach = 10;
  std::vector<std::future<std::vector<std::string>>> savers;
  for (std::size_t host = 0; host < hosts_.size(); ++host) {
    savers.push_back(std::async(std::launch::async, [this, host] {
      std::vector<std::string> answers;
      answers.reserve(kRulesEach);
      for (int i = 0; i < kRulesEach; ++i) answers.push_back(AddRule(hosts_[host], Format("Regra %d de %d", i, host)));
      return answers;
    }));
  }
  std::set<std::string> handles;
  for (auto& saver : savers)
    for (const std::string& answer : saver.get())
      EXPECT_TRUE(handles.insert(test::SavedHandle(answer)).second) << answer;

  const std::string verdict = hosts_[0].Validate(note_);
  for (const std::string& handle : handles) EXPECT_THAT(verdict, HasSubstr("Rejeição[" + handle + "]: Regra "));
}

TEST_F(SeveralHosts, FailWhileTheServerIsAwayAndThenCarryOn) {
  ASSERT_NE(test::SavedHandle(AddRule(hosts_[0], "Antes")), "");
  for (const HostProcess& host : hosts_) ASSERT_THAT(host.Validate(note_), HasSubstr("]: Antes"));

  // The last host sleeps through the restart, and wakes with connections that are dead.
  server_->Stop();
  for (const std::string& answer : {AddRule(hosts_[0], "Durante"), hosts_[1].Validate(note_),
                                    hosts_[1].Answer("kmrListarRegras", {{"Login", "demo"}})}) {
    EXPECT_THAT(answer, StartsWith(R"({"result":"false","mensagem":")"));
    EXPECT_THAT(answer, HasSubstr("Não foi possível conectar ao banco de dados de regras."));
    EXPECT_THAT(answer, testing::Not(HasSubstr("verifique a data de emissão")));
  }
  // The answers say that the database is away, and the log why.
  EXPECT_THAT(LogsOf(folders_[1]), HasSubstr("Não foi possível abrir o banco de dados 127.0.0.1/"));
  server_->Start();

  EXPECT_NE(test::SavedHandle(AddRule(hosts_[2], "Depois")), "");
  for (const HostProcess& host : hosts_) {
    EXPECT_THAT(host.Validate(note_),
                testing::AllOf(HasSubstr("]: Antes"), HasSubstr("]: Depois"), testing::Not(HasSubstr("Durante"))));
  }
}

}  // namespace
}  // namespace kmr::host
