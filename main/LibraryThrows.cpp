// The C++ library's throw helpers, defined for the program itself. The library keeps them all in
// one object, whose logic and runtime error classes bring its copy-on-write strings, its narrow
// strings and its random device along (some 60 KB of the 64-bit .scr, 85 KB of the 32-bit one):
// the MinGW linker keeps every function that has unwind data, so --gc-sections drops none of it.
// Every string and vector refers to two of these helpers, so they cannot be avoided at the call
// sites. Here std::bad_alloc and std::bad_array_new_length are thrown as the library throws them,
// and the length and position checks throw an exception with the library's own what() text; the
// program tells failures apart only as Failure, std::bad_alloc and std::exception, so it behaves
// as before.
//
// Nothing may catch the std::logic_error family (std::logic_error, std::length_error,
// std::out_of_range, std::invalid_argument, ...): what the library would throw as one of them is
// thrown here as a plain std::exception, which such a handler lets pass. Catch std::exception.
//
// The .scr and the test of these helpers link this in every configuration (main/CMakeLists.txt),
// and a check of each one's linker map fails the build when the library's object of throw
// helpers is linked all the same. When new code needs another helper of that object, the link
// fails with a duplicate definition first: define that helper here too.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <string>

namespace {

// A length or position check that failed; what() is the library's text for it.
class LibraryError final : public std::exception {
 public:
  explicit LibraryError(const char* text) { Append(text); }

  // The library's own formatter knows only %s, %zu and %%; a stray % stands as it is.
  LibraryError(const char* format, va_list arguments) {
    for (const char* p = format; *p != '\0'; ++p) {
      if (p[0] == '%' && p[1] == 's') {
        Append(va_arg(arguments, const char*));
        p += 1;
      } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
        AppendDecimal(va_arg(arguments, size_t));
        p += 2;
      } else if (p[0] == '%' && p[1] == '%') {
        Append('%');
        p += 1;
      } else {
        Append(*p);
      }
    }
  }

  const char* what() const noexcept override { return text_; }

 private:
  void Append(char c) {
    if (length_ + 1 < sizeof text_) text_[length_++] = c;
  }
  void Append(const char* text) {
    while (*text != '\0') Append(*text++);
  }
  void AppendDecimal(size_t value) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) Append(digits[--count]);
  }

  char text_[256] = {};  // always ends with a zero: Append leaves the last byte alone
  size_t length_ = 0;
};

}  // namespace

namespace std {

void __throw_bad_alloc() {
  throw bad_alloc();
}

void __throw_bad_array_new_length() {
  throw bad_array_new_length();
}

void __throw_length_error(const char* text) {
  throw LibraryError(text);
}

void __throw_logic_error(const char* text) {
  throw LibraryError(text);
}

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LibraryError error(format, arguments);
  va_end(arguments);
  throw error;
}

}  // namespace std
