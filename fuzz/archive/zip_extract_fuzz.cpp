// One entry of every method around fuzzed data: byte 0 picks the method (stored, the older
// methods, deflate, Deflate64), byte 1 is the flag word's low byte (encryption, dictionary,
// trees, data descriptor), bytes 2 to 4 the declared size; the rest is the entry's data.
#include <cstdint>
#include <exception>
#include <vector>

#include "fuzz/archive/zip_fuzz_support.h"
#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxZipExtract.h"

namespace {

void Put16(std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hx;
    if (size < 5) return 0;
    static const std::uint8_t methods[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    const std::uint8_t method = methods[data[0] % sizeof methods];
    const std::uint16_t flags = data[1] & 0x0F;
    const std::uint32_t declared = data[2] | (data[3] << 8) | ((data[4] & 0x0F) << 16);
    const std::uint8_t* payload = data + 5;
    const auto packed = static_cast<std::uint32_t>(size - 5);

    std::vector<std::uint8_t> zip;
    Put32(zip, 0x04034B50);
    Put16(zip, 20), Put16(zip, flags), Put16(zip, method), Put16(zip, 0x6000), Put16(zip, 0x5A21);
    Put32(zip, 0x12345678), Put32(zip, packed), Put32(zip, declared), Put16(zip, 1), Put16(zip, 0);
    zip.push_back('x');
    zip.insert(zip.end(), payload, payload + packed);
    const auto directory = static_cast<std::uint32_t>(zip.size());
    Put32(zip, 0x02014B50);
    Put16(zip, 20), Put16(zip, 20), Put16(zip, flags), Put16(zip, method), Put16(zip, 0x6000), Put16(zip, 0x5A21);
    Put32(zip, 0x12345678), Put32(zip, packed), Put32(zip, declared);
    Put16(zip, 1), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put32(zip, 0), Put32(zip, 0);
    zip.push_back('x');
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    Put32(zip, 0x06054B50);
    Put16(zip, 0), Put16(zip, 0), Put16(zip, 1), Put16(zip, 1), Put32(zip, directorySize), Put32(zip, directory), Put16(zip, 0);

    try {
        TBxZipArchive archive(fuzz::WriteScratch(zip.data(), zip.size()));
        archive.LoadItems();
        archive.Password = "pw";
        int answers = 0;
        archive.OnNeedPassword = [&answers](std::string& p) { p = answers++ ? "" : "other"; };
        fuzz::TSinkStream sink;
        ExtractZipEntryToStream(archive, archive.ZipItemAt(0), sink);
    } catch (const std::exception&) {
    }
    return 0;
}
