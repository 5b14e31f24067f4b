#pragma once

// Dates and times, with pt-BR regional settings built in.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kmr::platform {

// Wall-clock days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

inline constexpr TDateTime kUnixEpoch = 25569;
inline constexpr int kSecondsPerDay = 86400;

struct DateTimeFields {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Years run from 1 to 9999. What is no calendar date or time of day gives nothing, or throws EConvertError.
std::optional<TDateTime> TryEncodeDateTime(const DateTimeFields& fields);
TDateTime EncodeDateTime(const DateTimeFields& fields);
TDateTime EncodeDate(int year, int month, int day);

// Throws EConvertError for a value outside those years.
DateTimeFields DecodeDateTime(TDateTime value);

TDateTime DateOf(TDateTime value);

// The pattern ignores case and takes d, dd, m, mm, mmmm (the month's name), yy, yyyy, h, hh, n, nn, s, ss and zzz;
// m after h means minutes. Quoted text and other characters are copied.
std::string FormatDateTime(std::string_view pattern, TDateTime value);

std::string DateToStr(TDateTime value);      // dd/mm/yyyy
std::string TimeToStr(TDateTime value);      // hh:nn:ss
std::string DateTimeToStr(TDateTime value);  // both, or the date alone at midnight

// Reads "d/m/y", "d/m/y h:n[:s[.z]]" or the time alone. A year of two digits lies in 1950 to 2049.
std::optional<TDateTime> TryStrToDateTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);  // throws EConvertError

struct IsoDateTime {
  TDateTime wall_clock = 0;           // as written
  std::optional<int> offset_minutes;  // east of UTC, when the text has a zone
};

// Whether the first ten characters of `text` are a day of the calendar as yyyy-mm-dd.
bool IsCalendarDay(std::string_view text);

// Reads "yyyy-mm-dd[Thh:nn:ss[.z]][Z|±hh:nn]".
std::optional<IsoDateTime> TryParseIsoDateTime(std::string_view text);

// --- The clock

struct ClockReading {
  TDateTime local = 0;
  int offset_minutes = 0;  // east of UTC
};

ClockReading ReadClock();
TDateTime Now();
TDateTime Today();

// Replaces the clock of the whole process; an empty function restores the system's.
void SetClock(std::function<ClockReading()> clock);

}  // namespace kmr::platform
