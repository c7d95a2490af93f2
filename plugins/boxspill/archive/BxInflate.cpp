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
constexpr std::size_t kHistory = 65536;
constexpr std::size_t kArea = 262144;
constexpr std::size_t kFlushPoint = kHistory + kArea;
constexpr std::size_t kMaxMatch = 65538;
constexpr std::size_t kWindowSize = kFlushPoint + kMaxMatch + 64;
constexpr std::size_t kStoredPiece = 16384;
constexpr std::size_t kFastInput = 32;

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

unsigned Reverse(unsigned code, unsigned len) {
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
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
    unsigned subLow = ~0u, subBits = 0;
    std::size_t subStart = 0;
    for (unsigned len = 1; len <= 15; ++len) {
        for (unsigned sym = 0; sym < count; ++sym) {
            if (lens[sym] != len) continue;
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

inline std::uint64_t LowBits(std::uint64_t v, unsigned n) { return v & ((std::uint64_t(1) << n) - 1); }

class Decoder {
public:
    Decoder(TStream& source, TStream& dest, const TBxDeflateHelper& opts)
        : in_(source), dest_(dest), opts_(opts), deflate64_(opts.InflateOptions & ioDeflate64),
          inbuf_(new std::uint8_t[kInBufSize + 16]), win_(new std::uint8_t[kWindowSize]) {}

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

    std::uint32_t Crc() const { return crc_ ^ 0xFFFFFFFFu; }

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
        if (n > 0) Progress(n);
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
            if (inPos_ == inEnd_ && (overrun_ > 0 || !FillInput())) {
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
            crc_ = BxCrc32UpdateLarge(crc_, win_.get() + winStart_, n);
            flushFailed_ = true;
            dest_.WriteBuffer(win_.get() + winStart_, n);
            flushFailed_ = false;
            flushed_ += static_cast<std::int64_t>(n);
            winStart_ = out_;
        }
    }

    // Writes the pending bytes and keeps the last kHistory bytes as history.
    void Slide() {
        Flush();
        std::memmove(win_.get(), win_.get() + out_ - kHistory, kHistory);
        out_ = winStart_ = kHistory;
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
            if (inPos_ == inEnd_ && (overrun_ > 0 || !FillInput()))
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

    static void CopyMatch(std::uint8_t* dst, std::size_t dist, std::size_t len) {
        const std::uint8_t* src = dst - dist;
        if (dist >= 16) {
            // Whole 16-byte pieces; the window has room for the overrun past the match.
            for (std::size_t i = 0; i < len; i += 16) std::memcpy(dst + i, src + i, 16);
        } else if (dist >= 8) {
            for (std::size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
        } else if (dist == 1) {
            std::memset(dst, *src, len);
        } else {
            for (std::size_t i = 0; i < len; ++i) dst[i] = src[i];
        }
    }

    void HuffmanBlock(const std::uint32_t* litlen, const std::uint32_t* dist) {
        for (;;) {
            if (out_ >= kFlushPoint) Slide();
            CheckStop();
            if (inEnd_ - inPos_ > kFastInput) {
                if (FastLoop(litlen, dist)) return;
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

    // Decodes while more than kFastInput input bytes (three refills) and room for a whole match
    // remain, and the stop count is not reached; true at the end of the block.
    bool FastLoop(const std::uint32_t* litlen, const std::uint32_t* dist) {
        const std::uint8_t* const inLimit = inbuf_.get() + inEnd_ - kFastInput;
        const std::uint8_t* in = inbuf_.get() + inPos_;
        std::uint8_t* const base = win_.get();
        std::uint8_t* out = base + out_;
        std::uint8_t* outLimit = base + kFlushPoint;
        if (opts_.StopAfter > 0) {
            const std::int64_t room = opts_.StopAfter - Produced();
            if (room < static_cast<std::int64_t>(kFlushPoint - out_)) outLimit = out + room;
        }
        std::uint64_t bits = bitBuf_;
        unsigned left = bitsLeft_;
        bool endOfBlock = false;
        auto refill = [&] {
            bits |= Load64(in) << left;
            in += (63 - left) >> 3;
            left |= 56;
        };
        while (in < inLimit && out < outLimit) {
            refill();
            std::uint32_t e = Lookup(litlen, kLitlenRoot, bits, left);
            if (e & kLiteral) {
                bits >>= e & 0x1F;
                left -= e & 0x1F;
                *out++ = static_cast<std::uint8_t>(e >> 16);
                // Up to two more literals; a length code with its extra bits takes up to 31 bits,
                // so the buffer is topped up below 32.
                for (int more = 0; more < 2; ++more) {
                    if (left < 32) refill();
                    e = Lookup(litlen, kLitlenRoot, bits, left);
                    if (!(e & kLiteral)) goto notLiteral;
                    bits >>= e & 0x1F;
                    left -= e & 0x1F;
                    *out++ = static_cast<std::uint8_t>(e >> 16);
                }
                continue;
            }
        notLiteral:
            if (e & (kEndOfBlock | kInvalid)) {
                if (e & kInvalid) {
                    Save(in, out, bits, left);
                    Corrupt(u"decoded an invalid length symbol: greater than 285 [DecodeData]");
                }
                bits >>= e & 0x1F;
                left -= e & 0x1F;
                endOfBlock = true;
                break;
            }
            {
                const std::size_t length = (e >> 16) + (LowBits(bits, e & 0x1F) >> ((e >> 8) & 0xF));
                bits >>= e & 0x1F;
                left -= e & 0x1F;
                if (left < 32) refill();
                const std::uint32_t d = Lookup(dist, kDistRoot, bits, left);
                if (d & kInvalid) {
                    Save(in, out, bits, left);
                    Corrupt(u"decoded an invalid distance symbol: greater than 29 [DecodeData]");
                }
                const std::size_t distance = (d >> 16) + (LowBits(bits, d & 0x1F) >> ((d >> 8) & 0xF));
                bits >>= d & 0x1F;
                left -= d & 0x1F;
                if (distance > static_cast<std::size_t>(out - base)) {
                    Save(in, out, bits, left);
                    Corrupt(u"distance reaches before the first output byte [DecodeData]");
                }
                CopyMatch(out, distance, length);
                out += length;
            }
        }
        Save(in, out, bits, left);
        return endOfBlock;
    }

    void Save(const std::uint8_t* in, std::uint8_t* out, std::uint64_t bits, unsigned left) {
        inPos_ = static_cast<std::size_t>(in - inbuf_.get());
        out_ = static_cast<std::size_t>(out - win_.get());
        bitBuf_ = bits;
        bitsLeft_ = left;
    }

    TStream& in_;
    TStream& dest_;
    const TBxDeflateHelper& opts_;
    const bool deflate64_;

    // Left uninitialised: nothing is read before it is written (distances are checked).
    std::unique_ptr<std::uint8_t[]> inbuf_;
    std::size_t inPos_ = 0, inEnd_ = 0;
    std::int64_t totalRead_ = 0;
    std::uint64_t bitBuf_ = 0;
    unsigned bitsLeft_ = 0;
    int overrun_ = 0;

    std::unique_ptr<std::uint8_t[]> win_;
    std::size_t out_ = 0, winStart_ = 0;
    std::int64_t flushed_ = 0;
    std::uint32_t crc_ = 0xFFFFFFFFu;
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
