#include <gmock/gmock.h>

#include <array>
#include <future>
#include <latch>

#include "control/kmrKestrumClientX.h"
#include "platform/runtime/Text.h"
#include "tests/support/Notes.h"
#include "tests/support/Rules.h"
#include "tests/support/ValidationServer.h"

namespace kmr::control {
namespace {

using namespace platform;
using testing::HasSubstr;

constexpr int kUsers = 8;

using Verdicts = std::vector<std::string>;

// Each user's rule rejects only that user's note, so no verdict depends on how far the others have got, although every
// edit changes the script that all of them run.
class MixedLoad : public testing::Test {
 protected:
  MixedLoad() { service_.InstallSigningCertificate(); }

  Verdicts EditRules(int user) const {
    const std::string note = test::SignedNote({.items = user + 2});
    const std::string name = Format("Regra %d", user);
    const std::string handle =
        test::SavedHandle(service_.Answer(test::kAddRule, test::RuleAgainstItems(name, user + 2)));
    const auto report = [&] { return ReplaceAll(service_.Report(note), "[" + handle + "]", "[handle]"); };
    Verdicts verdicts = {report()};
    EXPECT_THAT(verdicts.back(), HasSubstr("Rejeição[handle]: " + name));

    host::TFields replacement = test::RuleAgainstItems(name + " revista", user + 2);
    replacement.emplace_back("handleregra", handle);
    EXPECT_EQ(test::SavedHandle(service_.Answer(test::kAddRule, replacement)), handle);
    verdicts.push_back(
        service_.Answer("kmrUpdateRegra", {{"Login", "demo"}, {"handleregra", handle}, {"tags", "icms"}}));
    verdicts.push_back(report());
    EXPECT_THAT(verdicts.back(), HasSubstr(name + " revista"));

    verdicts.push_back(service_.Answer("DeletarRegra", {{"Login", "demo"}, {"handleregra", handle}}));
    verdicts.push_back(report());
    EXPECT_THAT(verdicts.back(), HasSubstr("XML Válido"));
    return verdicts;
  }

  Verdicts MakeRequests(int user) const {
    return {service_.Report(text_note_), service_.Report(rejected_note_),
            service_.Answer("kmrKestrumLote", {{"XML", test::SignedNote({.number = user + 1, .layout = "3.10"})}}),
            service_.Answer("kmrListarRegras", {{"Login", "demo"}, {"Filtro", "handleregra <= 3"}})};
  }

  Verdicts UseTheControl(int user) const {
    const std::string note = test::UnsignedNote({.number = user + 1});
    TkmrKestrumClientX client;
    client.LoadConfig("");
    client.SetServidor(server_.Url());
    client.Senha = test::ValidationServer::kPassword;
    client.SetModoOperacao(TModoOperacao::moCliente);
    Verdicts verdicts = {client.ValidarXml(note, "|")};

    client.DownloadRegras();
    client.SetModoOperacao(TModoOperacao::moLocal);
    for (const std::string& input : {text_note_, rejected_note_, note})
      verdicts.push_back(client.ValidarXml(input, "|"));
    EXPECT_THAT(verdicts.back(), HasSubstr("XML Válido"));
    return verdicts;
  }

  // Users start at different kinds of work, so that all kinds overlap.
  Verdicts Work(int user) const {
    constexpr std::array kKinds = {&MixedLoad::EditRules, &MixedLoad::MakeRequests, &MixedLoad::UseTheControl};
    Verdicts all;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
      const Verdicts verdicts = (this->*kKinds[(user + i) % kKinds.size()])(user);
      all.insert(all.end(), verdicts.begin(), verdicts.end());
    }
    return all;
  }

 private:
  test::ControlHost service_;
  const test::ValidationServer server_{service_.host};
  const std::string text_note_ = ReplaceAll(ReadFile(test::SourcePath("examples/nota.tx2")), "\n", kCrLf);
  const std::string rejected_note_ = ReadFile(test::SourcePath("examples/nota-rejeitada.xml"));
};

TEST_F(MixedLoad, ConcurrentRequestsLocalValidationsAndRuleEditsGiveTheVerdictsOfOneThread) {
  // The threads go first, so that they also race to fill every cache.
  std::latch start(kUsers);
  std::vector<std::future<Verdicts>> threads;
  threads.reserve(kUsers);
  for (int user = 0; user < kUsers; ++user) {
    threads.push_back(std::async(std::launch::async, [&, user] {
      start.arrive_and_wait();
      return Work(user);
    }));
  }
  for (const auto& thread : threads) thread.wait();
  for (int user = 0; user < kUsers; ++user) EXPECT_EQ(threads[user].get(), Work(user)) << "user " << user;
}

}  // namespace
}  // namespace kmr::control
