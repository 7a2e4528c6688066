#pragma once
// What a screen reader says for each visible control of the window, given
// through Windows' dynamic annotation of accessible names.
#include <windows.h>

namespace zemt {

// Names the form's controls by FormLayout::AccessibleName. Does nothing
// where the system cannot annotate (Wine, for one).
void NameControlsForScreenReaders(HWND form);

}  // namespace zemt
