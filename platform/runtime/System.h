#pragma once

// What the operating system knows and provides, besides files and programs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kmr::platform {

std::int64_t CurrentProcessId();
std::int64_t CurrentThreadId();

// What the system's error number `error` (errno) means, in the words that users read, as "o disco está cheio".
std::string SystemErrorText(int error);

// Empty when the variable is not set.
std::string EnvironmentVariable(const char* name);

// "kestrum/" in the user's configuration folder (~/.config); it need not exist. Throws EInOutError for a user without
// one.
std::string UserSettingsFolder();

// Keeps for the next batch the memory that one took, up to a bound, rather than give it back to the system, which
// clears every page again when it is taken anew. For a process that validates batch after batch.
void KeepFreedMemory();

// The bytes that the process may still allocate under its limit of address space (RLIMIT_AS): what the limit leaves
// unmapped, with the free part of the heap. SIZE_MAX without a limit. Thread stacks and the C library's reserved heaps
// count against the limit as well.
std::size_t AddressSpaceLeft();

// For a library that cannot survive a failed allocation, called for `task` ("compilar o esquema"): throws ENoMemory,
// "Não há memória suficiente para TASK: ...", naming `need` and what is left, when fewer than `need` bytes are left.
// Any thread.
void RequireAddressSpace(std::size_t need, std::string_view task);

// Under a limit of address space (RLIMIT_AS), has every thread take its memory from the one heap of the process. A
// thread's heap of its own reserves 64 MB of address space at once, so that under the limit it runs out where the main
// heap still has room, and the libraries that then get no memory do not all survive it. Without a limit nothing
// changes, since threads that allocate at once are faster with heaps of their own. For a program, before it starts a
// thread.
void UseOneHeapUnderMemoryLimit();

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

// A library installed in the folder of this one (links followed), loaded on first use and kept while the process runs.
// Parts that need large libraries of their own live in such a library, so that a program which never uses them does
// not load those libraries. Throws EInOutError when the file cannot be loaded.
const DynamicLibrary& CompanionLibrary(std::string_view file_name);

// The function `entry` of that library. Throws EInOutError when either is missing.
void* CompanionSymbol(std::string_view file_name, const char* entry);
template <class Function>
Function* CompanionFunction(std::string_view file_name, const char* entry) {
  return reinterpret_cast<Function*>(CompanionSymbol(file_name, entry));
}

}  // namespace kmr::platform
