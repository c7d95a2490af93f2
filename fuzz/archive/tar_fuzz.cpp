// A tar file: detection, the load and every listed entry copied out. Byte 0 is a control byte;
// the rest is the file. Unless its bit 0 is set, the harness first gives every header on the walk
// a valid checksum, so that mutations reach the headers after it instead of ending the walk.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "plugins/boxspill/archive/BxTarTyp.h"

namespace {

class FuzzTar : public hx::TBxTarArchive {
public:
    using hx::TBxTarArchive::ExtractItemToStream;
    using hx::TBxTarArchive::TBxTarArchive;
};

constexpr std::size_t kChecksumField = 148;
constexpr std::size_t kSizeField = 124;

// Walks the headers as the reader does and writes each one's checksum into it.
void FixChecksums(std::vector<std::uint8_t>& tar) {
    std::size_t offset = 0;
    while (offset + hx::kTarBlock <= tar.size() && tar[offset] != 0) {
        std::uint8_t* header = tar.data() + offset;
        std::uint32_t sum = 8 * ' ';
        for (std::size_t i = 0; i < hx::kTarBlock; ++i)
            if (i < kChecksumField || i >= kChecksumField + 8) sum += header[i];
        char field[9];
        std::snprintf(field, sizeof field, "%06o", static_cast<unsigned>(sum & 0777777));
        for (std::size_t i = 0; i < 6; ++i) header[kChecksumField + i] = static_cast<std::uint8_t>(field[i]);
        header[kChecksumField + 6] = 0;
        header[kChecksumField + 7] = ' ';
        const auto size = hx::ReadTarNumber(header + kSizeField, 12);
        if (!size || *size > tar.size()) return;
        offset += hx::kTarBlock + ((*size + hx::kTarBlock - 1) & ~std::uint64_t(hx::kTarBlock - 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> file(data + 1, data + size);
    if (!(data[0] & 1)) FixChecksums(file);
    hx::TMemoryStream source;
    if (!file.empty()) source.WriteBuffer(file.data(), file.size());
    source.SetPosition(0);
    hx::DetectTar(source);
    FuzzTar tar(source, u"fuzz.tar");
    try {
        tar.LoadItems();
    } catch (const hx::Exception&) {
        return 0;
    }
    for (int i = 0; i < tar.Count(); ++i) {
        tar.ItemAt(i)->DosDateTime();
        tar.ItemAt(i)->GetAttributes();
        hx::TMemoryStream out;
        try {
            tar.ExtractItemToStream(i, out);
        } catch (const hx::EReadError&) {
        }
    }
    return 0;
}
