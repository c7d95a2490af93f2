// The shell, folder, process and delay routines of VellPack that the updater uses. The text
// routines at the top are portable; the rest talk to Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/VellPack.h"

namespace hx {

using TStringList = std::vector<std::u16string>;

// Slashes become backslashes; outside a network path one pass turns each "\\" into "\"; a
// trailing backslash is added when missing (empty text stays empty).
std::u16string NormalizeDirPath(std::u16string_view path);

// True when the file-name part of `image` (after its last '\' or ':') equals `name`, letters A to
// Z compared without regard to case.
bool SameImageName(std::u16string_view image, std::u16string_view name);

// True when any image of the list has the file name `name` (see SameImageName).
bool ProcessListContains(const TStringList& images, std::u16string_view name);

// Waits until `ms` milliseconds of `ticks` have passed since the call. The difference of two
// 32-bit readings is taken modulo 2^32, so a counter that wraps neither ends nor stretches the
// wait. Each pass that finds the time not yet over calls `idle` once.
void DelayWith(std::uint32_t ms, const std::function<std::uint32_t()>& ticks, const std::function<void()>& idle);

#ifdef _WIN32

// One call of the shell's file operation `operation` (FO_DELETE, FO_COPY, ...). True when it
// succeeded and nothing was aborted.
bool ShellFileOperation(std::uint32_t operation, const std::u16string& source, const std::u16string& destination,
                        bool showUI, bool allowUndo);

// Deletes a folder with everything in it. Refuses (false, nothing deleted) an empty or relative
// path and the root of a drive or share.
bool DeleteFolder(const std::u16string& folder, bool showUI, bool allowUndo);

// The full paths of the files matching `mask` in `startFolder` and, when recursive, in every
// folder below it: a folder's own files first, then each subfolder's in enumeration order.
// Hidden and system files are never listed; hidden folders are searched, system folders not.
// Never throws; a folder that cannot be read contributes nothing. The current folder of the
// process is left as it was.
TStringList FindFiles(const std::u16string& startFolder, const std::u16string& mask, bool recursive);
void SearchFolder(const std::u16string& folder, const std::u16string& mask, TStringList& list, bool recursive);

// Waits `ms` milliseconds by the system tick counter, running DelayPass in each pass that finds
// the time not yet over (DelayWith). Delay(0) returns at once and handles no message.
void Delay(std::uint32_t ms);
// One pass of Delay: handles the application's pending window messages, then sleeps 20 ms.
void DelayPass();

// Handles every pending window message of this thread. WM_QUIT marks the application terminated.
void ProcessMessages();
// Asks the application to end: its message loop stops and ApplicationTerminated becomes true.
void TerminateApplication();
bool ApplicationTerminated();

// The path of a shell special folder (a CSIDL_ value) without trailing backslash, or empty text
// when the shell reports a failure.
std::u16string GetSpecialFolderPath(int csidl);

// The image file names of the running processes, in snapshot order; empty when no snapshot can
// be taken.
TStringList GetProcessList();
bool IsProcessRunning(std::u16string_view imageName);

#endif

}  // namespace hx
