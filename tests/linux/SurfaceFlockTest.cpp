// The saver on one picture that both Linux front ends run: a new start is a fresh start on
// black whatever came before, the picture may be its own or the front end's, and the held frame
// is told once per start.
#include <gtest/gtest.h>

#include <vector>

#include "SurfaceFlock.h"

namespace mirukiwa {
namespace {

constexpr uint32_t Seed = 7;
constexpr int32_t Width = 160;
constexpr int32_t Height = 120;

std::vector<uint32_t> Pixels(PixelView picture) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < picture.height; ++y) {
    pixels.insert(pixels.end(), picture.Row(y), picture.Row(y) + picture.width);
  }
  return pixels;
}

std::vector<uint32_t> AfterFrames(SurfaceFlock& flock, int frames) {
  for (int i = 0; i < frames; ++i) flock.Step();
  return Pixels(flock.Picture());
}

TEST(SurfaceFlock, ANewStartForgetsEverythingOfTheLastOne) {
  SurfaceFlock flock(10, TestSeamTime(Seed, 1000));
  flock.Start(Width, Height);
  const std::vector<uint32_t> first = AfterFrames(flock, 5);
  // Long enough for the background to have drifted and the sprites to have moved far.
  AfterFrames(flock, 300);
  flock.Start(Width, Height);
  EXPECT_EQ(flock.Frames(), 0);
  EXPECT_EQ(Pixels(flock.Picture()), std::vector<uint32_t>(Width * Height, 0));
  EXPECT_EQ(AfterFrames(flock, 5), first);
}

TEST(SurfaceFlock, AHeldPictureWithItsOwnStrideGetsTheSameFrames) {
  SurfaceFlock own(4, TestSeamTime(Seed, 1000));
  own.Start(Width, Height);
  const int32_t stride = Width + 13;
  std::vector<uint32_t> memory(static_cast<size_t>(stride) * Height, 0);
  SurfaceFlock held(4, TestSeamTime(Seed, 1000));
  held.Start(PixelView{memory.data(), Width, Height, stride});
  for (int frame = 1; frame <= 40; ++frame) {
    own.Step();
    held.Step();
    ASSERT_EQ(Pixels(held.Picture()), Pixels(own.Picture())) << "frame " << frame;
  }
  // Nothing beyond the picture's width is drawn.
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = Width; x < stride; ++x) ASSERT_EQ(memory[y * stride + x], 0u);
  }
}

TEST(SurfaceFlock, TellsTheHeldFrameOncePerStartAndHoldsThere) {
  SurfaceFlock flock(2, TestSeamTime(Seed, 3));
  testing::internal::CaptureStdout();
  for (int start = 0; start < 2; ++start) {
    flock.Start(Width, Height);
    flock.ReportHeld("start");
    while (!flock.Holding()) {
      flock.Step();
      flock.ReportHeld("here");
      flock.ReportHeld("again");
    }
    flock.ReportHeld("later");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "held 3 160x120 here\nheld 3 160x120 here\n");
  EXPECT_EQ(flock.Frames(), 3);
}

TEST(SurfaceFlock, DayTimeNeverHolds) {
  SurfaceFlock flock(2, DayTime());
  flock.Start(0, 0);
  EXPECT_EQ(flock.Width(), 1);
  EXPECT_EQ(flock.Height(), 1);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 5; ++i) {
    flock.Step();
    flock.ReportHeld("never");
    EXPECT_FALSE(flock.Holding());
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace mirukiwa
