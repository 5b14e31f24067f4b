#pragma once

#include <memory>

#include "infra/kmrBaseConnectionPool.h"
#include "infra/kmrLog.h"

namespace kmr {

class ILogConnection : public virtual IConnection {
 public:
  virtual TkmrLog& Logger() = 0;
};

class TLogConnectionModule : public TBaseConnectionModule, public ILogConnection {
 public:
  using TBaseConnectionModule::TBaseConnectionModule;

  TkmrLog& Logger() override { return log_; }

 private:
  TkmrLog log_;
};

// A pool whose modules each hold one log.
class TkmrLogPool : public TBaseConnectionPool {
 public:
  using TBaseConnectionPool::TBaseConnectionPool;

  std::shared_ptr<ILogConnection> GetConnection() {
    return std::dynamic_pointer_cast<ILogConnection>(TBaseConnectionPool::GetConnection());
  }

 protected:
  std::unique_ptr<TBaseConnectionModule> CreateNewConnection() override {
    return std::make_unique<TLogConnectionModule>(TNSNAME);
  }
  void AfterCreateConnection(IConnection&) override {}
};

// The pool "LOG_CMP". Throws EqbException before start-up and after shut-down.
TkmrLogPool& LogPool();

}  // namespace kmr
