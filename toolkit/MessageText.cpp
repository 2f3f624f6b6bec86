// The rule-bound texts of the message boxes.
#include "MessageText.h"

#include "NumberText.h"

namespace mirukiwa {

std::wstring ErrorBoxText(std::wstring_view message) {
  std::wstring text(message);
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

std::wstring WithClosingFullStop(std::wstring_view message) {
  std::wstring text(message);
  if (!text.empty() && text.back() != L'.') text += L'.';
  return text;
}

std::wstring LastResortText(std::wstring_view kind, std::wstring_view moduleFileName,
                            uint64_t address, std::wstring_view message) {
  std::wstring text(kind);
  text += L"がモジュール ";
  text += moduleFileName;
  text += L" の ";
  text += HexText(address, 8);
  text += L" で発生しました。\n";
  text += WithClosingFullStop(message);
  return text;
}

std::wstring_view FileNameOf(std::wstring_view path) {
  const size_t cut = path.find_last_of(L"\\/:");
  return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

}  // namespace mirukiwa
