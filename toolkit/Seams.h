// Named moments of the program at which its build for the end-to-end tests steps in: the
// preview host goes at one moment of start-up, or a picture cannot be made. These are moments
// that no test can hit from outside. The shipped program sets no hook, so nothing happens there.
#pragma once

namespace mirukiwa {

enum class Seam {
  // Preview start-up, in order.
  BeforeTheHandleCheck,   // the host's handle is known but not yet checked
  BeforeTheChild,         // checked, the saver window's object not yet made
  WhileTheWindowIsMade,   // inside the creation of a form's window
  AfterTheWindowIsMade,   // the saver window exists, the rest of its creation handler runs
  BeforeTheLoop,          // the form is made and placed, the message loop not yet run
  BeforeTheFirstMessage,  // the main form is shown, no message taken yet
  // The full-screen saver's answer to a change of the display, before it makes the new picture.
  DisplayChange,
};

// Set by the test build only, before the program starts its work.
inline void (*SeamHook)(Seam seam) = nullptr;

inline void AtSeam(Seam seam) {
  if (SeamHook) SeamHook(seam);
}

}  // namespace mirukiwa
