#include "infra/kmrCriptografia.h"

#include <map>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr {

using namespace platform;

namespace {

// Stored passwords, and the servers that receive them, depend on these values: never change them.
constexpr std::u32string_view kFirstPlain = U"KQWZRJXEMVBTNYAUHLDPSFGOCI.,:!?@#$*_/ ";
constexpr std::u32string_view kFirstSubstitute = U"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞß7¡¢£¥§¤©";
constexpr std::u32string_view kSecondPlain = U"tgbyhnujmikolpqazwsxedcrfv0123456789";
constexpr std::u32string_view kSecondSubstitute = U"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ-+±µ¶";
constexpr std::string_view kScrambleMarker = "k3str0m9x2vq5n8w1zd";

static_assert(kFirstPlain.size() == 38 && kFirstSubstitute.size() == 39);
static_assert(kSecondPlain.size() == 36 && kSecondSubstitute.size() == 36 && kScrambleMarker.size() == 19);

// A character has at most one partner, the first that the alphabets give it, so substituting twice restores any text.
std::map<char32_t, char32_t> PairAlphabets() {
  std::map<char32_t, char32_t> partners;
  for (const auto& [plain, substitute] :
       {std::pair(kFirstPlain, kFirstSubstitute), std::pair(kSecondPlain, kSecondSubstitute)}) {
    for (std::size_t k = 0; k < plain.size(); ++k) {
      if (partners.emplace(plain[k], substitute[k]).second) partners.emplace(substitute[k], plain[k]);
    }
  }
  return partners;
}

std::string Substitute(std::string_view text) {
  static const auto kPartners = PairAlphabets();
  std::string result;
  for (std::size_t offset = 0; offset < text.size();) {
    const char32_t character = NextCharacter(text, offset);
    const auto pair = kPartners.find(character);
    AppendCharacter(result, pair == kPartners.end() ? character : pair->second);
  }
  return result;
}

bool IsScrambled(std::string_view text) { return Contains(Substitute(text), kScrambleMarker); }

std::string InsertMarker(std::string_view text) {
  const auto half = Round(static_cast<double>(Length(text)) / 2);
  return Concat(LeftStr(text, half), kScrambleMarker, Copy(text, half + 1));
}

std::string RemoveMarker(std::string_view text) { return ReplaceFirst(Substitute(text), kScrambleMarker, ""); }

}  // namespace

std::string TkmrCriptografia::Encrypt(std::string_view value) {
  return value.empty() || IsScrambled(value) ? std::string(value) : Substitute(InsertMarker(value));
}

std::string TkmrCriptografia::Decrypt(std::string_view value) {
  return IsScrambled(value) ? RemoveMarker(value) : std::string(value);
}

}  // namespace kmr
