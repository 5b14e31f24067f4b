/*
 * Checks how numbers and dates are read and written in the Brazilian form, with a decimal comma
 * and the day first, and which texts the readers refuse. The expectations are exact texts, so they
 * pin down padding, separators and signs as well as values. Apart from the last test, which
 * replaces the clock, none depends on the current time.
 */
#include <gtest/gtest.h>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Numbers.h"
#include "tests/support/FixedClock.h"

namespace kmr::platform {
namespace {

TEST(Numbers, ReadersRefuseJunk) {
  EXPECT_EQ(StrToInt(" +12 "), 12);
  EXPECT_EQ(StrToFloat("-1,5"), -1.5);
  EXPECT_EQ(StrToFloat("1.5", '.'), 1.5);
  // The last is one more than a 32-bit integer holds.
  for (const char* bad : {"", "12a", "1,0", "+-1", "2147483648"}) EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
  for (const char* bad : {"", "1.5", "1,5x", "nan", "inf", "1e999"}) EXPECT_FALSE(TryStrToFloat(bad)) << bad;
}

TEST(Numbers, RoundHalfToEven) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-3.5), -4);
  // Ties are judged on the decimal digits and go to the even neighbour: 2.675 gives 2,68 and 2.665
  // gives 2,66, although neither has an exact binary form. 2.6651 is no tie and goes up, and a
  // negative value that rounds to zero loses its sign.
  const std::pair<double, const char*> cases[] = {
      {2.675, "2,68"}, {2.665, "2,66"},  {2.6651, "2,67"}, {0.005, "0,00"},   {9.995, "10,00"},
      {0.006, "0,01"}, {-0.001, "0,00"}, {0.0007, "0,00"}, {-12.3, "-12,30"}, {0, "0,00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToFixed(value, 2), text);
}

TEST(Numbers, AreWrittenInTheRegionalForm) {
  EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(FloatToStr(1200), "1200");
  EXPECT_EQ(FloatToStr(-1.5e20), "-1,5E20");
  EXPECT_EQ(FormatFloat("#,##0.00", -1234567.891), "-1.234.567,89");
  EXPECT_EQ(FormatFloat("R$ 000.0##", 5.25), "R$ 005,25");
  EXPECT_EQ(FormatFloat("0.##", 0), "0");
}

TEST(DateTime, IsWrittenAndReadBack) {
  const TDateTime moment = EncodeDateTime({2024, 2, 29, 7, 5, 9, 42});
  EXPECT_EQ(EncodeDate(1970, 1, 1), kUnixEpoch);
  // The letter m means the month after a day or year and the minutes after an hour, in either
  // case.
  EXPECT_EQ(FormatDateTime("dd/mm/YYYY hh:MM:ss:zzz", moment), "29/02/2024 07:05:09:042");
  EXPECT_EQ(FormatDateTime("yymm\"d\"d'h'h", moment), "2402d29h7");
  EXPECT_EQ(DateTimeToStr(StrToDateTime("1/3/24 8:00")), "01/03/2024 08:00:00");
  for (const char* bad : {"", "29/02/2023", "1/1/2024 24:00", "1/1/2024x", "2024-01-01"}) {
    EXPECT_THROW(StrToDateTime(bad), EConvertError) << bad;
  }
}

TEST(DateTime, KeepsTheWallClockAndZoneOfAnIsoText) {
  const auto read = TryParseIsoDateTime("2026-01-31T23:59:58-03:30");
  ASSERT_TRUE(read);
  EXPECT_EQ(DateTimeToStr(read->wall_clock), "31/01/2026 23:59:58");
  // The sign covers the minutes too: -(3 * 60 + 30) is -210.
  EXPECT_EQ(read->offset_minutes, -210);
  EXPECT_FALSE(TryParseIsoDateTime("2026-01-31")->offset_minutes);
  EXPECT_FALSE(TryParseIsoDateTime("2026-02-30"));
}

TEST(DateTime, TheClockCanBeReplaced) {
  {
    // The block ends the life of the fixed clock, and with it the replacement, before Now is
    // called below.
    const test::FixedClock clock({2020, 5, 6, 7});
    EXPECT_EQ(DateToStr(Today()), "06/05/2020");
  }
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

}  // namespace
}  // namespace kmr::platform
