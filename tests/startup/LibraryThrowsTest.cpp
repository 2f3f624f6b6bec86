// The program's own throw helpers of the C++ library, linked into this test as into the .scr
// (main/CMakeLists.txt): the same exception types where the program tells failures apart, and
// the library's own what() texts, which the error boxes show, for the length and position
// checks. A plain program, not a GoogleTest one: GoogleTest's own code needs further helpers of
// the library's object of throw helpers, which would then be linked too, and the helpers tested
// would no longer be only the program's.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace {

// Through a volatile, so that the compiler sees no bad argument and leaves the checks to run.
template <typename T>
T Opaque(T value) {
  volatile T kept = value;
  return kept;
}

int failures = 0;

void Expect(bool holds, const char* test, const char* name, const std::string& detail) {
  if (holds) return;
  std::printf("FAILED %s (%s): %s\n", test, name, detail.c_str());
  ++failures;
}

struct TextCase {
  const char* name;
  void (*fails)();
  const char* what;
};

const TextCase TextCases[] = {
    {"substr", [] { (void)std::wstring(L"abc").substr(Opaque<size_t>(5)); },
     "basic_string::substr: __pos (which is 5) > this->size() (which is 3)"},
    {"at", [] { (void)std::wstring(L"abc").at(Opaque<size_t>(3)); },
     "basic_string::at: __n (which is 3) >= this->size() (which is 3)"},
    {"view substr", [] { (void)std::wstring_view(L"").substr(Opaque<size_t>(1)); },
     "basic_string_view::substr: __pos (which is 1) > __size (which is 0)"},
    {"erase", [] { std::wstring(L"ab").erase(Opaque<size_t>(SIZE_MAX)); },
     "basic_string::erase: __pos (which is 18446744073709551615) > this->size() (which is 2)"},
    {"null", [] { (void)std::wstring(Opaque<const wchar_t*>(nullptr)); },
     "basic_string: construction from null is not valid"},
    {"too long", [] { std::wstring().reserve(Opaque<size_t>(SIZE_MAX)); },
     "basic_string::_M_create"},
    {"vector", [] { (void)std::vector<int>(Opaque<size_t>(SIZE_MAX / 2)); },
     "cannot create std::vector larger than max_size()"},
};

void LengthAndPositionChecksKeepTheLibraryTexts() {
  for (const TextCase& c : TextCases) {
    std::string what = "(nothing thrown)";
    try {
      c.fails();
    } catch (const std::exception& failure) {
      what = failure.what();
    }
    std::string expected = c.what;
    if (sizeof(size_t) == 4) {
      const size_t at = expected.find("18446744073709551615");
      if (at != std::string::npos) expected.replace(at, 20, "4294967295");
    }
    Expect(what == expected, __func__, c.name, "what() is \"" + what + "\"");
  }
}

void AllocationFailuresKeepTheirTypes() {
  struct Case {
    const char* name;
    size_t count;
    const std::type_info& type;
  };
  const Case Cases[] = {
      {"too much", SIZE_MAX / sizeof(int) - 1, typeid(std::bad_alloc)},
      {"beyond the size type", SIZE_MAX / sizeof(int) + 1, typeid(std::bad_array_new_length)}};
  for (const Case& c : Cases) {
    const std::type_info* thrown = nullptr;
    try {
      (void)std::allocator<int>().allocate(Opaque(c.count));
    } catch (const std::bad_alloc& failure) {
      thrown = &typeid(failure);
    }
    Expect(thrown != nullptr, __func__, c.name, "no std::bad_alloc thrown");
    if (thrown != nullptr) {
      Expect(*thrown == c.type, __func__, c.name, std::string("thrown: ") + thrown->name());
    }
  }
}

}  // namespace

int main() {
  LengthAndPositionChecksKeepTheLibraryTexts();
  AllocationFailuresKeepTheirTypes();
  std::printf("%s\n", failures == 0 ? "PASSED" : "FAILED");
  return failures == 0 ? 0 : 1;
}
