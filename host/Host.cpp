#include "host/Host.h"

#include <algorithm>

#include "host/LogPlugin.h"
#include "host/email/EmailPlugin.h"
#include "host/persistence/PersistencePlugin.h"
#include "infra/kmrParts.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrKestrumNFePlugin.h"
#include "service/plugin/kmrPluginManager.h"

namespace kmr::host {

using namespace platform;
using namespace service;

namespace {

struct THostPlugin {
  std::string_view name;
  std::string_view class_name;
  TPluginClass create;
};

constexpr THostPlugin kPlugins[] = {
    {"log", "TkmrLogPlugin", CreatePlugin<TkmrLogPlugin>},
    {kPersistencePluginName, "TkmrPersistencePlugin", CreatePlugin<TkmrPersistencePlugin>},
    {kEmailPluginName, "TkmrEmailPlugin", CreatePlugin<TkmrEmailPlugin>},
};

struct TRequestForm {
  std::string_view key;
  std::string_view variant;
  std::vector<std::string_view> added;
};

// A key that is not listed takes the full record as it is.
const TRequestForm& FormOf(std::string_view key) {
  static const TRequestForm kFullRecord;
  static const TRequestForm kForms[] = {
      {"kmrKestrum", "", {"versao"}},
      {"kmrAdicionarRegraBD", "PD_REGRA"},
      {"DeletarRegra", "PD_REGRA"},
      {"kmrUpdateRegra", "PD_REGRA"},
      {"kmrAdicionarGrupo", "PD_GRUPO"},
      {"kmrDeletarGrupo", "PD_GRUPO"},
      {"kmrEditarGrupo", "PD_GRUPO"},
      {"kmrListarGrupos", "PD_GRUPO"},
      {"kmrConsultaAssociacaoProdutoGrupoRegra", "PD_RELACIONAMENTO", {"where"}},
      {"kmrSalvaGrupoProduto", "PD_RELACIONAMENTO", {"handleProduto", "handleGrupo"}},
      {"kmrSalvaRegraGrupo", "PD_RELACIONAMENTO", {"handleRegra", "handleGrupo"}},
      {"kmrSalvarProdutoRegra", "PD_RELACIONAMENTO", {"handleProduto", "handleRegra"}},
      {"kmrDeletaRelacionamentoProdutoGrupoRegra", "PD_RELACIONAMENTO"},
      {"kmrGerarRelatorio", "", {"filename", "email", "hostgui"}},
      {"kmrDescompactarArquivo", "", {"path"}},
      {"kmrEnviarBoletoviaEmail", "", {"handleUsuario", "CNPJ", "identificacao", "UsuarioEmail"}},
  };
  const auto* form = std::ranges::find_if(kForms, [&](const TRequestForm& row) { return SameText(row.key, key); });
  return form == std::end(kForms) ? kFullRecord : *form;
}

void Fill(TqbProduct& record, std::string_view name, std::string value) {
  if (!record.Has(name)) throw Exception(Fmt("A requisição não tem o campo %s.", name));
  // An integer element would silently keep its value.
  if (dynamic_cast<TqbIntegerPart*>(&record[name]) && !value.empty() && !TryStrToInt(value)) {
    throw Exception(Fmt("O campo %s deve ser um número inteiro.", name));
  }
  record[name].TakeString(std::move(value));
}

}  // namespace

TkmrHost::TkmrHost() {
  KeepFreedMemory();
  // The plug-in would look under the current directory, which is our caller's.
  GetKestrumNFeConfig().PluginsDir = HostFolder() + "Plugins/";
  TkmrPluginManager& manager = PluginManager();
  for (const auto& [name, class_name, create] : kPlugins) {
    manager.RegisterClass(class_name, create);
    manager.LoadFromClassName(name, class_name).Start();
  }
  manager.LoadFromClassName(PluginName(), PluginClassName()).Start();
}

TkmrHost::~TkmrHost() {
  const auto stop = [](std::string_view name) {
    if (PluginManager().HasPlugin(name)) PluginManager().GetPluginList(name).Stop();
  };
  stop(PluginName());
  for (const THostPlugin& plugin : kPlugins) stop(plugin.name);
  PluginManager().UnloadPlugins();
}

std::unique_ptr<TqbProduct> TkmrHost::CreateRequest(std::string_view key) const {
  const TRequestForm& form = FormOf(key);
  auto record = As<TqbProduct>(GetPlugin<IkmrPlugin>(PluginName()).CreateComponent("PD_KestrumNFe", form.variant, ""));
  for (const std::string_view name : form.added) record->CreateElement("PT_String", name);
  return record;
}

std::unique_ptr<TqbProduct> TkmrHost::Request(std::string_view key, TFields fields) const {
  auto record = CreateRequest(key);
  for (auto& [name, value] : fields) Fill(*record, name, std::move(value));
  GetPlugin<IkmrRequestPlugin>(PluginName()).ProcessRequest(*record, key);
  return record;
}

std::unique_ptr<TqbProduct> TkmrHost::Validate(std::string document) const {
  // A list in braces would be copied into the vector, and a batch may be large.
  TFields fields;
  fields.emplace_back("XML", std::move(document));
  fields.emplace_back("Login", "demo");
  fields.emplace_back("CodProduto", "1");
  return Request("kmrValidacaoPersonalizada", std::move(fields));
}

}  // namespace kmr::host
