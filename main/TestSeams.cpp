// The seams of the program's build for the end-to-end tests (MirukiwaSeams.scr): a word
// "seam:NAME" on its command line names the one moment at which it steps in, once. At a moment
// of the preview's start-up the host closes, as a host does that the user scrolls past at
// once; at the display change the new picture cannot be made, as on a 32-bit build over a very
// large virtual screen. Without such a word it is the shipped program.
#include <windows.h>

#include <optional>
#include <string_view>

#include "CommandLine.h"
#include "Failure.h"
#include "Seams.h"
#include "Unit1.h"

namespace mirukiwa {

namespace {

struct SeamName {
  std::wstring_view name;
  Seam seam;
};

constexpr SeamName SeamNames[] = {
    {L"before-the-handle-check", Seam::BeforeTheHandleCheck},
    {L"before-the-child", Seam::BeforeTheChild},
    {L"while-the-window-is-made", Seam::WhileTheWindowIsMade},
    {L"after-the-window-is-made", Seam::AfterTheWindowIsMade},
    {L"before-the-loop", Seam::BeforeTheLoop},
    {L"before-the-first-message", Seam::BeforeTheFirstMessage},
    {L"display-change", Seam::DisplayChange},
};

std::optional<Seam> ChosenSeam() {
  constexpr std::wstring_view prefix = L"seam:";
  for (const std::wstring& word : SplitCommandLine(GetCommandLineW())) {
    if (word.substr(0, prefix.size()) != prefix) continue;
    for (const SeamName& known : SeamNames) {
      if (word.substr(prefix.size()) == known.name) return known.seam;
    }
  }
  return std::nullopt;
}

std::optional<Seam> Armed;

void StepIn(Seam seam) {
  if (seam != Armed) return;
  Armed.reset();
  if (seam == Seam::DisplayChange) throw Failure(L"EOutOfResources", L"メモリが足りません");
  SendMessageW(PreviewParent, WM_CLOSE, 0, 0);
}

[[maybe_unused]] const bool Installed = [] {
  Armed = ChosenSeam();
  SeamHook = StepIn;
  return true;
}();

}  // namespace

}  // namespace mirukiwa
