#include <gmock/gmock.h>

#include <future>

#include "control/automation/AxCmps.h"
#include "control/automation/KestrumClientX.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/LoopbackServer.h"

namespace kmr {
namespace {

using namespace platform;
using namespace platform::com;
using namespace std::string_literals;
using testing::HasSubstr;

std::string Taken(BSTR text) {
  const Finally release([&] { SysFreeString(text); });
  return TextOf(text);
}

// A text that lives to the end of the statement.
auto Bstr(std::string_view text) { return std::unique_ptr<char16_t, void (*)(BSTR)>(NewBstr(text), SysFreeString); }

template <class Interface>
Interface* Query(void* object, const GUID& iid) {
  void* result = nullptr;
  ComQuery(object, &iid, &result);
  return static_cast<Interface*>(result);
}

class Automation : public testing::Test {
 protected:
  Automation() {
    void* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(&CLSID_kmrKestrumClientX, &IID_IClassFactory, &factory), S_OK);
    static_cast<IClassFactory*>(factory)->lpVtbl->CreateInstance(factory, nullptr, &IID_IkmrKestrumClientX, &control_);
    ComRelease(factory);
    table_ = static_cast<IkmrKestrumClientX*>(control_)->lpVtbl;
  }

  ~Automation() override {
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(ComRelease(control_), 0U);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
  }

  HRESULT Invoke(DISPID id, int kind, std::vector<VARIANT> arguments = {}, VARIANT* result = nullptr) {
    const DISPPARAMS parameters{.rgvarg = arguments.data(), .cArgs = static_cast<std::uint32_t>(arguments.size())};
    return table_->dispatch.Invoke(control_, id, nullptr, 0, kind, &parameters, result, nullptr, nullptr);
  }

  Json Description() {
    IkmrTypeInfo* info = nullptr;
    BSTR json = nullptr;
    table_->dispatch.GetTypeInfo(control_, 0, 0, &info);
    info->lpVtbl->GetDescription(info, &json);
    ComRelease(info);
    return Json::Parse(Taken(json));
  }

  test::HostFolder host_;
  void* control_ = nullptr;
  const IkmrKestrumClientXVtbl* table_ = nullptr;
};

TEST_F(Automation, TheClientHeaderDeclaresTheLibrarysMembersInItsOrder) {
  const Json description = Description();
  std::string declared;
  std::string defaults;
  for (const Json& member : description["interface"]["members"].Items()) {
    const std::string &name = member["name"].Text(), &type = member["type"].Text(), &id = member["dispid"].Text();
    if (member.Find("default")) {
      declared += Format("  HRESULT (*Get_%s)(void* self, %s* Value);  // %s\n", name, type, id);
      declared += Format("  HRESULT (*Set_%s)(void* self, %s Value);\n", name, type);
      if (!member["default"].Text().empty()) defaults += Format("%s=%s ", id, member["default"].Text());
      continue;
    }
    declared += Format("  HRESULT (*%s)(void* self", name);
    for (const std::string& parameter : member["parameters"].Names()) declared += ", BSTR " + parameter;
    declared += Format("%s);  // %s\n", type == "BSTR" ? ", BSTR* Result" : "", id);
  }
  const std::string header = ReadFile(test::StagePath("include/control/automation/KestrumClientX.h"));
  EXPECT_EQ(RemoveChars(Between(header, "dispatch;\n", "}"), " "), RemoveChars(declared, " "));
  EXPECT_EQ(sizeof(IkmrKestrumClientXVtbl), (7 + 53) * sizeof(void*));
  EXPECT_EQ(defaults, "203=http://localhost:8181/kestrumgui/validar 207=false 208=1 209=1 212=500 213=1008 214=" +
                          host_.Path() + " 215=0 217=1 219=1 227=0 228=true 229=120000 ");
}

TEST_F(Automation, DirectCallsAndCallsByNameReachTheSameProperties) {
  const char16_t* name = u"LOGIN";
  DISPID id = 0;
  ASSERT_EQ(table_->dispatch.GetIDsOfNames(control_, nullptr, &name, 1, 0, &id), S_OK);
  const std::string text("jo\0ão 😀", 11);
  EXPECT_EQ(table_->Set_Login(control_, Bstr(text).get()), S_OK);
  VARIANT login;
  EXPECT_EQ(Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &login), S_OK);
  EXPECT_EQ(Taken(login.bstrVal), text);

  VARIANT variable = ToVariant(750);
  EXPECT_EQ(Invoke(229, DISPATCH_PROPERTYPUT, {{.vt = VT_BYREF | VT_VARIANT, .byref = &variable}}), S_OK);
  EXPECT_EQ(Invoke(207, DISPATCH_PROPERTYPUT, {ToVariant(1)}), S_OK);
  std::int32_t time_out = 0;
  VARIANT_BOOL rules = 0;
  table_->Get_TimeOut(control_, &time_out);
  table_->Get_ExibirRegrasValidacao(control_, &rules);
  EXPECT_EQ(time_out, 750);
  EXPECT_EQ(rules, -1);
}

TEST_F(Automation, BadCallsGetTheirOwnResults) {
  const char16_t* name = u"HeightHtml";
  DISPID id = 0;
  void* none = nullptr;
  EXPECT_EQ(table_->dispatch.GetIDsOfNames(control_, nullptr, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
  const char16_t* with_parameter[] = {u"ValidarXml", u"aXml"};
  DISPID ids[2] = {};
  EXPECT_EQ(table_->dispatch.GetIDsOfNames(control_, nullptr, with_parameter, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_THAT(Taken(TakeErrorDescription()), HasSubstr("ValidarXml não aceita"));
  EXPECT_TRUE(ids[0] == 204 && ids[1] == DISPID_UNKNOWN);
  VARIANT value = ToVariant(5);
  DISPID named = 0;
  const DISPPARAMS named_otherwise{.rgvarg = &value, .rgdispidNamedArgs = &named, .cArgs = 1, .cNamedArgs = 1};
  EXPECT_EQ(table_->dispatch.Invoke(control_, 229, nullptr, 0, DISPATCH_PROPERTYPUT, &named_otherwise, nullptr, nullptr,
                                    nullptr),
            DISP_E_NONAMEDARGS);
  EXPECT_EQ(Invoke(230, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Invoke(204, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Invoke(204, DISPATCH_METHOD), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Invoke(229, DISPATCH_PROPERTYPUT, {{.vt = VT_BSTR, .bstrVal = Bstr("logo").get()}}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Invoke(219, DISPATCH_PROPERTYPUT, {ToVariant(2)}), DISP_E_EXCEPTION);
  EXPECT_EQ(table_->Get_Login(control_, nullptr), E_POINTER);
  EXPECT_EQ(ComQuery(control_, &IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(DllGetClassObject(&IID_IDispatch, &IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(Automation, AFailureLeavesItsMessageOnlyOnItsOwnThreadAmongConcurrentOnes) {
  BSTR answer = nullptr;
  EXPECT_EQ(table_->ValidarXml(control_, nullptr, nullptr, &answer), E_UNEXPECTED);
  EXPECT_EQ(std::async(std::launch::async, TakeErrorDescription).get(), nullptr);
  EXPECT_EQ(Taken(TakeErrorDescription()), "Deve ser informado um XML para validação");
  EXPECT_THAT(host_.Read("KestrumClient_exception.log"), HasSubstr(" -  EkmrKestrumClientXMLVazioException : Deve"));
}

TEST_F(Automation, AnEventSinkIsHeldUntilItIsDisconnected) {
  struct Sink {
    void* Find(void* self, const GUID& iid) {
      return IsEqualGUID(&iid, &DIID_IkmrKestrumClientXEvents) ? self : nullptr;
    }
    std::uint32_t AddRef() { return ++references; }
    std::uint32_t Release() { return --references; }
    std::uint32_t references = 0;
  } owner;
  Facet<Sink> sink{&Facet<Sink>::kUnknown, &owner};

  auto* container = Query<IConnectionPointContainer>(control_, IID_IConnectionPointContainer);
  IConnectionPoint* point = nullptr;
  EXPECT_EQ(container->lpVtbl->FindConnectionPoint(container, &IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->lpVtbl->FindConnectionPoint(container, &DIID_IkmrKestrumClientXEvents, &point), S_OK);
  ComRelease(container);

  std::uint32_t cookie = 0;
  EXPECT_EQ(point->lpVtbl->Advise(point, control_, &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(point->lpVtbl->Advise(point, &sink, &cookie), S_OK);
  EXPECT_EQ(owner.references, 1U);
  EXPECT_EQ(point->lpVtbl->Unadvise(point, cookie), S_OK);
  EXPECT_EQ(owner.references, 0U);
  ComRelease(point);
}

TEST_F(Automation, RegistrationWritesAndRemovesOnlyItsOwnEntries) {
  setenv("XDG_CONFIG_HOME", host_.Path().c_str(), 1);
  const Finally restore([] { unsetenv("XDG_CONFIG_HOME"); });
  host_.Write("kestrum/registry.ini", "[Outro]\r\nA=1\r\n");

  ASSERT_EQ(DllRegisterServer(), S_OK);
  const IniFile registry(ReadFile(RegistryFile()));
  const std::string key = "CLSID\\" + registry.ReadString("KestrumClientX.kmrKestrumClientX", "CLSID");
  EXPECT_EQ(registry.ReadString(key, "InprocServer32"), test::StagePath("libkmrKestrumClientX.so"));
  EXPECT_EQ(registry.ReadString(key, "ThreadingModel"), "Both");
  EXPECT_EQ(registry.ReadInteger(key, "MiscStatus", 0), 0x12400);
  EXPECT_EQ(host_.Read("kestrum/KestrumClientX.json"), Description().Dump());

  ASSERT_EQ(DllUnregisterServer(), S_OK);
  EXPECT_THAT(IniFile(ReadFile(RegistryFile())).Sections(), testing::ElementsAre("Outro"));
}

TEST(PlaceholderWindow, ShowsOnlyOnADesignSurface) {
  TForm form;
  auto& window = form.Add<control::TActiveXComponentControl>();
  const TLabel& child = window.Add<TLabel>();
  EXPECT_TRUE(window.RunTime() && !window.Visible);
  window.SetRunTime(false);
  EXPECT_TRUE(window.Visible && child.Designing());
}

TEST(CClient, PostsTheSameFormTwiceCountsRejectionsAndIsToldOfFailures) {
  const test::HostFolder host;
  host.Write("NfeConfig.ini", "[KestrumLocal]\nDiretorioRegras=/\nDiretorioTemplates=/\nDiretorioEsquemas=/\n");
  const std::string program = host.Install("cliente");
  const std::string note = host.Write("nota.xml", " <a b=\"ç~@\">\n");
  const test::LoopbackServer second([](const test::ReceivedRequest& request) -> test::Reply {
    if (request.Field("Login") != "ana silva") return {.body = "EXCEPTION,Usuário não encontrado"};
    return {.body = "Nota 1\r\nRejeição[9]: art. 5 § 2"};
  });
  const test::LoopbackServer first({.body = second.Url("/resultado")});
  const auto run = [&](const std::string& login, std::vector<std::string> before = {}) {
    before.insert(before.end(), {program, test::StagePath("libkmrKestrumClientX.so"), note, "Servidor=" + first.Url(),
                                 "CodigoProduto=7", "Login=" + login});
    return CaptureProgram(before);
  };

  const ProgramResult rejected = run("ana silva");
  EXPECT_EQ(rejected.output, "|Nota 1|Rejeição[9]: art. 5 § 2|\nRejeições: 1\n") << rejected.errors;
  EXPECT_EQ(rejected.exit_code, 1);
  const std::string form =
      "txtXML=%3Ca+b%3D%22%E7%7E@%22%3E&Login=ana+silva&Senha=&Client=COMPONENTE&CodProduto=1&handleestagio=1&"
      "TipoResposta=0";
  EXPECT_EQ(first.Requests().at(0).body, form);
  EXPECT_EQ(second.Requests().at(0).body, form);

  EXPECT_EQ(run("outro").errors, "cliente: ValidarXml falhou com 0x8000FFFF: Usuário não encontrado\n");
  const ProgramResult unwritten = run("ana silva", {"sh", "-c", R"(exec "$@" > /dev/full)", "sh"});
  EXPECT_EQ(unwritten.exit_code, 2);
  EXPECT_EQ(unwritten.errors, "cliente: saída padrão: não foi possível escrever\n");
}

TEST(CClient, ReadsWithinTheInputBoundAndFailsAClosedOutput) {
  const test::HostFolder host;
  host.Write("NfeConfig.ini", "[KestrumLocal]\nDiretorioRegras=/\nDiretorioTemplates=/\nDiretorioEsquemas=/\n");
  const std::string program = host.Install("cliente");
  const test::LoopbackServer verdict({.body = "Nota 1\r\nXML Válido"});
  const test::LoopbackServer server({.body = verdict.Url("/resultado")});
  const auto run = [&](std::vector<std::string> command, const std::string& file) {
    command.insert(command.end(),
                   {program, test::StagePath("libkmrKestrumClientX.so"), file, "Servidor=" + server.Url()});
    return CaptureProgram(command, {.environment = {"KESTRUM_MAX_INPUT_MB=1"}});
  };

  // A NUL is no end of the text: the control refuses a device of them by its size, having read no more than that.
  for (const std::string& file : {host.Write("grande.xml", "<a>" + std::string(2 << 20, ' ') + "</a>"), "/dev/zero"s}) {
    const ProgramResult refused = run({}, file);
    EXPECT_EQ(refused.exit_code, 2) << file;
    EXPECT_THAT(refused.errors, HasSubstr("passa do limite de 1 MB da entrada (KESTRUM_MAX_INPUT_MB).")) << file;
  }
  EXPECT_THAT(server.Requests(), testing::IsEmpty());

  const ProgramResult closed = run({"sh", "-c", R"(exec "$@" >&-)", "sh"}, host.Write("nota.xml", "<a/>"));
  EXPECT_EQ(closed.exit_code, 2);
  EXPECT_EQ(closed.errors, "cliente: saída padrão: não foi possível escrever\n");
}

}  // namespace
}  // namespace kmr
