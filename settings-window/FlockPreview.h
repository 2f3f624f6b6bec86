// The settings window's live preview: the saver's own flock (SurfaceFlock) on a field of the
// widget's size in logical pixels, drawn with every field pixel a whole block of the widget's
// scale factor, stepped at the chosen frame interval. A new count seeds a new flock; a new
// interval starts a new timer and keeps the flock flying.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "FrameTime.h"
#include "SurfaceFlock.h"

namespace mirukiwa {

class FlockPreview {
 public:
  FlockPreview(int32_t width, int32_t height, HackTime time);
  ~FlockPreview();
  FlockPreview(const FlockPreview&) = delete;
  FlockPreview& operator=(const FlockPreview&) = delete;

  GtkWidget* Widget() const { return area_; }
  void SetCount(int32_t count);
  void SetInterval(int32_t milliseconds);

 private:
  static void Draw(GtkDrawingArea* area, cairo_t* cairo, int width, int height, gpointer self);
  static gboolean Tick(gpointer self);
  void Restart();
  void StartTimer();

  GtkWidget* area_;
  HackTime time_;
  int32_t count_ = 0;
  int32_t interval_ = 0;
  guint timer_ = 0;
  std::unique_ptr<SurfaceFlock> flock_;
  // The field enlarged to the widget's pixels, in cairo's 32-bit RGB layout (which is the
  // field's own, 0x00RRGGBB).
  std::vector<uint32_t> blocks_;
};

}  // namespace mirukiwa
