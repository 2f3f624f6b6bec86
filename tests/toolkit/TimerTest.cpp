// The timer's interval rule, run against the system's window timers: the same interval keeps
// the period, another one restarts it, 0 stops the timer, and a value from a negative number is
// kept whole and brings no short period.
#include <gtest/gtest.h>

#include <vector>

#include "MessagePump.h"
#include "Timer.h"

namespace mirukiwa {
namespace {

using testing_support::PumpFor;
using testing_support::PumpUntil;

class TimerInterval : public ::testing::Test {
 protected:
  void Start(uint32_t interval) {
    timer_.SetInterval(interval);
    start_ = GetTickCount64();
    timer_.SetOnTimer([this] { ticks_.push_back(GetTickCount64() - start_); });
  }
  bool WaitForTicks(size_t count, DWORD milliseconds) {
    return PumpUntil([&] { return ticks_.size() >= count; }, milliseconds);
  }

  Timer timer_;
  ULONGLONG start_ = 0;
  std::vector<ULONGLONG> ticks_;
};

TEST_F(TimerInterval, SettingTheSameIntervalKeepsThePeriod) {
  Start(400);
  PumpFor(200);
  timer_.SetInterval(400);
  ASSERT_TRUE(WaitForTicks(1, 2000));
  // Restarted, the tick would come 600 ms after the start.
  EXPECT_LT(ticks_[0], 550u);
  EXPECT_GE(ticks_[0], 380u);
}

TEST_F(TimerInterval, ADifferentIntervalRestartsThePeriod) {
  Start(400);
  PumpFor(200);
  timer_.SetInterval(410);
  ASSERT_TRUE(WaitForTicks(1, 2000));
  EXPECT_GE(ticks_[0], 590u);
}

TEST_F(TimerInterval, ZeroStopsTheTimer) {
  Start(30);
  ASSERT_TRUE(WaitForTicks(1, 2000));
  timer_.SetInterval(0);
  const size_t ticks = ticks_.size();
  PumpFor(300);
  EXPECT_EQ(ticks_.size(), ticks);
  EXPECT_EQ(timer_.Interval(), 0u);
}

TEST_F(TimerInterval, DisablingStopsAndEnablingRestarts) {
  Start(30);
  timer_.SetEnabled(false);
  PumpFor(200);
  EXPECT_TRUE(ticks_.empty());
  timer_.SetEnabled(true);
  EXPECT_TRUE(WaitForTicks(2, 2000));
}

TEST_F(TimerInterval, ANegativeSettingIsKeptAs4294967295AndNoTickFollowsSoon) {
  Start(30);
  ASSERT_TRUE(WaitForTicks(1, 2000));
  timer_.SetInterval(static_cast<uint32_t>(-1));
  const size_t ticks = ticks_.size();
  PumpFor(300);
  EXPECT_EQ(ticks_.size(), ticks);
  EXPECT_EQ(timer_.Interval(), 4294967295u);
}

}  // namespace
}  // namespace mirukiwa
