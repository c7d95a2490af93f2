// Answers the plug-in's modal windows as a person would: a watcher thread finds each dialog of
// this process, reads what it shows, types and clicks.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace hx::host {

// How the next input dialog is answered: keep the proposal, type a text, or cancel. Without an
// answer and on a terminal, the watcher asks on the terminal.
struct DialogAnswer {
    std::optional<std::u16string> title;
    bool cancel = false;
    bool given = false;
};

class DialogDriver {
public:
    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    void SetAnswer(const DialogAnswer& answer);

private:
    void Watch();
    void Handle(HWND dialog);
    void AnswerInput(HWND dialog, HWND edit);
    void AnswerMessageBox(HWND dialog);

    std::mutex lock_;
    DialogAnswer answer_;
    std::set<HWND> handled_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace hx::host
