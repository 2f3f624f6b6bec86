// GNOME Shell's Activities overview, as --idle leaves it for the saver and puts it back: the
// shell shows a new window that comes while the overview is up only as a thumbnail in it, which
// nobody sees full screen and whose keyboard never comes. So before a show the shell's
// org.gnome.Shell OverviewActive property is read and, where the overview is shown, set off; once
// the saver has ended it is set back to what it was. That also undoes the overview that a Super
// key which ended the saver opened: the shell keeps that key to itself, press and release, so
// that the saver only sees the keyboard go to the overview.
//
// It talks over the session bus of Mutter's idle monitor (MutterIdleMonitor.h), every call
// asynchronous; a shell that does not answer (not GNOME, or an older one) leaves nothing to do.
#pragma once

#include <functional>

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace mirukiwa {

class ShellOverview {
 public:
  explicit ShellOverview(sd_bus* bus) : bus_(bus) {}
  ~ShellOverview();
  ShellOverview(const ShellOverview&) = delete;
  ShellOverview& operator=(const ShellOverview&) = delete;

  // Leaves the overview if it is shown, then calls `then` (also when it was not, or the shell
  // does not answer). A Leave while one is under way drops the earlier `then`.
  void Leave(std::function<void()> then);
  // Sets the overview back to what it was when Leave asked (nothing if the shell did not say).
  void PutBack();

  // For the bus's callbacks.
  void ActiveAnswered(sd_bus_message* reply);
  void LeftAnswered();

 private:
  void Set(bool active, bool answer);

  sd_bus* bus_;
  sd_bus_slot* asked_ = nullptr;
  std::function<void()> then_;
  enum class Before { Unknown, Shown, Hidden } before_ = Before::Unknown;
};

}  // namespace mirukiwa
