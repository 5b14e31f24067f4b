/*
 * Holds the masks that a template can name after a field, as plain functions in a table. FindMask
 * looks a name up, and the pointer it returns is kept and called for each value printed. Most of
 * the masks rest on FillPicture, which gives back a value that fits none of its pictures.
 */
#include "backends/report/template/Masks.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "backends/report/Renderer.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Text.h"

namespace kmr::report {
namespace {

using namespace platform;

constexpr std::size_t kKeyLength = 44;

// Fills the first picture that has a place for every character: "9" takes a digit and "A" a letter too.
std::string FillPicture(std::string_view value, std::initializer_list<std::string_view> pictures) {
  // A picture is tried when its count of "9" and "A" equals the value's length, and the other
  // characters are copied as they stand. So "12345678" in "99999-999" gives "12345-678", while
  // "1234567" or "1234567X" comes back unchanged.
  for (const std::string_view picture : pictures) {
    if (CountOccurrences(picture, "9") + CountOccurrences(picture, "A") != value.size()) continue;
    std::string filled(picture);
    bool suits = true;
    std::size_t next = 0;
    for (char& place : filled) {
      if (place != '9' && place != 'A') continue;
      suits = suits && (place == '9' ? IsDigit(value[next]) : IsLetterOrDigit(value[next]));
      place = value[next++];
    }
    if (suits) return filled;
  }
  return std::string(value);
}

std::string InGroupsOfFour(std::string_view value) {
  if (!IsLettersAndDigits(value)) return std::string(value);
  std::string grouped;
  // The last group may be shorter: "123456789" becomes "1234 5678 9".
  for (std::size_t at = 0; at < value.size(); at += 4) grouped.append(at == 0 ? "" : " ").append(value.substr(at, 4));
  return grouped;
}

// The lengths keep the two pictures apart: the first takes 14 characters, the last two of them
// digits, and the second takes 11 digits.
std::string TaxNumber(std::string_view value) { return FillPicture(value, {"AA.AAA.AAA/AAAA-99", "999.999.999-99"}); }

std::string PostalCode(std::string_view value) { return FillPicture(value, {"99999-999"}); }

std::string Phone(std::string_view value) {
  constexpr std::size_t kLongestNational = 11;
  // An 11-digit number may begin with 55 too and is still printed as a national one. With 12 or 13
  // digits the prefix is required, and without it the value stays as it is.
  if (value.size() > kLongestNational && value.starts_with("55")) {
    return FillPicture(value, {"+99 (99) 9999-9999", "+99 (99) 99999-9999"});
  }
  return FillPicture(value, {"9999-9999", "99999-9999", "(99) 9999-9999", "(99) 99999-9999"});
}

std::string NoteNumber(std::string_view value) { return FillPicture(value, {"999.999.999"}); }

std::string DateAndTime(std::string_view value) {
  const auto moment = TryParseIsoDateTime(value);
  if (!moment) return std::string(value);
  // The time is printed when the source has a "T" in it; in the format, "mm" is the month and "nn"
  // the minutes.
  return FormatDateTime(Contains(value, "T") ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy", moment->wall_clock);
}

std::string UnlessZero(std::string_view value) {
  // "0,00" and "0/0" become empty, while "0,10" is kept whole.
  return std::string(value.find_first_not_of("0.,/") == kNotFound ? "" : value);
}

// Cuts a part out of a key, with offsets from 0: OfKey<25, 9> takes characters 25 to 33. A key of
// another length gives an empty text, not the value itself.
template <std::size_t kOffset, std::size_t kCount>
std::string OfKey(std::string_view key) {
  return std::string(key.size() == kKeyLength ? key.substr(kOffset, kCount) : "");
}

struct NamedMask {
  std::string_view name;
  Mask mask;
};

constexpr NamedMask kMasks[] = {
    {"key", InGroupsOfFour},      {"taxid", TaxNumber},         {"postcode", PostalCode}, {"phone", Phone},
    {"number", NoteNumber},       {"datetime", DateAndTime},    {"nonzero", UnlessZero},  {"key-model", OfKey<20, 2>},
    {"key-series", OfKey<22, 3>}, {"key-number", OfKey<25, 9>},
};

}  // namespace

Mask FindMask(std::string_view name) {
  const auto* found = std::ranges::find(kMasks, name, &NamedMask::name);
  if (found == std::end(kMasks)) throw EReportError(Fmt("máscara \"%s\" desconhecida", name));
  return found->mask;
}

}  // namespace kmr::report
