#pragma once

// What the operating system knows and provides, besides files and programs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kmr::platform {

std::int64_t CurrentProcessId();
std::int64_t CurrentThreadId();

// Empty when the variable is not set.
std::string EnvironmentVariable(const char* name);

// "kestrum/" in the user's configuration folder (~/.config); it need not exist. Throws EInOutError for a user without
// one.
std::string UserSettingsFolder();

// Unpredictable bytes, fit for keys.
std::string RandomBytes(std::size_t count);

// A random GUID as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", without braces.
std::string NewGuid();

// A loadable module, released with this object.
class DynamicLibrary {
 public:
  // Throws EInOutError when the file cannot be loaded.
  explicit DynamicLibrary(std::string_view path);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The function of that name that this module itself exports, or null.
  template <class Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(FindSymbol(name));
  }

 private:
  void* FindSymbol(const char* name) const;

  void* handle_;
};

}  // namespace kmr::platform
