// The time of day as the platform's calls give it, in a fixed time zone.
#include "base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kv {
namespace {

// The process's time zone for the life of the object; the one before comes back after it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      saved_ = old;
    }
    Set(zone);
  }
  ~TimeZone() { Set(saved_ ? saved_->c_str() : nullptr); }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  static void Set(const char* zone) {
#if defined(_WIN32)
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }
  std::optional<std::string> saved_;
};

std::chrono::system_clock::time_point At(std::int64_t seconds, int milliseconds) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds) +
                                               std::chrono::milliseconds(milliseconds));
}

TEST(LocalTimeOfDay, MidnightAndTheYearBoundary) {
  const TimeZone zone("CET-1");  // one hour ahead of UTC, no summer time
  const struct {
    const char* name;
    std::int64_t utc_seconds;
    int milliseconds;
    int year, month, day, hour, minute, second;
    double seconds_since_midnight;
  } cases[] = {
      {"before midnight", 1781477999, 750, 2026, 6, 14, 23, 59, 59, 86399.75},
      {"at midnight", 1781478000, 0, 2026, 6, 15, 0, 0, 0, 0.0},
      {"after midnight", 1781478000, 250, 2026, 6, 15, 0, 0, 0, 0.25},
      {"the year's last second", 946681199, 999, 1999, 12, 31, 23, 59, 59, 86399.999},
      {"the new year", 946681200, 0, 2000, 1, 1, 0, 0, 0, 0.0},
      {"a leap day", 1709161200, 500, 2024, 2, 29, 0, 0, 0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeOfDay day = LocalTimeOfDay(At(c.utc_seconds, c.milliseconds));
    EXPECT_EQ(day.local.tm_year + 1900, c.year);
    EXPECT_EQ(day.local.tm_mon + 1, c.month);
    EXPECT_EQ(day.local.tm_mday, c.day);
    EXPECT_EQ(day.local.tm_hour, c.hour);
    EXPECT_EQ(day.local.tm_min, c.minute);
    EXPECT_EQ(day.local.tm_sec, c.second);
    EXPECT_NEAR(day.seconds_since_midnight, c.seconds_since_midnight, 1e-6);
    // The whole-second reading is the same moment's.
    const std::tm whole = LocalTimeAt(static_cast<std::time_t>(c.utc_seconds));
    EXPECT_EQ(whole.tm_mday, c.day);
    EXPECT_EQ(whole.tm_hour, c.hour);
  }
}

TEST(LocalTimeOfDay, TheSystemClockAgreesWithItself) {
  SteadyClock clock;
  const double seconds = clock.SecondsSinceMidnight();
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86401.0);
  const std::tm now = clock.LocalTime();
  EXPECT_GE(now.tm_year + 1900, 2024);
  const double from_tm = now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec;
  // Read apart by a moment; only a midnight between the two readings parts them further.
  EXPECT_TRUE(from_tm - seconds < 5.0 || seconds - from_tm > 86000.0) << from_tm << " " << seconds;
}

}  // namespace
}  // namespace kv
