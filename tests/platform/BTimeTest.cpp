/*
 * Tests the time calls first with an injected clock, whose tick and date come from globals, and
 * then with the real clock, which a null BSetClock brings back. Ticks are microseconds in 32 bits,
 * while elapsed time is given in milliseconds. The fixture resets the globals before each test and
 * removes the fake clock after it.
 */
#include <gtest/gtest.h>
#include <time.h>

#include "platform/BTime.h"

namespace {

uint32_t g_fakeTick = 0;
uint32_t fakeTick() { return g_fakeTick; }

bool g_dateKnown = true;
// The month counts from 0 and the weekday from Sunday, as in struct tm: month 1 and weekday 3 are
// a Wednesday in February.
bool fakeDate(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second) {
  if (!g_dateKnown) return false;
  *year = 2012, *month = 1, *day = 29, *weekday = 3, *hour = 23, *minute = 59, *second = 58;
  return true;
}

class BTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fakeTick = 0;
    g_dateKnown = true;
    BClock clock{fakeTick, fakeDate};
    BSetClock(&clock);
  }
  void TearDown() override { BSetClock(nullptr); }
};

TEST_F(BTimeTest, ElapsedMillisecondsFromTheInjectedClock) {
  struct Case {
    uint32_t earlier, now, elapsed;
  };
  // In the wrap row, 0xFFFFF000 lies 4096 ticks before the wrap and 0x00100000 lies 1048576 after
  // it. Together that is 1052672 microseconds, or 1052 whole milliseconds.
  const Case cases[] = {
      {1000000, 2500000, 1500},          // 1.5 seconds
      {5000, 5999, 0},                   // under a millisecond
      {0xFFFFF000u, 0x00100000u, 1052},  // across the 32-bit wrap
      {7, 7, 0},
  };
  for (const Case& c : cases) {
    g_fakeTick = c.now;
    EXPECT_EQ(BGetTickCount(), c.now);
    EXPECT_EQ(BGetElapsedTime(c.earlier), c.elapsed) << c.earlier << " -> " << c.now;
  }
}

TEST_F(BTimeTest, SystemTimeFromTheInjectedClockWithNullOuts) {
  int year = 0, month = 0, day = 0, weekday = 0, hour = 0, minute = 0, second = 0;
  BGetSystemTime(&year, &month, &day, &weekday, &hour, &minute, &second);
  EXPECT_EQ(year, 2012);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(weekday, 3);
  EXPECT_EQ(hour, 23);
  EXPECT_EQ(minute, 59);
  EXPECT_EQ(second, 58);

  int onlyDay = -1;
  BGetSystemTime(nullptr, nullptr, &onlyDay, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(onlyDay, 29);
  BGetSystemTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  g_dateKnown = false;  // unknown local time: nothing is written
  year = -1;
  BGetSystemTime(&year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(year, -1);
}

TEST(BTimeRealClockTest, TicksAdvanceInMicroseconds) {
  BSetClock(nullptr);
  uint32_t start = BGetTickCount();
  struct timespec wait = {0, 20 * 1000 * 1000};
  nanosleep(&wait, nullptr);
  // Unsigned subtraction gives the right difference even if the counter wraps during the wait.
  uint32_t spent = BGetTickCount() - start;
  EXPECT_GE(spent, 20000u);
  EXPECT_LT(spent, 5000000u);  // generous: a loaded machine, never the wrap
  EXPECT_GE(BGetElapsedTime(start), 20u);
}

TEST(BTimeRealClockTest, SystemTimeMatchesTheLocalTime) {
  BSetClock(nullptr);
  int year = 0, month = -1, day = 0, weekday = -1, hour = -1, minute = -1, second = -1;
  time_t before = time(nullptr);
  BGetSystemTime(&year, &month, &day, &weekday, &hour, &minute, &second);
  struct tm local;
  ASSERT_NE(localtime_r(&before, &local), nullptr);
  EXPECT_EQ(year, local.tm_year + 1900);
  EXPECT_EQ(month, local.tm_mon);
  EXPECT_EQ(day, local.tm_mday);
  EXPECT_EQ(weekday, local.tm_wday);
  EXPECT_EQ(hour, local.tm_hour);
  // Minute and second may move on between the two clock readings, so only their range is checked;
  // 60 allows for a leap second.
  EXPECT_GE(minute, 0);
  EXPECT_LE(minute, 59);
  EXPECT_GE(second, 0);
  EXPECT_LE(second, 60);
  BGetSystemTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(BTimeRealClockTest, SleepOfNothingReturnsAtOnce) {
  BSetClock(nullptr);
  uint32_t start = BGetTickCount();
  BSleep(0);
  // A negative time must count as no wait, not turn into a huge unsigned one.
  BSleep(-3);
  EXPECT_LT(BGetElapsedTime(start), 500u);
}

}  // namespace
