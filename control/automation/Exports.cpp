// The control as an in-process server: its type library and the library's four exports.

#include "control/automation/AxCmps.h"
#include "control/automation/KestrumClientX.h"
#include "control/kmrKestrumClientX.h"
#include "platform/runtime/Console.h"

namespace kmr::control {
namespace {

using namespace platform::com;
using Control = TkmrKestrumClientX;

// Compiled clients depend on this order, which KestrumClientX.h repeats.
std::vector<Member> Members() {
  return {
      Property<&Control::Senha>(201, "Senha"),
      Property<&Control::Login>(202, "Login"),
      Property<&Control::Servidor, &Control::SetServidor>(203, "Servidor"),
      Method<&Control::ValidarXml>(204, "ValidarXml", {"aXml", "aDelimitador"}),
      Method<&Control::LoadConfig>(205, "LoadConfig", {"aConfiINI"}),
      Method<&Control::SaveConfig>(206, "SaveConfig", {"aConfiINI"}),
      Property<&Control::ExibirRegrasValidacao>(207, "ExibirRegrasValidacao"),
      Property<&Control::CodigoProduto>(208, "CodigoProduto"),
      Property<&Control::Estagio>(209, "Estagio", "TEstagio"),
      Method<&Control::ShowHtml>(210, "ShowHtml", {"aJSON"}),
      Property<&Control::TemplateHtml>(211, "TemplateHtml"),
      Property<&Control::HeigthHtml>(212, "HeigthHtml"),
      Property<&Control::WidthHtml>(213, "WidthHtml"),
      Property<&Control::HtmlBaseUrl>(214, "HtmlBaseUrl"),
      Property<&Control::TipoResposta>(215, "TipoResposta", "TResposta"),
      Property<&Control::TotalRejeicao>(216, "TotalRejeicao"),
      Property<&Control::LinguagemResposta>(217, "LinguagemResposta", "TLinguagem"),
      Method<&Control::DownloadRegras>(218, "DownloadRegras"),
      Property<&Control::ModoOperacao, &Control::SetModoOperacao>(219, "ModoOperacao", "TModoOperacao"),
      Property<&Control::DiretorioEsquemas, &Control::SetDiretorioEsquemas>(220, "DiretorioEsquemas"),
      Property<&Control::DiretorioTemplates, &Control::SetDiretorioTemplates>(222, "DiretorioTemplates"),
      Property<&Control::DiretorioRegras, &Control::SetDiretorioRegras>(223, "DiretorioRegras"),
      Property<&Control::DiretorioLogErro, &Control::SetDiretorioLogErro>(221, "DiretorioLogErro"),
      Property<&Control::UsuarioProxy>(224, "UsuarioProxy"),
      Property<&Control::SenhaProxy>(225, "SenhaProxy"),
      Property<&Control::ServidorProxy>(226, "ServidorProxy"),
      Property<&Control::PortaProxy>(227, "PortaProxy"),
      Property<&Control::AtualizarRegrasAutomaticamente>(228, "AtualizarRegrasAutomaticamente"),
      Property<&Control::TimeOut>(229, "TimeOut"),
  };
}

TypeLibrary KestrumClientXLibrary() {
  return {
      .library = {"KestrumClientX", LIBID_KestrumClientX, "KestrumClientX Library"},
      .version = "1.0",
      .coclass = {"kmrKestrumClientX", CLSID_kmrKestrumClientX, "KestrumClientX Control"},
      .dual = {"IkmrKestrumClientX", IID_IkmrKestrumClientX, "Dispatch interface for KestrumClientX Control"},
      .members = Members(),
      .source = {"IkmrKestrumClientXEvents", DIID_IkmrKestrumClientXEvents,
                 "Events interface for KestrumClientX Control"},
      .events = {{201, "OnChange"}},
      .enumerations = {{"TEstagio", {{"esProducao", esProducao}, {"esTeste", esTeste}}},
                       {"TResposta", {{"trTexto", trTexto}, {"trJSON", trJSON}}},
                       {"TLinguagem", {{"tlHTML", tlHTML}, {"tlJavaScript", tlJavaScript}}},
                       {"TModoOperacao", {{"moLocal", moLocal}, {"moCliente", moCliente}}}},
  };
}

ClassFactory& Factory() {
  static TActiveXComponentFactory<Control> factory(KestrumClientXLibrary(),
                                                   {.toolbox_bitmap = 1, .threading_model = "Both"});
  return factory;
}

}  // namespace
}  // namespace kmr::control

using kmr::control::Factory;

HRESULT DllGetClassObject(const GUID* class_id, const GUID* iid, void** result) {
  kmr::platform::FillClosedStandardStreams();
  return Factory().GetClassObject(class_id, iid, result);
}

HRESULT DllCanUnloadNow() { return Factory().CanUnloadNow(); }
HRESULT DllRegisterServer() { return Factory().Register(); }
HRESULT DllUnregisterServer() { return Factory().Unregister(); }
