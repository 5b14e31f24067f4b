#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "host/persistence/RecordStore.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "service/kmrKestrumNFeException.h"
#include "service/kmrService.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/utils/PacoteDaNota.h"
#include "tests/support/EngineData.h"
#include "tests/support/Firebird.h"
#include "tests/support/RulesDatabase.h"
#include "tests/support/Thrown.h"

namespace kmr::host {
namespace {

using namespace platform;
using namespace service;
using test::Thrown;
using testing::HasSubstr;

struct SilentLog : TkmrBasePlugin, IkmrLogPlugin {
  void Log(std::string_view, int, int, std::string_view) override {}
};

class Persistence : public testing::Test {
 protected:
  Persistence() {
    test::InstallEngineData(host_);
    address_ = test::InstallRulesDatabase(host_);
    PluginManager().RegisterClass("log", CreatePlugin<SilentLog>);
    PluginManager().RegisterClass("Persistence", CreatePlugin<TkmrPersistencePlugin>);
    for (const char* name : {"log", "Persistence"}) PluginManager().LoadFromClassName(name, name);
  }

  // One element of each record, joined by commas.
  std::string Values(const TTipoDeRegistro& type, std::string_view element, const TConsulta& query = {}) {
    const auto list = repository_.Load(type, query);
    std::vector<std::string> values;
    for (const TqbProduct* item : *list) values.push_back((*item)[element].AsString());
    return Join(values, ",");
  }

  std::string SaveGroup(std::string_view handle, std::string_view name) {
    const auto group = repository_.CreateProduct(kTkmrGrupo);
    (*group)["handle"].SetAsString(handle);
    (*group)["nome"].SetAsString(name);
    (*group)["handleusuario"].SetAsString("1");
    repository_.Save(kTkmrGrupo, *group, false);
    return (*group)["handle"].AsString();
  }

  test::HostFolder host_;
  TkmrService service_;
  TkmrKestrumNFeRepositorio repository_;
  DatabaseAddress address_;
};

TEST_F(Persistence, EveryElementOfEveryRecordTypeIsAColumn) {
  for (const TTipoDeRegistro& type :
       {kTkmrRegra, kTkmrGrupo, kTkmrProduto, kTkmrUsuario, kTkmrFuncoesUsuario, kTkmrXML, kTkmrVersao, kTkmrStatus,
        kTkmrTipo, kTkmrUsuario_TkmrProduto, kTkmrRegraGrupo, kTkmrGrupoProduto, kTkmrRegraProduto,
        kTkmrVWConsultaRegras, kTkmrVWConsultaHandleProduto, kTkmrVWConsultaGrupoUsuario,
        kTkmrVWConsultaProdutoGrupoRegra}) {
    const auto product = repository_.CreateProduct(type);
    std::vector<std::string> names;
    for (const auto& element : product->ElementList) names.push_back(element->Name());
    EXPECT_NO_THROW(repository_.Load(type, {.campos = Join(names, ",")})) << type.nome;
  }
}

TEST_F(Persistence, SavesChangesOrdersPagesAndDeletes) {
  const std::string first = SaveGroup("", "b <&> 'x'\r\n");
  SaveGroup("", "c");
  EXPECT_EQ(SaveGroup(SaveGroup("", "d"), "a"), "3");
  EXPECT_EQ(Values(kTkmrGrupo, "nome", {.start = "0", .limit = "0"}), "b <&> 'x'\r\n,c,a");
  EXPECT_EQ(Values(kTkmrGrupo, "handle", {.start = "1", .limit = "1", .order = "nome DESC"}), first);
  EXPECT_EQ(Values(kTkmrGrupo, "nome", {.campos = "handle"}), ",,");
  EXPECT_THAT(Thrown<EkmrKestrumNFeSaveTkmrGrupoBDException>([&] { SaveGroup("99", "e"); }), HasSubstr("não existe"));

  repository_.Delete(*repository_.Load(kTkmrGrupo, {.where = "nome <> 'c'"}));
  EXPECT_EQ(Values(kTkmrGrupo, "nome"), "c");
  EXPECT_THROW(repository_.Delete(*repository_.CreateProduct(kTkmrGrupo)), EInvalidCast);
}

TEST_F(Persistence, AListIsSavedWhollyOrNotAtAll) {
  const std::string group = SaveGroup("", "a");
  const auto links = repository_.CreateProductList(kTkmrRegraGrupo);
  for (const char* rule : {"1", "1", "99"}) {
    TqbProduct& link = links->Items(links->AddProduct());
    link["handle_tkmrregra"].SetAsString(rule);
    link["handle_tkmrgrupo"].SetAsString(group);
  }
  EXPECT_THROW(repository_.SaveList(kTkmrRegraGrupo, *links), EkmrKestrumNFeSaveTkmrRegraGrupoBDException);
  EXPECT_EQ(Values(kTkmrRegraGrupo, "handle_tkmrregra"), "");
  links->RemoveProduct(links->Items(2));
  repository_.SaveList(kTkmrRegraGrupo, *links);
  EXPECT_EQ(Values(kTkmrRegraGrupo, "handle_tkmrregra"), "1");
}

TEST_F(Persistence, AFailedLoadThrowsTheClassOfItsRecordType) {
  const auto failure = [&](const TConsulta& query) {
    return Thrown<EkmrKestrumNFeLoadTkmrRegraProdutoGrupoBDException>(
        [&] { repository_.Load(kTkmrVWConsultaProdutoGrupoRegra, query); });
  };
  EXPECT_THAT(failure({.where = "1=1; DROP TABLE TkmrRegra"}), HasSubstr("Filtro inválido"));
  EXPECT_THAT(failure({.order = "2020-01-01"}), HasSubstr("Coluna desconhecida"));
  repository_.XSDFileName = host_.Path("nada.xsd");
  EXPECT_EQ(failure({}), "XSDFileName " + repository_.XSDFileName + " não foi encontrado.");
}

TEST_F(Persistence, WhatIsKeptIsReadAgainOnceAChangeIsCounted) {
  Database database(address_);
  EXPECT_EQ(Values(kTkmrGrupo, "nome"), "");
  SaveGroup("", "Pela loja");
  EXPECT_EQ(Values(kTkmrGrupo, "nome"), "Pela loja");
  database.RunScript("UPDATE TkmrGrupo SET nome = 'Por fora';");
  CountChange(database);
  EXPECT_EQ(Values(kTkmrGrupo, "nome"), "Por fora");
}

// A long text travels in its row when it is short enough, and apart when it is not; either way it comes back whole.
TEST_F(Persistence, LongTextsComeBackWholeOfAnyLength) {
  Database database(address_);
  std::string mixed;
  while (mixed.size() < 70'000) mixed += "ação 'x'\r\n";
  const std::string columns = "pascalscript,regradevalidacao,embasamentolegal,expressao";
  for (const std::optional<std::string>& text :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional(std::string(2000, 'c')),
        std::optional(Concat(std::string(1999, 'c'), "ç")), std::optional(Concat(std::string(2000, 'c'), "ç")),
        std::optional(mixed)}) {
    database.Transact([&](SqlTransaction& transaction) {
      transaction.Execute(
          "UPDATE TkmrRegra SET pascalscript = ?, regradevalidacao = ?, embasamentolegal = 'curto', "
          "expressao = NULL WHERE handle = 1",
          {text, text});
    });
    CountChange(database);
    const auto rules = repository_.Load(kTkmrRegra, {.campos = columns, .where = "handle = 1"});
    ASSERT_EQ(rules->Count(), 1);
    const TqbProduct& rule = rules->Items(0);
    const std::string expected = text.value_or("");
    EXPECT_EQ(rule["pascalscript"].AsString(), expected) << expected.size();
    EXPECT_EQ(rule["regradevalidacao"].AsString(), expected) << expected.size();
    EXPECT_EQ(rule["embasamentolegal"].AsString(), "curto");
    EXPECT_EQ(rule["expressao"].AsString(), "");
  }
}

TEST_F(Persistence, NothingIsKeptOfADatabaseWithoutACount) {
  Database database(address_);
  database.RunScript("DROP SEQUENCE KMR_ALTERACOES;");
  EXPECT_NE(SaveGroup("", "Pela loja"), "");
  EXPECT_EQ(Values(kTkmrGrupo, "nome"), "Pela loja");
  database.RunScript("UPDATE TkmrGrupo SET nome = 'Por fora';");
  EXPECT_EQ(Values(kTkmrGrupo, "nome"), "Por fora");
}

// A database of the first set-ups has one row for the newest package of each manual, in force for ever; later ones
// wrote the periods of an earlier table. Set-up corrects the rows that it wrote, and keeps one that someone edited.
TEST_F(Persistence, InstallingAgainKeepsEditsAndGivesEveryPackageItsPeriod) {
  Database(address_).RunScript(
      "DELETE FROM TkmrRegra WHERE handle = 2; DELETE FROM TkmrRegra_TkmrProduto; DELETE FROM TkmrVersao;"
      "INSERT INTO TkmrVersao (versao, versaomanual, datavigor, datavigenciafinal) "
      "VALUES ('pl_010c', 'vm60', '2000-01-01', '3000-01-01');"
      "INSERT INTO TkmrVersao (versao, versaomanual, datavigor, datavigenciafinal) "
      "VALUES ('pl_008i1', 'vm50a', '2017-01-01', '2017-06-30');"
      "INSERT INTO TkmrVersao (versao, versaomanual, datavigor, datavigenciafinal) "
      "VALUES ('pl_008i2', 'vm50a', '2017-07-01', '2018-08-01');"
      "INSERT INTO TkmrVersao (versao, versaomanual, datavigor, datavigenciafinal) "
      "VALUES ('pl_009o', 'vm60', '2024-05-01', '2024-12-31');");
  InstallRulesDatabase(address_);
  InstallRulesDatabase(address_);

  std::map<std::string, std::string> periods;
  const auto rows = repository_.Load(kTkmrVersao);
  for (const TqbProduct* row : *rows) {
    const auto [package, manual, first_day, last_day] = service::LerVigencia(*row);
    periods.emplace(package, Concat(manual, " ", first_day, " ", last_day));
  }
  EXPECT_EQ(rows->Count(), nfe::kTotalVersoesEsquema);
  for (int index = 0; index < nfe::kTotalVersoesEsquema; ++index)
    EXPECT_TRUE(periods.contains(nfe::VersaoEsquemaToStr(static_cast<nfe::TVersaoEsquema>(index)))) << index;
  EXPECT_EQ(periods["pl_010c"], "vm60 2026-04-06 9999-12-31");
  EXPECT_EQ(periods["pl_008i1"], "vm50a 2016-06-01 2018-08-01");
  EXPECT_EQ(periods["pl_008i2"], "vm50a 2016-06-01 2018-08-01");
  EXPECT_EQ(periods["pl_009o"], "vm60 2024-05-01 2024-12-31");
  EXPECT_EQ(periods["pl_005f"], "vm30 2010-05-11 2011-03-31");
  EXPECT_EQ(Values(kTkmrVWConsultaRegras, "handleregra", {.where = "versoes_manuais = 'vm50,vm50a,vm60'"}), "1,3");
}

// What a command compiles before the version table answers is what the table that set-up wrote chooses.
TEST_F(Persistence, TheGuessedPackageIsTheOneThatTheInstalledTableChooses) {
  std::vector<TVigenciaDoPacote> table;
  const auto rows = repository_.Load(kTkmrVersao, {.order = "handle"});
  for (const TqbProduct* row : *rows) table.push_back(service::LerVigencia(*row));
  const auto same = [&](std::string_view layout, std::string_view day,
                        const std::function<bool(const TVigenciaDoPacote&)>& installed) {
    const TVigenciaDoPacote* chosen = EscolherPacote(table, layout, day, installed);
    const std::optional<TVigenciaDoPacote> guessed = PacotePrevisto(layout, day, installed);
    ASSERT_EQ(chosen != nullptr, guessed.has_value()) << layout << " " << day;
    if (chosen) {
      EXPECT_EQ(chosen->pacote, guessed->pacote) << layout << " " << day;
    }
  };
  const auto all = [](const TVigenciaDoPacote&) { return true; };
  const auto only_010b = [](const TVigenciaDoPacote& package) { return package.pacote == "pl_010b"; };
  for (const TPeriodoDoPacote& period : PeriodosDosPacotes()) {
    for (const std::string_view layout : {"1.10", "2.00", "3.10", "4.00", "9.99"}) {
      for (const std::string_view day : {period.inicio, period.fim}) {
        same(layout, day, all);
        same(layout, day, only_010b);
      }
    }
  }
}

TEST_F(Persistence, AConnectionStringSelectsAServer) {
  const auto server = test::FirebirdServer::Fetch();
  if (!server) GTEST_SKIP() << "needs to download the Debian package firebird3.0-server";
  const DatabaseAddress address = server->Address("regras.fdb");
  TkmrPersistenceConfig& config = TkmrPersistencePlugin::Config();
  config.WriteString("Database", address.database);
  config.WriteString("Usuario", address.user);
  config.WriteString("Senha", address.password);
  InstallRulesDatabase(config.Address());

  SaveGroup("", "no servidor");
  EXPECT_EQ(Database(address).Query("SELECT nome FROM TkmrGrupo").Scalar(), "no servidor");
  EXPECT_FALSE(Contains(ReadFile(config.PluginFilePath()), address.password));
}

}  // namespace
}  // namespace kmr::host
