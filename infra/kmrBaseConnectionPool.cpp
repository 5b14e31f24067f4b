/*
 * Lends modules from a list that grows on demand up to the pool's size. The reference count tells
 * their state: 1 is free, 2 is lent. GetConnection raises it under the shared lock, and the
 * deleter of the pointer that it returns lowers it, stamps the time and wakes the waiters.
 * RemoveIdle drops free modules under the same lock.
 */
#include "infra/kmrBaseConnectionPool.h"

#include <pthread.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

namespace kmr {

using namespace platform;

namespace {

constexpr int kMinutesPerDay = kSecondsPerDay / 60;

// Shared by all pools, so that giving a module back needs no pool.
std::mutex pool_lock;
std::condition_variable module_returned;

}  // namespace

TBaseConnectionPool::TBaseConnectionPool(std::string_view name, int pool_size, int, int time_out_ms)
    : TNSNAME(name), pool_size_(pool_size), time_out_(time_out_ms) {}

TBaseConnectionPool::~TBaseConnectionPool() {
  // Gives up only the pool's own reference. A module still lent lives on through the copy held by
  // its pointer's deleter.
  for (const auto& module : modules_) --module->ref_count_;
}

std::shared_ptr<TBaseConnectionModule> TBaseConnectionPool::FindOrCreate() {
  for (const auto& module : modules_) {
    if (IsAvailable(*module)) return module;
  }
  if (modules_.size() == pool_size_) return nullptr;
  AfterCreateConnection(*modules_.emplace_back(CreateNewConnection()));
  return modules_.back();
}

std::shared_ptr<IConnection> TBaseConnectionPool::GetConnection() {
  std::shared_ptr<TBaseConnectionModule> module;
  {
    std::unique_lock lock(pool_lock);
    // The predicate runs with the lock held and may itself create a module, so nobody waits while
    // the pool has room.
    if (!module_returned.wait_for(lock, time_out_, [&] { return (module = FindOrCreate()) != nullptr; })) {
      throw EConnPoolException("Connection pool timeout. Cannot obtain a connection");
    }
    ++module->ref_count_;
  }
  return {module.get(), [module](IConnection*) {
            const std::lock_guard lock(pool_lock);
            module->last_access_ = Now();
            --module->ref_count_;
            // Waiters of every pool share this condition, so waking just one could pick a thread
            // of another pool, which would go back to waiting.
            module_returned.notify_all();
          }};
}

void TBaseConnectionPool::RemoveIdle(int minutes) {
  const TDateTime now = Now();
  const std::lock_guard lock(pool_lock);
  std::erase_if(modules_, [&](const auto& module) {
    // The difference is in days, and the floor keeps whole minutes: with `minutes` 5, a module
    // idle for 5.9 minutes stays and one idle for 6 goes.
    return IsAvailable(*module) && std::floor((now - module->GetLastAccess()) * kMinutesPerDay) > minutes;
  });
}

TCleanupThread::TCleanupThread(TBaseConnectionPool& pool, bool create_suspended, int delay)
    : pool_(pool), delay_(delay) {
  if (!create_suspended) Start();
}

void TCleanupThread::Start() {
  thread_ = std::jthread([this](const std::stop_token& stop) {
    pthread_setname_np(pthread_self(), "clean up");
    std::mutex mutex;
    std::unique_lock lock(mutex);
    std::condition_variable_any sleeper;
    // A time-out yields false and runs the clean-up; a stop request yields true and ends the loop.
    // The jthread's destructor makes that request, so destruction need not sit out the delay.
    while (!sleeper.wait_for(lock, stop, std::chrono::seconds(delay_), [&] { return stop.stop_requested(); })) {
      pool_.RemoveIdle(delay_);
    }
  });
}

}  // namespace kmr
