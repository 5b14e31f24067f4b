/*
 * Drives the service through the entry points a host uses: the plugin's name and class, its
 * factory of records and workers, the plugin manager, and whole requests sent to the loaded
 * plugin. Tests of the entry points build a bare TkmrService, while tests of the workers build a
 * ServiceHost, which brings settings, folders and a log plugin. Failures are compared by their
 * text, since that text is what reaches the caller. Plugins live in one manager reached through
 * PluginManager(), so a loaded name must be unloaded before another plugin can take it.
 */
#include <gmock/gmock.h>

#include "host/LogPlugin.h"
#include "infra/kmrBoxException.h"
#include "platform/runtime/Json.h"
#include "service/kmrKestrumNFeException.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/plugin/kmrKestrumNFePlugin.h"
#include "service/plugin/kmrPluginManager.h"
#include "tests/support/ServiceHost.h"
#include "tests/support/Thrown.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::Thrown;
using testing::HasSubstr;

TEST(PluginEntry, OnlyTheClassNameIsKnownBeforeStartUp) {
  EXPECT_STREQ(PluginClassName(), "TkmrKestrumNFePlugin");
  // These two calls must come before the TkmrService below is built, because its construction is
  // what makes the name available.
  EXPECT_EQ(Thrown(PluginName), "KestrumNFe ainda não inicializado.");
  EXPECT_EQ(Thrown(PluginManager), "PluginManager ainda não foi inicializado.");
  const TkmrService service;
  EXPECT_STREQ(PluginName(), "KestrumNFE");
}

TEST(PluginEntry, RecordsComeInFourVariantsNamedExactly) {
  const TkmrService service;
  const auto create = [](const char* variant) {
    return As<TqbProduct>(TkmrKestrumNFePlugin().CreateComponent("pd_kestrumnfe", variant, ""));
  };
  // The variant decides how many elements a record gets. An empty variant gives the widest record,
  // with 37.
  for (const auto& [variant, count] :
       {std::pair("", 37), {"PD_REGRA", 35}, {"PD_GRUPO", 25}, {"PD_RELACIONAMENTO", 23}}) {
    EXPECT_EQ(create(variant)->ElementList.Count(), count) << variant;
  }
  // The same element name has a different type in each variant: an integer in the rule record, a
  // string in the request record.
  EXPECT_EQ(create("PD_REGRA")->Items("handleestagio").ClassName(), "TqbIntegerPart");
  EXPECT_EQ(create("")->Items("handleestagio").ClassName(), "TqbStringPart");
  // Variant names are matched with their case, unlike plugin names, which the manager finds in any
  // case.
  EXPECT_EQ(Thrown([&] { create("pd_regra"); }),
            "ComponentName(pd_regra) inválido para a Factory(kmrKestrumNFePlugin)");
}

TEST(PluginEntry, KeysThatAreNotServedThrowToTheHost) {
  const test::ServiceHost service;
  EXPECT_EQ(Thrown([&] { service.Answer("Nada", {}); }), "Item [WF_Nada] não foi encontrado");
  // An empty key and an upper-case key end in the same message, so the empty key stands for this
  // one and the case of a key does not matter.
  for (const char* key : {"", "KMRASSOCIARPRODUTOGRUPOREGRA"}) {
    EXPECT_EQ(Thrown([&] { service.Answer(key, {}); }),
              "Componente [WF_kmrAssociarProdutoGrupoRegra] não encontrado na factory [kmrKestrumNFePlugin].");
  }
}

TEST(PluginManager, LoadsThePluginThroughTheLibrarysExport) {
  const TkmrService service;
  TkmrPluginManager& manager = PluginManager();
  const std::string library = test::StagePath("libkmrKestrumClientX.so");
  manager.LoadPlugin("KestrumNFE", library);
  EXPECT_NO_THROW(GetPlugin<IkmrRequestPlugin>("kestrumnfe"));
  // The plugin is found, but asking it for an interface it does not implement is a cast failure
  // and not a failed look-up.
  EXPECT_THROW(GetPlugin<IkmrLogPlugin>("kestrumnfe"), EInvalidCast);

  // Loading under a name that differs only in case is a duplicate, and the message quotes the name
  // as it was passed.
  EXPECT_EQ(Thrown([&] { manager.LoadPlugin("KESTRUMNFE", library); }),
            R"(Plugin "KESTRUMNFE" (TkmrKestrumNFePlugin) já foi carregado)");
  // Three kinds of bad library are told apart: a path that does not exist, a file that is no
  // library, and a library that does not export a plugin class name.
  EXPECT_EQ(Thrown([&] { manager.LoadPlugin("x", "missing.so"); }), "Plugin \"x (missing.so)\" não foi encontrado");
  EXPECT_THAT(Thrown([&] { manager.LoadPlugin("x", test::SourcePath("README.md")); }),
              HasSubstr("Não foi possível carregar o pacote"));
  EXPECT_THROW(manager.LoadPlugin("x", test::StagePath("kmrS3Lib.so")), EqbPluginClassNameNotFoundException);
  EXPECT_THROW(manager.LoadNativePlugins(), EqbPluginNotFoundException);

  // Once the plugins are unloaded, the name loaded above is unknown to the manager again.
  manager.UnloadPlugins();
  EXPECT_EQ(Thrown([&] { manager.GetPluginList("KestrumNFE"); }), "Plugin [KestrumNFE] não foi encontrado.");
}

TEST(Workers, AFailureTakesTheFormThatTheCallerReads) {
  const test::ServiceHost service;
  // A blank required setting makes each request below fail with the same message, so just the form
  // of the answer varies.
  service.Set("PathXsd", "");
  const std::string missing = "Campo PathXsd não informado nas configurações do plugin";
  const std::string status = R"({"result":"false","mensagem":")" + missing + "\"}";

  // A caller that names itself as the component reads the EXCEPTION prefix. One that does not gets
  // a JSON status followed by a line break.
  EXPECT_EQ(service.Answer("kmrKestrum", {{"Client", "componente"}}), "EXCEPTION," + missing);
  EXPECT_EQ(service.Answer("kmrKestrum", {}), status + "\r\n");
  // Here the record is handed to the plugin directly, and the status left in Resultado carries no
  // line break at its end.
  const auto without_client = service.host.CreateRequest("kmrListarGrupos");
  GetPlugin<IkmrRequestPlugin>(kPluginName).ProcessRequest(*without_client, "kmrKestrum");
  EXPECT_EQ((*without_client)["Resultado"].AsString(), status);
}

TEST(Workers, AFailureIsStrictJsonWhateverItsMessageHolds) {
  const test::ServiceHost service;
  // Its message mixes quotes, a line break, a tab, a backslash and the field delimiter, so each
  // must be escaped for the parse below to succeed. The delimiter comes out as a comma.
  struct TFailingLog : TkmrBasePlugin, IkmrLogPlugin {
    void Log(std::string_view, int, int, std::string_view) override { throw Exception("a \"b\"\r\n\t\\c&kmrDlmt;d"); }
  };
  // The host's own log plugin has to go first, since its name is taken. Until a new one is loaded,
  // a request fails on the missing plugin.
  PluginManager().UnloadPlugin("log");
  EXPECT_THAT(service.Answer("kmrKestrum", {}), HasSubstr("Plugin [log] não foi encontrado."));

  PluginManager().RegisterClass("TFailingLog", CreatePlugin<TFailingLog>);
  PluginManager().LoadFromClassName("log", "TFailingLog");
  for (const char* form : {"kmrKestrum", "kmrListarGrupos"}) {
    const auto record = service.host.CreateRequest(form);
    GetPlugin<IkmrRequestPlugin>(kPluginName).ProcessRequest(*record, "kmrKestrum");
    EXPECT_EQ(Json::Parse((*record)["Resultado"].AsString())["mensagem"].Text(), "a \"b\"\r\n\t\\c,d");
  }
}

TEST(Workers, NoneRunsAfterAFailureAndEachStepIsLoggedAtItsLevel) {
  const test::ServiceHost service;
  // A Resultado that already reports an exception is returned as it came, and the absent log file
  // shows that no worker started.
  EXPECT_EQ(service.Answer("kmrKestrum", {{"Resultado", "an Exception"}}), "an Exception");
  EXPECT_FALSE(FileExists(service.folder.Path("Log/kmrKestrumNFe.log")));

  GetPlugin<host::TkmrLogPlugin>("log").Level = kLogSteps;
  service.Answer("kmrKestrum", {{"VersaoManual", "a/b"}});
  const std::string log = service.folder.Read("Log/kmrKestrumNFe.log");
  EXPECT_THAT(log, HasSubstr(" 2 Finalizando o Worker: TkmrSetupKestrumWorkers\n"));
  // The failure is logged once, although the exception passes through more than one layer on its
  // way out, as the nested names in the exception log show.
  EXPECT_EQ(CountOccurrences(log, " 1 EXCEPTION: Campo VersaoManual inválido"), 1U);
  EXPECT_THAT(log, testing::Not(HasSubstr("TkmrKestrumNFeWorker")));
  EXPECT_THAT(service.folder.Read("KestrumNFe_exception.log"),
              testing::ContainsRegex("- EkmrKestrumNFeConfigException : .*-  EkmrKestrumNFeConfigWorkerException : "));

  // One that hears every message hears the workers' lines that the file leaves out.
  std::string heard;
  auto& plugin = GetPlugin<host::TkmrLogPlugin>("log");
  plugin.Level = kLogExceptions;
  plugin.OnMessage = [&](std::string_view message, int) { heard.append(message).append("\n"); };
  service.Answer("kmrKestrum", {{"VersaoManual", "a/b"}});
  // The callback captures a local string, so it is cleared before that string goes out of scope.
  plugin.OnMessage = nullptr;
  EXPECT_THAT(heard, HasSubstr("Finalizando o Worker: TkmrSetupKestrumWorkers\n"));
  // Both requests append to one file. Cutting off the part read earlier leaves what the second
  // request wrote.
  EXPECT_EQ(service.folder.Read("Log/kmrKestrumNFe.log").substr(log.size()).find("Worker"), std::string::npos);
}

TEST(Workers, UserAndProductLookUpsQuoteWhatTheyAreGiven) {
  const test::ServiceHost service;
  const struct {
    const char *worker, *login, *product, *element, *expected;
  } cases[] = {
      {"WK_kmrLoadHandleUsuario", "demo", "", "Login", "1"},
      {"WK_kmrLoadHandleUsuario", " ", "", "Resultado", "EXCEPTION,Identificador do usuário não pode ser vazio."},
      {"WK_kmrLoadHandleUsuario", "x') OR ('1'='1", "", "Resultado", "EXCEPTION,Esse usuário não existe."},
      {"WK_kmrKestrumLoadProduto", "demo", "1", "Resultado", ""},
      {"WK_kmrKestrumLoadProduto", "demo", "2", "Resultado", "EXCEPTION,Esse produto não existe."},
      {"WK_kmrKestrumLoadProduto", "d'água", "1", "Resultado",
       "EXCEPTION,Não existe um usuário com o Login informado."},
  };
  for (const auto& [worker, login, product, element, expected] : cases) {
    const auto record = service.host.CreateRequest("kmrKestrum");
    (*record)["Client"].SetAsString("COMPONENTE");
    (*record)["Login"].SetAsString(login);
    (*record)["CodProduto"].SetAsString(product);
    // The set-up worker runs first on the same record, as the worker under test relies on what it
    // prepares.
    for (const char* name : {"WK_kmrSetupWorkers", worker})
      KestrumNFePluginFactory().Create<TqbWorker>(name)->Execute(*record);
    EXPECT_EQ((*record)[element].AsString(), expected) << worker << " " << login;
  }
}

TEST(Workers, UserFunctionsAreListedByPartOfTheirDescription) {
  const test::ServiceHost service;
  const auto list = [&](const char* name) {
    return Json::Parse(service.Answer("kmrCriarJSONFuncoesUsuario", {{"NomeFuncao", name}}))["funcoes"];
  };
  EXPECT_THAT(list("cfop")[0]["chamada"].Text(), HasSubstr("fu_det_CFOP"));
  // An empty name filters nothing out, so it lists more functions than a partial one. An
  // apostrophe in the name gives an empty list and no SQL error.
  EXPECT_GT(list("").Items().size(), list("cfop").Items().size());
  EXPECT_EQ(list("d'água").Dump(), "[]");
}

}  // namespace
}  // namespace kmr::service
