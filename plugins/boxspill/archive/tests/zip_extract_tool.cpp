// Extracts a ZIP archive below a folder, the way the unpacker does, for the side-by-side
// comparison with other tools: bxzipextract ARCHIVE DEST [PASSWORD]. Prints one line per failed
// entry and exits with 1 when any entry or the archive failed.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/text.h"
#include "plugins/boxspill/archive/BxZipExtract.h"
#include "plugins/boxspill/archive/tests/test_support.h"

int main(int argc, char** argv) {
    using namespace hx;
    if (argc < 3) {
        std::fprintf(stderr, "usage: bxzipextract ARCHIVE DEST [PASSWORD]\n");
        return 2;
    }
    int failures = 0;
    try {
        TBxZipArchive archive(test::WinPath(argv[1]));
        BxInstallZipExtraction(archive);
        archive.ExtractOptions = {eoCreateDirs, eoRestorePath};
        if (argc > 3) archive.Password = argv[3];
        archive.OnProcessItemFailure = [&](TBxArchive&, TBxArchiveItem& item, TBxProcessType, TBxErrorClass,
                                           std::int32_t code) {
            std::printf("FAIL %s %d\n", ToUtf8(item.GetStoredName()).c_str(), code);
            ++failures;
        };
        archive.LoadItems();
        archive.SetBaseDirectory(test::WinPath(argv[2]));
        archive.ExtractByMask(u"*.*");
    } catch (const std::exception& e) {
        std::printf("ERROR %s\n", e.what());
        return 1;
    }
    return failures ? 1 : 0;
}
