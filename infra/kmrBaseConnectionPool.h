#pragma once

// Pools of a bounded number of modules, each lent to one holder at a time. Any thread may use them.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exception.h"

namespace kmr {

KMR_EXCEPTION(EConnPoolException, platform::Exception);

class IConnection {
 public:
  virtual ~IConnection() = default;

  // The pool's own reference, plus one while the module is lent.
  virtual int GetRefCount() const = 0;

  // When it was last given back.
  virtual platform::TDateTime GetLastAccess() const = 0;
};

class TBaseConnectionModule : public virtual IConnection {
 public:
  explicit TBaseConnectionModule(std::string_view pool_name) : TNSNAME(pool_name) {}

  const std::string TNSNAME;

  int GetRefCount() const override { return ref_count_; }
  platform::TDateTime GetLastAccess() const override { return last_access_; }

 private:
  friend class TBaseConnectionPool;

  std::atomic<int> ref_count_ = 1;
  std::atomic<platform::TDateTime> last_access_ = 0;
};

class TBaseConnectionPool {
 public:
  // The pool starts no clean-up thread, whatever the delay.
  TBaseConnectionPool(std::string_view name, int pool_size, int cleanup_delay_minutes, int time_out_ms);
  virtual ~TBaseConnectionPool();

  const std::string TNSNAME;

  virtual bool IsAvailable(const IConnection& connection) const { return connection.GetRefCount() == 1; }

  // Frees the modules that were given back more than that many whole minutes ago.
  void RemoveIdle(int minutes);

 protected:
  // Lends a module until the last copy of the pointer is gone, which may be after the pool. Waits while all are lent,
  // and throws EConnPoolException at the time-out.
  std::shared_ptr<IConnection> GetConnection();

  // Both run under the lock that all pools share, so they must not use a pool.
  virtual std::unique_ptr<TBaseConnectionModule> CreateNewConnection() = 0;
  virtual void AfterCreateConnection(IConnection& connection) = 0;

 private:
  std::shared_ptr<TBaseConnectionModule> FindOrCreate();

  std::size_t pool_size_;
  std::chrono::milliseconds time_out_;
  std::vector<std::shared_ptr<TBaseConnectionModule>> modules_;
};

// Calls RemoveIdle(delay) every `delay` seconds, from Start until it is destroyed. The pool must outlive it.
class TCleanupThread {
 public:
  TCleanupThread(TBaseConnectionPool& pool, bool create_suspended, int delay);

  void Start();

 private:
  TBaseConnectionPool& pool_;
  int delay_;
  std::jthread thread_;
};

}  // namespace kmr
