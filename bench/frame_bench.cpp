// What a frame costs: the frame step on full-HD and 4K pictures beside a plain fill of the
// same picture, the floor of any frame that touches every pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Flock.h"

namespace {

using namespace mirukiwa;

struct Picture {
  std::vector<uint32_t> pixels;
  PixelView view;
  Picture(int32_t w, int32_t h) : pixels(size_t(w) * h), view{pixels.data(), w, h, w} {}
};

void SetBytes(benchmark::State& state, const Picture& p) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.pixels.size()) * 4);
}

void PlainFill(benchmark::State& state) {
  Picture p(int32_t(state.range(0)), int32_t(state.range(1)));
  uint32_t colour = 0;
  for (auto _ : state) {
    std::fill(p.pixels.begin(), p.pixels.end(), colour++);
    benchmark::ClobberMemory();
  }
  SetBytes(state, p);
}

// The frame step as the saver runs it: the real clock, the flock roaming and bouncing.
void StepFrame(benchmark::State& state) {
  Picture p(int32_t(state.range(0)), int32_t(state.range(1)));
  Flock flock;
  flock.FieldWidth = p.view.width, flock.FieldHeight = p.view.height;
  flock.UfoCount = int32_t(state.range(2));
  RandomSource random(MillisecondsSinceMidnightUtc());
  SeedFlock(flock, random);
  const DayClock clock = MillisecondsSinceMidnightUtc;
  for (auto _ : state) {
    mirukiwa::StepFrame(flock, p.view, random, clock);
    benchmark::ClobberMemory();
  }
  SetBytes(state, p);
}

BENCHMARK(PlainFill)->ArgNames({"w", "h"})->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(StepFrame)
    ->ArgNames({"w", "h", "ufos"})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 10})
    ->Args({3840, 2160, 2})
    ->Args({3840, 2160, 10});

}  // namespace

BENCHMARK_MAIN();
