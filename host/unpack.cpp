/*
 * Runs the unpack command: collects password answers, starts the plug-in, passes five callbacks to
 * its registration export and calls the registered handler once with a fixed context, reporting
 * every callback as a JSON event. All state lives in the file-scope UnpackState shared by the
 * callbacks. On a terminal, progress is drawn as a bar that any later event first ends with a
 * newline.
 */
#include "host/unpack.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/json_out.h"
#include "host/plugin_library.h"
#include "host/terminal.h"
#include "platform/text.h"
#include "platform/win32/wide.h"
#include "contract/HXPluginDefs.h"

namespace hx::host {
namespace {

using FnRegUnpack = TSlot(HX_STDCALL*)(const TUnpackFunctions*);

// Hoardex's unpack context; the callbacks check that it comes back unchanged.
constexpr TSlot kUnpackContext = 0x554E504B;

// Hoardex's side of one unpack. A password answer without a value is a cancelled dialog (nil).
struct UnpackState {
    // The latest registered handler; registrations counts registration calls and sets each one's
    // return value.
    TUnpackHandler handler = nullptr;
    TSlot registrations = 0;
    // Answers in the order given; nullopt stands for a cancelled dialog. asked counts requests so
    // far.
    std::vector<std::optional<std::u16string>> answers;
    std::size_t asked = 0;
    // The plug-in receives a pointer into this string, which the next request overwrites.
    std::u16string answerText;  // stays valid while the plug-in copies it
    bool bar = false;           // progress drawn as a bar on the terminal
    bool barOpen = false;
} state;

// Ends the open bar line so the next JSON event starts on its own line.
void EndBar() {
    if (state.barOpen) std::fputs("\n", stdout);
    state.barOpen = false;
}

// Events that can arrive while the handler runs go through here; the "registered" and "unpack"
// events are emitted before the handler starts, when no bar is open.
void Emit(JsonEvent& ev) {
    EndBar();
    ev.Emit();
}

void CheckValue(TSlot got, TSlot expected, const char* callback) {
    if (got != expected) {
        JsonEvent ev("error");
        ev.Add("text", Ascii(std::string(callback) + ": wrong first argument"));
        Emit(ev);
    }
}

TSlot HX_STDCALL RegisterUnpackFunction(THostHandle h, PText mask, TSlot flag, TUnpackHandler handler) {
    CheckValue(h, kHostHandle, "RegisterUnpackFunction");
    // A second, different handler is reported, yet still replaces the first.
    if (state.handler && state.handler != handler) {
        JsonEvent ev("error");
        ev.Add("text", u"RegisterUnpackFunction: a second handler");
        Emit(ev);
    }
    state.handler = handler;
    JsonEvent ev("register");
    ev.Add("mask", mask).Add("flag", static_cast<std::int64_t>(flag));
    Emit(ev);
    // A different answer each time shows which registration's result the export returns.
    return kRegisterResult + state.registrations++;
}

void HX_STDCALL ReportUnpackError(TSlot context, std::int32_t code, PText message) {
    CheckValue(context, kUnpackContext, "ReportUnpackError");
    JsonEvent ev("unpack_error");
    ev.Add("code", static_cast<std::int64_t>(code)).Add("message", message);
    Emit(ev);
}

// The texts are secrets: only their lengths and the kind of answer are shown.
void HX_STDCALL AskPassword(TSlot context, PText* password) {
    // Request n uses the nth answer. Past the list the terminal is asked only when no answers were
    // given at all; otherwise the default empty password goes back, so one --password with two
    // requests answers the second with "empty".
    CheckValue(context, kUnpackContext, "AskPassword");
    JsonEvent ev("password");
    ev.Add("request", static_cast<std::int64_t>(++state.asked));
    // -1 when the plug-in offers a nil password.
    ev.Add("offered_length", static_cast<std::int64_t>(*password ? std::u16string_view(*password).size() : -1));
    std::optional<std::u16string> answer = u"";
    if (state.asked <= state.answers.size())
        answer = state.answers[state.asked - 1];
    else if (state.answers.empty() && StandardInputIsTerminal())
        answer = AskOnTerminal(u"Password (empty: none): ");
    if (answer) {
        state.answerText = *answer;
        *password = state.answerText.c_str();
    } else {
        *password = nullptr;
    }
    ev.Add("answer", Ascii(!answer ? "cancel" : answer->empty() ? "empty" : "text"));
    Emit(ev);
}

// A bar is drawn only when standard output is a terminal, the text is present but empty and total
// is positive; everything else becomes a progress event.
void HX_STDCALL ReportProgress(TSlot context, PText text, std::int64_t position, std::int64_t total) {
    CheckValue(context, kUnpackContext, "ReportProgress");
    if (state.bar && text && !*text && total > 0) {
        std::fputs(ProgressBar(position, total).c_str(), stdout);
        std::fflush(stdout);
        state.barOpen = true;
        return;
    }
    JsonEvent ev("progress");
    ev.Add("text", text).Add("position", position).Add("total", total);
    Emit(ev);
}

void HX_STDCALL ReportVolumeFile(TSlot context, PText fileName) {
    CheckValue(context, kUnpackContext, "ReportVolumeFile");
    JsonEvent ev("volume");
    ev.Add("file", fileName);
    Emit(ev);
}

int Usage() {
    std::fputs("usage: hxhost unpack PLUGIN ARCHIVE DEST [--password P | --cancel-password]...\n", stderr);
    return 2;
}

}  // namespace

// args holds PLUGIN, ARCHIVE and DEST, then options; any unknown option or --password without a
// value prints the usage.
int Unpack(const std::vector<std::u16string>& args) {
    if (args.size() < 3) return Usage();
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == u"--password" && i + 1 < args.size())
            state.answers.emplace_back(args[++i]);
        else if (args[i] == u"--cancel-password")
            state.answers.emplace_back(std::nullopt);
        else
            return Usage();
    }
    state.bar = _isatty(_fileno(stdout)) != 0;

    PluginLibrary lib(args[0]);
    lib.Start();
    const TUnpackFunctions table{&RegisterUnpackFunction, &ReportUnpackError, &AskPassword, &ReportProgress,
                                 &ReportVolumeFile};
    const TSlot registered = lib.Export<FnRegUnpack>("PluginRegUnPackFunctions")(&table);
    // last_passed_through is true when the export returns the value of its final registration:
    // after two registrations, kRegisterResult + 1.
    JsonEvent("registered")
        .Add("result", static_cast<std::int64_t>(registered))
        .Add("last_passed_through", registered == kRegisterResult + state.registrations - 1)
        .Emit();
    if (!state.handler) throw std::runtime_error("no unpack handler registered");

    JsonEvent("unpack").Add("archive", args[1]).Add("destination", args[2]).Emit();
    // The callbacks compare their first argument against this same context value.
    const TSlot result = state.handler(kUnpackContext, args[1].c_str(), args[2].c_str());
    JsonEvent end("result");
    end.Add("value", static_cast<std::int64_t>(result));
    // Goes through the file's Emit so an open bar line is ended before the result.
    Emit(end);
    lib.Unload();
    return 0;
}

}  // namespace hx::host
