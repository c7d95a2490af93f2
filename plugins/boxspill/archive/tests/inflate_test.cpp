/*
 * Tests Inflate, the raw Deflate and Deflate64 decoder, against zlib and against hand-built bit
 * streams. Deflate compresses with zlib in raw mode. Decode runs Inflate over a memory source, or
 * over one that hands out 1 to 3 bytes per read, and gathers the output, the CRC, the helper's
 * byte counters and where the source stopped. ErrorOf returns the text of an EBxInflateError and
 * the output written before it. BitWriter builds streams zlib never emits (truncated, corrupt, or
 * using Deflate64's longer lengths and distances) so the decoder's edge paths are reached
 * directly.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxInflate.h"

namespace hx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A windowBits of -15 makes zlib write bare Deflate data with no zlib header or checksum, and
// memLevel 9 is zlib's largest.
Bytes Deflate(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
    // deflateBound is zlib's worst-case output size for this input, and 16 spare bytes are added
    // on top, so a single Z_FINISH call is expected to complete the stream; total_out then gives
    // its length.
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytes::value_type*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Builds n bytes from eight repeated words, giving data with many matches; the seed makes each
// input reproducible.
Bytes TextLike(std::size_t n, unsigned seed) {
    static const char* words[] = {"the ", "archive ", "reader ", "inflates ", "blocks ", "of ", "data\n", "quickly, "};
    std::mt19937 rnd(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[rnd() % 8];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    }
    // The last word may run past n, so the buffer is cut back to exactly n bytes.
    out.resize(n);
    return out;
}

// Seeded random bytes that barely compress, so the stream is dominated by literals, or stored
// blocks at level 0.
Bytes Random(std::size_t n, unsigned seed) {
    std::mt19937 rnd(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rnd());
    return out;
}

// Hands out its bytes in pieces of 1 to 3, as a volume stream does at the end of a volume.
class TrickleStream : public TMemoryStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override {
        // calls_ cycles through 0, 1, 2, so reads return at most 1, 2, 3, 1, … bytes and the
        // decoder must refill its input across many short reads.
        return TMemoryStream::Read(buffer, std::min<std::size_t>(count, 1 + (calls_++ % 3)));
    }

private:
    unsigned calls_ = 0;
};

// opts is copied back after decoding so the test can read the counters Inflate updated.
struct Result {
    Bytes out;
    std::uint32_t crc;
    TBxDeflateHelper opts;
    std::int64_t sourcePos;
};

// Inflate gets the helper by pointer and fills UnpackedBytes and PackedBytes in it; sourcePos
// shows how far it consumed the source.
Result Decode(const Bytes& compressed, TBxDeflateHelper opts = {}, bool trickle = false) {
    std::unique_ptr<TMemoryStream> src = trickle ? std::make_unique<TrickleStream>() : std::make_unique<TMemoryStream>();
    src->WriteBuffer(compressed.data(), compressed.size());
    src->SetPosition(0);
    TMemoryStream dst;
    Result r;
    r.crc = Inflate(*src, dst, &opts);
    r.out = dst.Bytes();
    r.opts = opts;
    r.sourcePos = src->Position();
    return r;
}

// Gives what() of an EBxInflateError or "no error" when decoding completes; partial receives the
// output written before the failure. Other exception types propagate.
std::string ErrorOf(const Bytes& compressed, TBxDeflateHelper opts = {}, Bytes* partial = nullptr) {
    TMemoryStream src, dst;
    src.WriteBuffer(compressed.data(), compressed.size());
    src.SetPosition(0);
    try {
        Inflate(src, dst, &opts);
    } catch (const EBxInflateError& e) {
        if (partial) *partial = dst.Bytes();
        return e.what();
    }
    return "no error";
}

// Writes Deflate bits: values lowest bit first, Huffman codes highest bit first.
struct BitWriter {
    Bytes bytes;
    unsigned used = 0;
    // A fresh zero byte is started whenever used reaches a multiple of 8, and bit i of v lands at
    // bit used%8, so values go out lowest bit first. For example, Bits(1,1) then Bits(1,2) yields
    // 0x03, the header of a final fixed-code block.
    void Bits(std::uint32_t v, unsigned n) {
        for (unsigned i = 0; i < n; ++i, ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() |= std::uint8_t(1u << (used % 8));
        }
    }
    void Code(std::uint32_t code, unsigned n) {
        // Codes go out from their top bit down, one bit at a time through Bits.
        for (unsigned i = n; i-- > 0;) Bits((code >> i) & 1, 1);
    }
    // Fixed-code literal/length symbol and distance code.
    void Lit(unsigned s) {
        // Deflate's fixed table: 0–143 take 8-bit codes from 0x30, 144–255 9-bit codes from 0x190,
        // 256–279 7-bit codes from 0, and 280–287 8-bit codes from 0xC0.
        if (s < 144) Code(0x30 + s, 8);
        else if (s < 256) Code(0x190 + s - 144, 9);
        else if (s < 280) Code(s - 256, 7);
        else Code(0xC0 + s - 280, 8);
    }
    // Fixed distance codes are plain 5-bit values; their extra bits are written separately with
    // Bits.
    void Dist(unsigned d) { Code(d, 5); }
};

// Each input (empty, one byte, text, random, one repeated byte, 1 MB text) is packed at four
// levels and three strategies, then decoded whole and trickled.
TEST(Inflate, MatchesZlibOnEveryKindOfInput) {
    const std::vector<Bytes> inputs = {Bytes{}, TextLike(1, 1), TextLike(100000, 2), Random(70000, 3),
                                       Bytes(300000, 'z'), TextLike(1 << 20, 4)};
    for (const Bytes& data : inputs) {
        for (int level : {0, 1, 6, 9}) {
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
                Bytes packed = Deflate(data, level, strategy);
                const std::size_t packedSize = packed.size();
                // Four bytes after the stream check that Inflate stops at its end: sourcePos and
                // PackedBytes must equal the compressed length without the tail.
                packed.insert(packed.end(), {'T', 'A', 'I', 'L'});
                for (bool trickle : {false, true}) {
                    // Inputs above 100000 bytes are decoded only in one piece.
                    if (trickle && data.size() > 100000) continue;
                    const Result r = Decode(packed, {}, trickle);
                    ASSERT_EQ(r.out, data) << data.size() << " level " << level << " strategy " << strategy;
                    // zlib's crc32 started from 0 is the CRC-32 that Inflate must return.
                    EXPECT_EQ(r.crc, crc32(0, data.data(), static_cast<uInt>(data.size())));
                    EXPECT_EQ(r.opts.UnpackedBytes, static_cast<std::int64_t>(data.size()));
                    EXPECT_EQ(r.opts.PackedBytes, static_cast<std::int64_t>(packedSize));
                    EXPECT_EQ(r.sourcePos, static_cast<std::int64_t>(packedSize));
                }
            }
        }
    }
}

TEST(Inflate, RepeatsPatternsOfEveryShortPeriod) {
    // Matches whose distance is shorter than their length overlap their own output; each period
    // below the copy's word sizes takes its own path.
    for (std::size_t period = 1; period <= 40; ++period) {
        const Bytes pattern = Random(period, static_cast<unsigned>(period));
        // Seven random lead bytes mean the first pattern copy is preceded by other data.
        Bytes data = Random(7, 99);
        while (data.size() < 3000) data.insert(data.end(), pattern.begin(), pattern.end());
        const Bytes tail = TextLike(50, static_cast<unsigned>(period));
        data.insert(data.end(), tail.begin(), tail.end());
        EXPECT_EQ(Decode(Deflate(data, 9)).out, data) << "period " << period;
    }
}

// Level 0 puts the stop inside stored blocks and level 6 inside compressed ones. In both, output
// must reach at least 512 bytes and overshoot by no more than 16384 + 258.
TEST(Inflate, StopsAfterTheRequestedCountAlsoInStoredBlocks) {
    for (int level : {0, 6}) {
        const Bytes data = Random(1 << 20, 5);
        TBxDeflateHelper opts;
        opts.StopAfter = 512;
        const Result r = Decode(Deflate(data, level), opts);
        // A stopped decode returns CRC 0, not the CRC of the partial output.
        EXPECT_EQ(r.crc, 0u);
        EXPECT_GE(r.out.size(), 512u);
        EXPECT_LE(r.out.size(), 16384u + 258u) << "level " << level;
        // Whatever was produced must be a prefix of the original.
        EXPECT_TRUE(std::equal(r.out.begin(), r.out.end(), data.begin()));
    }
}

TEST(Inflate, DataCutShortFailsInsteadOfDecodingThePadding) {
    // A fixed block with one literal: cutting its last byte leaves zero bits where the
    // end-of-block code (seven zero bits) would be.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.Lit('a');
    w.Lit('b');
    w.Lit(256);
    // Header 3 bits, two 8-bit literals and a 7-bit end code make 26 bits in four bytes; popping
    // one leaves 24 bits, cutting the end code after 5 of its 7 bits.
    Bytes cut = w.bytes;
    cut.pop_back();
    EXPECT_NE(ErrorOf(cut).find("no more compressed data"), std::string::npos);

    // A fixed block, then a stored block of one byte whose byte is missing: its length fields
    // were read ahead into the bit buffer with zero padding, which must not pass for the byte.
    const std::string storedCut = ErrorOf({0x4a, 0x04, 0x04, 0x01, 0x00, 0xfe, 0xff});
    EXPECT_NE(storedCut.find("no more compressed data"), std::string::npos) << storedCut;

    const Bytes data = TextLike(200000, 6);
    Bytes packed = Deflate(data, 6);
    // Halving the stream cuts it inside a block, so decoding must fail after writing a correct
    // prefix.
    packed.resize(packed.size() / 2);
    Bytes partial;
    EXPECT_NE(ErrorOf(packed, {}, &partial).find("no more compressed data"), std::string::npos);
    EXPECT_GT(partial.size(), 0u);
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), data.begin()));
}

TEST(Inflate, RejectsCorruptStreamsWithTheirTexts) {
    const std::string prefix = "Boxspill inflate error, possibly a corrupted compressed stream. (Internal cause: ";
    // Each corrupt case must give the fixed prefix plus the internal cause with the failing
    // routine named in brackets.
    EXPECT_EQ(ErrorOf({0x07}), prefix + "starting new block, but invalid block type [Inflate])");
    EXPECT_EQ(ErrorOf({0x01, 0x05, 0x00, 0x00, 0x00}),
              prefix + "invalid stored block (length and NOT length do not match) [InflateStoredBlock])");

    BitWriter hlit;
    hlit.Bits(1, 1);
    hlit.Bits(2, 2);
    // An HLIT of 30 asks for 257 + 30 = 287 literal/length codes, one over 286; the stream ends
    // right after the header, so this count is refused before any code lengths are read.
    hlit.Bits(30, 5);
    hlit.Bits(0, 5);
    hlit.Bits(0, 4);
    EXPECT_NE(ErrorOf(hlit.bytes).find("greater than 286"), std::string::npos);

    BitWriter far;  // a match before any output
    far.Bits(1, 1);
    far.Bits(1, 2);
    // Symbol 257 is length 3 and distance code 0 is distance 1, so the copy reaches one byte
    // before the output starts.
    far.Lit(257);
    far.Dist(0);
    far.Lit(256);
    EXPECT_NE(ErrorOf(far.bytes).find("before the first output byte"), std::string::npos);

    BitWriter d30;  // distance code 30 exists only in Deflate64
    d30.Bits(1, 1);
    d30.Bits(1, 2);
    d30.Lit('x');
    d30.Lit(257);
    // Without ioDeflate64 only distance codes 0–29 exist, so code 30 must be refused.
    d30.Dist(30);
    d30.Lit(256);
    EXPECT_NE(ErrorOf(d30.bytes).find("invalid distance symbol"), std::string::npos);
}

TEST(Inflate, Deflate64LongMatchesAndFarDistances) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.Lit('x');
    w.Lit(285);  // length 3 + 65535
    w.Bits(65535, 16);
    w.Dist(0);
    w.Lit('y');
    w.Lit(257);  // length 3 at distance 49153 + 16383
    w.Dist(31);
    w.Bits(16383, 14);
    w.Lit(256);
    TBxDeflateHelper opts;
    // ioDeflate64 gives symbol 285 its 16 extra bits and enables distance codes 30 and 31.
    opts.InflateOptions |= ioDeflate64;
    const Result r = Decode(w.bytes, opts);
    Bytes expected(1 + 65538, 'x');
    expected.push_back('y');
    // The closing three bytes copy from 65536 back, since 49153 + 16383 = 65536, the full
    // Deflate64 window.
    for (int i = 0; i < 3; ++i) expected.push_back(expected[expected.size() - 65536]);
    EXPECT_EQ(r.out, expected);

    // Plain Deflate reads symbol 285 as length 258 without extra bits.
    BitWriter p;
    p.Bits(1, 1);
    p.Bits(1, 2);
    p.Lit('q');
    p.Lit(285);
    p.Dist(0);
    p.Lit(256);
    // One 'q' plus a 258-byte match at distance 1 makes 259 bytes.
    EXPECT_EQ(Decode(p.bytes).out, Bytes(259, 'q'));
}

TEST(Inflate, Deflate64StreamsLongEnoughForTheFastPath) {
    // Random literals and matches: lengths through symbol 285 with its 16 extra bits, distances up
    // to 65536 through all 32 codes. Once with the fixed codes, once with a dynamic block in which
    // every code is 15 bits long, so that symbols use up the bit buffer as fast as they can.
    static const unsigned kBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                       49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                       2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
    for (bool longCodes : {false, true}) {
        std::mt19937 rnd(8);
        BitWriter w;
        w.Bits(1, 1);
        auto lit = [&](unsigned s) {
            if (!longCodes) return w.Lit(s);
            w.Code(s < 257 ? s : 257, 15);  // literals, end of block and 285 have codes 0 to 257
        };
        auto dist = [&](unsigned d) { longCodes ? w.Code(d, 15) : w.Dist(d); };
        if (!longCodes) {
            w.Bits(1, 2);
        } else {
            w.Bits(2, 2);
            // HLIT 29, HDIST 31 and HCLEN 15 mean that all 286 literal/length lengths, all 32
            // distance lengths and all 19 code-length lengths follow.
            w.Bits(286 - 257, 5);
            w.Bits(32 - 1, 5);
            w.Bits(19 - 4, 4);
            // Code-length code: lengths 0 and 15 get one bit each (0 and 1).
            const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            for (unsigned sym : order) w.Bits(sym == 0 || sym == 15 ? 1 : 0, 3);
            // Each length then costs one bit, where 1 selects 15: the 257 literals and end code
            // plus symbol 285 get length 15, the rest 0, and all 32 distance codes get 15.
            for (unsigned i = 0; i < 286; ++i) w.Bits(i <= 256 || i == 285 ? 1 : 0, 1);
            for (unsigned i = 0; i < 32; ++i) w.Bits(1, 1);
        }
        Bytes expected;
        for (int i = 0; i < 20000; ++i) {
            // A match needs earlier output, so the first symbol is always a literal; after that
            // about 70% are literals.
            if (expected.empty() || rnd() % 10 < 7) {
                const unsigned b = rnd() % 256;
                lit(b);
                expected.push_back(static_cast<std::uint8_t>(b));
                continue;
            }
            // Most extra lengths are under 40, but one match in 64 draws from the whole 16-bit
            // range, giving lengths up to 65538.
            const unsigned extra = rnd() % 64 == 0 ? rnd() % 65536 : rnd() % 40;
            // Distance is bounded by the output so far and by the 65536-byte window.
            const unsigned d = 1 + rnd() % std::min<std::size_t>(expected.size(), 65536);
            lit(285);
            w.Bits(extra, 16);
            unsigned code = 31;
            while (kBase[code] > d) --code;
            dist(code);
            // Codes 0–3 have no extra bits and code c from 4 on has c/2 − 1; code 31, for example,
            // has 14 bits covering 49153 to 65536.
            const unsigned extraBits = code < 4 ? 0 : code / 2 - 1;
            if (extraBits) w.Bits(d - kBase[code], extraBits);
            // Copying one byte at a time reproduces overlapping matches where d is below the
            // length.
            for (unsigned k = 0; k < 3 + extra; ++k) expected.push_back(expected[expected.size() - d]);
        }
        lit(256);
        TBxDeflateHelper opts;
        opts.InflateOptions |= ioDeflate64;
        for (bool trickle : {false, true}) {
            const Result r = Decode(w.bytes, opts, trickle);
            ASSERT_EQ(r.out.size(), expected.size()) << longCodes;
            EXPECT_TRUE(r.out == expected) << longCodes;
            EXPECT_EQ(r.crc, crc32(0, expected.data(), static_cast<uInt>(expected.size())));
        }
    }
}

TEST(Inflate, ProgressAbortAndTheEmptyStream) {
    const Bytes data = Random(20000, 7);
    std::vector<int> seen;
    TBxDeflateHelper opts;
    opts.InputSize = 100;
    opts.OnInflateProgress = [&](int p) { seen.push_back(p); };
    Decode(Deflate(data, 0), opts);
    ASSERT_FALSE(seen.empty());
    // With InputSize 100 the first progress value reported is 100.
    EXPECT_EQ(seen.front(), 100);

    TBxDeflateHelper abort;
    abort.InputSize = -1;
    abort.OnInflateProgress = [](int) { throw EBxAbortProgress(); };
    TMemoryStream src, dst;
    const Bytes packed = Deflate(data, 0);
    src.WriteBuffer(packed.data(), packed.size());
    src.SetPosition(0);
    // An EBxAbortProgress thrown from the progress callback comes out of Inflate as EBxUserAbort.
    EXPECT_THROW(Inflate(src, dst, &abort), EBxUserAbort);

    const Result empty = Decode({0x03, 0x00});
    // The empty stream yields CRC 0 and no unpacked bytes.
    EXPECT_EQ(empty.crc, 0u);
    EXPECT_EQ(empty.opts.UnpackedBytes, 0);
}

}  // namespace
}  // namespace hx
