#pragma once

// What the sources that call libxml2 share. It includes the library, so no other header may include it.

#include <libxml/globals.h>
#include <libxml/tree.h>

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace kmr::platform::libxml {

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

inline std::string_view View(const xmlChar* text) { return text != nullptr ? reinterpret_cast<const char*>(text) : ""; }

inline const xmlChar* Chars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// Copies and frees a text that the library allocated.
inline std::string Take(xmlChar* text) {
  const Owned<void> owner(text, xmlFree);
  return std::string(View(text));
}

// The error's message, on one line.
std::string MessageOf(const xmlError& error);

// A handler of the faults that bypass every other one, which prints nothing.
inline void IgnoreGenericError(void* /*data*/, const char* /*pattern*/, ...) noexcept {}

// While it lives, this thread's faults that bypass every other handler are not printed on the standard error.
class Silence {
 public:
  Silence() { xmlSetGenericErrorFunc(nullptr, IgnoreGenericError); }
  ~Silence() { xmlSetGenericErrorFunc(data_, handler_); }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

 private:
  void* data_ = xmlGenericErrorContext;
  xmlGenericErrorFunc handler_ = xmlGenericError;
};

// Guards the library's one loader of external files. Compiling a schema shares it; whoever lets another loader in, even
// for a moment, holds it alone.
std::shared_mutex& LoaderMutex();

}  // namespace kmr::platform::libxml
