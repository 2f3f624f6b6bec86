// A long full-screen run at the shortest frame interval: the process must not grow. The test
// command runs about 5,000 frames; MIRUKIWA_LONG_RUN_FRAMES asks for more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Counts frames by following the second craft of the flock (cell 12) in a small part of the
// screen. Its horizontal step is its odd velocity plus twice an odd jitter, so it moves every
// frame and every frame shows it somewhere else.
class FrameCounter {
 public:
  explicit FrameCounter(HWND window) : window_(window) {}

  // Looks again; false when the craft is out of sight (covered, or at the edge).
  bool Look() {
    if (!found_) return Acquire();
    const RECT screen = ScreenRectOf(window_);
    RECT box{x_ - Margin, y_ - Margin, x_ + 32 + Margin, y_ + 32 + Margin};
    box.left = std::max(box.left, screen.left);
    box.top = std::max(box.top, screen.top);
    box.right = std::min(box.right, screen.right);
    box.bottom = std::min(box.bottom, screen.bottom);
    const Frame frame = CaptureScreen(box);
    for (const CraftSeen& craft : FindCraft(frame)) {
      if (craft.cell != 12) continue;
      const int x = box.left + craft.x;
      const int y = box.top + craft.y;
      if (x != x_ || y != y_) ++frames_;
      x_ = x;
      y_ = y;
      return true;
    }
    found_ = false;
    ++lost_;
    return false;
  }

  long Frames() const { return frames_; }
  long Lost() const { return lost_; }

 private:
  // A step moves the craft at most 15 + 2 * 9 pixels across and 7 + 2 * 3 down.
  static constexpr int Margin = 64;

  bool Acquire() {
    const RECT screen = ScreenRectOf(window_);
    for (const CraftSeen& craft : FindCraft(CaptureWindow(window_))) {
      if (craft.cell != 12) continue;
      x_ = screen.left + craft.x;
      y_ = screen.top + craft.y;
      found_ = true;
      return true;
    }
    return false;
  }

  HWND window_;
  bool found_ = false;
  int x_ = 0;
  int y_ = 0;
  long frames_ = 0;
  long lost_ = 0;
};

void Print(const char* when, long frames, const ProcessFigures& f) {
  std::printf(
      "[ FIGURES  ] %-5s frame %7ld: private %8zu KiB, working set %8zu KiB, handle table %u, "
      "GDI objects %ld, threads %u, windows %u, host files %ld\n",
      when, frames, f.privateBytes / 1024, f.workingSet / 1024, f.handleTable, f.gdiObjects,
      f.threads, f.windows, f.unixFiles);
  std::fflush(stdout);
}

// The process's figures, with the GDI objects counted a few times and the fewest kept: a frame
// holds the regions of its changed places for a moment, and a count taken then shows one or
// two objects more than the saver keeps. A leak still shows, since it stays in every count.
ProcessFigures SettledFigures(const SaverRun& run) {
  ProcessFigures figures = run.Figures();
  for (int i = 0; i < 4; ++i) {
    Pump(20ms);
    figures.gdiObjects = std::min(figures.gdiObjects, run.Figures().gdiObjects);
  }
  return figures;
}

TEST(LongRun, FastFramesDoNotGrowTheProcess) {
  long target = 5000;
  if (const char* asked = std::getenv("MIRUKIWA_LONG_RUN_FRAMES")) target = std::atol(asked);
  // The system's timers tick every 10 ms at the shortest: allow a good margin over that.
  const auto limit = std::chrono::steady_clock::now() + Milliseconds(target * 30 + 20000);

  SaverRun run;
  run.WriteSettings("[Disp]\r\nSpeed=1\r\n");
  ASSERT_TRUE(run.Start(L"/s"));
  const HWND window = run.WaitForFullScreenWindow();
  ASSERT_TRUE(window);
  Pump(600ms);

  FrameCounter counter(window);
  const auto runUntil = [&](long frames) {
    while (counter.Frames() < frames && std::chrono::steady_clock::now() < limit && run.Running()) {
      counter.Look();
      Pump(1ms);
    }
  };
  // Figures once the first frames have settled the heap.
  runUntil(200);
  const ProcessFigures start = SettledFigures(run);
  Print("start", counter.Frames(), start);
  const auto started = std::chrono::steady_clock::now();
  const long startFrames = counter.Frames();
  runUntil(target);
  const ProcessFigures end = SettledFigures(run);
  Print("end", counter.Frames(), end);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[ FIGURES  ] %ld frames seen in %.1f s (%.1f per second), craft lost %ld times\n",
              counter.Frames() - startFrames, seconds, (counter.Frames() - startFrames) / seconds,
              counter.Lost());

  ASSERT_TRUE(run.Running()) << "the saver ended during the run";
  EXPECT_GE(counter.Frames(), target) << "fewer frames than asked for within the time";
  EXPECT_LE(end.privateBytes, start.privateBytes + 1024 * 1024) << "private memory grew";
  EXPECT_LE(end.handleTable, start.handleTable) << "the handle figure grew";
  EXPECT_LE(end.gdiObjects, start.gdiObjects) << "GDI objects grew";
  EXPECT_LE(end.threads, start.threads);
  EXPECT_EQ(end.windows, start.windows);
  EXPECT_LE(end.unixFiles, start.unixFiles + 2) << "open files grew";

  ASSERT_TRUE(Responds(window));
  ASSERT_TRUE(BringToFront(window));
  PressKey('E');
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
