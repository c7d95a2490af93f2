/*
 * Lists and extracts tar archives. ReadBlock fetches one 512-byte block with zero fill, and
 * TarChecksumValid and ReadTarNumber vet headers. TBxTarStreamHelper walks from header to header,
 * stepping over entries that are not regular files by their data size. TBxTarArchive turns the
 * headers found into items and copies an item's data, which starts in the block after its header,
 * to a stream or a file.
 */
#include "plugins/boxspill/archive/BxTarTyp.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/percent.h"
#include "platform/text.h"

namespace hx {

namespace {

// The checksum is tried first over the fields before the prefix, then over the whole block.
constexpr std::size_t kHeaderUsed = 345;
constexpr std::size_t kName = 0, kMode = 100, kSize = 124, kMtime = 136, kChksum = 148, kTypeflag = 156,
                      kMagic = 257, kPrefix = 345;

std::u16string FieldText(const std::uint8_t* field, std::size_t width) {
    // A field ends at its first NUL, or else at its full width.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(field, 0, width));
    const std::size_t n = end ? static_cast<std::size_t>(end - field) : width;
    return FromAnsi(std::string_view(reinterpret_cast<const char*>(field), n));
}

bool IsRegularFile(const std::uint8_t* block) { return block[kTypeflag] == 0 || block[kTypeflag] == '0'; }

// Reads up to a block at offset; how many bytes came. The rest of the block is zeroed, so that a
// block cut short holds nothing of the one read before it.
std::size_t ReadBlock(TStream& stream, std::int64_t offset, std::uint8_t* block) {
    stream.SetPosition(offset);
    std::size_t got = 0;
    while (got < kTarBlock) {
        // A stream that claims more than was asked must not carry the count past the block.
        const std::size_t n = std::min(stream.Read(block + got, kTarBlock - got), kTarBlock - got);
        if (n == 0) break;
        got += n;
    }
    std::fill(block + got, block + kTarBlock, std::uint8_t{0});
    return got;
}

}  // namespace

std::uint64_t ReadOctalField(const std::uint8_t* field, std::size_t width) {
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    std::uint64_t v = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) v = (v << 3) | (field[i] - '0');
    return v;
}

std::optional<std::uint64_t> ReadTarNumber(const std::uint8_t* field, std::size_t width) {
    // A lead byte of 0x80 marks a big-endian binary number in the remaining bytes.
    if (field[0] == 0x80) {
        std::uint64_t v = 0;
        for (std::size_t i = 1; i < width; ++i) {
            // Checking before each shift keeps the value within 63 bits; a larger number is
            // refused rather than wrapped.
            if (v >> 55) return std::nullopt;
            v = (v << 8) | field[i];
        }
        if (v >> 63) return std::nullopt;
        return v;
    }
    // Any other lead byte with its top bit set is refused.
    if (field[0] & 0x80) return std::nullopt;
    const std::uint64_t v = ReadOctalField(field, width);
    if (v >> 63) return std::nullopt;
    return v;
}

bool TarChecksumValid(const std::uint8_t* block, std::size_t length) {
    if (length < kHeaderUsed) return false;
    const std::uint64_t stored = ReadOctalField(block + kChksum, 8);
    // The stored checksum field counts as eight spaces (8 * 32).
    std::uint64_t sum = 8 * ' ';
    for (std::size_t i = 0; i < kHeaderUsed; ++i)
        if (i < kChksum || i >= kChksum + 8) sum += block[i];
    if (sum == stored) return true;
    // The whole-block sum is tried only when the full block was read.
    if (length < kTarBlock) return false;
    for (std::size_t i = kHeaderUsed; i < kTarBlock; ++i) sum += block[i];
    return sum == stored;
}

int DetectTar(TStream& stream) {
    const std::int64_t pos = stream.Position();
    std::uint8_t block[kTarBlock];
    const std::size_t got = ReadBlock(stream, pos, block);
    stream.SetPosition(pos);
    // Returns 4 when the block passes the checksum and 0 otherwise; the stream position is
    // restored either way.
    return TarChecksumValid(block, got) ? 4 : 0;
}

// --- items -------------------------------------------------------------------------------------

TBxTarItem::TBxTarItem(const std::array<std::uint8_t, kTarBlock>& header, std::int64_t headerOffset)
    : Header(header), headerOffset_(headerOffset) {
    std::u16string name = FieldText(Header.data() + kName, 100);
    // A POSIX ustar header keeps the leading part of a long path in its prefix field.
    if (std::memcmp(Header.data() + kMagic, "ustar\0", 6) == 0 && Header[kPrefix] != 0)
        name = FieldText(Header.data() + kPrefix, 155) + u"/" + name;
    StoredName = std::move(name);
    PendingAction = 1;
    Marked = false;
}

// A size that cannot be read counts as 0.
std::uint64_t TBxTarItem::DataSize() const { return ReadTarNumber(Header.data() + kSize, 12).value_or(0); }

std::uint32_t TBxTarItem::GetAttributes() const {
    return static_cast<std::uint32_t>(ReadOctalField(Header.data() + kMode, 8));
}

std::uint32_t TBxTarItem::DosTime() const {
    const auto mtime = ReadTarNumber(Header.data() + kMtime, 12);
    // A time that cannot be read gives a DOS time of 0.
    return mtime ? BxUnixSecondsToDos(static_cast<std::int64_t>(*mtime)) : 0;
}

// --- walk --------------------------------------------------------------------------------------

bool TBxTarStreamHelper::ScanFrom(std::int64_t offset) {
    for (;;) {
        offset_ = offset;
        const std::size_t got = ReadBlock(Stream(), offset, header_.data());
        // The walk stops at a short block, an empty name (as in an all-zero block), a bad checksum
        // or a size that cannot be read.
        if (got < kHeaderUsed || header_[kName] == 0 || !TarChecksumValid(header_.data(), got)) return false;
        if (!ReadTarNumber(header_.data() + kSize, 12)) return false;
        // Entries of any other type are stepped over together with their data.
        if (IsRegularFile(header_.data())) return true;
        const auto next = NextOffset();
        if (!next) return false;
        offset = *next;
    }
}

std::optional<std::int64_t> TBxTarStreamHelper::NextOffset() const {
    const std::uint64_t size = ReadTarNumber(header_.data() + kSize, 12).value_or(0);
    // The span is the header block plus the data rounded up to whole blocks: size 1000 gives 512 +
    // 1024 = 1536.
    const std::uint64_t span = kTarBlock + ((size + kTarBlock - 1) & ~std::uint64_t(kTarBlock - 1));
    // Both limits keep the sum within a signed 64-bit offset.
    if (size > (std::uint64_t(1) << 62) || static_cast<std::uint64_t>(offset_) > (std::uint64_t(1) << 62))
        return std::nullopt;
    return offset_ + static_cast<std::int64_t>(span);
}

bool TBxTarStreamHelper::SeekFirstItem() { return ScanFrom(0); }

bool TBxTarStreamHelper::SeekNextItem() {
    const auto next = NextOffset();
    return next && ScanFrom(*next);
}

// --- archive -----------------------------------------------------------------------------------

void TBxTarArchive::ReadDirectory() {
    // One walk collects the headers; listing them then reports progress against their count.
    std::vector<std::pair<std::array<std::uint8_t, kTarBlock>, std::int64_t>> found;
    // An empty stream yields no items but still reports 100%.
    if (Stream().Size() > 0) {
        TBxTarStreamHelper walk(&Stream());
        for (bool ok = walk.SeekFirstItem(); ok; ok = walk.SeekNextItem())
            found.emplace_back(walk.CurrentHeader(), walk.CurrentOffset());
    }
    const auto total = static_cast<std::int64_t>(found.size());
    std::int64_t count = 0;
    for (const auto& [header, offset] : found) {
        try {
            EntryList.Append(new TBxTarItem(header, offset));
            ++count;
            bool abort = false;
            // Progress is the share of headers listed so far, rounded down.
            NotifyArchiveProgress(static_cast<std::uint8_t>(Percent(count, total, TPercentRounding::Down)), abort);
            if (abort) {
                ArchiveState = TBxArchiveState::stInvalid;
                throw EBxUserAbort();
            }
        } catch (const std::exception&) {
            throw EBxException(u"Invalid Item");
        }
    }
    bool ignored = false;
    NotifyArchiveProgress(100, ignored);
    Modified = false;
}

void TBxTarArchive::ExtractItemToStream(int index, TStream& target) {
    if (index < 0 || index >= Count()) throw Exception(u"Index out of range");
    const auto& item = static_cast<const TBxTarItem&>(*EntryList.ItemAt(index));
    std::uint64_t left = item.DataSize();
    Stream().SetPosition(item.HeaderOffset() + kTarBlock);
    // The buffer holds at most 64 KB and is never larger than the data, so an empty item allocates
    // and copies nothing.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 16)));
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
        Stream().ReadBuffer(buf.data(), n);
        target.WriteBuffer(buf.data(), n);
        left -= n;
    }
}

void TBxTarArchive::WriteItemFile(int index, const std::u16string& target, std::uint32_t attributes) {
    const TBxArchiveItem& item = *EntryList.ItemAt(index);
    auto file = CreateTargetFile(target);
    // Through the open file: nothing opens it again.
    auto finish = [&] {
        StampOpenFile(*file, item.DosDateTime(), attributes);
        file.reset();
    };
    try {
        ExtractItemToStream(index, *file);
    } catch (const EBxZipBadCRC&) {
        finish();
        throw;
    } catch (const EBxUserAbort&) {
        // An abort also marks the archive invalid; like every other failure, it removes the
        // partial file.
        ArchiveState = TBxArchiveState::stInvalid;
        file.reset();
        RemoveFile(target);
        throw;
    } catch (...) {
        file.reset();
        RemoveFile(target);
        throw;
    }
    finish();
}

void TBxTarArchive::ExtractItemToFile(int index, const std::u16string& target) {
    // The header's Unix mode becomes the file's attributes.
    WriteItemFile(index, target, BxUnixModeToAttributes(EntryList.ItemAt(index)->GetAttributes()));
}

}  // namespace hx
