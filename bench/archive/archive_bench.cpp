// Inflate and CRC-32 throughput, ours side by side with zlib and libdeflate in one process.
// Our Inflate always computes the CRC-32 of its output as well; the anchors only inflate.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxInflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Prose-like text: words of a small vocabulary with punctuation and line breaks.
Bytes TextCorpus(std::size_t n) {
    std::mt19937 rnd(1);
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        std::string w;
        const int len = 2 + static_cast<int>(rnd() % 9);
        for (int k = 0; k < len; ++k) w += static_cast<char>('a' + rnd() % 26);
        words.push_back(w);
    }
    std::geometric_distribution<int> pick(0.004);
    Bytes out;
    while (out.size() < n) {
        const std::string& w = words[static_cast<std::size_t>(pick(rnd)) % words.size()];
        out.insert(out.end(), w.begin(), w.end());
        const unsigned r = rnd() % 20;
        out.push_back(r == 0 ? '\n' : r == 1 ? ',' : ' ');
    }
    out.resize(n);
    return out;
}

// Binary-like data: records of small integers, repeated fields and a share of noise, like an
// executable or a database file.
Bytes BinaryCorpus(std::size_t n) {
    std::mt19937 rnd(2);
    Bytes out;
    std::vector<Bytes> records;
    for (int i = 0; i < 64; ++i) {
        Bytes r(16 + rnd() % 48);
        for (auto& b : r) b = static_cast<std::uint8_t>(rnd() % 4 == 0 ? rnd() : rnd() % 16);
        records.push_back(r);
    }
    while (out.size() < n) {
        const unsigned kind = rnd() % 10;
        if (kind < 6) {
            const Bytes& r = records[rnd() % records.size()];
            out.insert(out.end(), r.begin(), r.end());
        } else if (kind < 9) {
            for (int i = 0; i < 24; ++i) out.push_back(static_cast<std::uint8_t>(rnd()));
        } else {
            out.insert(out.end(), 32, 0);
        }
    }
    out.resize(n);
    return out;
}

Bytes Compress(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Best of several runs, in MB/s of `bytes`.
double Measure(std::size_t bytes, const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return static_cast<double>(bytes) / best / 1e6;
}

// A destination that only counts, so that no inflater pays for growing a buffer.
class NullStream : public hx::TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t n) override {
        pos_ += static_cast<std::int64_t>(n);
        return n;
    }
    std::int64_t Seek(std::int64_t o, hx::SeekOrigin origin) override {
        return pos_ = (origin == hx::SeekOrigin::soBeginning ? 0 : pos_) + o;
    }
    void SetSize(std::int64_t) override {}

private:
    std::int64_t pos_ = 0;
};

void Report(const char* name, double ours, const char* anchor, double theirs) {
    std::printf("%s: ours %.1f MB/s, %s %.1f MB/s, ratio %.2f\n", name, ours, anchor, theirs, ours / theirs);
}

void BenchInflate(const char* name, const Bytes& data) {
    const Bytes packed = Compress(data);
    hx::TMemoryStream source;
    source.WriteBuffer(packed.data(), packed.size());
    volatile std::uint32_t sink = 0;

    const double ours = Measure(data.size(), [&] {
        source.SetPosition(0);
        NullStream dest;
        sink = hx::Inflate(source, dest);
    });
    Bytes out(data.size());
    const double zlib = Measure(data.size(), [&] {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        sink = out[out.size() / 2];
    });
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const double ld = Measure(data.size(), [&] {
        std::size_t got = 0;
        libdeflate_deflate_decompress(d, packed.data(), packed.size(), out.data(), out.size(), &got);
        sink = static_cast<std::uint32_t>(got);
    });
    libdeflate_free_decompressor(d);
    std::string full = std::string("inflate ") + name;
    Report(full.c_str(), ours, "zlib", zlib);
    Report(full.c_str(), ours, "libdeflate", ld);
}

void BenchCrc(const Bytes& data) {
    volatile std::uint32_t sink = 0;
    const double ours = Measure(data.size(), [&] {
        std::uint32_t c = 0xFFFFFFFF;
        hx::BxCrc32Update(c, data.data(), static_cast<std::int32_t>(data.size()));
        sink = c;
    });
    const double zlib = Measure(data.size(), [&] { sink = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))); });
    const double ld = Measure(data.size(), [&] { sink = libdeflate_crc32(0, data.data(), data.size()); });
    Report("crc32", ours, "zlib", zlib);
    Report("crc32", ours, "libdeflate", ld);
}

}  // namespace

int main() {
    const std::size_t n = 64u << 20;
    const Bytes text = TextCorpus(n);
    const Bytes binary = BinaryCorpus(n);
    BenchInflate("text", text);
    BenchInflate("binary", binary);
    BenchCrc(binary);
}
