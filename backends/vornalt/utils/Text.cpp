/*
 * Pads, splits and searches text, strips accents, parses dates, and checks CPF and CNPJ numbers.
 * Both accent removers run ReplaceBeyondAscii, which decodes UTF-8 one character at a time, with a
 * different replacement rule. Both number checks test length and characters first and then share
 * HasRightCheckDigits, which relies on those tests. The functions keep no state here beyond the
 * cached regular expressions.
 */
#include "platform/runtime/Text.h"

#include <algorithm>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/CheckDigits.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/StringList.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

// Letter for letter.
constexpr std::u32string_view kAccented = U"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝŸŠŽàáâãäåçèéêëìíîïñòóôõöùúûüýÿšž";
// Must stay in the order of kAccented, since an index found there is used here. Both strings have
// one unit per letter, code points there and ASCII bytes here, so the indexes agree.
constexpr std::string_view kUnaccented = "AAAAAACEEEEIIIINOOOOOUUUUYYSZaaaaaaceeeeiiiinooooouuuuyysz";
static_assert(kAccented.size() == kUnaccented.size());

// Gives `written` back for a character that has no accent.
std::string_view WithoutAccent(char32_t character, std::string_view written) {
  if (character >= U'\u0300' && character <= U'\u036F') return "";  // an accent written apart from its letter
  const std::size_t index = kAccented.find(character);
  return index == kNotFound ? written : kUnaccented.substr(index, 1);
}

// Copies ASCII, and puts `replace(character, as written)` in the place of every other character.
template <class Replace>
std::string ReplaceBeyondAscii(std::string_view text, const Replace& replace) {
  std::string result;
  result.reserve(text.size());
  while (true) {
    // The unsigned parameter matters: where char is signed, a byte beyond ASCII is negative and
    // would not compare as 0x80 or more.
    const auto beyond = std::ranges::find_if(text, [](unsigned char c) { return c >= 0x80; });
    result.append(text.begin(), beyond);
    if (beyond == text.end()) return result;
    text = {beyond, text.end()};
    std::size_t size = 0;
    const char32_t character = NextCharacter(text, size);
    // `replace` may return the view it was given, so the append must come before `text` moves on.
    result.append(replace(character, text.substr(0, size)));
    text.remove_prefix(size);
  }
}

bool HasRightCheckDigits(std::string_view number, int highest_weight) {
  // Needs a non-empty number, because front() is undefined on an empty one. The test is needed
  // since repeated digits can satisfy the sums: nine ones weighed 10 down to 2 make 54, 54 mod 11
  // is 10, and 11 - 10 is again 1.
  if (number.find_first_not_of(number.front()) == kNotFound) return false;
  const auto is_right = [&](std::size_t at) {
    return number[at] - '0' == CheckDigit11(number.substr(0, at), highest_weight);
  };
  // The second check digit is computed over a prefix that includes the first. In a CPF these are
  // positions 9 and 10, counted from zero.
  return is_right(number.size() - 2) && is_right(number.size() - 1);
}

}  // namespace

std::string TkmrVornaltUtils::Czro(std::string_view text, int length) {
  // A negative length counts as zero and leaves the text as it is. Czro("7", 3) gives "007".
  return PadLeft(text, std::max(length, 0), '0');
}

std::string TkmrVornaltUtils::RemoveAccents(std::string_view text) { return ReplaceBeyondAscii(text, WithoutAccent); }

std::string TkmrVornaltUtils::DynamicRemoveAccents(std::string_view text, std::string_view characters) {
  return ReplaceBeyondAscii(text, [&](char32_t character, std::string_view written) -> std::string_view {
    // Compares the bytes as written. A listed "é" therefore doesn't match an "e" followed by a
    // separate accent, which stays in the text.
    if (!Contains(characters, written)) return written;
    // kAccented lacks these two signs, so WithoutAccent would hand them back unchanged.
    if (character == U'º') return "o";
    if (character == U'ª') return "a";
    return WithoutAccent(character, written);
  });
}

std::string TkmrVornaltUtils::RemoveBOM(std::string_view text) { return std::string(WithoutBom(text)); }

std::vector<std::string> TkmrVornaltUtils::ParseString(std::string_view text, std::string_view delimiter) {
  if (text.empty()) return {};
  const std::vector<std::string_view> items = Split(text, delimiter);
  return {items.begin(), items.end()};
}

std::string TkmrVornaltUtils::GetValueParam(std::string_view params, std::string_view name) {
  return StringList(params).Value(name);
}

std::string TkmrVornaltUtils::RegexMatchInsensitiveMultiline(std::string_view pattern, std::string_view text) {
  // The flags are part of the cache key, so this entry stays apart from one for the bare pattern.
  const std::string source = Concat("(?im)", pattern);
  return CachedByKey<Regex>(source, [&] { return std::make_shared<Regex>(source); })->Extract(text, 0);
}

bool TkmrVornaltUtils::ValidateCPF(std::string_view cpf) {
  // The weights run from 2 to 11 from the right over at most ten digits, so they don't start over.
  // In a CNPJ they return to 2 after 9.
  return cpf.size() == 11 && IsDigits(cpf) && HasRightCheckDigits(cpf, /*highest_weight=*/11);
}

bool TkmrVornaltUtils::ValidateCNPJ(std::string_view cnpj) {
  return cnpj.size() == 14 && IsLettersAndDigits(cnpj) && UpperCase(cnpj) == cnpj &&
         HasRightCheckDigits(cnpj, /*highest_weight=*/9);
}

TDateTime TkmrVornaltUtils::XsdDateTimeToDateTime(std::string_view text) {
  if (const auto parsed = TryParseIsoDateTime(TrimView(text))) return parsed->wall_clock;
  throw EConvertError(Fmt("\"%s\" não é uma data e hora válida no formato XML.", Excerpt(text)));
}

}  // namespace kmr::vornalt
