// Raw Deflate input. Wherever zlib inflates it completely, ours must give the same bytes and
// consume the same number of input bytes; Deflate64 decoding of the same input must not crash.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/boxspill/archive/BxInflate.h"

namespace {

// zlib's answer: the output and the bytes consumed, or nothing when it fails.
bool ZlibInflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::size_t& used) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::uint8_t chunk[65536];
    int rc;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (rc == Z_OK && out.size() < (1u << 20));
    used = size - z.avail_in;
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> expected;
    std::size_t used = 0;
    const bool zlibOk = ZlibInflate(data, size, expected, used);

    for (bool deflate64 : {false, true}) {
        hx::TMemoryStream source, dest;
        if (size) source.WriteBuffer(data, size);
        source.SetPosition(0);
        hx::TBxDeflateHelper opts;
        if (deflate64) opts.InflateOptions |= hx::ioDeflate64;
        opts.StopAfter = 1 << 20;
        try {
            hx::Inflate(source, dest, &opts);
        } catch (const hx::EBxInflateError&) {
            if (zlibOk && !deflate64) std::abort();  // zlib decoded what we rejected
            continue;
        }
        if (zlibOk && !deflate64 && expected.size() < (1u << 20)) {
            if (dest.Bytes() != expected) std::abort();
            if (static_cast<std::size_t>(opts.PackedBytes) != used) std::abort();
        }
    }
    return 0;
}
