// The live preview of the settings window.
#include "FlockPreview.h"

#include <algorithm>
#include <utility>

#include "ScaleNearest.h"

namespace mirukiwa {

// Runs a small animated flock inside a GTK drawing area. A changed count, widget size or scale
// factor goes through Restart, which builds a new flock, while a changed interval only replaces
// the timer. Each tick steps the flock and queues a redraw, and Draw later enlarges its picture
// into blocks_ and paints it. Nothing moves until both a positive count and a positive interval
// have been set, in either order.
FlockPreview::FlockPreview(int32_t width, int32_t height, HackTime time)
    : area_(gtk_drawing_area_new()), time_(std::move(time)) {
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_), width);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_), height);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), Draw, this, nullptr);
  // A new size or a new scale is a new field, as a resized window is for the saver.
  g_signal_connect_swapped(area_, "resize",
                           G_CALLBACK(+[](FlockPreview* self) { self->Restart(); }), this);
  g_signal_connect_swapped(area_, "notify::scale-factor",
                           G_CALLBACK(+[](FlockPreview* self) { self->Restart(); }), this);
}

FlockPreview::~FlockPreview() {
  // The timer source holds a plain pointer to this object, so it must not outlive it.
  if (timer_) g_source_remove(timer_);
}

void FlockPreview::SetCount(int32_t count) {
  if (count == count_) return;
  count_ = count;
  Restart();
}

void FlockPreview::SetInterval(int32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  StartTimer();
}

void FlockPreview::Restart() {
  // With a count of zero or less, a flock that already exists stays and keeps flying.
  if (count_ <= 0) return;
  const int width = gtk_widget_get_width(area_);
  const int height = gtk_widget_get_height(area_);
  flock_ = std::make_unique<SurfaceFlock>(count_, time_);
  // Before its first layout the widget measures 0 by 0, so the field is 1 by 1 until the resize
  // signal restarts it.
  flock_->Start(std::max(width, 1), std::max(height, 1));
  gtk_widget_queue_draw(area_);
}

void FlockPreview::StartTimer() {
  if (timer_) g_source_remove(timer_);
  // Tick always asks to continue, so a source ends only by removal; 0 marks that none runs.
  timer_ = interval_ > 0 ? g_timeout_add(static_cast<guint>(interval_), Tick, this) : 0;
}

gboolean FlockPreview::Tick(gpointer data) {
  auto* self = static_cast<FlockPreview*>(data);
  if (self->flock_ && !self->flock_->Holding()) {
    self->flock_->Step();
    gtk_widget_queue_draw(self->area_);
  }
  return G_SOURCE_CONTINUE;
}

void FlockPreview::Draw(GtkDrawingArea*, cairo_t* cairo, int, int, gpointer data) {
  auto* self = static_cast<FlockPreview*>(data);
  if (!self->flock_) return;
  const PixelView field = self->flock_->Picture();
  const int32_t block = std::max(gtk_widget_get_scale_factor(self->area_), 1);
  const int32_t width = field.width * block;
  const int32_t height = field.height * block;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  // The stride is in bytes and a pixel takes four: a field 300 wide at scale 2 gives 600 pixels, a
  // stride of 2400 and rows of 600 elements.
  self->blocks_.resize(static_cast<size_t>(stride / 4) * static_cast<size_t>(height));
  ScaleNearest(field, PixelView{self->blocks_.data(), width, height, stride / 4}, block);
  // The surface borrows the memory of blocks_ without copying it, so the vector must not be
  // resized while the surface is in use.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(self->blocks_.data()),
                                          CAIRO_FORMAT_RGB24, width, height, stride);
  // One surface pixel is one device pixel: the blocks come out whole, with nothing resampled.
  cairo_surface_set_device_scale(surface, block, block);
  cairo_set_source_surface(cairo, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
  cairo_paint(cairo);
  cairo_surface_destroy(surface);
}

}  // namespace mirukiwa
