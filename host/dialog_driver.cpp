/*
 * Runs a watcher thread, started in the constructor, that polls every 20 ms for visible dialogs of
 * this process and answers each window once, forgetting a handle after its window is destroyed. A
 * dialog with an edit child is taken as an input prompt: its caption, prompt and proposed text go
 * out as a JSON event, then the answer stored by SetAnswer, or one typed on the terminal, decides
 * between cancelling, typing a new text and accepting. Any other dialog is taken as a message box,
 * reported and closed. The answer is shared with the main thread under lock_.
 */
#include "host/dialog_driver.h"

#include <vector>

#include "host/json_out.h"
#include "host/terminal.h"
#include "platform/win32/own_dialogs.h"
#include "platform/win32/wide.h"

namespace hx::host {

namespace {

// The buffer has room for the terminating null, and the string is cut to the count actually
// copied, so a failed read, or text that shrank between the two calls, gives a shorter or empty
// string rather than trailing nulls.
std::u16string Text(HWND w) {
    const int n = GetWindowTextLengthW(w);
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    const int got = GetWindowTextW(w, Wide(s), n + 1);
    s.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return s;
}

// GetClassNameW truncates names longer than 63 characters, so such a class never equals the short
// names compared against here.
std::u16string ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return FromWide(name);
}

// Returning TRUE keeps the enumeration going, so every descendant reported by EnumChildWindows is
// collected, not only the first.
BOOL CALLBACK Collect(HWND w, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&out));
    return out;
}

// Returns the first match in enumeration order, or null when there is none; a search for "Edit"
// also accepts the upper-case class name "EDIT".
HWND ChildOfClass(HWND parent, const std::u16string& cls) {
    for (HWND w : Children(parent))
        if (ClassOf(w) == cls || (cls == u"Edit" && ClassOf(w) == u"EDIT")) return w;
    return nullptr;
}

// BM_CLICK when the dialog has a button with this id; otherwise the WM_COMMAND that such a click
// would send, so a dialog lacking that button still receives the command.
void Click(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button)
        SendMessageW(button, BM_CLICK, 0, 0);
    else
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace

// thread_ is the last member, so the mutex, answer, set and stop flag are already constructed when
// Watch starts on the new thread.
DialogDriver::DialogDriver() : thread_([this] { Watch(); }) {}

// Watch reads stop_ only between passes, so the join waits for the current pass and its 20 ms
// sleep, longer while a terminal question is pending.
DialogDriver::~DialogDriver() {
    stop_ = true;
    thread_.join();
}

void DialogDriver::SetAnswer(const DialogAnswer& answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answer_ = answer;
}

// handled_ is touched only by this thread and needs no lock. insert().second is false for a handle
// already seen, so a dialog that stays visible is answered once. Handles whose windows are gone
// are erased, so a later dialog that reuses the same handle value is answered again.
void DialogDriver::Watch() {
    while (!stop_) {
        for (HWND w : VisibleDialogsOfThisProcess()) {
            if (handled_.insert(w).second) Handle(w);
        }
        for (auto it = handled_.begin(); it != handled_.end();)
            it = IsWindow(*it) ? std::next(it) : handled_.erase(it);
        Sleep(20);
    }
}

void DialogDriver::Handle(HWND dialog) {
    // A dialog with an edit child anywhere below it is treated as an input prompt; all others as
    // message boxes.
    if (HWND edit = ChildOfClass(dialog, u"Edit"))
        AnswerInput(dialog, edit);
    else
        AnswerMessageBox(dialog);
}

void DialogDriver::AnswerInput(HWND dialog, HWND edit) {
    HWND prompt = ChildOfClass(dialog, u"Static");
    const std::u16string proposal = Text(edit);
    JsonEvent("dialog")
        .Add("caption", Text(dialog))
        .Add("prompt", prompt ? Text(prompt) : std::u16string())
        .Add("text", proposal)
        .Emit();

    DialogAnswer answer;
    {
        // Copied under the lock so that SetAnswer from the main thread cannot change the answer
        // while it is being applied.
        std::lock_guard<std::mutex> guard(lock_);
        answer = answer_;
    }
    // The terminal is asked only when no answer was given: an empty line keeps the proposal, "-"
    // cancels, any other text replaces the title.
    if (!answer.given && StandardInputIsTerminal()) {
        const std::u16string typed = AskOnTerminal(u"Search title [" + proposal + u"] (empty keeps it, \"-\" cancels): ");
        if (typed == u"-")
            answer.cancel = true;
        else if (!typed.empty())
            answer.title = typed;
    }
    if (answer.cancel) {
        Click(dialog, IDCANCEL);
        return;
    }
    if (answer.title) {
        // Type the text: select everything, then one character message per unit.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_CLEAR, 0, 0);
        for (char16_t c : *answer.title) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    Click(dialog, IDOK);
}

// The last non-empty Static child supplies the reported text. The box is closed with OK when it
// has that button, otherwise with Cancel.
void DialogDriver::AnswerMessageBox(HWND dialog) {
    std::u16string text;
    for (HWND w : Children(dialog))
        if (ClassOf(w) == u"Static" && !Text(w).empty()) text = Text(w);
    JsonEvent("message").Add("caption", Text(dialog)).Add("text", text).Emit();
    Click(dialog, GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL);
}

}  // namespace hx::host
