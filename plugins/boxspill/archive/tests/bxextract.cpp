// Extracts a tar or gzip file with the archive reader, for side-by-side comparison with other
// tools:  bxextract ARCHIVE DEST  (type from the extension; one line per failed entry).
#include <cstdio>
#include <memory>
#include <string>

#include "plugins/boxspill/archive/BxGzTyp.h"
#include "plugins/boxspill/archive/tests/test_support.h"

int main(int argc, char** argv) {
    using namespace hx;
    if (argc != 3) {
        std::fprintf(stderr, "usage: bxextract ARCHIVE DEST\n");
        return 2;
    }
    const std::string path = argv[1];
    const bool gzip = path.ends_with(".gz") || path.ends_with(".tgz");
    try {
        std::unique_ptr<TBxArchive> archive;
        if (gzip)
            archive = std::make_unique<TBxGzipArchive>(test::WinPath(path));
        else
            archive = std::make_unique<TBxTarArchive>(test::WinPath(path));
        archive->OnProcessItemFailure = [](TBxArchive&, TBxArchiveItem& item, TBxProcessType, TBxErrorClass cls,
                                           std::int32_t code) {
            std::printf("failed %s class %d code %d\n", ToUtf8(item.GetStoredName()).c_str(), int(cls), int(code));
        };
        archive->LoadItems();
        archive->SetBaseDirectory(test::WinPath(argv[2]));
        archive->ExtractOptions = {eoCreateDirs, eoRestorePath};
        archive->ExtractByMask(u"*.*");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bxextract: %s\n", e.what());
        return 1;
    }
    return 0;
}
