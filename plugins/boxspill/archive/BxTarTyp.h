// Tar archives: the header test, the walk over the regular files and copying one entry out.
// Only regular files become items; folders, links and extended headers are stepped over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "plugins/boxspill/archive/BxArcTyp.h"

namespace hx {

inline constexpr int kTarBlock = 512;

// Leading blanks skipped, then octal digits up to the first other byte or the field's end.
std::uint64_t ReadOctalField(const std::uint8_t* field, std::size_t width);
// A numeric field: octal, or the base-256 form (first byte 0x80) for large values. No value for
// a negative base-256 number or one that does not fit 63 bits.
std::optional<std::uint64_t> ReadTarNumber(const std::uint8_t* field, std::size_t width);
// The stored checksum matches the byte sum (with the checksum field as blanks) of the first 345
// bytes or of the whole block; length is how many bytes of the block were read (345 or more).
bool TarChecksumValid(const std::uint8_t* block, std::size_t length);
// 4 when a valid header starts at the stream's position, else 0; the position is kept.
int DetectTar(TStream& stream);

class TBxTarItem : public TBxArchiveItem {
public:
    TBxTarItem(const std::array<std::uint8_t, kTarBlock>& header, std::int64_t headerOffset);

    std::int64_t GetPackedSize() const override { return static_cast<std::int64_t>(DataSize()); }
    std::int64_t GetUnpackedSize() const override { return static_cast<std::int64_t>(DataSize()); }
    std::uint32_t GetAttributes() const override;
    bool GetEncrypted() const override { return false; }
    std::uint16_t GetModDate() const override { return static_cast<std::uint16_t>(DosTime() >> 16); }
    std::uint16_t GetModTime() const override { return static_cast<std::uint16_t>(DosTime()); }

    std::uint64_t DataSize() const;
    // Where the entry's header starts in the archive; its data follows one block later.
    std::int64_t HeaderOffset() const { return headerOffset_; }

    const std::array<std::uint8_t, kTarBlock> Header;

private:
    std::uint32_t DosTime() const;
    std::int64_t headerOffset_;
};

// Walks the headers of a stream it does not own. Every step moves forward; the walk ends at an
// empty name, a short read, a header whose checksum fails or a size that cannot be read.
class TBxTarStreamHelper : public TBxArchiveStreamHelper {
public:
    using TBxArchiveStreamHelper::TBxArchiveStreamHelper;

    bool SeekFirstItem();
    bool SeekNextItem();

    const std::array<std::uint8_t, kTarBlock>& CurrentHeader() const { return header_; }
    std::int64_t CurrentOffset() const { return offset_; }

private:
    bool ScanFrom(std::int64_t offset);
    // The offset of the block after the current entry's data; no value when it overflows.
    std::optional<std::int64_t> NextOffset() const;

    std::array<std::uint8_t, kTarBlock> header_{};
    std::int64_t offset_ = 0;
};

class TBxTarArchive : public TBxArchive {
public:
    using TBxArchive::TBxArchive;

protected:
    void ReadDirectory() override;
    void ExtractItemToFile(int index, const std::u16string& target) override;
    // Copies the item's data straight from its recorded offset: no walk from the start.
    void ExtractItemToStream(int index, TStream& target) override;

    // Creates target, fills it through ExtractItemToStream, then stamps its time and sets its
    // attributes. A failure deletes the file, except a checksum mismatch (EBxZipBadCRC), which
    // keeps the data that was written.
    void WriteItemFile(int index, const std::u16string& target, std::uint32_t attributes);
};

}  // namespace hx
