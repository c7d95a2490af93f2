// One entry of every method around fuzzed data. Byte 0 picks the method (stored, the older
// methods, deflate, Deflate64); byte 1's low half is the flag word's low bits (encryption,
// dictionary, trees, data descriptor) and its high half controls the harness: 0x10 leaves the
// CRC wrong, and bits 0x60 choose the passwords (see TPasswords). Bytes 2 to 4 are the declared
// size; the rest is the entry's plain data.
//
// A first extraction without encryption learns the CRC of what the entry yields, so that the
// second one, the real run, gets past the CRC check and, when encrypted, past the header check:
// the harness enciphers the data itself with its own password.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/archive/zip_fuzz_support.h"
#include "plugins/boxspill/archive/BxCrypt.h"
#include "plugins/boxspill/archive/BxZipExtract.h"

namespace {

constexpr std::uint16_t kTime = 0x6000, kDate = 0x5A21;
constexpr const char* kPassword = "pw";
constexpr std::uint8_t kWrongCrc = 0x10;

// The preset password and the answers to the requests.
enum class TPasswords : std::uint8_t {
    Right,             // preset
    Asked,             // a wrong preset, the right answer
    Cancelled,         // a wrong preset, a wrong answer, then an empty one
    WrongEveryTime,    // no preset, wrong answers until the tries are used up
};

void Put16(std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

struct TEntry {
    std::uint16_t Method;
    std::uint16_t Flags;
    std::uint32_t Crc;
    std::uint32_t Declared;
    std::vector<std::uint8_t> Data;  // as stored: enciphered when the flags say so
};

// Enciphers the data behind a header whose last byte is the check the reader expects.
std::vector<std::uint8_t> Encipher(const std::uint8_t* plain, std::size_t size, std::uint32_t check) {
    std::vector<std::uint8_t> out = {0x3C, 0xA7, 0x10, 0x5E, 0x91, 0x2B, 0xF0, 0x66, 0x0D, 0xC4, 0x78};
    out.push_back(static_cast<std::uint8_t>(check >> 24));
    out.insert(out.end(), plain, plain + size);
    hx::TBxZipKeys keys;
    keys.Init(kPassword);
    keys.Encode(out.data(), out.size());
    return out;
}

std::vector<std::uint8_t> ZipOf(const TEntry& e) {
    const auto packed = static_cast<std::uint32_t>(e.Data.size());
    std::vector<std::uint8_t> zip;
    Put32(zip, 0x04034B50);
    Put16(zip, 20), Put16(zip, e.Flags), Put16(zip, e.Method), Put16(zip, kTime), Put16(zip, kDate);
    Put32(zip, e.Crc), Put32(zip, packed), Put32(zip, e.Declared), Put16(zip, 1), Put16(zip, 0);
    zip.push_back('x');
    zip.insert(zip.end(), e.Data.begin(), e.Data.end());
    const auto directory = static_cast<std::uint32_t>(zip.size());
    Put32(zip, 0x02014B50);
    Put16(zip, 20), Put16(zip, 20), Put16(zip, e.Flags), Put16(zip, e.Method), Put16(zip, kTime), Put16(zip, kDate);
    Put32(zip, e.Crc), Put32(zip, packed), Put32(zip, e.Declared);
    Put16(zip, 1), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put16(zip, 0), Put32(zip, 0), Put32(zip, 0);
    zip.push_back('x');
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    Put32(zip, 0x06054B50);
    Put16(zip, 0), Put16(zip, 0), Put16(zip, 1), Put16(zip, 1), Put32(zip, directorySize), Put32(zip, directory), Put16(zip, 0);
    return zip;
}

// Extracts the archive's only entry; the CRC of what it wrote.
std::uint32_t Extract(const TEntry& e, TPasswords passwords) {
    using namespace hx;
    const std::vector<std::uint8_t> zip = ZipOf(e);
    fuzz::TSinkStream sink;
    try {
        TBxZipArchive archive(fuzz::WriteScratch(zip.data(), zip.size()));
        archive.LoadItems();
        archive.Password = passwords == TPasswords::Right            ? kPassword
                           : passwords == TPasswords::WrongEveryTime ? ""
                                                                      : "wrong";
        int requests = 0;
        archive.OnNeedPassword = [passwords, &requests](std::string& p) {
            ++requests;
            if (passwords == TPasswords::WrongEveryTime) p = "wrong" + std::to_string(requests);
            else if (passwords == TPasswords::Cancelled) p = requests == 1 ? "wrong" : "";
            else p = kPassword;
        };
        ExtractZipEntryToStream(archive, archive.ZipItemAt(0), sink);
    } catch (const std::exception&) {
    }
    return sink.Crc();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    static const std::uint8_t methods[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    const std::uint8_t* plain = data + 5;
    const std::size_t plainSize = size - 5;
    const auto declared = static_cast<std::uint32_t>(data[2] | (data[3] << 8) | ((data[4] & 0x0F) << 16));
    TEntry e{methods[data[0] % sizeof methods], static_cast<std::uint16_t>(data[1] & 0x0E), 0, declared,
             std::vector<std::uint8_t>(plain, plain + plainSize)};
    const bool encrypt = data[1] & 1;

    const std::uint32_t crc = Extract(e, TPasswords::Right);
    if (!encrypt && (data[1] & kWrongCrc)) return 0;  // the first run was that case already

    e.Crc = (data[1] & kWrongCrc) ? ~crc : crc;
    if (encrypt) {
        e.Flags |= 1;
        e.Data = Encipher(plain, plainSize, (e.Flags & 8) ? std::uint32_t(kTime) << 16 : e.Crc);
    }
    Extract(e, static_cast<TPasswords>((data[1] >> 5) & 3));
    return 0;
}
