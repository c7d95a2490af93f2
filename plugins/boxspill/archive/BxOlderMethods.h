// The engine of the older ZIP methods: unshrink (1), unreduce with factors 1 to 4 (2 to 5) and
// explode (6) with 4 KB or 8 KB dictionaries and two or three Shannon-Fano trees.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/stream.h"

namespace hx {

class TBxZDecoder;

// Receives the percentage of the uncompressed size written; abort stops the entry (code 9).
using TBxOlderProgressEvent = std::function<void(std::uint8_t percent, bool& abort)>;

class TBxUnzipHelper {
public:
    // Reads from source (through decoder when there is one) and writes to target, neither owned.
    TBxUnzipHelper(TStream& source, TBxZDecoder* decoder, TStream& target);

    std::uint8_t CompressionMethod = 0;
    std::uint32_t UnpackedSize = 0;
    std::uint32_t PackedSize = 0;
    std::uint8_t ImplodeDictionary = 0;  // 1 = 4 KB, 2 = 8 KB
    std::uint8_t ImplodeTreeCount = 0;   // 2 or 3
    TBxOlderProgressEvent OnProgress;

    // The CRC-32 of the output as ZIP stores it. Corrupt data beyond what the tables hold
    // (codes wider than 13 bits, looping prefix chains, more than 32 followers, tree descriptions
    // longer than their trees) raises EBxException with code 0; input that ends while compressed
    // bytes remain raises EBxReadError.
    std::uint32_t Execute();

private:
    struct TreeEntry {
        std::uint16_t Code;
        std::uint8_t Value;
        std::uint8_t Length;
    };
    // A decoding table over the widest code of a tree.
    struct Tree {
        std::vector<std::uint16_t> Slots;  // value | length << 8
        int Width = 0;
    };

    void Unshrink();
    void Unreduce(int factor);
    void Explode();
    void ReadTree(Tree& tree, int capacity);
    int DecodeSymbol(const Tree& tree);

    std::uint32_t Bits(int count);
    void Fill(int count);
    void Refill();
    void Emit(std::uint8_t byte);
    void CopyBack(std::uint32_t distance, std::uint32_t length);
    void FlushOutput();
    std::uint64_t Produced() const { return total_; }

    TStream& source_;
    TBxZDecoder* decoder_;
    TStream& target_;

    std::uint32_t packedLeft_ = 0;
    std::vector<std::uint8_t> input_;
    std::size_t inPos_ = 0, inFill_ = 0;
    std::uint64_t bitBuf_ = 0;
    int bitCount_ = 0;
    int padBits_ = 0;  // zero bits appended after the input ended, at the top of bitBuf_
    bool noMoreInput_ = false;
    bool endOfInput_ = false;

    // Output history: the most recent bytes, of which the unflushed tail is written out in pieces.
    std::vector<std::uint8_t> history_;
    std::uint64_t total_ = 0;
    std::uint64_t flushed_ = 0;
    std::uint32_t crc_ = 0;
    std::uint8_t lastPercent_ = 0;
};

}  // namespace hx
