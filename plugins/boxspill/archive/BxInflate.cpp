#include "platform/percent.h"
#include "plugins/boxspill/archive/BxInflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxExcept.h"

namespace hx {

namespace {

// Decode-table entry: bits 0-4 the bits to consume (code length plus extra bits; for a subtable
// link the root width), bits 8-11 the code length (for a link: the subtable width), bits 12-15
// flags, bits 16-31 the value (literal, length or distance base, or subtable start).
constexpr std::uint32_t kLiteral = 0x1000, kSubtable = 0x2000, kEndOfBlock = 0x4000, kInvalid = 0x8000;

constexpr int kLitlenRoot = 11, kDistRoot = 8, kPrecodeRoot = 7;
// Root table plus the most subtables the symbols can need (each 2^(15 - root) entries at most).
constexpr int kLitlenTableSize = (1 << kLitlenRoot) + 288 * (1 << (15 - kLitlenRoot));
constexpr int kDistTableSize = (1 << kDistRoot) + 32 * (1 << (15 - kDistRoot));

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                         49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                         2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr std::size_t kInBufSize = 32768;
constexpr std::size_t kStoredPiece = 16384;

// The fast loop's bit budget. The bit buffer is 64 bits wide and a refill adds whole bytes only,
// so afterwards it holds at least kRefilledBits. The widest items: a Huffman code, a length code
// with its extra bits (16 for Deflate64's symbol 285), a distance code with its extra bits.
constexpr unsigned kRefilledBits = 64 - 8;
constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kMaxLengthBits = kMaxCodeBits + 16;
constexpr unsigned kMaxDistanceBits = kMaxCodeBits + 14;
// One step of the fast loop decodes up to three literals from the root table, or up to two
// literals and a match. It looks up the next entry before it refills, so that the look-up need not
// wait for the refill: the bits for that look-up must be there without one.
constexpr unsigned kFastLiterals = 3;
static_assert(kFastLiterals * kLitlenRoot + kLitlenRoot <= kRefilledBits,
              "three root literals and the next look-up fit in one refill");
static_assert((kFastLiterals - 1) * kLitlenRoot + kMaxLengthBits <= kRefilledBits,
              "two root literals and the widest length fit in one refill");
static_assert((kFastLiterals - 1) * kLitlenRoot + kMaxCodeBits + kLitlenRoot <= kRefilledBits,
              "two root literals, a literal from a subtable and the next look-up fit in one refill");
// Below this the distance and the next look-up are refilled for; a refill then covers both.
constexpr unsigned kDistanceRefillBelow = kMaxDistanceBits + kLitlenRoot;
static_assert(kDistanceRefillBelow <= kRefilledBits, "a refill covers the widest distance and the next look-up");

// A refill loads 8 bytes and moves on by at most 7; a step refills at most twice (before the
// distance and at its end), so its loads end within this many bytes of where it starts.
constexpr std::size_t kRefillLoad = 8, kRefillStep = 7;
constexpr std::size_t kFastInputMargin = kRefillStep + kRefillLoad;

// History kept when the window slides: what the farthest distance reaches back.
constexpr std::size_t kDeflateHistory = 32768, kDeflate64History = 65536;
// Output is written out and the window slides once this much is held.
constexpr std::size_t kFlushPoint = kDeflate64History + 262144;
// Matches are copied in whole words and may write this many bytes past their end.
constexpr std::size_t kCopyOverrun = 32;
constexpr std::size_t kMaxMatch = 65538;
// A step that starts below the flush point writes at most two literals and the longest match.
constexpr std::size_t kFastOutputMargin = (kFastLiterals - 1) + kMaxMatch + kCopyOverrun;
constexpr std::size_t kWindowSize = kFlushPoint + kFastOutputMargin;

#if defined(__x86_64__) || defined(__i386__)
#define HX_INFLATE_BMI2 1
#endif

[[noreturn]] void Corrupt(const char16_t* text) { throw EBxInternalInflateError(text); }

// What a symbol decodes to, before the code length is known: flags, value and extra-bit count.
std::uint32_t LitlenResult(unsigned sym, bool deflate64) {
    if (sym < 256) return kLiteral | (sym << 16);
    if (sym == 256) return kEndOfBlock;
    if (sym > 285) return kInvalid;
    if (sym == 285 && deflate64) return (3u << 16) | 16;
    return (std::uint32_t(kLengthBase[sym - 257]) << 16) | kLengthExtra[sym - 257];
}

std::uint32_t DistResult(unsigned sym, bool deflate64) {
    if (sym >= 30 && !deflate64) return kInvalid;
    return (std::uint32_t(kDistBase[sym]) << 16) | kDistExtra[sym];
}

// The low `len` bits of code in reverse order (len 1 to 15).
unsigned Reverse(unsigned code, unsigned len) {
    code = ((code & 0x5555) << 1) | ((code >> 1) & 0x5555);
    code = ((code & 0x3333) << 2) | ((code >> 2) & 0x3333);
    code = ((code & 0x0F0F) << 4) | ((code >> 4) & 0x0F0F);
    code = ((code & 0x00FF) << 8) | ((code >> 8) & 0x00FF);
    return code >> (16 - len);
}

// Canonical Huffman decode table with one level of subtables. An over-subscribed set of lengths
// is corrupt data; an incomplete one leaves its unused patterns invalid.
template <typename ResultFn>
void BuildTable(const std::uint8_t* lens, unsigned count, unsigned root, ResultFn result,
                std::uint32_t* table, std::size_t capacity) {
    unsigned counts[16] = {};
    for (unsigned i = 0; i < count; ++i) ++counts[lens[i]];
    counts[0] = 0;
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        left = (left << 1) - static_cast<int>(counts[len]);
        if (left < 0) Corrupt(u"code lengths do not form a prefix code [BuildDecodeTable]");
    }
    unsigned nextCode[16] = {};
    for (unsigned len = 1, code = 0; len <= 15; ++len) {
        nextCode[len] = code;
        code = (code + counts[len]) << 1;
    }
    const std::size_t rootSize = std::size_t(1) << root;
    std::fill(table, table + rootSize, kInvalid);
    std::size_t used = rootSize;
    unsigned remaining[16];
    std::copy(counts, counts + 16, remaining);
    // The symbols by code length, each length in symbol order: the order codes are assigned in.
    unsigned offsets[16];
    offsets[1] = 0;
    for (unsigned len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + counts[len];
    std::uint16_t sorted[288];
    for (unsigned sym = 0; sym < count; ++sym)
        if (lens[sym]) sorted[offsets[lens[sym]]++] = static_cast<std::uint16_t>(sym);
    const unsigned coded = offsets[15];
    unsigned subLow = ~0u, subBits = 0;
    std::size_t subStart = 0;
    for (unsigned k = 0; k < coded; ++k) {
        const unsigned sym = sorted[k], len = lens[sym];
        const std::uint32_t res = result(sym);
        const unsigned rev = Reverse(nextCode[len]++, len);
        if (len <= root) {
            const std::uint32_t e = (res & ~0x1Fu & ~0xF00u) | (len << 8) | (len + (res & 0x1F));
            for (std::size_t i = rev; i < rootSize; i += std::size_t(1) << len) table[i] = e;
        } else {
            const unsigned low = rev & unsigned(rootSize - 1);
            if (low != subLow) {
                unsigned cur = len - root;
                int room = 1 << cur;
                while (cur + root < 15) {
                    room -= static_cast<int>(remaining[cur + root]);
                    if (room <= 0) break;
                    ++cur;
                    room <<= 1;
                }
                subLow = low;
                subBits = cur;
                subStart = used;
                used += std::size_t(1) << cur;
                if (used > capacity) Corrupt(u"decode table overflow [BuildDecodeTable]");
                std::fill(table + subStart, table + used, kInvalid);
                table[low] = kSubtable | (std::uint32_t(subStart) << 16) | (cur << 8) | root;
            }
            const unsigned sublen = len - root;
            const std::uint32_t e = (res & ~0x1Fu & ~0xF00u) | (sublen << 8) | (sublen + (res & 0x1F));
            for (std::size_t i = rev >> root; i < (std::size_t(1) << subBits); i += std::size_t(1) << sublen)
                table[subStart + i] = e;
        }
        --remaining[len];
    }
}

struct FixedTables {
    std::vector<std::uint32_t> litlen, dist;
};

FixedTables BuildFixed(bool deflate64) {
    FixedTables t;
    std::uint8_t lens[288];
    std::fill(lens, lens + 144, 8);
    std::fill(lens + 144, lens + 256, 9);
    std::fill(lens + 256, lens + 280, 7);
    std::fill(lens + 280, lens + 288, 8);
    std::uint8_t dl[32];
    std::fill(dl, dl + 32, 5);
    t.litlen.resize(kLitlenTableSize);
    t.dist.resize(kDistTableSize);
    BuildTable(lens, 288, kLitlenRoot, [=](unsigned s) { return LitlenResult(s, deflate64); }, t.litlen.data(),
               t.litlen.size());
    BuildTable(dl, 32, kDistRoot, [=](unsigned s) { return DistResult(s, deflate64); }, t.dist.data(), t.dist.size());
    return t;
}

// Built once; every fixed-code block reads them.
const FixedTables& Fixed(bool deflate64) {
    static const FixedTables tables[2] = {BuildFixed(false), BuildFixed(true)};
    return tables[deflate64 ? 1 : 0];
}

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;  // little-endian targets only
}

inline void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// 16 bytes that do not overlap their destination, through one register where there is one.
inline void Copy16(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t piece[16];
    std::memcpy(piece, src, 16);
    std::memcpy(dst, piece, 16);
}

inline std::uint64_t LowBits(std::uint64_t v, unsigned n) { return v & ((std::uint64_t(1) << n) - 1); }

class Decoder {
public:
    Decoder(TStream& source, TStream& dest, const TBxDeflateHelper& opts)
        : in_(source), dest_(dest), opts_(opts), deflate64_(opts.InflateOptions & ioDeflate64),
          history_(deflate64_ ? kDeflate64History : kDeflateHistory), inbuf_(new std::uint8_t[kInBufSize]),
          win_(new std::uint8_t[kWindowSize]) {}

    void Run() {
        for (;;) {
            Ensure(3);
            const unsigned final = Take(1);
            const unsigned type = Take(2);
            CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.ReadBits]");
            if (type == 0)
                StoredBlock();
            else if (type == 1)
                HuffmanBlock(Fixed(deflate64_).litlen.data(), Fixed(deflate64_).dist.data());
            else if (type == 2)
                DynamicBlock();
            else
                Corrupt(u"starting new block, but invalid block type [Inflate]");
            if (final) break;
        }
    }

    // Writes what is held, then puts the source back on the first unused byte.
    void Finish() {
        if (!flushFailed_) Flush();
        const std::int64_t unused = static_cast<std::int64_t>(inEnd_ - inPos_) + (bitsLeft_ >> 3) - overrun_;
        if (unused > 0) in_.Seek(-unused, SeekOrigin::soCurrent);
    }

    std::uint32_t Crc() const { return crc_; }

private:
    // --- input ---------------------------------------------------------------------------------

    // Refills the input buffer from the source; false at its end.
    bool FillInput() {
        const std::size_t keep = inEnd_ - inPos_;
        std::memmove(inbuf_.get(), inbuf_.get() + inPos_, keep);
        inPos_ = 0;
        inEnd_ = keep;
        const std::size_t n = in_.Read(inbuf_.get() + keep, kInBufSize - keep);
        inEnd_ += n;
        if (n > 0)
            Progress(n);
        else
            sourceEnded_ = true;
        return n > 0;
    }

    void Progress(std::size_t n) {
        totalRead_ += static_cast<std::int64_t>(n);
        if (!opts_.OnInflateProgress || opts_.InputSize <= 0) return;
        opts_.OnInflateProgress(Percent(totalRead_, opts_.InputSize, TPercentRounding::HalfEven));
    }

    // At least n (<= 56) bits buffered; beyond the end of the source zero bytes are counted in.
    void Ensure(unsigned n) {
        if (bitsLeft_ >= n) return;
        bitBuf_ = LowBits(bitBuf_, bitsLeft_);
        while (bitsLeft_ < n) {
            if (inPos_ == inEnd_ && (sourceEnded_ || !FillInput())) {
                ++overrun_;
                bitsLeft_ += 8;
                continue;
            }
            bitBuf_ |= std::uint64_t(inbuf_[inPos_++]) << bitsLeft_;
            bitsLeft_ += 8;
        }
    }

    unsigned Take(unsigned n) {
        const auto v = static_cast<unsigned>(LowBits(bitBuf_, n));
        bitBuf_ >>= n;
        bitsLeft_ -= n;
        return v;
    }

    void Drop(unsigned n) {
        bitBuf_ >>= n;
        bitsLeft_ -= n;
    }

    // Bits taken from the zero padding mean the data was cut short.
    void CheckOverrun(const char16_t* text) {
        if (overrun_ > 0 && bitsLeft_ < unsigned(overrun_) * 8) Corrupt(text);
    }

    // --- output --------------------------------------------------------------------------------

    std::int64_t Produced() const { return flushed_ + static_cast<std::int64_t>(out_ - winStart_); }

    void Flush() {
        if (out_ > winStart_) {
            const std::size_t n = out_ - winStart_;
            crc_ = BxCrc32(crc_, win_.get() + winStart_, n);
            flushFailed_ = true;
            dest_.WriteBuffer(win_.get() + winStart_, n);
            flushFailed_ = false;
            flushed_ += static_cast<std::int64_t>(n);
            winStart_ = out_;
        }
    }

    // Writes the pending bytes and keeps what the farthest distance can reach as history.
    void Slide() {
        Flush();
        std::memmove(win_.get(), win_.get() + out_ - history_, history_);
        out_ = winStart_ = history_;
    }

    void CheckStop() {
        if (opts_.StopAfter > 0 && Produced() >= opts_.StopAfter) throw EBxPartSizedInflate();
    }

    // --- blocks --------------------------------------------------------------------------------

    void StoredBlock() {
        Drop(bitsLeft_ & 7);
        Ensure(32);
        const unsigned len = Take(16), nlen = Take(16);
        CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.ReadBuffer]");
        if ((len ^ 0xFFFF) != nlen)
            Corrupt(u"invalid stored block (length and NOT length do not match) [InflateStoredBlock]");
        std::size_t left = len;
        while (left > 0 && bitsLeft_ >= 8) {
            if ((bitsLeft_ >> 3) <= unsigned(overrun_))
                Corrupt(u"no more compressed data in stream [TBxDfInBitStream.ReadBuffer]");
            if (out_ >= kFlushPoint) Slide();
            win_[out_++] = static_cast<std::uint8_t>(Take(8));
            --left;
        }
        if (left == 0) {
            CheckStop();
            return;
        }
        // The bit buffer is empty now: the rest comes straight from the input.
        bitBuf_ = 0;
        while (left > 0) {
            if (inPos_ == inEnd_ && (sourceEnded_ || !FillInput()))
                Corrupt(u"no more compressed data in stream [TBxDfInBitStream.ReadBuffer]");
            if (out_ >= kFlushPoint) Slide();
            const std::size_t n = std::min({left, inEnd_ - inPos_, kFlushPoint - out_, kStoredPiece});
            std::memcpy(win_.get() + out_, inbuf_.get() + inPos_, n);
            inPos_ += n;
            out_ += n;
            left -= n;
            CheckStop();
        }
    }

    void DynamicBlock() {
        Ensure(14);
        const unsigned hlit = Take(5) + 257, hdist = Take(5) + 1, hclen = Take(4) + 4;
        CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.ReadBits]");
        if (hlit > 286) Corrupt(u"count of literal codes in dynamic block is greater than 286 [InflateDynamicBlock]");
        if (hdist > 30 && !deflate64_)
            Corrupt(u"count of distance codes in dynamic block is greater than 30 [InflateDynamicBlock]");
        std::uint8_t pre[19] = {};
        for (unsigned i = 0; i < hclen; ++i) {
            Ensure(3);
            pre[kPrecodeOrder[i]] = static_cast<std::uint8_t>(Take(3));
        }
        CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.ReadBits]");
        std::uint32_t preTable[1 << kPrecodeRoot];
        BuildTable(pre, 19, kPrecodeRoot, [](unsigned s) { return std::uint32_t(s) << 16; }, preTable,
                   std::size(preTable));

        std::uint8_t lens[286 + 32] = {};
        const unsigned n = hlit + hdist;
        for (unsigned i = 0; i < n;) {
            Ensure(kPrecodeRoot + 7);
            const std::uint32_t e = preTable[LowBits(bitBuf_, kPrecodeRoot)];
            if (e & kInvalid) Corrupt(u"decoded a symbol not between 0 and 18 {ReadLitDistCodeLengths}");
            Drop(e & 0x1F);
            const unsigned sym = e >> 16;
            if (sym < 16) {
                lens[i++] = static_cast<std::uint8_t>(sym);
            } else if (sym == 16) {
                if (i == 0) Corrupt(u"repeat code without a previous length {ReadLitDistCodeLengths}");
                const unsigned rep = 3 + Take(2);
                if (i + rep > n) Corrupt(u"repeat code runs past the declared lengths {ReadLitDistCodeLengths}");
                std::fill(lens + i, lens + i + rep, lens[i - 1]);
                i += rep;
            } else {
                i += sym == 17 ? 3 + Take(3) : 11 + Take(7);
            }
            CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.ReadBits]");
        }
        // Code lengths beyond the declared count (a run of zeros past it) are not used.
        const bool d64 = deflate64_;
        BuildTable(lens, hlit, kLitlenRoot, [d64](unsigned s) { return LitlenResult(s, d64); }, litlen_.data(),
                   litlen_.size());
        BuildTable(lens + hlit, hdist, kDistRoot, [d64](unsigned s) { return DistResult(s, d64); }, dist_.data(),
                   dist_.size());
        HuffmanBlock(litlen_.data(), dist_.data());
    }

    static std::uint32_t Lookup(const std::uint32_t* table, unsigned root, std::uint64_t& bits, unsigned& left) {
        std::uint32_t e = table[LowBits(bits, root)];
        if (e & kSubtable) {
            bits >>= root;
            left -= root;
            e = table[(e >> 16) + LowBits(bits, (e >> 8) & 0xF)];
        }
        return e;
    }

    // Copies a match in whole words; may write up to kCopyOverrun bytes past its end, which the
    // window has room for. Overlapping matches repeat their pattern as Deflate requires.
    static void CopyMatch(std::uint8_t* dst, std::size_t dist, std::size_t len) {
        const std::uint8_t* src = dst - dist;
        std::uint8_t* const end = dst + len;
        if (dist >= 16) {
            // Most matches are short: two pieces unconditionally, then the rest.
            Copy16(dst, src);
            Copy16(dst + 16, src + 16);
            for (std::size_t at = 32; at < len; at += 16) Copy16(dst + at, src + at);
        } else if (dist >= 8) {
            Store64(dst, Load64(src));
            Store64(dst + 8, Load64(src + 8));
            Store64(dst + 16, Load64(src + 16));
            Store64(dst + 24, Load64(src + 24));
            for (std::size_t at = 32; at < len; at += 8) Store64(dst + at, Load64(src + at));
        } else if (dist == 1) {
            const std::uint64_t v = 0x0101010101010101ull * *src;
            for (; dst < end; dst += 8) Store64(dst, v);
        } else {
            // Each word is stored dist bytes after the last, so its first dist bytes are right; the
            // rest (read from beyond the output) are overwritten by the next one.
            do {
                Store64(dst, Load64(src));
                src += dist;
                dst += dist;
            } while (dst < end);
        }
    }
    static_assert(kCopyOverrun >= 32, "the 32 bytes a match copy writes unconditionally fit in the overrun");

    void HuffmanBlock(const std::uint32_t* litlen, const std::uint32_t* dist) {
        for (;;) {
            if (out_ >= kFlushPoint) Slide();
            CheckStop();
            if (inEnd_ - inPos_ <= kFastInputMargin && !sourceEnded_) FillInput();
            if (inEnd_ - inPos_ > kFastInputMargin) {
                if ((this->*FastLoop())(litlen, dist)) return;
                continue;
            }
            // One symbol near the end of the input, where padding may be involved.
            Ensure(56);
            std::uint32_t e = Lookup(litlen, kLitlenRoot, bitBuf_, bitsLeft_);
            if (e & kInvalid) Corrupt(u"decoded an invalid length symbol: greater than 285 [DecodeData]");
            if (e & kLiteral) {
                Drop(e & 0x1F);
                CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.DiscardBits]");
                win_[out_++] = static_cast<std::uint8_t>(e >> 16);
                continue;
            }
            if (e & kEndOfBlock) {
                Drop(e & 0x1F);
                CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.DiscardBits]");
                return;
            }
            const std::size_t length = (e >> 16) + (LowBits(bitBuf_, e & 0x1F) >> ((e >> 8) & 0xF));
            Drop(e & 0x1F);
            Ensure(56);
            const std::uint32_t d = Lookup(dist, kDistRoot, bitBuf_, bitsLeft_);
            if (d & kInvalid) Corrupt(u"decoded an invalid distance symbol: greater than 29 [DecodeData]");
            const std::size_t distance = (d >> 16) + (LowBits(bitBuf_, d & 0x1F) >> ((d >> 8) & 0xF));
            Drop(d & 0x1F);
            CheckOverrun(u"no more compressed data in stream [TBxDfInBitStream.DiscardBits]");
            if (distance > out_) Corrupt(u"distance reaches before the first output byte [DecodeData]");
            CopyMatch(win_.get() + out_, distance, length);
            out_ += length;
        }
    }

    using FastLoopFn = bool (Decoder::*)(const std::uint32_t*, const std::uint32_t*);

    // The fast loop for this processor, chosen once: with BMI2 its variable shifts and masks take
    // one instruction each.
    static FastLoopFn FastLoop() {
#ifdef HX_INFLATE_BMI2
        static const FastLoopFn chosen =
            __builtin_cpu_supports("bmi2") ? &Decoder::FastLoopBmi2 : &Decoder::FastLoopGeneric;
        return chosen;
#else
        return &Decoder::FastLoopGeneric;
#endif
    }

    bool FastLoopGeneric(const std::uint32_t* litlen, const std::uint32_t* dist) { return FastLoopBody(litlen, dist); }
#ifdef HX_INFLATE_BMI2
    __attribute__((target("bmi2"))) bool FastLoopBmi2(const std::uint32_t* litlen, const std::uint32_t* dist) {
        return FastLoopBody(litlen, dist);
    }
#endif

    // Decodes while kFastInputMargin input bytes and room for a whole step remain and the stop
    // count is not reached; true at the end of the block. Each step starts with at least
    // kRefilledBits in the bit buffer and the next entry looked up.
    //
    // Only the low byte of `left` counts: an entry is subtracted whole (its low byte is the bit
    // count to consume, and nothing borrows from it since the count never goes below 0).
    __attribute__((always_inline)) inline bool FastLoopBody(const std::uint32_t* litlen, const std::uint32_t* dist) {
        constexpr std::uint32_t kRootMask = (1u << kLitlenRoot) - 1, kDistMask = (1u << kDistRoot) - 1;
        const std::uint8_t* const inLimit = inbuf_.get() + inEnd_ - kFastInputMargin;
        const std::uint8_t* in = inbuf_.get() + inPos_;
        std::uint8_t* const base = win_.get();
        std::uint8_t* out = base + out_;
        std::uint8_t* outLimit = base + kFlushPoint;
        if (opts_.StopAfter > 0) {
            const std::int64_t room = opts_.StopAfter - Produced();
            if (room < static_cast<std::int64_t>(kFlushPoint - out_)) outLimit = out + room;
        }
        std::uint64_t bits = bitBuf_;
        std::uint32_t left = bitsLeft_;
        auto refill = [&]() __attribute__((always_inline)) {
            bits |= Load64(in) << static_cast<std::uint8_t>(left);
            in += kRefillStep - ((left >> 3) & 7);
            left |= 56;
        };
        auto consume = [&](std::uint32_t entry) __attribute__((always_inline)) {
            bits >>= static_cast<std::uint8_t>(entry);
            left -= entry;
        };
        // Length or distance base plus the extra bits after the code, from the bits before the
        // entry was consumed. Such an entry has no flags, so its second byte is the code length.
        auto value = [](std::uint32_t entry, std::uint64_t before) __attribute__((always_inline)) {
            return (entry >> 16) + static_cast<std::uint32_t>(LowBits(before, static_cast<std::uint8_t>(entry)) >>
                                                              static_cast<std::uint8_t>(entry >> 8));
        };
        bool endOfBlock = false;
        refill();
        std::uint32_t e = litlen[bits & kRootMask];
        while (in < inLimit) {
            if (out >= outLimit) break;
            if (e & kLiteral) {
                consume(e);
                *out++ = static_cast<std::uint8_t>(e >> 16);
                e = litlen[bits & kRootMask];
                if (e & kLiteral) {
                    consume(e);
                    *out++ = static_cast<std::uint8_t>(e >> 16);
                    e = litlen[bits & kRootMask];
                    if (e & kLiteral) {
                        consume(e);
                        *out++ = static_cast<std::uint8_t>(e >> 16);
                        e = litlen[bits & kRootMask];
                        refill();
                        continue;
                    }
                }
            }
            if (e & (kSubtable | kEndOfBlock | kInvalid)) [[unlikely]] {
                if (e & kSubtable) {
                    consume(e);
                    e = litlen[(e >> 16) + LowBits(bits, (e >> 8) & 0xF)];
                    if (e & kLiteral) {
                        consume(e);
                        *out++ = static_cast<std::uint8_t>(e >> 16);
                        e = litlen[bits & kRootMask];
                        refill();
                        continue;
                    }
                }
                if (e & kEndOfBlock) {
                    consume(e);
                    endOfBlock = true;
                    break;
                }
                if (e & kInvalid) {
                    Save(in, out, bits, left);
                    Corrupt(u"decoded an invalid length symbol: greater than 285 [DecodeData]");
                }
            }
            const std::uint32_t length = value(e, bits);
            consume(e);
            if (static_cast<std::uint8_t>(left) < kDistanceRefillBelow) refill();
            std::uint32_t d = dist[bits & kDistMask];
            if (d & kSubtable) [[unlikely]] {
                consume(d);
                d = dist[(d >> 16) + LowBits(bits, (d >> 8) & 0xF)];
            }
            if (d & kInvalid) [[unlikely]] {
                Save(in, out, bits, left);
                Corrupt(u"decoded an invalid distance symbol: greater than 29 [DecodeData]");
            }
            const std::uint32_t distance = value(d, bits);
            consume(d);
            if (reinterpret_cast<std::uintptr_t>(out) - reinterpret_cast<std::uintptr_t>(base) < distance) [[unlikely]] {
                Save(in, out, bits, left);
                Corrupt(u"distance reaches before the first output byte [DecodeData]");
            }
            e = litlen[bits & kRootMask];
            refill();
            CopyMatch(out, distance, length);
            out += length;
        }
        Save(in, out, bits, left);
        return endOfBlock;
    }

    void Save(const std::uint8_t* in, std::uint8_t* out, std::uint64_t bits, std::uint32_t left) {
        inPos_ = static_cast<std::size_t>(in - inbuf_.get());
        out_ = static_cast<std::size_t>(out - win_.get());
        bitBuf_ = bits;
        bitsLeft_ = static_cast<std::uint8_t>(left);
    }

    TStream& in_;
    TStream& dest_;
    const TBxDeflateHelper& opts_;
    const bool deflate64_;
    const std::size_t history_;

    // Left uninitialised: no output is taken from bytes not written (distances are checked); a
    // short-distance match copy reads a few of them and overwrites them.
    std::unique_ptr<std::uint8_t[]> inbuf_;
    std::size_t inPos_ = 0, inEnd_ = 0;
    std::int64_t totalRead_ = 0;
    std::uint64_t bitBuf_ = 0;
    unsigned bitsLeft_ = 0;
    int overrun_ = 0;
    bool sourceEnded_ = false;

    std::unique_ptr<std::uint8_t[]> win_;
    std::size_t out_ = 0, winStart_ = 0;
    std::int64_t flushed_ = 0;
    std::uint32_t crc_ = 0;
    bool flushFailed_ = false;

    std::array<std::uint32_t, kLitlenTableSize> litlen_;
    std::array<std::uint32_t, kDistTableSize> dist_;
};

}  // namespace

std::uint32_t Inflate(TStream& source, TStream& dest, TBxDeflateHelper* settings) {
    TBxDeflateHelper opts;
    if (settings) opts = *settings;
    if (!opts.OnInflateProgress)
        opts.InputSize = 0;
    else if (opts.InputSize == -1)
        opts.InputSize = source.Size();
    const std::int64_t sourceStart = source.Position();
    const std::int64_t destStart = dest.Position();

    std::unique_ptr<TStream> decrypted;
    if (!opts.DecryptPassword.empty()) {
        if (!opts.DecryptFrontEnd) throw EAssertionFailed(u"Inflate: no decryption front end for an encrypted stream");
        decrypted = opts.DecryptFrontEnd(source, opts.DecryptPassword, opts.DecryptCheck);
    }
    TStream& input = decrypted ? *decrypted : source;

    std::uint32_t result = 0;
    {
        std::unique_ptr<Decoder> decoder(new Decoder(input, dest, opts));
        try {
            decoder->Run();
            decoder->Finish();
            result = decoder->Crc();
        } catch (const EBxPartSizedInflate&) {
            decoder->Finish();
        } catch (const EBxAbortProgress&) {
            decoder->Finish();
            throw EBxUserAbort();
        } catch (const EBxInternalInflateError& e) {
            decoder->Finish();
            throw EBxInflateError(u"Boxspill inflate error, possibly a corrupted compressed stream. (Internal cause: " +
                                  e.Message() + u")");
        } catch (...) {
            try {
                decoder->Finish();
            } catch (...) {
                // The original failure is the one to report.
            }
            throw;
        }
    }
    if (settings) {
        settings->UnpackedBytes = dest.Position() - destStart;
        settings->PackedBytes = source.Position() - sourceStart;
    }
    return result;
}

}  // namespace hx
