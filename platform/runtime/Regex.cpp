#include "platform/runtime/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// A repeated group keeps a frame per repetition, and patterns run over whole batches. Only touched pages are real, but
// the largest size is address space taken at once, which a memory limit counts: so a thread takes such a stack only
// once a match has found the 32 KB that the library keeps on the thread's own stack too small.
constexpr std::size_t kFirstStackSize = 32 * 1024;
constexpr std::size_t kLargestStackSize = 64 * 1024 * 1024;

class ThreadMatching {
 public:
  static ThreadMatching& Instance() {
    thread_local ThreadMatching matching;
    return matching;
  }

  pcre2_match_context* Context() const { return context_.get(); }

  // Whether the stack grew, so that a match that ran out of it may be tried again. Throws std::bad_alloc.
  bool GrowStack() {
    if (stack_) return false;
    stack_.reset(pcre2_jit_stack_create(kFirstStackSize, kLargestStackSize, nullptr));
    if (!stack_) throw std::bad_alloc();
    pcre2_jit_stack_assign(context_.get(), nullptr, stack_.get());
    return true;
  }

 private:
  ThreadMatching() = default;

  Owned<pcre2_match_context> context_{pcre2_match_context_create(nullptr), pcre2_match_context_free};
  Owned<pcre2_jit_stack> stack_{nullptr, pcre2_jit_stack_free};
};

std::string ErrorText(int error) {
  PCRE2_UCHAR text[256] = {};
  pcre2_get_error_message(error, text, sizeof text);
  return reinterpret_cast<const char*>(text);
}

PCRE2_SPTR Units(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data()); }

}  // namespace

struct Regex::Code {
  Owned<pcre2_code> compiled;
};

Regex::Regex(std::string_view pattern) {
  const Owned<pcre2_compile_context> context(pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (!context) throw std::bad_alloc();
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Tolerating ill-formed text also spares a check of the whole text before every match.
  Owned<pcre2_code> compiled(pcre2_compile(Units(pattern), pattern.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error,
                                           &offset, context.get()),
                             pcre2_code_free);
  if (!compiled && error == PCRE2_ERROR_HEAP_FAILED) throw std::bad_alloc();
  if (!compiled) throw ERegexError(Fmt("Expressão regular inválida '%s': %s", Excerpt(pattern), ErrorText(error)));
  pcre2_jit_compile(compiled.get(), PCRE2_JIT_COMPLETE);
  code_ = std::make_shared<Code>(Code{std::move(compiled)});
}

std::string Regex::Escape(std::string_view text) {
  std::string pattern;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x80 && !IsLetterOrDigit(c)) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

bool Regex::IsMatch(std::string_view text) const { return Find(text).has_value(); }

std::optional<RegexMatch> Regex::Find(std::string_view text, std::size_t from) const {
  if (from > text.size()) return std::nullopt;
  const pcre2_code* code = code_->compiled.get();
  const Owned<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
  if (!data) throw std::bad_alloc();
  ThreadMatching& matching = ThreadMatching::Instance();
  const auto match_here = [&] {
    return pcre2_match(code, Units(text), text.size(), from, 0, data.get(), matching.Context());
  };
  int groups = match_here();
  if (groups == PCRE2_ERROR_JIT_STACKLIMIT && matching.GrowStack()) groups = match_here();
  if (groups == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (groups == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
  if (groups < 0) throw ERegexError("Falha ao aplicar uma expressão regular: " + ErrorText(groups));

  const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data.get());
  RegexMatch match{.begin = bounds[0], .end = bounds[1]};
  match.groups.reserve(groups);
  for (int group = 0; group < groups; ++group, bounds += 2) {
    match.groups.push_back(bounds[0] == PCRE2_UNSET ? "" : text.substr(bounds[0], bounds[1] - bounds[0]));
  }
  return match;
}

std::vector<RegexMatch> Regex::FindAll(std::string_view text) const {
  std::vector<RegexMatch> matches;
  std::size_t from = 0;
  while (auto match = Find(text, from)) {
    from = match->end;
    const bool empty = match->begin == match->end;
    matches.push_back(std::move(*match));
    if (empty && from == text.size()) break;
    if (empty) NextCharacter(text, from);
  }
  return matches;
}

std::string Regex::Extract(std::string_view text, std::size_t group) const {
  const auto match = Find(text);
  return match ? std::string((*match)[group]) : "";
}

std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
  return Replace(text, [&](const RegexMatch&) { return std::string(replacement); });
}

std::string Regex::Replace(std::string_view text,
                           const std::function<std::string(const RegexMatch&)>& replacement) const {
  std::string result;
  result.reserve(text.size());
  std::size_t done = 0;
  for (const RegexMatch& match : FindAll(text)) {
    result.append(text.substr(done, match.begin - done)).append(replacement(match));
    done = match.end;
  }
  result += text.substr(done);
  return result;
}

}  // namespace kmr::platform
