// Gzip files (RFC 1952) as an archive of one item: the member data of the whole file, written as
// one file. A gzipped tar yields its inner tar file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "plugins/boxspill/archive/BxTarTyp.h"

namespace hx {

// A name or comment field without its terminating zero within this many bytes is corrupt.
inline constexpr std::size_t kGzipFieldLimit = 65536;

// 0 (not gzip), 5 (gzip) or 6 (gzip whose data starts with a tar header). Inflates at most about
// 512 bytes of the first member; inflate and read errors propagate. The position is restored.
int DetectGzip(TStream& stream);

class TBxGzipItem;

// Keeps FLG bit 2 (FEXTRA) of its item's header in step with whether it holds bytes.
class TBxGzipExtraField : public TBxExtraField {
public:
    explicit TBxGzipExtraField(TBxGzipItem& item) : item_(item) {}
    void BytesChanged() override;

private:
    TBxGzipItem& item_;
};

class TBxGzipItem : public TBxArchiveItem {
public:
    TBxGzipItem() : ExtraField(*this) {}
    TBxGzipItem(const TBxGzipItem&) = delete;
    TBxGzipItem& operator=(const TBxGzipItem&) = delete;

    // Reads a member header at the stream's position and leaves the stream right after it.
    // EBxGzipInvalid for a wrong magic or a name or comment field that never ends.
    void ReadGzipHeader(TStream& stream);

    std::uint32_t GetAttributes() const override { return 0; }
    bool GetEncrypted() const override { return (HeaderImage[3] & 0x20) != 0; }
    std::uint16_t GetModDate() const override { return static_cast<std::uint16_t>(DosTime() >> 16); }
    std::uint16_t GetModTime() const override { return static_cast<std::uint16_t>(DosTime()); }
    // MTIME, seconds since 1970 as an unsigned number.
    std::uint32_t MTime() const;

    std::array<std::uint8_t, 10> HeaderImage{};
    TBxGzipExtraField ExtraField;
    std::string Comment;  // bytes of the system ANSI code page

private:
    std::uint32_t DosTime() const { return BxUnixSecondsToDos(MTime()); }
};

class TBxGzipArchive : public TBxTarArchive {
public:
    using TBxTarArchive::TBxTarArchive;

    // Set by the opener when the data is a tar; the inner tar is still written as one file.
    bool IsGzippedTar = false;

protected:
    void ReadDirectory() override;
    void ExtractItemToFile(int index, const std::u16string& target) override;
    // Inflates every member in turn into target. Each member's CRC-32 and size are compared with
    // its trailer after all data is written; a mismatch then raises EBxZipBadCRC (code 23).
    void ExtractItemToStream(int index, TStream& target) override;
};

}  // namespace hx
