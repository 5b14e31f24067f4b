// Checks for leaks while many threads hold blocks of the thread-local storage of the library named on the command
// line, and tells whether the checker found the one block that is lost on purpose.

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  void* library = argc == 2 ? dlopen(argv[1], RTLD_NOW) : nullptr;
  if (!library) return 2;
  const auto touch = reinterpret_cast<void (*)()>(dlsym(library, "TouchThreadStorage"));

  // A thread that has ended leaves no copy of the pointer on a stack.
  std::thread([] { static_cast<char* volatile>(std::malloc(64))[0] = 1; }).join();

  constexpr int kThreads = 256;
  std::mutex mutex;
  std::condition_variable changed;
  int touched = 0;
  bool checked = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      touch();
      std::unique_lock lock(mutex);
      ++touched;
      changed.notify_all();
      changed.wait(lock, [&] { return checked; });
    });
  }
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return touched == kThreads; });
  }
  const bool found = __lsan_do_recoverable_leak_check() != 0;
  {
    const std::lock_guard lock(mutex);
    checked = true;
  }
  changed.notify_all();
  for (std::thread& thread : threads) thread.join();
  std::puts(found ? "the leak was found" : "no leak was found");
  std::fflush(stdout);
  std::_Exit(found ? 0 : 1);  // before the check at exit, which would fail for the lost block
}
