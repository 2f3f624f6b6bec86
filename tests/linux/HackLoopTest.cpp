// The Linux front ends' loop: the frame pacing, an ending signal seen in every pass however slow
// the frames are, and the front end's own steps around the wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "HackLoop.h"

namespace mirukiwa {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds Period(200);
const LoopClock::time_point Start{std::chrono::hours(1)};

// Ticks run at `ticks` (after the start); each row says where the next tick is then due.
struct PacingCase {
  const char* name;
  std::vector<milliseconds> ticks;
  milliseconds due;
};

void PrintTo(const PacingCase& c, std::ostream* out) {
  *out << c.name;
}

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, NextDue) {
  const PacingCase& c = GetParam();
  FramePacer pacer(Period, Start);
  for (const milliseconds at : c.ticks) pacer.Ticked(Start + at);
  EXPECT_EQ(pacer.Due(), Start + c.due);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pacing,
    testing::Values(
        PacingCase{"first", {}, milliseconds(200)},
        PacingCase{"on_time", {milliseconds(200), milliseconds(400)}, milliseconds(600)},
        // A tick that ran late keeps the rhythm.
        PacingCase{"late_keeps_rhythm", {milliseconds(230), milliseconds(590)}, milliseconds(600)},
        // After a stall one period from the tick, not the missed ones in a burst.
        PacingCase{"after_stall", {milliseconds(200), milliseconds(1500)}, milliseconds(1700)},
        PacingCase{"exactly_a_period_late", {milliseconds(400)}, milliseconds(600)}),
    [](const testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST(Pacing, RestartIsOnePeriodFromThen) {
  FramePacer pacer(Period, Start);
  EXPECT_FALSE(pacer.IsDue(Start + milliseconds(199)));
  EXPECT_TRUE(pacer.IsDue(Start + milliseconds(200)));
  pacer.Restart(Start + milliseconds(50));
  EXPECT_EQ(pacer.Due(), Start + milliseconds(250));
}

class Loop : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CatchEndingSignals()); }

  // A loop paced by `pacer` on a clock of the test's own that only the frames move on.
  LoopHooks PacedHooks() {
    LoopHooks hooks;
    hooks.now = [this] { return clock; };
    hooks.nextDue = [this] { return pacer.Due(); };
    return hooks;
  }

  LoopClock::time_point clock = Start;
  FramePacer pacer{Period, Start};
  int ticks = 0;
};

// Frames slower than the period are always due: the loop must still see the signal raised
// during one of them before it draws another.
class SlowFrames : public Loop, public testing::WithParamInterface<int> {};

TEST_P(SlowFrames, SignalEndsTheLoopAfterTheFrameItCameIn) {
  const int signal = GetParam();
  LoopHooks hooks = PacedHooks();
  hooks.tick = [&](LoopClock::time_point now) {
    ++ticks;
    clock += 3 * Period;  // the frame takes three periods
    pacer.Ticked(now);
    if (ticks == 3) raise(signal);
    // A loop that never looks at the signal between due frames ends here instead.
    return ticks < 50 ? LoopStep::Continue : LoopStep::Stop;
  };
  clock += Period;
  EXPECT_EQ(RunLoop(hooks), LoopEnd::Signal);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(CaughtSignal(), signal);
}

// A signal that comes with the end of what the front end waits on (the daemon that sent it
// destroyed the window too) is what ended it.
TEST_P(SlowFrames, SignalWinsOverAStopInTheSamePass) {
  int passes = 0;
  LoopHooks hooks;
  hooks.beforePoll = [&](std::span<pollfd>) {
    if (++passes == 1) raise(GetParam());
    return LoopStep::Continue;
  };
  hooks.onReadable = [](std::span<const pollfd>) { return LoopStep::Stop; };
  EXPECT_EQ(RunLoop(hooks), LoopEnd::Signal);
}

// After its clean-up a front end ends by the signal itself: its parent sees it killed by it.
TEST_P(SlowFrames, EndBySignalKillsTheProcessByIt) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!CatchEndingSignals()) _exit(10);
    raise(GetParam());
    if (CaughtSignal() != GetParam()) _exit(11);
    EndBySignal();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SlowFrames, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param));
                         });

TEST_F(Loop, SignalEndsAWaitWithNothingDue) {
  LoopHooks hooks;  // no due time: the wait has no end but the signal's
  int passes = 0;
  hooks.beforePoll = [&](std::span<pollfd>) {
    if (++passes == 1) raise(SIGTERM);
    return LoopStep::Continue;
  };
  EXPECT_EQ(RunLoop(hooks), LoopEnd::Signal);
  EXPECT_EQ(passes, 1);
  // The signal was taken: the next loop waits for one of its own.
  hooks.beforePoll = [&](std::span<pollfd>) {
    return ++passes == 2 ? LoopStep::Continue : LoopStep::Stop;
  };
  hooks.onReadable = [](std::span<const pollfd>) { return LoopStep::Continue; };
  hooks.nextDue = [] { return LoopClock::now(); };
  EXPECT_EQ(RunLoop(hooks), LoopEnd::Stopped);
}

TEST_F(Loop, FrontEndsDescriptorAndSteps) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  LoopHooks hooks = PacedHooks();
  hooks.watched = {{fds[0], POLLIN, 0}};
  std::vector<std::string> steps;
  hooks.beforePoll = [&](std::span<pollfd> watched) {
    EXPECT_EQ(watched.size(), 1u);
    steps.push_back("before");
    return LoopStep::Continue;
  };
  hooks.onReadable = [&](std::span<const pollfd> watched) {
    const bool readable = watched[0].revents & POLLIN;
    steps.push_back(readable ? "readable" : "after");
    return readable ? LoopStep::Fail : LoopStep::Continue;
  };
  hooks.tick = [&](LoopClock::time_point now) {
    steps.push_back("tick");
    pacer.Ticked(now);
    // The next frame is not due on the test's clock: the wait lasts until the descriptor is
    // readable.
    EXPECT_EQ(write(fds[1], "x", 1), 1);
    return LoopStep::Continue;
  };
  clock += Period;
  EXPECT_EQ(RunLoop(hooks), LoopEnd::Failed);
  EXPECT_EQ(steps, (std::vector<std::string>{"before", "after", "tick", "before", "readable"}));
  close(fds[0]);
  close(fds[1]);
}

TEST_F(Loop, StepsEndIt) {
  for (const auto& [step, end] :
       {std::pair{LoopStep::Stop, LoopEnd::Stopped}, std::pair{LoopStep::Fail, LoopEnd::Failed}}) {
    LoopHooks hooks = PacedHooks();
    hooks.tick = [&, step = step](LoopClock::time_point) { return step; };
    clock += Period;
    EXPECT_EQ(RunLoop(hooks), end);
  }
}

}  // namespace
}  // namespace mirukiwa
