#include "platform/runtime/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

namespace chrono = std::chrono;

constexpr double kMillisecondsPerDay = kSecondsPerDay * 1000.0;
constexpr TDateTime kFirstDay = -693593;  // 01/01/0001
constexpr TDateTime kPastLastDay = 2958466;

constexpr std::string_view kMonthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                            "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

constexpr bool InRange(int value, int least, int most) { return value >= least && value <= most; }

std::string Digits(int value, std::size_t least) { return PadLeft(std::to_string(value), least, '0'); }

int NumberOr(std::string_view digits, int fallback) { return TryStrToInt(digits).value_or(fallback); }

int Milliseconds(std::string_view fraction) { return StrToInt(PadRight(fraction.substr(0, 3), 3, '0')); }

// The text of a run of `count` equal letters of a pattern; nothing when the letter stands for no field.
std::optional<std::string> FieldText(char letter, std::size_t count, const DateTimeFields& fields) {
  const std::size_t width = std::min<std::size_t>(count, 2);
  switch (letter) {
    case 'y': return count > 2 ? Digits(fields.year, 4) : Digits(fields.year % 100, 2);
    case 'm': return count > 2 ? std::string(kMonthNames[fields.month - 1]) : Digits(fields.month, width);
    case 'd': return Digits(fields.day, width);
    case 'h': return Digits(fields.hour, width);
    case 'n': return Digits(fields.minute, width);
    case 's': return Digits(fields.second, width);
    case 'z': return Digits(fields.millisecond, count > 1 ? 3 : 1);
    default: return std::nullopt;
  }
}

ClockReading SystemClock() {
  const auto now = chrono::time_point_cast<chrono::milliseconds>(chrono::system_clock::now());
  const std::time_t seconds = chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto wall_clock = now.time_since_epoch() + chrono::seconds(local.tm_gmtoff);
  return {kUnixEpoch + static_cast<double>(wall_clock.count()) / kMillisecondsPerDay,
          static_cast<int>(local.tm_gmtoff / 60)};
}

struct Clock {
  std::mutex mutex;
  std::function<ClockReading()> read = SystemClock;
};

Clock& TheClock() {
  static Clock clock;
  return clock;
}

}  // namespace

std::optional<TDateTime> TryEncodeDateTime(const DateTimeFields& fields) {
  if (!InRange(fields.year, 1, 9999) || !InRange(fields.month, 1, 12) || !InRange(fields.day, 1, 31) ||
      !InRange(fields.hour, 0, 23) || !InRange(fields.minute, 0, 59) || !InRange(fields.second, 0, 59) ||
      !InRange(fields.millisecond, 0, 999)) {
    return std::nullopt;
  }
  const chrono::year_month_day date = chrono::year(fields.year) / fields.month / fields.day;
  if (!date.ok()) return std::nullopt;
  const int time = ((fields.hour * 60 + fields.minute) * 60 + fields.second) * 1000 + fields.millisecond;
  return kUnixEpoch + static_cast<double>(chrono::sys_days(date).time_since_epoch().count()) +
         time / kMillisecondsPerDay;
}

TDateTime EncodeDateTime(const DateTimeFields& fields) {
  if (const auto value = TryEncodeDateTime(fields)) return *value;
  throw EConvertError(Fmt("Data ou hora inválida: %.2d/%.2d/%.4d %.2d:%.2d:%.2d", fields.day, fields.month, fields.year,
                          fields.hour, fields.minute, fields.second));
}

TDateTime EncodeDate(int year, int month, int day) { return EncodeDateTime({year, month, day}); }

DateTimeFields DecodeDateTime(TDateTime value) {
  if (!(value >= kFirstDay && value < kPastLastDay)) throw EConvertError("Data fora dos limites");
  const chrono::sys_time<chrono::milliseconds> instant(
      chrono::milliseconds(Round((value - kUnixEpoch) * kMillisecondsPerDay)));
  const auto midnight = chrono::floor<chrono::days>(instant);
  const chrono::year_month_day date(midnight);
  const chrono::hh_mm_ss time(instant - midnight);
  return {.year = static_cast<int>(date.year()),
          .month = static_cast<int>(static_cast<unsigned>(date.month())),
          .day = static_cast<int>(static_cast<unsigned>(date.day())),
          .hour = static_cast<int>(time.hours().count()),
          .minute = static_cast<int>(time.minutes().count()),
          .second = static_cast<int>(time.seconds().count()),
          .millisecond = static_cast<int>(time.subseconds().count())};
}

TDateTime DateOf(TDateTime value) { return std::floor(value); }

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  const DateTimeFields fields = DecodeDateTime(value);
  std::string text;
  char last_field = 0;
  while (!pattern.empty()) {
    std::size_t taken = 1;
    if (pattern.front() == '"' || pattern.front() == '\'') {
      const std::string_view quoted = pattern.substr(1, pattern.find(pattern.front(), 1) - 1);
      text += quoted;
      taken = std::min(quoted.size() + 2, pattern.size());
    } else {
      const char letter = LowerCase(pattern.front());
      while (taken < pattern.size() && LowerCase(pattern[taken]) == letter) ++taken;
      const auto field = FieldText(letter == 'm' && last_field == 'h' ? 'n' : letter, taken, fields);
      text += field ? *field : pattern.substr(0, taken);
      if (field) last_field = letter;
    }
    pattern.remove_prefix(taken);
  }
  return text;
}

std::string DateToStr(TDateTime value) { return FormatDateTime("dd/mm/yyyy", value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime("hh:nn:ss", value); }

std::string DateTimeToStr(TDateTime value) {
  const std::string time = TimeToStr(value);
  return time == "00:00:00" ? DateToStr(value) : DateToStr(value) + " " + time;
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text) {
  static const Regex kForm(
      R"(^(?=\d)(?:(\d\d?)/(\d\d?)/(\d{4}|\d\d)(?: +|\z))?(?:(\d\d?):(\d\d?)(?::(\d\d?)(?:[.,](\d{1,3}))?)?)?\z)");
  const auto match = kForm.Find(TrimView(text));
  if (!match) return std::nullopt;
  const RegexMatch& group = *match;
  DateTimeFields fields{.hour = NumberOr(group[4], 0),
                        .minute = NumberOr(group[5], 0),
                        .second = NumberOr(group[6], 0),
                        .millisecond = Milliseconds(group[7])};
  if (!group[1].empty()) {
    fields.day = StrToInt(group[1]);
    fields.month = StrToInt(group[2]);
    fields.year = StrToInt(group[3]);
    if (group[3].size() == 2) fields.year += fields.year < 50 ? 2000 : 1900;
  }
  return TryEncodeDateTime(fields);
}

TDateTime StrToDateTime(std::string_view text) {
  if (const auto value = TryStrToDateTime(text)) return *value;
  throw EConvertError(Fmt("'%s' não é uma data e hora válida", text));
}

bool IsCalendarDay(std::string_view text) {
  const auto number = [&](int start, int digits) { return TryStrToInt(Copy(text, start, digits)).value_or(0); };
  return Length(text) >= 10 && Copy(text, 5, 1) == "-" && Copy(text, 8, 1) == "-" &&
         TryEncodeDateTime({.year = number(1, 4), .month = number(6, 2), .day = number(9, 2)}).has_value();
}

std::optional<IsoDateTime> TryParseIsoDateTime(std::string_view text) {
  static const Regex kForm(
      R"(^(\d{4})-(\d\d)-(\d\d)(?:T(\d\d):(\d\d):(\d\d)(?:\.(\d+))?)?(Z|[+-](\d\d):([0-5]\d))?\z)");
  const auto match = kForm.Find(TrimView(text));
  if (!match) return std::nullopt;
  const RegexMatch& group = *match;
  const auto wall_clock =
      TryEncodeDateTime({StrToInt(group[1]), StrToInt(group[2]), StrToInt(group[3]), NumberOr(group[4], 0),
                         NumberOr(group[5], 0), NumberOr(group[6], 0), Milliseconds(group[7])});
  if (!wall_clock) return std::nullopt;
  if (group[8].empty()) return IsoDateTime{*wall_clock};
  const int offset = NumberOr(group[9], 0) * 60 + NumberOr(group[10], 0);
  return IsoDateTime{*wall_clock, group[8].starts_with('-') ? -offset : offset};
}

ClockReading ReadClock() {
  const std::lock_guard lock(TheClock().mutex);
  return TheClock().read();
}

TDateTime Now() { return ReadClock().local; }

TDateTime Today() { return DateOf(Now()); }

void SetClock(std::function<ClockReading()> clock) {
  const std::lock_guard lock(TheClock().mutex);
  TheClock().read = clock ? std::move(clock) : SystemClock;
}

}  // namespace kmr::platform
