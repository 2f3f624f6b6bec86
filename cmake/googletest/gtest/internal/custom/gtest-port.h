// GoogleTest's own customisation point, taken before its own empty one in the MinGW builds.
// The Win32 thread flavour of MinGW's C++ library has no std::mutex or std::condition_variable,
// on which GoogleTest's Notification is built; GoogleTest's locks and thread-local data use the
// Win32 API already. Notification only lets GoogleTest's own thread tests start their threads
// together, so a flag that the waiting thread polls is enough.
#ifndef MIRUKIWA_GTEST_CUSTOM_PORT_H_
#define MIRUKIWA_GTEST_CUSTOM_PORT_H_

#include <atomic>
#include <thread>

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_ = true; }
  void WaitForNotification() {
    while (!notified_) std::this_thread::yield();
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal

#define GTEST_HAS_NOTIFICATION_ 1

#endif  // MIRUKIWA_GTEST_CUSTOM_PORT_H_
