// Modal dialogs: the input query and message boxes.
#pragma once

#include <string>

// windows.h names its ANSI/wide pair MessageBox by a macro; ours is a function of our own, so a
// file that includes both includes this header last.
#ifdef MessageBox
#undef MessageBox
#endif

namespace hx {

// Control ids of the input query, for programs that drive it (tests, the stand-in host). The
// dialog has the standard dialog class "#32770" and the caption as its title.
constexpr int InputQueryPromptId = 100;
constexpr int InputQueryEditId = 101;
constexpr int InputQueryOkId = 1;      // IDOK
constexpr int InputQueryCancelId = 2;  // IDCANCEL

// Shows caption, prompt and an edit field filled with value, with OK and Cancel, owned by the
// thread's active window. True with the edited text in value on OK; false on Cancel or close.
bool InputQuery(const std::u16string& caption, const std::u16string& prompt, std::u16string& value);

// Message box flags and answers (the Windows values).
constexpr unsigned mbOK = 0x0;
constexpr unsigned mbOKCancel = 0x1;
constexpr unsigned mbYesNo = 0x4;
constexpr unsigned mbIconError = 0x10;
constexpr unsigned mbIconQuestion = 0x20;
constexpr unsigned mbIconWarning = 0x30;
constexpr unsigned mbIconInformation = 0x40;
// Task-modal, without owner window: all top-level windows of the thread are disabled.
constexpr unsigned mbTaskModal = 0x2000;
constexpr int idOK = 1;
constexpr int idCancel = 2;
constexpr int idYes = 6;
constexpr int idNo = 7;

// Owned by the thread's active window, unless flags hold mbTaskModal. Returns the button pressed.
int MessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags);

}  // namespace hx
