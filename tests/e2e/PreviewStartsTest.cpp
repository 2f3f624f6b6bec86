// Many real starts of the preview, each against a host that goes at a random moment of the
// first 500 ms, several at a time, as the Screen Saver Settings make them when a user clicks
// quickly through the list of savers: every preview ends within a second of its host, with no
// window of its own, whenever in its start-up the host went.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// MIRUKIWA_PREVIEW_STARTS and MIRUKIWA_PREVIEW_SEED change the number of starts and repeat the
// moments of an earlier run.
unsigned long Setting(const char* name, unsigned long otherwise) {
  const char* given = std::getenv(name);
  return given && *given ? std::stoul(given) : otherwise;
}

struct PreviewStart {
  Milliseconds hostGoesAfter{};
  Clock::time_point started;
  std::optional<Clock::time_point> hostGone;
  std::unique_ptr<PreviewHost> host;
  std::unique_ptr<SaverRun> run;
  std::vector<std::wstring> windowsSeen;
};

Milliseconds Since(Clock::time_point then) {
  return std::chrono::duration_cast<Milliseconds>(Clock::now() - then);
}

TEST(PreviewStarts, HostGoneAtARandomMomentEndsEveryPreviewWithinASecond) {
  const unsigned long starts = Setting("MIRUKIWA_PREVIEW_STARTS", 400);
  const unsigned long seed = Setting("MIRUKIWA_PREVIEW_SEED", std::random_device{}());
  std::cout << "[ NOTE     ] " << starts << " starts, MIRUKIWA_PREVIEW_SEED=" << seed << "\n";
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  std::uniform_int_distribution<int> moment(0, 499);
  // Enough at once to keep the machine busy, as a settings window's quick clicks do; each host
  // has a place of its own on the screen.
  constexpr size_t AtATime = 8;

  std::vector<std::unique_ptr<PreviewStart>> running;
  std::vector<std::string> failures;
  unsigned long made = 0;
  unsigned long ended = 0;
  unsigned long refused = 0;
  while (made < starts || !running.empty()) {
    while (running.size() < AtATime && made < starts) {
      auto start = std::make_unique<PreviewStart>();
      const LONG slot = static_cast<LONG>(made % AtATime);
      const LONG left = 20 + (slot % 4) * 330;
      const LONG top = 10 + (slot / 4) * 260;
      // No settling: the other starts' moments must not wait for it.
      start->host = std::make_unique<PreviewHost>(RECT{left, top, left + 320, top + 250}, 0ms);
      start->run = std::make_unique<SaverRun>();
      start->hostGoesAfter = Milliseconds(moment(random));
      // Now and then, under this load, Wine's own creation of a process fails (error 1359)
      // before any code of the program runs: that start is made again.
      bool started = false;
      DWORD error = 0;
      for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = start->run->TryStart(L"/p " + start->host->Decimal());
        if (!started) {
          error = GetLastError();
          ++refused;
        }
      }
      ASSERT_TRUE(started) << "the system does not start the program: error " << error;
      start->started = Clock::now();
      running.push_back(std::move(start));
      ++made;
    }
    for (auto it = running.begin(); it != running.end();) {
      PreviewStart& start = **it;
      for (HWND window : start.run->VisibleWindows()) {
        const std::wstring seen = ClassOf(window) + L" \"" + TextOf(window) + L"\"";
        if (std::find(start.windowsSeen.begin(), start.windowsSeen.end(), seen) ==
            start.windowsSeen.end()) {
          start.windowsSeen.push_back(seen);
        }
      }
      if (!start.hostGone && Since(start.started) >= start.hostGoesAfter) {
        start.host->Destroy();
        start.hostGone = Clock::now();
      }
      const bool alive = start.run->Running();
      if (start.hostGone && (!alive || Since(*start.hostGone) > 1s)) {
        std::ostringstream what;
        what << "host gone " << start.hostGoesAfter.count() << " ms after the start: ";
        const std::optional<DWORD> exitCode = start.run->WaitForExit(0ms);
        if (!exitCode) {
          what << "still running a second later";
        } else if (*exitCode > 1) {
          what << "ended with exit code " << *exitCode;
        }
        for (const std::wstring& seen : start.windowsSeen) what << "; showed " << Narrow(seen);
        if (!exitCode || *exitCode > 1 || !start.windowsSeen.empty()) {
          failures.push_back(what.str());
        }
        ++ended;
        it = running.erase(it);  // a run still going is ended with its SaverRun
        continue;
      }
      ++it;
    }
    Pump(2ms);
  }
  EXPECT_EQ(ended, starts);
  if (refused) std::cout << "[ NOTE     ] the system refused " << refused << " starts\n";
  std::ostringstream all;
  for (const std::string& failure : failures) all << "\n  " << failure;
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << starts
                                << " previews did not end as they should:" << all.str();
}

}  // namespace
