// The single-copy lock: flock on a file that is opened without following a link, without
// waiting on a FIFO, never handed to a child, readable and writable by its owner only, and
// used only when it is this user's regular file.
#include "SingleCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace mirukiwa {

SingleCopy::SingleCopy(const std::string& name) {
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute folder: a relative one would put the lock wherever the process started.
  if (!folder || folder[0] != '/') return;
  const std::string path = std::string(folder) + "/" + name;
  const auto notOurs = [&](const char* why) {
    notice_ = path + " " + why + ", so it is not this saver's lock: running without it";
  };
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd_ < 0) {
    // A link (ELOOP), a folder, or another user's file that this one may not open.
    if (errno == ELOOP) notOurs("is a symbolic link");
    if (errno == EISDIR) notOurs("is not a regular file");
    if (errno == EACCES) notOurs("belongs to another user");
    return;
  }
  struct stat file {};
  const bool known = fstat(fd_, &file) == 0;
  if (!known || !S_ISREG(file.st_mode) || file.st_uid != geteuid()) {
    notOurs(known && S_ISREG(file.st_mode) ? "belongs to another user" : "is not a regular file");
    close(fd_);
    fd_ = -1;
    return;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::First;
    return;
  }
  state_ = errno == EWOULDBLOCK ? State::Running : State::NoLock;
  close(fd_);
  fd_ = -1;
}

SingleCopy::~SingleCopy() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace mirukiwa
