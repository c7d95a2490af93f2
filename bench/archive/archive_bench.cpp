// Inflate and CRC-32 throughput, ours side by side with zlib and libdeflate in one process.
// Every contender writes the whole output into the same kind of preallocated buffer and computes
// its CRC-32 (ours while it inflates, the anchors with their own CRC-32 afterwards), and every
// result is checked against the CRC-32 of the original data. Rounds are interleaved; each line
// gives the median of the rounds.
//
//   archive_bench [--quick]     --quick: small inputs and one round, to keep the bench building
//                               and working in the test suite
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxInflate.h"

namespace {

namespace fs = std::filesystem;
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

// Nearly incompressible: random bytes with an occasional short repeat, as in media or data that
// is already compressed.
Bytes NoiseCorpus(std::size_t n) {
    std::mt19937 rnd(3);
    Bytes out;
    while (out.size() < n) {
        if (out.size() > 64 && rnd() % 64 == 0) {
            const std::size_t from = out.size() - 1 - rnd() % std::min<std::size_t>(out.size() - 1, 30000);
            const std::size_t len = 4 + rnd() % 12;
            for (std::size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        } else {
            out.push_back(static_cast<std::uint8_t>(rnd()));
        }
    }
    out.resize(n);
    return out;
}

Bytes Compress(const Bytes& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n; i-- > 0;) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The raw stream of the single entry of an archive written by 7zz with the given method
// ("Deflate" or "Deflate64"); empty when 7zz is not there.
Bytes SevenZipStream(const Bytes& data, const char* method) {
    const fs::path dir = fs::temp_directory_path() / ("archive_bench." + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "data.bin", std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                            static_cast<std::streamsize>(data.size()));
    const std::string cmd = "cd '" + dir.string() + "' && 7zz a -tzip -mx=5 -mm=" + method +
                            " out.zip data.bin >/dev/null 2>&1";
    Bytes zip;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(dir / "out.zip", std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    if (zip.size() < 30 || Le(zip, 0, 4) != 0x04034b50) return {};
    const std::size_t start = 30 + Le(zip, 26, 2) + Le(zip, 28, 2);
    const std::size_t packed = Le(zip, 18, 4);
    return Bytes(zip.begin() + static_cast<std::ptrdiff_t>(start),
                 zip.begin() + static_cast<std::ptrdiff_t>(start + packed));
}

// A destination over a preallocated buffer, the same buffer the anchors decode into.
class BufferStream : public hx::TStream {
public:
    explicit BufferStream(Bytes& buffer) : buf_(buffer) {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* data, std::size_t n) override {
        n = std::min(n, buf_.size() - pos_);
        std::memcpy(buf_.data() + pos_, data, n);
        pos_ += n;
        return n;
    }
    std::int64_t Seek(std::int64_t o, hx::SeekOrigin origin) override {
        pos_ = static_cast<std::size_t>((origin == hx::SeekOrigin::soBeginning ? 0 : static_cast<std::int64_t>(pos_)) + o);
        return static_cast<std::int64_t>(pos_);
    }
    void SetSize(std::int64_t) override {}

private:
    Bytes& buf_;
    std::size_t pos_ = 0;
};

struct Contender {
    const char* name;
    // Decodes into the output buffer and returns the CRC-32 of what it wrote.
    std::function<std::uint32_t()> run;
    std::vector<double> seconds;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the contenders in interleaved rounds; each must give `crc`. Returns false on a mismatch.
bool Race(std::vector<Contender>& contenders, int rounds, std::uint32_t crc) {
    for (int round = 0; round < rounds; ++round) {
        for (Contender& c : contenders) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::uint32_t got = c.run();
            c.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            if (got != crc) {
                std::fprintf(stderr, "%s: CRC-32 %08x, expected %08x\n", c.name, got, crc);
                return false;
            }
        }
    }
    return true;
}

void Report(const std::string& name, std::size_t bytes, const Contender& ours, const Contender& anchor) {
    const double a = static_cast<double>(bytes) / Median(ours.seconds) / 1e6;
    const double b = static_cast<double>(bytes) / Median(anchor.seconds) / 1e6;
    std::printf("%s: ours %.1f MB/s, %s %.1f MB/s, ratio %.2f\n", name.c_str(), a, anchor.name, b, a / b);
}

// The compressed input in a memory stream, filled before the clock runs, as the anchors' is.
struct Packed {
    explicit Packed(const Bytes& bytes) : size(bytes.size()) { stream.WriteBuffer(bytes.data(), bytes.size()); }
    std::size_t size;
    hx::TMemoryStream stream;
};

std::uint32_t OursInflate(Packed& packed, Bytes& out, bool deflate64) {
    packed.stream.SetPosition(0);
    BufferStream dest(out);
    hx::TBxDeflateHelper opts;
    if (deflate64) opts.InflateOptions |= hx::ioDeflate64;
    return hx::Inflate(packed.stream, dest, &opts);
}

bool BenchInflate(const char* name, const Bytes& data, int rounds) {
    const Bytes packed = Compress(data);
    Packed ourPacked(packed);
    const auto crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    Bytes out(data.size());
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::vector<Contender> c = {
        {"ours", [&] { return OursInflate(ourPacked, out, false); }, {}},
        {"zlib",
         [&] {
             z_stream z{};
             inflateInit2(&z, -15);
             z.next_in = const_cast<Bytef*>(packed.data());
             z.avail_in = static_cast<uInt>(packed.size());
             z.next_out = out.data();
             z.avail_out = static_cast<uInt>(out.size());
             inflate(&z, Z_FINISH);
             inflateEnd(&z);
             return static_cast<std::uint32_t>(crc32(0, out.data(), static_cast<uInt>(z.total_out)));
         },
         {}},
        {"libdeflate",
         [&] {
             std::size_t got = 0;
             libdeflate_deflate_decompress(d, packed.data(), packed.size(), out.data(), out.size(), &got);
             return libdeflate_crc32(0, out.data(), got);
         },
         {}},
    };
    const bool ok = Race(c, rounds, crc);
    libdeflate_free_decompressor(d);
    if (!ok) return false;
    Report(std::string("inflate ") + name, data.size(), c[0], c[1]);
    Report(std::string("inflate ") + name, data.size(), c[0], c[2]);
    return true;
}

// Ours on Deflate64 against ours on Deflate, both streams written by one tool from the same data.
bool BenchDeflate64(const char* name, const Bytes& data, int rounds) {
    Packed d64(SevenZipStream(data, "Deflate64")), d(SevenZipStream(data, "Deflate"));
    if (d64.size == 0 || d.size == 0) {
        std::fprintf(stderr, "inflate64 %s: skipped, 7zz could not write the streams\n", name);
        return true;
    }
    const auto crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    Bytes out(data.size());
    std::vector<Contender> c = {
        {"ours", [&] { return OursInflate(d64, out, true); }, {}},
        {"ours on Deflate", [&] { return OursInflate(d, out, false); }, {}},
    };
    if (!Race(c, rounds, crc)) return false;
    Report(std::string("inflate64 ") + name, data.size(), c[0], c[1]);
    return true;
}

bool BenchCrc(const Bytes& data, int rounds) {
    const auto crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    std::vector<Contender> c = {
        {"ours", [&] { return hx::BxCrc32(0, data.data(), data.size()); }, {}},
        {"zlib", [&] { return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))); }, {}},
        {"libdeflate", [&] { return libdeflate_crc32(0, data.data(), data.size()); }, {}},
    };
    if (!Race(c, rounds, crc)) return false;
    Report("crc32", data.size(), c[0], c[1]);
    Report("crc32", data.size(), c[0], c[2]);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::size_t n = quick ? 1u << 20 : 64u << 20;
    const int rounds = quick ? 2 : 9;
    const Bytes text = TextCorpus(n), binary = BinaryCorpus(n), noise = NoiseCorpus(n);
    bool ok = BenchInflate("text", text, rounds) && BenchInflate("binary", binary, rounds) &&
              BenchInflate("incompressible", noise, rounds);
    ok = ok && BenchDeflate64("text", quick ? text : Bytes(text.begin(), text.begin() + (16 << 20)), rounds) &&
         BenchDeflate64("binary", quick ? binary : Bytes(binary.begin(), binary.begin() + (16 << 20)), rounds);
    ok = ok && BenchCrc(binary, rounds);
    return ok ? 0 : 1;
}
