// The saver on one picture, as both Linux front ends run it per surface or window: the field
// and its flock, the black start, the seeding, what the picture holds of the last frame step,
// the frames since the start and the line that tells a test the held frame is shown. The front
// end owns one per surface or window and only brings the picture to the screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Flock.h"
#include "FrameStep.h"
#include "FrameTime.h"
#include "PixelView.h"

namespace mirukiwa {

class SurfaceFlock {
 public:
  SurfaceFlock(int32_t count, HackTime time);

  // A fresh start on a black picture of its own of this size (at least 1 x 1): a flock seeded
  // in the new field, on black. The view stays valid until the next start.
  PixelView Start(int32_t width, int32_t height);
  // The same on a picture that the front end holds (a window system's image), which must be
  // black and of the field's size.
  void Start(PixelView picture);

  // The frames have reached the held count: nothing more is drawn until the next start.
  bool Holding() const { return time_.holdAfter && frames_ >= *time_.holdAfter; }
  // Composes the next frame into the picture and says what it changed.
  FrameDamage Step();
  // The next step composes the whole picture, as after a start.
  void ForgetPicture() { cache_.Reset(); }
  // Once per start, when the held frame is on the screen: "held <frames> <w>x<h> <detail>" on
  // stdout, flushed, so that a test may capture it at once. Nothing at any other frame.
  void ReportHeld(std::string_view detail);

  PixelView Picture() const { return picture_; }
  // The colour of the picture's background: black from the start to the first step, then the
  // last step's.
  uint32_t Background() const { return cache_.valid ? cache_.colour : 0; }
  int32_t Width() const { return flock_.FieldWidth; }
  int32_t Height() const { return flock_.FieldHeight; }
  int32_t Frames() const { return frames_; }

 private:
  HackTime time_;
  Flock flock_;
  RandomSource random_;
  // What the picture holds of the last frame step; reset with every new picture.
  FrameCache cache_;
  std::vector<uint32_t> ownPicture_;
  PixelView picture_;
  int32_t frames_ = 0;  // since the last start
  bool reported_ = false;
};

}  // namespace mirukiwa
