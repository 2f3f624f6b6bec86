// The spin edit's value rules; see SpinEditValue.h.
#include "SpinEditValue.h"

#include <algorithm>

#include "IntegerRule.h"
#include "NumberText.h"

namespace mirukiwa {

int32_t SpinValueOf(std::wstring_view text, const SpinLimits& limits) {
  return ConvertInteger(text).value_or(limits.minimum);
}

std::wstring SpinTextFor(int64_t value, const SpinLimits& limits) {
  const int64_t clamped =
      std::clamp<int64_t>(value, limits.minimum, std::max(limits.minimum, limits.maximum));
  return DecimalText(clamped);
}

std::wstring SpinUpText(std::wstring_view text, const SpinLimits& limits) {
  return SpinTextFor(int64_t{SpinValueOf(text, limits)} + limits.increment, limits);
}

std::wstring SpinDownText(std::wstring_view text, const SpinLimits& limits) {
  return SpinTextFor(int64_t{SpinValueOf(text, limits)} - limits.increment, limits);
}

bool SpinAcceptsChar(wchar_t ch, wchar_t decimalSeparator) {
  constexpr wchar_t Enter = L'\r';
  if (ch < L' ') return ch != Enter;
  return ch == L'+' || ch == L'-' || (ch >= L'0' && ch <= L'9') || ch == decimalSeparator;
}

std::optional<std::wstring> SpinExitText(std::wstring_view text, const SpinLimits& limits) {
  const std::optional<int32_t> value = ConvertInteger(text);
  if (!value || (*value >= limits.minimum && *value <= limits.maximum)) return std::nullopt;
  return SpinTextFor(*value, limits);
}

}  // namespace mirukiwa
