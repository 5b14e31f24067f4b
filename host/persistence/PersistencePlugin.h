#pragma once

#include <memory>
#include <mutex>

#include "host/persistence/RecordStore.h"
#include "service/plugin/kmrPlugin.h"
#include "service/plugin/kmrPluginConfig.h"
#include "service/repository/kmrPersistence.h"

namespace kmr::host {

inline constexpr char kDefaultRulesDatabase[] = "Banco/kestrum.fdb";

// Plugins/Persistence/config.ini under the host program's folder.
class TkmrPersistenceConfig : public service::TkmrPluginConfig {
 public:
  // "Database", "Usuario" and "Senha". Without the first, the default file on the installation's server.
  platform::DatabaseAddress Address() const;

 protected:
  void Setup() override;
};

// The host's plug-in "Persistence", on Firebird. It reads its settings at the first call that needs the database. It
// opens the database of the settings that it starts with ahead of that call, for the call to use when they still hold.
class TkmrPersistencePlugin : public service::TkmrBasePlugin, public service::IkmrPersistence {
 public:
  ~TkmrPersistencePlugin() override { TkmrSingleton::Destroy<TkmrPersistenceConfig>(); }

  static TkmrPersistenceConfig& Config() { return TkmrSingleton::Instance<TkmrPersistenceConfig>(); }

  void Start() override;
  std::unique_ptr<service::TbzCustomConfigForm> CreateConfigView() override;

  // No record type has related ones, so a relationship is refused.
  void Load(TqbProductList& list, std::string_view start, std::string_view limit, std::string_view where,
            std::string_view campos, std::string_view relationship, std::string_view order, bool reserved) override;
  void Save(TqbProductList& list) override { Store().Save(list); }
  void SaveWithLinks(TqbProductList& list, TqbProductList& links, std::string_view handle_column) override {
    Store().Save(list, {.list = &links, .handle_column = handle_column});
  }
  void Delete(TqbProductList& list) override { Store().Delete(list); }

 private:
  RecordStore& Store();

  std::mutex mutex_;
  std::unique_ptr<RecordStore> store_;
  std::unique_ptr<RecordStore> opened_ahead_;
};

}  // namespace kmr::host
