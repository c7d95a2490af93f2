/*
 * Decodes the entry data of the older ZIP methods into a target stream. Execute resets all state
 * and picks unshrink, unreduce or explode by CompressionMethod. Each decoder pulls
 * least-significant-first bits through Bits and Fill, which refill from the source in 4 KB pieces,
 * limited to the packed size and decrypted when a decoder is given. Decoded bytes pass through
 * Emit into a 64 KB ring that is also the back-reference window. FlushOutput writes the ring's
 * unflushed tail to the target, folds it into the CRC and reports progress, while endOfInput_
 * tells every decoding loop that the input has run out.
 */
#include "plugins/boxspill/archive/BxOlderMethods.h"

#include <algorithm>
#include <array>

#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxCrypt.h"
#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxUtils.h"

namespace hx {

namespace {

constexpr std::size_t kInputBlock = 4096;
// Emit flushes whenever this many bytes are unflushed, so at most half the ring is ever pending
// and the other half keeps older bytes for back references.
constexpr std::uint64_t kOutputBlock = 32768;
// Room for the widest back reference (8 KB) behind a full output block.
constexpr std::size_t kHistorySize = 65536;
constexpr std::size_t kHistoryMask = kHistorySize - 1;

constexpr int kShrinkCodes = 8192;
// Code 256 never stands for a string: it introduces a sub-code, where 1 widens codes and 2
// partially clears the table.
constexpr int kShrinkControl = 256;
constexpr int kShrinkFirstFree = 257;
constexpr int kShrinkMaxBits = 13;
// Prefix value that marks a table entry as free for reuse.
constexpr std::int16_t kFreeCode = -1;

constexpr int kMaxFollowers = 32;

// Codes are built most significant bit first but read least significant bit first, so each code is
// mirrored; for example 0x8000 becomes 0x0001.
std::uint16_t Reverse16(std::uint16_t v) {
    std::uint16_t r = 0;
    for (int i = 0; i < 16; ++i, v >>= 1) r = static_cast<std::uint16_t>((r << 1) | (v & 1));
    return r;
}

// Bits that address a follower set of n entries: those of n - 1, at least 1.
int FollowerIndexBits(int n) {
    // For example, 5 followers need 3 bits, and a single follower still takes 1.
    int bits = 1;
    while ((1 << bits) < n) ++bits;
    return bits;
}

[[noreturn]] void Corrupt(const char16_t* what) { throw EBxException(what); }

}  // namespace

TBxUnzipHelper::TBxUnzipHelper(TStream& source, TBxZDecoder* decoder, TStream& target)
    : source_(source), decoder_(decoder), target_(target) {}

// Every buffer and counter is reset first, so one helper can run again for another entry once its
// fields are set.
std::uint32_t TBxUnzipHelper::Execute() {
    input_.assign(kInputBlock, 0);
    history_.assign(kHistorySize, 0);
    inPos_ = inFill_ = 0;
    bitBuf_ = 0;
    bitCount_ = padBits_ = 0;
    noMoreInput_ = endOfInput_ = false;
    total_ = flushed_ = 0;
    crc_ = 0;
    packedLeft_ = PackedSize;
    if (decoder_) {
        decoder_->DecodeHeader();
        // The encryption header precedes the compressed bytes and is counted in PackedSize, so
        // only the rest is left for Refill; a size smaller than the header is clamped to zero.
        packedLeft_ = packedLeft_ > kBxCryptHeaderSize ? packedLeft_ - std::uint32_t(kBxCryptHeaderSize) : 0;
    }
    try {
        switch (CompressionMethod) {
            case 1: Unshrink(); break;
            // Methods 2 to 5 are reduce with compression factors 1 to 4.
            case 2: case 3: case 4: case 5: Unreduce(CompressionMethod - 1); break;
            case 6: Explode(); break;
            default: throw EBxZipInvalidMethod();
        }
    } catch (...) {
        const std::uint64_t pending = total_ - flushed_;
        if (pending) {
            // What was decoded before the failure still reaches the target.
            OnProgress = nullptr;
            try {
                FlushOutput();
            } catch (...) {
                // The original failure is the one to report.
            }
        }
        throw;
    }
    FlushOutput();
    return crc_;
}

// --- input bits --------------------------------------------------------------------------------

void TBxUnzipHelper::Refill() {
    // Once the entry's packed bytes are used up nothing more is read, even if the source holds
    // more; Fill then supplies zero padding.
    if (packedLeft_ == 0) {
        noMoreInput_ = true;
        return;
    }
    const std::size_t want = std::min<std::size_t>(kInputBlock, packedLeft_);
    const std::size_t got = source_.Read(input_.data(), want);
    // A source that yields nothing while packed bytes remain is a truncated entry.
    if (got == 0) throw EBxReadError();
    if (decoder_) decoder_->Decode(input_.data(), got);
    packedLeft_ -= static_cast<std::uint32_t>(got);
    inPos_ = 0;
    inFill_ = got;
}

// Past the input, zero bits are appended; consuming one of them ends the input.
void TBxUnzipHelper::Fill(int count) {
    // New bytes go above the bits still held, which keeps the buffer in reading order. No request
    // here is wider than 16 bits, so the 64-bit buffer cannot overflow.
    while (bitCount_ < count) {
        if (inPos_ == inFill_ && !noMoreInput_) Refill();
        std::uint8_t byte = 0;
        if (inPos_ < inFill_)
            byte = input_[inPos_++];
        else
            padBits_ += 8;
        bitBuf_ |= std::uint64_t(byte) << bitCount_;
        bitCount_ += 8;
    }
}

std::uint32_t TBxUnzipHelper::Bits(int count) {
    Fill(count);
    const auto value = static_cast<std::uint32_t>(bitBuf_ & ((1u << count) - 1));
    bitBuf_ >>= count;
    bitCount_ -= count;
    // Pad bits sit at the top of the buffer, so once fewer bits remain than were padded, a pad bit
    // was consumed. For example, with 3 real bits left and 9 requested, one zero byte is padded
    // (11 bits, 8 of them pad); 2 remain after the read, and since 2 < 8 the input has ended.
    if (bitCount_ < padBits_) {
        endOfInput_ = true;
        padBits_ = bitCount_;
    }
    return value;
}

// --- output ------------------------------------------------------------------------------------

void TBxUnzipHelper::Emit(std::uint8_t byte) {
    history_[total_ & kHistoryMask] = byte;
    ++total_;
    // Reaching the declared unpacked size also flushes, so the last partial block is written out
    // as soon as it is complete.
    if (total_ - flushed_ == kOutputBlock || total_ == UnpackedSize) FlushOutput();
}

void TBxUnzipHelper::CopyBack(std::uint32_t distance, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
        // Positions before the start of the output read as zero bytes.
        Emit(total_ < distance ? 0 : history_[(total_ - distance) & kHistoryMask]);
    }
}

// The unflushed tail is written in at most two pieces when it wraps the ring. With flushed_ 60000
// and total_ 70000, 5536 bytes go up to the ring's end, then 4464 from its start. The CRC covers
// exactly the written bytes, in order.
void TBxUnzipHelper::FlushOutput() {
    while (flushed_ < total_) {
        const std::size_t at = flushed_ & kHistoryMask;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(total_ - flushed_, kHistorySize - at));
        target_.WriteBuffer(history_.data() + at, n);
        crc_ = BxCrc32(crc_, history_.data() + at, n);
        flushed_ += n;
    }
    const std::uint8_t percent = BxProgressPercent(static_cast<std::int64_t>(flushed_), UnpackedSize);
    // The callback runs only when the whole percentage changes, and setting abort ends decoding
    // with EBxUserAbort.
    if (OnProgress && percent != lastPercent_) {
        lastPercent_ = percent;
        bool abort = false;
        OnProgress(percent, abort);
        if (abort) throw EBxUserAbort();
    }
}

// --- unshrink ----------------------------------------------------------------------------------

void TBxUnzipHelper::Unshrink() {
    // LZW tables indexed by code: prefix holds the code of the string without its last byte, and
    // suffix holds that last byte. Codes 0 to 256 are roots, and all others start free.
    std::vector<std::int16_t> prefix(kShrinkCodes, kFreeCode);
    std::vector<std::uint8_t> suffix(kShrinkCodes, 0);
    for (int i = 0; i <= kShrinkControl; ++i) {
        prefix[i] = 0;
        suffix[i] = static_cast<std::uint8_t>(i);
    }
    // A string can be at most as long as the table holds codes, so a deeper chain can only be a
    // loop.
    std::vector<std::uint8_t> stack(kShrinkCodes);
    int codeSize = 9;
    int nextFree = kShrinkFirstFree;

    // Frees every defined code that is no other defined code's prefix, then restarts allocation at
    // the lowest free code. Codes that survive stay scattered, so allocation must skip them.
    auto partialClear = [&] {
        std::vector<bool> leaf(kShrinkCodes, false);
        for (int c = kShrinkFirstFree; c < nextFree; ++c) leaf[c] = true;
        for (int c = kShrinkFirstFree; c < nextFree; ++c)
            if (prefix[c] >= kShrinkFirstFree) leaf[prefix[c]] = false;
        for (int c = kShrinkFirstFree; c < nextFree; ++c)
            if (leaf[c]) prefix[c] = kFreeCode;
        nextFree = kShrinkFirstFree;
        while (nextFree < kShrinkCodes && prefix[nextFree] != kFreeCode) ++nextFree;
    };

    // The first code is a single byte and defines nothing.
    int code = static_cast<int>(Bits(codeSize));
    if (endOfInput_) return;
    int previous = code;
    std::uint8_t lastFirst = static_cast<std::uint8_t>(code);
    Emit(lastFirst);

    while (!endOfInput_) {
        code = static_cast<int>(Bits(codeSize));
        while (code == kShrinkControl && !endOfInput_) {
            const std::uint32_t sub = Bits(codeSize);
            if (sub == 1) {
                if (++codeSize > kShrinkMaxBits) Corrupt(u"Shrunk data asks for codes wider than 13 bits");
            } else if (sub == 2) {
                partialClear();
            }
            code = static_cast<int>(Bits(codeSize));
        }
        if (endOfInput_) break;

        std::size_t depth = 0;
        auto push = [&](std::uint8_t b) {
            if (depth == stack.size()) Corrupt(u"Shrunk data holds a prefix chain that loops");
            stack[depth++] = b;
        };
        int c = code;
        // Walks the chain from the last byte back toward the first, stacking bytes; the root where
        // it stops, below 257, is the string's first byte.
        while (c >= kShrinkFirstFree) {
            if (prefix[c] == kFreeCode) {
                // The code being defined: the previous string and its own first byte.
                push(lastFirst);
                c = previous;
            } else {
                push(suffix[c]);
                c = prefix[c];
            }
        }
        lastFirst = static_cast<std::uint8_t>(c);
        Emit(lastFirst);
        while (depth) Emit(stack[--depth]);

        // The new entry is the previous string plus this string's first byte. Once all 8192 codes
        // are in use, nothing more is added until a partial clear.
        if (nextFree < kShrinkCodes) {
            prefix[nextFree] = static_cast<std::int16_t>(previous);
            suffix[nextFree] = lastFirst;
            do ++nextFree;
            while (nextFree < kShrinkCodes && prefix[nextFree] != kFreeCode);
        }
        previous = code;
    }
}

// --- unreduce ----------------------------------------------------------------------------------

void TBxUnzipHelper::Unreduce(int factor) {
    // Each byte value has a follower set of up to 32 bytes. The sets are read from value 255 down
    // to 0, each as a 6-bit count followed by that many 8-bit bytes.
    std::array<std::array<std::uint8_t, kMaxFollowers>, 256> followers{};
    std::array<int, 256> counts{};
    for (int set = 255; set >= 0; --set) {
        const int n = static_cast<int>(Bits(6));
        if (n > kMaxFollowers) Corrupt(u"Reduced data holds a follower set of more than 32 bytes");
        counts[set] = n;
        for (int k = 0; k < n; ++k) followers[set][k] = static_cast<std::uint8_t>(Bits(8));
    }

    constexpr std::uint8_t kEscape = 144;
    // After the escape, the low 8 - factor bits of a byte hold the length and its high factor bits
    // hold the top of the distance.
    const std::uint32_t lengthMask = 0xFFu >> factor;
    int state = 0;
    std::uint8_t last = 0;
    std::uint32_t v = 0, length = 0;
    while (!endOfInput_ && Produced() < UnpackedSize) {
        // The context is the previous decoded byte, including escape and length bytes. A 1 bit, or
        // an empty set, means an 8-bit literal; a 0 bit means an index into the set.
        const int n = counts[last];
        std::uint8_t c;
        if (n == 0 || Bits(1))
            c = static_cast<std::uint8_t>(Bits(8));
        else
            c = followers[last][Bits(FollowerIndexBits(n))];
        if (endOfInput_) break;
        last = c;

        switch (state) {
            case 0:
                if (c == kEscape)
                    state = 1;
                else
                    Emit(c);
                break;
            case 1:
                // An escape followed by 0 stands for the escape byte itself.
                if (c == 0) {
                    Emit(kEscape);
                    state = 0;
                } else {
                    v = c;
                    length = v & lengthMask;
                    // A length field of all ones takes one more byte, which is added to it.
                    state = length == lengthMask ? 2 : 3;
                }
                break;
            case 2:
                length += c;
                state = 3;
                break;
            default: {
                // Worked example with factor 1: escape, then 0x85, gives length 5 and distance top
                // bit 1. A following 0x10 copies 5 + 3 = 8 bytes from 1 * 256 + 16 + 1 = 273 back.
                const std::uint32_t high = (v >> (8 - factor)) & ((1u << factor) - 1);
                CopyBack(high * 256 + c + 1, length + 3);
                state = 0;
            }
        }
    }
}

// --- explode -----------------------------------------------------------------------------------

void TBxUnzipHelper::ReadTree(Tree& tree, int capacity) {
    std::vector<TreeEntry> entries;
    // Each description byte is a run: the high nibble is the count minus one and the low nibble is
    // the bit length minus one. For example, 0x23 gives the next three values 4-bit codes.
    const int descriptionBytes = static_cast<int>(Bits(8)) + 1;
    for (int i = 0; i < descriptionBytes; ++i) {
        const std::uint32_t b = Bits(8);
        const int count = static_cast<int>(b >> 4) + 1;
        const auto length = static_cast<std::uint8_t>((b & 0x0F) + 1);
        for (int k = 0; k < count; ++k) {
            if (static_cast<int>(entries.size()) == capacity)
                Corrupt(u"Imploded data holds a tree description longer than its tree");
            entries.push_back({0, static_cast<std::uint8_t>(entries.size()), length});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TreeEntry& a, const TreeEntry& b) { return a.Length < b.Length; });
    std::uint16_t code = 0, step = 0;
    int lastLength = 0;
    // Codes are assigned from longest to shortest, adding one unit at the current length's
    // top-aligned bit position (0x1000 for 4 bits), then mirrored for reading.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        code = static_cast<std::uint16_t>(code + step);
        if (it->Length != lastLength) {
            lastLength = it->Length;
            step = static_cast<std::uint16_t>(1u << (16 - lastLength));
        }
        it->Code = Reverse16(code);
    }

    // Each slot holds the first entry, in sorted order, whose code begins the slot's bits; a slot
    // that none begins decodes as value 0 after the widest code's bits.
    tree.Width = entries.back().Length;
    const std::size_t size = std::size_t(1) << tree.Width;
    tree.Slots.assign(size, static_cast<std::uint16_t>(tree.Width << 8));
    // Going from longest to shortest lets earlier sorted entries overwrite later ones. Each code
    // fills every slot whose low Length bits equal it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->Code >> it->Length) continue;  // a code that no run of its length can spell
        const std::size_t step2 = std::size_t(1) << it->Length;
        for (std::size_t s = it->Code; s < size; s += step2)
            tree.Slots[s] = static_cast<std::uint16_t>(it->Value | (it->Length << 8));
    }
}

int TBxUnzipHelper::DecodeSymbol(const Tree& tree) {
    // Peeks the widest code's bits but consumes only the matched code's length.
    Fill(tree.Width);
    const std::uint16_t slot = tree.Slots[bitBuf_ & ((std::uint64_t(1) << tree.Width) - 1)];
    Bits(slot >> 8);
    return slot & 0xFF;
}

void TBxUnzipHelper::Explode() {
    // The low distance bits come raw: 7 with the 8 KB dictionary and 6 with the 4 KB one.
    const int dictionaryBits = ImplodeDictionary == 2 ? 7 : 6;
    const bool literalTree = ImplodeTreeCount == 3;
    // Lengths start at 3 when literals are coded by a tree, and at 2 when they are raw bytes.
    const std::uint32_t minimumLength = literalTree ? 3 : 2;
    Tree literals, lengths, distances;
    if (literalTree) ReadTree(literals, 256);
    ReadTree(lengths, 64);
    ReadTree(distances, 64);

    while (!endOfInput_ && Produced() < UnpackedSize) {
        if (Bits(1)) {
            Emit(static_cast<std::uint8_t>(literalTree ? DecodeSymbol(literals) : static_cast<int>(Bits(8))));
        } else {
            const std::uint32_t low = Bits(dictionaryBits);
            // For example, with the 8 KB dictionary, low bits 5 and distance symbol 2 give 2 << 7
            // | 5 = 261, so the copy starts 262 bytes back.
            const std::uint32_t distance = (static_cast<std::uint32_t>(DecodeSymbol(distances)) << dictionaryBits) | low;
            std::uint32_t length = static_cast<std::uint32_t>(DecodeSymbol(lengths));
            // Length symbol 63 is extended by a raw byte.
            if (length == 63) length += Bits(8);
            CopyBack(distance + 1, length + minimumLength);
        }
    }
}

}  // namespace hx
