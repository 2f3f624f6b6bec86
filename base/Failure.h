// A failure raised inside an event handler or the entry. The application object catches it at
// the handler and shows Message() in the standard error box; the entry's last-resort box also
// names Kind(). Portable: no Windows header.
#pragma once

#include <exception>
#include <string>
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

}  // namespace mirukiwa
