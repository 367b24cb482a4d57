// Dates: TDateTime and DOS date-times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/win/file_time.h"

namespace wenmoor::platform {
namespace {

// Sets TZ for one test and restores it.
class ScopedTimeZone {
 public:
  // Keeps the previous TZ so the destructor can put it back. tzset makes the C library reread TZ,
  // so the local-time conversions under test see the new zone at once.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    // With no saved value, TZ is removed rather than set.
    if (saved_.empty()) unsetenv("TZ");
    else setenv("TZ", saved_.c_str(), 1);
    tzset();
  }

 private:
  std::string saved_;
};

TEST(FileTimeTest, EncodesDaysSinceTheEpochOfTheComponentLibrary) {
  const struct {
    int y, mo, d, h, mi, s;
    double value;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},   {1900, 1, 1, 0, 0, 0, 2.0},      {2000, 1, 1, 12, 0, 0, 36526.5},
      {1899, 12, 29, 6, 0, 0, -1.25}, {2107, 12, 31, 0, 0, 0, 75971.0}, {1980, 1, 1, 18, 0, 0, 29221.75},
  };
  // Each row is checked both ways. Encoding must give the value, and decoding the value must
  // return all six fields. For example, 1899-12-30 is day 0, 1900-01-01 is 2.0, and noon on
  // 2000-01-01 adds half a day to 36526. Before day 0, the hours count away from zero: day -1 plus
  // 06:00 is -1.25, not -0.75.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.value) << c.y << "-" << c.mo << "-" << c.d;
    const DateTimeParts p = DecodeDateTime(c.value);
    EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second),
              std::tie(c.y, c.mo, c.d, c.h, c.mi, c.s))
        << c.value;
  }
}

TEST(FileTimeTest, DosDateTimesHaveTwoSecondResolution) {
  const TDateTime t = EncodeDateTime(2001, 8, 24, 13, 45, 31);
  // DOS packing puts year minus 1980 from bit 25, month from bit 21, day from bit 16, hour from
  // bit 11, minute from bit 5, and halved seconds in the low five bits. So 2001 gives 21 and
  // second 31 gives 15.
  const uint32_t dos = DateTimeToDosDateTime(t);
  EXPECT_EQ(dos, (21u << 25 | 8u << 21 | 24u << 16) | (13u << 11 | 45u << 5 | 15u));
  // Halving drops the odd second, so decoding yields :30, not :31.
  EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(dos), EncodeDateTime(2001, 8, 24, 13, 45, 30));
  // Out of the DOS range, and values that are no date.
  EXPECT_EQ(DateTimeToDosDateTime(EncodeDateTime(1979, 12, 31, 23, 59, 59)), 0u);
  // Dates outside 1980 through 2107 pack to 0.
  EXPECT_EQ(DateTimeToDosDateTime(EncodeDateTime(2108, 1, 1, 0, 0, 0)), 0u);
  // Zero, and packed fields that form no real date, decode to 0.0 rather than to a nearby date.
  EXPECT_EQ(DosDateTimeToDateTime(0), 0.0);
  EXPECT_EQ(DosDateTimeToDateTime(21u << 25 | 2u << 21 | 30u << 16), 0.0);  // 30 February
  // 2000 is a leap year, so 29 February decodes.
  EXPECT_EQ(DosDateTimeToDateTime(20u << 25 | 2u << 21 | 29u << 16), EncodeDateTime(2000, 2, 29, 0, 0, 0));
  EXPECT_EQ(DosDateTimeToDateTime(21u << 25 | 2u << 21 | 29u << 16), 0.0);  // 2001 is no leap year
  EXPECT_EQ(DosDateTimeToDateTime(21u << 25 | 1u << 21 | 1u << 16 | 24u << 11), 0.0);  // hour 24
}

// The 2-second resolution on its own: the packed form's rounding for every
// date, inside the DOS years or not, stable when applied again.
TEST(FileTimeTest, AtDosResolutionHoldsEveryDate) {
  const struct {
    TDateTime value, expected;
  } cases[] = {
      {EncodeDateTime(2001, 8, 24, 13, 45, 31, 999), EncodeDateTime(2001, 8, 24, 13, 45, 30)},
      {EncodeDateTime(2001, 8, 24, 13, 45, 30, 1), EncodeDateTime(2001, 8, 24, 13, 45, 30)},
      {EncodeDateTime(1970, 1, 1, 0, 0, 1), EncodeDateTime(1970, 1, 1, 0, 0, 0)},
      {EncodeDateTime(1979, 12, 31, 23, 59, 59, 500), EncodeDateTime(1979, 12, 31, 23, 59, 58)},
      {EncodeDateTime(2108, 1, 1, 0, 0, 3), EncodeDateTime(2108, 1, 1, 0, 0, 2)},
      {EncodeDateTime(1899, 12, 29, 6, 0, 5, 400), EncodeDateTime(1899, 12, 29, 6, 0, 4)},  // before day 0
  };
  // Rounding is down to the even second, including outside the DOS years and before day 0.
  // Applying it to the result must change nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(AtDosResolution(c.value), c.expected) << c.value;
    EXPECT_EQ(AtDosResolution(c.expected), c.expected) << c.expected;
  }
  const TDateTime in_range = EncodeDateTime(2001, 8, 24, 13, 45, 31, 700);
  // Inside the DOS years, the rounding must agree with a round trip through the packed form.
  EXPECT_EQ(AtDosResolution(in_range), DosDateTimeToDateTime(DateTimeToDosDateTime(in_range)));
}

TEST(FileTimeTest, UnixTimesConvertInLocalTime) {
  // The value carries seconds and nanoseconds; the quarter second must survive both directions.
  const struct timespec t {998660730, 250'000'000};  // 2001-08-24 13:45:30.25 UTC
  {
    ScopedTimeZone utc("UTC");
    // A tolerance is used because the day fraction is floating point.
    EXPECT_NEAR(UnixTimeToDateTime(t), EncodeDateTime(2001, 8, 24, 13, 45, 30, 250), 1e-9);
    const struct timespec back = DateTimeToUnixTime(EncodeDateTime(2001, 8, 24, 13, 45, 30, 250));
    EXPECT_EQ(back.tv_sec, 998660730);
    EXPECT_EQ(back.tv_nsec, 250'000'000);
  }
  {
    // A POSIX TZ rule. In August summer time applies, so the local clock reads two hours past UTC.
    ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");  // summer time in August: UTC+2
    EXPECT_NEAR(UnixTimeToDateTime(t), EncodeDateTime(2001, 8, 24, 15, 45, 30, 250), 1e-9);
    EXPECT_EQ(DateTimeToUnixTime(EncodeDateTime(2001, 8, 24, 15, 45, 30)).tv_sec, 998660730);
    // 24 January is 212 days before 24 August. 998660730 minus 212 × 86400 gives 980343930, which
    // is the same 13:45:30 UTC. So 14:45:30 local there is UTC+1.
    EXPECT_EQ(DateTimeToUnixTime(EncodeDateTime(2001, 1, 24, 14, 45, 30)).tv_sec, 980343930);  // winter: UTC+1
  }
}

}  // namespace
}  // namespace wenmoor::platform
