#include "host/persistence/PersistencePlugin.h"

#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/sql/LocalServer.h"
#include "service/plugin/bzCustomConfigForm.h"

namespace kmr::host {

using namespace platform;

namespace {

int RowCount(std::string_view text) { return text.empty() ? 0 : StrToInt(text); }

}  // namespace

void TkmrPersistenceConfig::Setup() {
  PluginName = service::kPersistencePluginName;
  PluginsDir = HostFolder() + "Plugins/";
  Dictionary.Add("Database", Concat("Section=BancoDeDados,Kind=TEXT,Display=Banco de regras,Default=",
                                    kDefaultRulesDatabase, ",Nota=Um arquivo ou servidor[/porta]:caminho"));
  Dictionary.Add("Usuario", "Section=BancoDeDados,Kind=TEXT,Display=Usuário do servidor");
  Dictionary.Add("Senha", "Section=BancoDeDados,Kind=PASSWORD,Display=Senha do servidor");
}

DatabaseAddress TkmrPersistenceConfig::Address() const {
  const std::string database = ReadString("Database");
  return {database.empty() ? kDefaultRulesDatabase : database, ReadString("Usuario"), ReadString("Senha")};
}

void TkmrPersistencePlugin::Start() {
  PrepareDatabaseClient();
  // A request is all but sure to read the database, and opening it is the longest part of a short one.
  try {
    auto store = std::make_unique<RecordStore>(Config().Address());
    store->OpenAhead();
    const std::lock_guard lock(mutex_);
    opened_ahead_ = std::move(store);
  } catch (const Exception&) {
    // The first call meets it again, and reports it.
  }
}

std::unique_ptr<service::TbzCustomConfigForm> TkmrPersistencePlugin::CreateConfigView() {
  auto form = std::make_unique<service::TbzCustomConfigForm>(Config());
  form->CreateConfigView();
  return form;
}

void TkmrPersistencePlugin::Load(TqbProductList& list, std::string_view start, std::string_view limit,
                                 std::string_view where, std::string_view campos, std::string_view relationship,
                                 std::string_view order, bool /*reserved*/) {
  if (!relationship.empty()) throw ESqlError(Fmt("Relacionamento desconhecido: \"%s\".", relationship));
  Store().Load(list,
               {.columns = campos, .filter = where, .order = order, .skip = RowCount(start), .limit = RowCount(limit)});
}

RecordStore& TkmrPersistencePlugin::Store() {
  const std::lock_guard lock(mutex_);
  if (store_) return *store_;
  DatabaseAddress address = Config().Address();
  if (opened_ahead_ && opened_ahead_->Address() == address) {
    store_ = std::move(opened_ahead_);
  } else {
    store_ = std::make_unique<RecordStore>(std::move(address));
  }
  opened_ahead_.reset();
  return *store_;
}

}  // namespace kmr::host
