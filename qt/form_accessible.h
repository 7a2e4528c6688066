#pragma once
// The window as assistive technology meets it: the controls outside the
// visible area are left out of its accessibility tree.
namespace zemt {

// Once per program, before the window is shown to assistive technology.
void InstallFormAccessibility();

}  // namespace zemt
