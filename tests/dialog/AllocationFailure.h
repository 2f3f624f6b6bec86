// No memory for large blocks, on purpose: while a LargeAllocationsFail lives, every allocation
// through operator new of at least the given size fails with std::bad_alloc, as it does when no
// memory is left. The test program's operator new serves all its allocations for this.
#pragma once

#include <cstddef>

namespace mirukiwa::testing_support {

class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(std::size_t size);
  ~LargeAllocationsFail();
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
};

}  // namespace mirukiwa::testing_support
