/*
 * Drives the InputQuery and MessageBox dialogs through a DialogDriver. The driver is given the
 * dialog's title and a callback that receives the dialog's handle. The driver lives in a block
 * around the call under test. Each callback reads the controls, edits the text with window
 * messages and presses a button or closes the window. The test then checks the return value and
 * what the callback saw.
 */
#include <gtest/gtest.h>

#include "platform/tests/window_driver.h"
// After windows.h, whose MessageBox macro it removes.
#include "platform/dialogs.h"

namespace hx {
namespace {

using test::Click;
using test::DialogDriver;
using test::WindowText;

TEST(InputQuery, ShowsItsTextsAndReturnsTheEditedTextOnOk) {
    std::u16string seenPrompt, seenText;
    std::u16string value = u"Alien \u00e4";
    bool ok;
    {
        DialogDriver driver(u"Search description", [&](HWND dlg) {
            seenPrompt = WindowText(GetDlgItem(dlg, InputQueryPromptId));
            HWND edit = GetDlgItem(dlg, InputQueryEditId);
            seenText = WindowText(edit);
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Aliens 2"));
            Click(dlg, InputQueryOkId);
        });
        ok = InputQuery(u"Search description", u"Enter title: ", value);
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(seenPrompt, u"Enter title: ");
    EXPECT_EQ(seenText, u"Alien \u00e4");
    EXPECT_EQ(value, u"Aliens 2");
}

TEST(InputQuery, TypedKeysReachTheEditField) {
    std::u16string value = u"x";
    bool ok;
    {
        DialogDriver driver(u"Typing", [](HWND dlg) {
            HWND edit = GetDlgItem(dlg, InputQueryEditId);
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            // WM_CHAR delivers each character as a typed key would, blank included, instead of
            // setting the whole text at once.
            for (wchar_t c : std::wstring(L"ab c")) SendMessageW(edit, WM_CHAR, c, 0);
            Click(dlg, InputQueryOkId);
        });
        ok = InputQuery(u"Typing", u"p", value);
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, u"ab c");
}

TEST(InputQuery, CancelAndCloseKeepTheValue) {
    // Covers both ways out without OK: the Cancel button and WM_CLOSE. The edit text is changed
    // first, so an unchanged value shows the edited text was not copied back.
    for (bool close : {false, true}) {
        std::u16string value = u"kept";
        bool ok;
        {
            DialogDriver driver(u"Cancel me", [close](HWND dlg) {
                SendMessageW(GetDlgItem(dlg, InputQueryEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"changed"));
                if (close) SendMessageW(dlg, WM_CLOSE, 0, 0);
                else Click(dlg, InputQueryCancelId);
            });
            ok = InputQuery(u"Cancel me", u"p", value);
        }
        EXPECT_FALSE(ok) << close;
        EXPECT_EQ(value, u"kept");
    }
}

TEST(MessageBox, ReturnsTheButtonPressed) {
    for (unsigned flags : {mbOK | mbIconInformation, mbOK | mbIconWarning | mbTaskModal}) {
        std::u16string seenText;
        int result;
        {
            DialogDriver driver(u"Nothing found", [&](HWND dlg) {
                // The message is found by walking the dialog's child windows and matching their
                // text, without relying on any control id.
                for (HWND w = GetWindow(dlg, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                    if (WindowText(w) == u"No film matches.") seenText = WindowText(w);
                Click(dlg, IDOK);
            });
            result = MessageBox(u"No film matches.", u"Nothing found", flags);
        }
        EXPECT_EQ(result, idOK);
        EXPECT_EQ(seenText, u"No film matches.");
    }
}

}  // namespace
}  // namespace hx
