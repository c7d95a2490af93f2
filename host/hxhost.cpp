// hxhost: loads a plug-in library as Hoardex does, drives it and prints what happens as JSON
// lines (one event a line).
//
//   hxhost info PLUGIN
//   hxhost describe PLUGIN NAME [--title TEXT | --cancel] [--choose N | --choose-cancel]
//                               [--picture-dir DIR] [--then NAME [answers...]]...
//   hxhost unpack PLUGIN ARCHIVE DEST [--password P | --cancel-password]...
//
// Each look-up of describe ends with an "end" event whose "item" reports the item's five fields
// after the handler returned (see Usage).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dialog_driver.h"
#include "host/json_out.h"
#include "host/plugin_library.h"
#include "host/terminal.h"
#include "host/unpack.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/win32/wide.h"
#include "contract/HXPluginDefs.h"

namespace hx::host {
namespace {

using FnRegDescriptor = TSlot(HX_STDCALL*)(const TDescriptorFunctions*);

// One look-up of describe. When chooseGiven is false, ChooseItem asks on the terminal if there is
// one, otherwise it returns choose, which starts at 0.
struct Lookup {
    std::u16string name;
    DialogAnswer dialog;
    bool chooseGiven = false;
    int choose = 0;
};

// pictureDir applies to every look-up; lookups always holds the NAME argument first, then one
// entry per --then.
struct Options {
    std::u16string plugin;
    std::u16string pictureDir;
    std::vector<Lookup> lookups;
};

// State the callbacks share (Hoardex's side of one loaded plug-in).
struct HostState {
    // Null until the plug-in registers; Describe throws when it is still null after the
    // registration export returns.
    TSearchDescriptionHandler handler = nullptr;
    // Points into Options::lookups and is reset before each handler call, since ChooseItem reads
    // the current look-up's choice through it.
    const Lookup* current = nullptr;
    std::u16string pictureDir;
    // Every file name SetPicture received during the current look-up, checked for deletion once
    // the handler returns.
    std::vector<std::u16string> pictures;
} host;

// A wrong handle is only reported as an error event; the callback still carries out its work.
void CheckHandle(THostHandle h, const char* callback) {
    if (h != kHostHandle) JsonEvent("error").Add("text", Ascii(std::string(callback) + ": wrong host handle")).Emit();
}

// Returns kRegisterResult so Describe can tell whether the export passes this value through. A
// later registration replaces the stored handler.
TSlot HX_STDCALL RegisterDescriptorFunction(THostHandle h, PText caption, TSearchDescriptionHandler handler) {
    CheckHandle(h, "RegisterDescriptorFunction");
    host.handler = handler;
    JsonEvent("register").Add("caption", caption).Emit();
    return kRegisterResult;
}

void HX_STDCALL SetDescription(THostHandle h, TDescriptorItem* item) {
    CheckHandle(h, "SetDescription");
    JsonEvent("description")
        .Add("name", item->Name)
        .Add("description", item->Description)
        .Add("keywords", item->Keywords)
        .Add("source", item->SourceURL)
        .Add("changed", static_cast<std::int64_t>(item->Changed))
        .Emit();
}

void HX_STDCALL SetPicture(THostHandle h, TDescriptorItem*, PText fileName) {
    CheckHandle(h, "SetPicture");
    const std::u16string file = fileName ? fileName : u"";
    JsonEvent ev("picture");
    ev.Add("file", file);
    const bool exists = FileExists(file);
    ev.Add("exists", exists);
    if (exists) {
        ev.Add("size", QueryFileSize(file));
        // Hoardex copies the picture during the call; so do we, when asked where to.
        if (!host.pictureDir.empty()) {
            // find_last_of gives npos when no separator exists, and npos + 1 wraps to 0, so the
            // whole name is kept; "C:\t\p.jpg" gives "p.jpg".
            std::u16string name = file.substr(file.find_last_of(u"\\/:") + 1);
            // A backslash is inserted unless the directory already ends in one. "copy" is an empty
            // string when CopyFileTo reports failure.
            std::u16string copy = host.pictureDir + (host.pictureDir.back() == u'\\' ? u"" : u"\\") + name;
            ev.Add("copy", CopyFileTo(file, copy, false) ? copy : std::u16string());
        }
    }
    ev.Emit();
    // Recorded whether or not the file exists, so the deletion check after the handler covers it
    // too.
    host.pictures.push_back(file);
}

std::int32_t HX_STDCALL ChooseItem(THostHandle h, TDescriptorProductInfo** results) {
    CheckHandle(h, "ChooseItem");
    // results points at the plug-in's array pointer; a nil array leaves count and refCount at 0
    // and the item list empty.
    TDescriptorProductInfo* first = *results;
    TSlot count = 0;
    TSlot refCount = 0;
    if (first) {
        // The count and reference count sit in a header placed directly before the first element,
        // reached by stepping one header back from the element pointer.
        const auto* header = reinterpret_cast<const TCountedArrayHeader*>(first) - 1;
        count = header->Count;
        refCount = header->RefCount;
    }
    std::string items = "[";
    for (TSlot i = 0; i < count; ++i) {
        const TDescriptorProductInfo& e = first[i];
        if (i) items += ",";
        // Nil texts become JSON null, Data is written as a decimal number.
        items += "{\"caption\":" + (e.Caption ? JsonString(e.Caption) : "null") +
                 ",\"key\":" + (e.Key ? JsonString(e.Key) : "null") +
                 ",\"info\":" + (e.Info ? JsonString(e.Info) : "null") + ",\"data\":" + std::to_string(e.Data) + "}";
    }
    items += "]";
    JsonEvent("choose").Add("count", static_cast<std::int64_t>(count)).Add("refcount", static_cast<std::int64_t>(refCount)).AddRaw("items", items).Emit();

    // The returned index goes to the plug-in unchanged; --choose-cancel stores -1, which the
    // terminal prompt also offers for cancelling.
    int answer = host.current->choose;
    if (!host.current->chooseGiven && StandardInputIsTerminal()) {
        for (TSlot i = 0; i < count; ++i)
            std::fprintf(stderr, "%d: %s\n", static_cast<int>(i), ToUtf8(first[i].Caption ? first[i].Caption : u"").c_str());
        const std::u16string typed = AskOnTerminal(u"Choose (empty: 0, -1 cancels): ");
        // atoi reads a leading number and yields 0 for text without one: "2x" gives 2, "abc" gives
        // 0.
        answer = typed.empty() ? 0 : std::atoi(ToUtf8(typed).c_str());
    }
    JsonEvent("chosen").Add("index", static_cast<std::int64_t>(answer)).Emit();
    return answer;
}

// Calls only PluginLoad before reading the record, not the full Start sequence.
void PrintInfo(const PluginLibrary& lib) {
    lib.Load();
    TPluginInfo* info = lib.GetInfo();
    JsonEvent("info")
        .Add("name", info->Name)
        .Add("kind", static_cast<std::int64_t>(info->Kind))
        .Add("description", info->Description)
        .Add("icon", info->IconHandle != nullptr)
        .Add("author", info->Author)
        .Add("website", info->WebSite)
        .Add("version", info->Version)
        .Add("release_date", info->ReleaseDate)
        .Add("info_flag", static_cast<std::int64_t>(info->InfoFlag))
        .Add("extra_version", info->ExtraVersion)
        .Emit();
    if (info->IconHandle) {
        ICONINFO ii{};
        if (GetIconInfo(static_cast<HICON>(info->IconHandle), &ii)) {
            BITMAP bm{};
            GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
            // A colour-less icon's mask bitmap stacks the AND and XOR masks, twice the icon's
            // height, so the height is halved; GetIconInfo creates both bitmaps for the caller,
            // hence the DeleteObject calls.
            JsonEvent("icon").Add("width", static_cast<std::int64_t>(bm.bmWidth)).Add("height", static_cast<std::int64_t>(ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2)).Emit();
            if (ii.hbmColor) DeleteObject(ii.hbmColor);
            if (ii.hbmMask) DeleteObject(ii.hbmMask);
        }
    }
    // Compares pointers: new_record is true when the plug-in hands out a different record on each
    // call.
    TPluginInfo* second = lib.GetInfo();
    JsonEvent("info_again").Add("new_record", second != info).Emit();
}

// The item's five fields as the plug-in left them: each text, or null where the field still holds
// the host's own value (the name it was given; nil for the others) or is nil. Read after the handler has
// returned, which our plug-ins allow: their texts live until the next look-up starts.
std::string ItemReport(const TDescriptorItem& item, PText hostName) {
    // Identity, not content, is compared: a plug-in that writes the same name into a fresh buffer
    // is reported with its text rather than null.
    const auto text = [](PText written, PText own) {
        return written == own || !written ? std::string("null") : JsonString(written);
    };
    return "{\"name\":" + text(item.Name, hostName) + ",\"description\":" + text(item.Description, nullptr) +
           ",\"keywords\":" + text(item.Keywords, nullptr) + ",\"source\":" + text(item.SourceURL, nullptr) +
           ",\"changed\":" + std::to_string(item.Changed) + "}";
}

// Starts the plug-in, registers the four callbacks, then runs the handler once per look-up in
// command-line order and unloads.
int Describe(const Options& opt) {
    PluginLibrary lib(opt.plugin);
    lib.Start();
    // The order of the four pointers follows the fields of TDescriptorFunctions.
    TDescriptorFunctions table{&RegisterDescriptorFunction, &SetPicture, &SetDescription, &ChooseItem};
    const TSlot result = lib.Export<FnRegDescriptor>("PluginRegDescriptorFunctions")(&table);
    JsonEvent("registered").Add("result", static_cast<std::int64_t>(result)).Add("passed_through", result == kRegisterResult).Emit();
    if (!host.handler) throw std::runtime_error("no handler registered");
    host.pictureDir = opt.pictureDir;

    // Declared after lib, so its watcher thread is stopped before the library is freed.
    DialogDriver driver;
    for (const Lookup& lookup : opt.lookups) {
        host.current = &lookup;
        host.pictures.clear();
        driver.SetAnswer(lookup.dialog);
        // Hoardex's record: the fields the plug-in may touch, among others it must leave alone.
        std::vector<TSlot> record(32, 0);
        // The zero-filled record of 32 slots leaves every text nil and Changed 0; the item
        // overlays its start.
        auto* item = reinterpret_cast<TDescriptorItem*>(record.data());
        // The pointer stays valid until after ItemReport, which compares against this same pointer
        // to detect an untouched name.
        item->Name = lookup.name.c_str();
        JsonEvent("lookup").Add("name", lookup.name).Emit();
        // Blocks while the plug-in shows its dialogs; the driver's thread answers them meanwhile.
        host.handler(item);
        JsonEvent end("end");
        bool deleted = true;
        // True when no picture was set; otherwise every path must exist neither as a file nor as a
        // directory.
        for (const auto& p : host.pictures) deleted = deleted && !FileExists(p) && !DirectoryExists(p);
        end.Add("pictures_deleted", deleted);
        end.Add("name_after", item->Name).Add("changed", static_cast<std::int64_t>(item->Changed));
        end.AddRaw("item", ItemReport(*item, lookup.name.c_str())).Emit();
    }
    lib.Unload();
    return 0;
}

// Returns 2, the same exit code wmain gives for an exception.
int Usage() {
    std::fputs(
        "usage: hxhost info PLUGIN\n"
        "       hxhost describe PLUGIN NAME [--title TEXT | --cancel] [--choose N | --choose-cancel]\n"
        "                                   [--picture-dir DIR] [--then NAME [answers...]]...\n"
        "       hxhost unpack PLUGIN ARCHIVE DEST [--password P | --cancel-password]...\n"
        "Each look-up of describe ends with one event\n"
        "  {\"event\":\"end\", \"pictures_deleted\":B, \"name_after\":T, \"changed\":N,\n"
        "   \"item\":{\"name\":T, \"description\":T, \"keywords\":T, \"source\":T, \"changed\":N}}\n"
        "where \"item\" holds the item's fields after the handler returned, null where the plug-in left\n"
        "the host's value (the name given, nil for the other texts).\n",
        stderr);
    return 2;
}

// argv[0] is skipped; info needs only the plug-in path, describe needs a name as well.
int Run(int argc, wchar_t** argv) {
    std::vector<std::u16string> args;
    for (int i = 1; i < argc; ++i) args.push_back(FromWide(argv[i]));
    if (args.size() < 2) return Usage();
    const std::u16string command = args[0];
    if (command == u"info") {
        PrintInfo(PluginLibrary(args[1]));
        return 0;
    }
    // Unpack gets the arguments after the command word and parses them itself.
    if (command == u"unpack") return Unpack({args.begin() + 1, args.end()});
    if (command != u"describe" || args.size() < 3) return Usage();
    Options opt;
    opt.plugin = args[1];
    opt.lookups.push_back(Lookup{args[2], {}});
    // Options apply to the most recent look-up, except --picture-dir, which is shared. An option
    // lacking its value, such as a final "--title", falls through to Usage.
    for (std::size_t i = 3; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        Lookup& cur = opt.lookups.back();
        if (a == u"--title" && hasValue) {
            cur.dialog.title = args[++i];
            cur.dialog.given = true;
        } else if (a == u"--cancel") {
            // given is set as well, so the driver never asks on the terminal.
            cur.dialog.cancel = cur.dialog.given = true;
        } else if (a == u"--choose" && hasValue) {
            cur.choose = std::atoi(ToUtf8(args[++i]).c_str());
            cur.chooseGiven = true;
        } else if (a == u"--choose-cancel") {
            cur.choose = -1;
            cur.chooseGiven = true;
        } else if (a == u"--picture-dir" && hasValue) {
            opt.pictureDir = args[++i];
        } else if (a == u"--then" && hasValue) {
            opt.lookups.push_back(Lookup{args[++i], {}});
        } else {
            return Usage();
        }
    }
    return Describe(opt);
}

}  // namespace
}  // namespace hx::host

// Any std::exception, such as a library that cannot be loaded or a missing export, becomes an
// error event and exit code 2.
int wmain(int argc, wchar_t** argv) {
    try {
        return hx::host::Run(argc, argv);
    } catch (const std::exception& e) {
        hx::host::JsonEvent("error").Add("text", hx::FromUtf8(e.what())).Emit();
        return 2;
    }
}
