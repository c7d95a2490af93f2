// Raw Deflate input, decoded by ours and by zlib side by side:
//  - both outputs agree on their common part, whoever stops first and why;
//  - where zlib inflates the input completely, ours gives the same bytes and consumes the same
//    number of input bytes;
//  - where zlib rejects the input or finds it cut short, ours rejects it too, except for the
//    deliberate differences listed in kAcceptedWhereZlibRejects.
// Deflate64 decoding of the same input must not crash.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/boxspill/archive/BxInflate.h"

namespace {

constexpr std::size_t kOutputCap = 1u << 20;

// zlib refuses these when it builds a block's tables; ours decides later or not at all:
//  - an incomplete set of code lengths is accepted, its unused patterns only fail when decoded;
//  - a literal/length code without the end-of-block symbol only fails when the block must end;
//  - a run of zero lengths (codes 17 and 18) past the declared count ends the list.
// The messages are zlib's texts for those rejections (they also cover cases that ours rejects
// as well, which is allowed).
constexpr const char* kAcceptedWhereZlibRejects[] = {
    "invalid code lengths set",
    "invalid literal/lengths set",
    "invalid distances set",
    "invalid code -- missing end-of-block",
    "invalid bit length repeat",
};

enum class ZlibEnd { Complete, Rejected, CutShort, Capped };

struct ZlibResult {
    ZlibEnd end;
    std::vector<std::uint8_t> out;
    std::size_t used = 0;
    const char* message = nullptr;
};

ZlibResult ZlibInflate(const std::uint8_t* data, std::size_t size) {
    ZlibResult r{ZlibEnd::Capped, {}, 0, nullptr};
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::uint8_t chunk[65536];
    int rc;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        r.out.insert(r.out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (rc == Z_OK && r.out.size() < kOutputCap);
    r.used = size - z.avail_in;
    if (rc == Z_STREAM_END && r.out.size() < kOutputCap)
        r.end = ZlibEnd::Complete;
    else if (rc == Z_DATA_ERROR)
        r.end = ZlibEnd::Rejected;
    else if (rc == Z_BUF_ERROR)
        r.end = ZlibEnd::CutShort;
    r.message = z.msg;
    inflateEnd(&z);
    return r;
}

bool DeliberateDifference(const char* message) {
    if (!message) return false;
    return std::any_of(std::begin(kAcceptedWhereZlibRejects), std::end(kAcceptedWhereZlibRejects),
                       [&](const char* m) { return std::strcmp(m, message) == 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ZlibResult zlib = ZlibInflate(data, size);

    for (bool deflate64 : {false, true}) {
        hx::TMemoryStream source, dest;
        if (size) source.WriteBuffer(data, size);
        source.SetPosition(0);
        hx::TBxDeflateHelper opts;
        if (deflate64) opts.InflateOptions |= hx::ioDeflate64;
        opts.StopAfter = kOutputCap;
        bool accepted = true;
        try {
            hx::Inflate(source, dest, &opts);
        } catch (const hx::EBxInflateError&) {
            accepted = false;
        }
        if (deflate64) continue;

        const std::vector<std::uint8_t>& ours = dest.Bytes();
        const std::size_t common = std::min(ours.size(), zlib.out.size());
        if (!std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(common), zlib.out.begin()))
            std::abort();
        const bool stopped = ours.size() >= kOutputCap;
        switch (zlib.end) {
            case ZlibEnd::Complete:
                if (!accepted) std::abort();
                if (ours != zlib.out || static_cast<std::size_t>(opts.PackedBytes) != zlib.used) std::abort();
                break;
            case ZlibEnd::Rejected:
                if (accepted && !stopped && !DeliberateDifference(zlib.message)) std::abort();
                break;
            case ZlibEnd::CutShort:
                if (accepted && !stopped) std::abort();
                break;
            case ZlibEnd::Capped:
                break;
        }
    }
    return 0;
}
