/*
 * Shows modal input and message boxes. InputQuery builds its dialog template in memory with
 * TemplateWriter. InputQueryProc carries the edited text back through a pointer passed as the
 * dialog's parameter. MessageBox picks the owner window from its flags.
 */
#include <windows.h>

#include "platform/dialogs.h"
#include "platform/win32/wide.h"

namespace hx {

namespace {

// Dialog units.
constexpr short kWidth = 240;
constexpr short kHeight = 70;
constexpr short kMargin = 7;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;

// An in-memory DLGTEMPLATE: the words of the header and items, DWORD-aligned where required.
class TemplateWriter {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const std::u16string& s) {
        words_.append(s.begin(), s.end());
        Word(0);
    }
    // Pads to an even count of words, which is a DWORD boundary from the template's start; each
    // item must begin on one.
    void Align() {
        if (words_.size() % 2) Word(0);
    }
    // The item's style always gains WS_CHILD and WS_VISIBLE, and its class is named by an atom,
    // marked by 0xFFFF before it.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom, const std::u16string& text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);  // extended style
        for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
        Word(id);
        Word(0xFFFF);  // predefined class by atom
        Word(classAtom);
        Text(text);
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::basic_string<WORD> words_;
};

constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;

std::u16string WindowText(HWND wnd) {
    // The length may exceed the text actually copied, so the string is cut to the count
    // GetWindowTextW returns; the extra unit holds the terminator.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(wnd)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(wnd, Wide(text), static_cast<int>(text.size()))));
    return text;
}

INT_PTR CALLBACK InputQueryProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        switch (msg) {
        case WM_INITDIALOG: {
            // Here lParam is the pointer InputQuery passed; keeping it in DWLP_USER lets
            // WM_COMMAND find it later.
            SetWindowLongPtrW(dlg, DWLP_USER, lParam);
            const HWND edit = GetDlgItem(dlg, InputQueryEditId);
            // Selecting all of the initial text lets typing replace it.
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SetFocus(edit);
            return FALSE;  // focus set here
        }
        case WM_COMMAND:
            // Only OK writes the edited text out; Cancel or closing the dialog leaves the string
            // that InputQuery reads untouched.
            if (LOWORD(wParam) == IDOK) {
                auto* value = reinterpret_cast<std::u16string*>(GetWindowLongPtrW(dlg, DWLP_USER));
                *value = WindowText(GetDlgItem(dlg, InputQueryEditId));
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            break;
        }
    } catch (...) {
        // Nothing may unwind into the system's dialog manager; the dialog goes on as it was.
    }
    return FALSE;
}

}  // namespace

bool InputQuery(const std::u16string& caption, const std::u16string& prompt, std::u16string& value) {
    TemplateWriter t;
    t.Dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);  // extended style
    t.Word(4);   // items
    for (short v : {short(0), short(0), kWidth, kHeight}) t.Word(static_cast<WORD>(v));
    t.Word(0);  // no menu
    t.Word(0);  // standard dialog class
    t.Text(caption);  // every text is in the template, so a window found by its caption is complete
    t.Word(8);        // point size of the font
    t.Text(u"MS Shell Dlg");
    const short fieldWidth = kWidth - 2 * kMargin;
    // With a height of 70 the buttons sit at y = 70 - 7 - 14 = 49; OK starts at x = 240 - 2 * 57 =
    // 126 and Cancel at 183, leaving one margin between them.
    const short buttonY = kHeight - kMargin - kButtonHeight;
    t.Item(SS_LEFT, kMargin, kMargin, fieldWidth, 10, InputQueryPromptId, kStatic, prompt);
    t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kMargin, kMargin + 13, fieldWidth, 12, InputQueryEditId, kEdit, value);
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth - 2 * (kMargin + kButtonWidth), buttonY, kButtonWidth, kButtonHeight,
           IDOK, kButton, u"OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, kWidth - kMargin - kButtonWidth, buttonY, kButtonWidth, kButtonHeight, IDCANCEL,
           kButton, u"Cancel");

    // The dialog writes into a local string, so value changes only when OK ends it; a cancelled or
    // failed dialog returns false and leaves value as it was.
    std::u16string edited;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), GetActiveWindow(), InputQueryProc,
                                                   reinterpret_cast<LPARAM>(&edited));
    if (result != IDOK) return false;
    value = std::move(edited);
    return true;
}

int MessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
    // A task-modal box gets no owner; any other box is owned by the active window.
    const HWND owner = (flags & mbTaskModal) ? nullptr : GetActiveWindow();
    return MessageBoxW(owner, Wide(text), Wide(caption), flags);
}

}  // namespace hx
