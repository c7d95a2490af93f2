// The whole unpack path on one fuzzed file: type detection, opening, loading and extraction to
// files below a fresh folder. The first byte picks the extension; a password request is answered
// "x" (the encrypted seeds use it). Whatever the content, nothing may appear outside that folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/text.h"
#include "plugins/boxspill/BxUnZipper.h"

namespace {

namespace fs = std::filesystem;

std::u16string WinPath(const fs::path& path) {
    std::u16string p = hx::FromUtf8(path.string());
    for (char16_t& c : p)
        if (c == u'/') c = u'\\';
    return u"Z:" + p;
}

// The folders of this process, in memory where the system offers a folder for it: the sandbox
// and, beside it, the temporary folder of the extraction. Both go when the process ends.
struct TScratch {
    TScratch() {
        std::error_code error;
        const fs::path shm = "/dev/shm";
        const fs::path root = fs::is_directory(shm, error) && ::access(shm.c_str(), W_OK) == 0
                                  ? shm
                                  : fs::temp_directory_path();
        const std::string name = "hx-unzipper-fuzz-" + std::to_string(::getpid());
        Sandbox = root / name;
        Temp = root / (name + "-tmp");
        fs::create_directories(Temp);
        ::setenv("TMPDIR", Temp.c_str(), 1);
    }
    ~TScratch() {
        std::error_code ignored;
        fs::remove_all(Sandbox, ignored);
        fs::remove_all(Temp, ignored);
    }
    fs::path Sandbox, Temp;
};

const TScratch& Scratch() {
    static const TScratch scratch;
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kExtensions[] = {".zip", ".tar", ".gz", ".tgz"};
    const fs::path& sandbox = Scratch().Sandbox;
    const fs::path archive = sandbox / (std::string("input") + kExtensions[data[0] % 4]);
    // Deep enough that a name climbing a few folders up still lands inside the sandbox, where
    // the check below sees it.
    const fs::path out = sandbox / "1" / "2" / "3" / "out";
    fs::remove_all(sandbox);
    fs::create_directories(out);
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), size - 1);

    hx::TBxUnZipper unzipper;
    unzipper.OnNeedPassword = [](hx::TBxUnZipper&, std::string& password) { password = "x"; };
    try {
        unzipper.SetFileName(WinPath(archive));
        unzipper.SetBaseDirectory(WinPath(out));
        unzipper.SetExtractOptions({hx::eoCreateDirs, hx::eoRestorePath});
        unzipper.ExtractByMask(u"*.*");
    } catch (const std::exception&) {
    }
    unzipper.ReleaseArchive();

    for (auto it = fs::recursive_directory_iterator(sandbox); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == out) {
            it.disable_recursion_pending();
            continue;
        }
        const bool onTheWayToOut = out.string().starts_with(it->path().string() + "/");
        if (it->path() != archive && !onTheWayToOut) std::abort();
    }
    // The temporary files of the extraction are gone, whatever happened.
    if (!fs::is_empty(Scratch().Temp)) std::abort();
    return 0;
}
