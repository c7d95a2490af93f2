// A whole file as a ZIP archive: detection, the end-record search, the directory load and the
// extraction of every small entry.
#include <cstdint>
#include <exception>

#include "fuzz/archive/zip_fuzz_support.h"
#include "plugins/boxspill/archive/BxZipExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hx;
    const std::u16string path = fuzz::WriteScratch(data, size);
    try {
        TFileStream file(path, FileMode::fmOpenRead);
        DetectZipType(file);
    } catch (const std::exception&) {
    }
    try {
        TBxZipArchive archive(path);
        archive.LoadItems();
        for (int i = 0; i < archive.Count(); ++i) {
            TBxZipItem& item = archive.ZipItemAt(i);
            item.WindowsAttributes();
            if (item.GetUnpackedSize() > (1 << 20)) continue;
            fuzz::TSinkStream sink;
            try {
                archive.Password = "pw";
                ExtractZipEntryToStream(archive, item, sink);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
