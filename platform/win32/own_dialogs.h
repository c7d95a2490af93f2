// Finds the dialogs this process shows, for programs that answer them from another thread (the
// stand-in host, tests). Other processes on the same desktop may show dialogs of the same
// caption at the same time; theirs are never found.
#pragma once

#include <windows.h>

#include <vector>

namespace hx {

// The visible top-level windows of the standard dialog class "#32770" that belong to this
// process, topmost first.
std::vector<HWND> VisibleDialogsOfThisProcess();

}  // namespace hx
