// The test program's operator new, with the switch of AllocationFailure.h. The C++ library's own
// operator delete, which frees with free(), stays in place. In a file of its own, so that no
// caller sees the body and takes the pairing with the library's delete for a mismatch.
#include "AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no allocation fails.
std::atomic<std::size_t> FailingSize{0};

}  // namespace

void* operator new(std::size_t size) {
  const std::size_t failing = FailingSize;
  if (failing && size >= failing) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

namespace mirukiwa::testing_support {

LargeAllocationsFail::LargeAllocationsFail(std::size_t size) {
  FailingSize = size;
}

LargeAllocationsFail::~LargeAllocationsFail() {
  FailingSize = 0;
}

}  // namespace mirukiwa::testing_support
