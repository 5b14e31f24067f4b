#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "platform/runtime/Format.h"

namespace kmr::platform {

// The message of an exception: a plain text, or the result of Fmt. Some log lines tell the two apart.
struct ExceptionMessage {
  ExceptionMessage(const char* message) : text(message) {}
  ExceptionMessage(std::string_view message) : text(message) {}
  ExceptionMessage(std::string message) : text(std::move(message)) {}

  std::string text;
  bool formatted = false;
};

// A message made from a pattern and its arguments: `throw EListError(Fmt("Índice %d", index))`.
template <class... Args>
ExceptionMessage Fmt(std::string_view pattern, const Args&... args) {
  ExceptionMessage message(Format(pattern, args...));
  message.formatted = true;
  return message;
}

// The name of the class being thrown. It travels down the constructors, so that a base class can log under it.
struct ExceptionClass {
  const char* name;
};

// The root of every exception in Kestrum.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const ExceptionMessage& message) : Exception(ExceptionClass{"Exception"}, message) {}

  std::string_view Message() const { return what(); }

  // The name of the most derived class, also while the bases are being constructed.
  std::string_view ClassName() const { return class_name_; }

 protected:
  Exception(ExceptionClass thrown, const ExceptionMessage& message)
      : std::runtime_error(message.text), class_name_(thrown.name) {}

 private:
  const char* class_name_;
};

// Whether `error` is of class E itself and not of a descendant.
template <class E>
bool IsExactly(const std::exception& error) {
  return typeid(error) == typeid(E);
}

// Declares an exception class that adds only its type. It takes the message, then whatever else `Base` takes. A base
// with behaviour of its own is written by hand, with a protected constructor that starts like Exception's.
#define KMR_EXCEPTION(Name, Base)                                                                  \
  class Name : public Base {                                                                       \
   public:                                                                                         \
    template <class... Rest>                                                                       \
    explicit Name(const ::kmr::platform::ExceptionMessage& message, const Rest&... rest)           \
        : Base(::kmr::platform::ExceptionClass{#Name}, message, rest...) {}                        \
                                                                                                   \
   protected:                                                                                      \
    template <class... Rest>                                                                       \
    Name(::kmr::platform::ExceptionClass thrown, const ::kmr::platform::ExceptionMessage& message, \
         const Rest&... rest)                                                                      \
        : Base(thrown, message, rest...) {}                                                        \
  }

KMR_EXCEPTION(EConvertError, Exception);  // a text is not the number, date or encoding asked for; a bad pattern
KMR_EXCEPTION(EListError, Exception);     // an index is out of range
KMR_EXCEPTION(EInOutError, Exception);    // a file operation failed; the message names the file
KMR_EXCEPTION(ERegexError, Exception);
KMR_EXCEPTION(EJsonError, Exception);
KMR_EXCEPTION(EProcessError, Exception);
KMR_EXCEPTION(ENoMemory, Exception);  // refused ahead, as a library would not survive the failed allocation

inline constexpr const char* kNoMemory = "Não há memória suficiente.";

// Whether `error` says that memory ran out: std::bad_alloc, ENoMemory, or a thread that the system could not start.
inline bool IsLackOfMemory(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr || dynamic_cast<const ENoMemory*>(&error) != nullptr)
    return true;
  const auto* system = dynamic_cast<const std::system_error*>(&error);
  return system != nullptr && (system->code() == std::errc::resource_unavailable_try_again ||
                               system->code() == std::errc::not_enough_memory);
}

// What a failure tells its user: its message, or for a lack of memory the words above in place of the library's.
inline const char* UserMessage(const std::exception& error) {
  return IsLackOfMemory(error) && dynamic_cast<const ENoMemory*>(&error) == nullptr ? kNoMemory : error.what();
}

}  // namespace kmr::platform
