// A failure raised inside an event handler or the entry. The application object catches it at
// the handler and shows Message() in the standard error box; the entry's last-resort box also
// names Kind(). Both show other exceptions' what() texts too, widened. Portable: no Windows
// header.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace mirukiwa {

class Failure : public std::exception {
 public:
  Failure(std::wstring kind, std::wstring message)
      : kind_(std::move(kind)), message_(std::move(message)) {}
  const std::wstring& Kind() const { return kind_; }
  const std::wstring& Message() const { return message_; }
  const char* what() const noexcept override { return "Mirukiwa failure"; }

 private:
  std::wstring kind_;
  std::wstring message_;
};

// A narrow text as wide text, each byte one character: for the what() texts of the C++
// library's exceptions, which are plain ASCII.
inline std::wstring Widen(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

}  // namespace mirukiwa
