// One saver at a time per user: a lock on a file in the user's runtime folder, held for the
// life of the process (the system drops it when the process ends, however it ends), so that an
// idle daemon that fires twice never stacks savers.
#pragma once

#include <string>

namespace mirukiwa {

class SingleCopy {
 public:
  enum class State { First, Running, NoLock };
  // Takes the lock $XDG_RUNTIME_DIR/<name>: First when it is ours now, Running when another
  // process holds it, NoLock when there is no runtime folder or the file cannot be opened
  // safely (then nothing is held). A file there that is not ours (another user's, in a shared
  // runtime folder, or not a regular file) is NoLock too, with a Notice that says so: another
  // user's saver must not keep this one from running.
  explicit SingleCopy(const std::string& name);
  ~SingleCopy();
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;

  State Result() const { return state_; }
  // One line for the user when the lock could not be used for a reason they can fix, or empty.
  const std::string& Notice() const { return notice_; }

 private:
  int fd_ = -1;
  State state_ = State::NoLock;
  std::string notice_;
};

}  // namespace mirukiwa
