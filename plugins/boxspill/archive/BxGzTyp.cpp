/*
 * Reads a gzip file as a single archive item. ReadGzipHeader parses one member header and leaves
 * the stream on its compressed data. ReadDirectory pairs the first header with the file's last 8
 * bytes. ExtractItemToStream restarts at offset 0 and inflates member after member; it relies on
 * Inflate leaving the stream right after each member's compressed data, where that member's
 * trailer is read.
 */
#include "plugins/boxspill/archive/BxGzTyp.h"

#include <cstring>

#include "platform/text.h"
#include "plugins/boxspill/archive/BxInflate.h"

namespace hx {

namespace {

// Bits of the FLG byte, which is the fourth header byte.
constexpr std::uint8_t kFHCRC = 0x02, kFEXTRA = 0x04, kFNAME = 0x08, kFCOMMENT = 0x10;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The two gzip ID bytes and compression method 8, deflate.
bool HasMagic(const std::uint8_t* p) { return p[0] == 0x1F && p[1] == 0x8B && p[2] == 0x08; }

// A zero-terminated field: its bytes without the zero; the stream is left after the zero.
std::string ReadZeroTerminated(TStream& stream) {
    std::string field;
    char chunk[1024];
    for (;;) {
        const std::size_t n = stream.Read(chunk, sizeof chunk);
        if (n == 0) throw EBxGzipInvalid();
        if (const void* z = std::memchr(chunk, 0, n)) {
            const auto used = static_cast<std::size_t>(static_cast<const char*>(z) - chunk);
            field.append(chunk, used);
            // A read overshoots the zero, and the surplus is handed back. For example, 1024 bytes
            // read with the zero at offset 10 seek back 1013, leaving the stream on the byte after
            // the zero.
            stream.Seek(-static_cast<std::int64_t>(n - used - 1), SeekOrigin::soCurrent);
            break;
        }
        field.append(chunk, n);
        if (field.size() >= kGzipFieldLimit) throw EBxGzipInvalid();
    }
    if (field.size() >= kGzipFieldLimit) throw EBxGzipInvalid();
    return field;
}

}  // namespace

void TBxGzipExtraField::BytesChanged() {
    // FLG lives in HeaderImage, so the flag follows the bytes that the field holds.
    if (Bytes().empty())
        item_.HeaderImage[3] &= static_cast<std::uint8_t>(~kFEXTRA);
    else
        item_.HeaderImage[3] |= kFEXTRA;
}

void TBxGzipItem::ReadGzipHeader(TStream& stream) {
    stream.ReadBuffer(HeaderImage.data(), HeaderImage.size());
    if (!HasMagic(HeaderImage.data())) throw EBxGzipInvalid();
    const std::uint8_t flags = HeaderImage[3];
    if (flags & kFEXTRA) {
        std::uint8_t xlen[2];
        stream.ReadBuffer(xlen, 2);
        // XLEN is two little-endian bytes, so it allows up to 65535 extra bytes.
        ExtraField.ReadBytes(stream, static_cast<std::uint16_t>(xlen[0] | xlen[1] << 8));
    } else {
        ExtraField.ClearBytes();
    }
    StoredName = u"unknown";
    if (flags & kFNAME) {
        const std::string name = ReadZeroTerminated(stream);
        if (!name.empty()) StoredName = FromAnsi(name);
    }
    Comment = (flags & kFCOMMENT) ? ReadZeroTerminated(stream) : std::string();
    if (flags & kFHCRC) stream.Seek(2, SeekOrigin::soCurrent);
    // Everything after this header, less the 8-byte trailer, counts as packed data. For example, a
    // 100-byte file with a plain 10-byte header gives 82.
    PackedSize = stream.Size() - stream.Position() - 8;
    PendingAction = 1;
    Marked = false;
}

std::uint32_t TBxGzipItem::MTime() const { return Le32(HeaderImage.data() + 4); }

int DetectGzip(TStream& stream) {
    const std::int64_t pos = stream.Position();
    struct Restore {
        TStream& s;
        std::int64_t pos;
        ~Restore() { s.SetPosition(pos); }
    } restore{stream, pos};

    stream.SetPosition(0);
    std::uint8_t head[10];
    std::size_t got = 0;
    // Read may return fewer bytes than asked, and a source shorter than 10 bytes is not gzip.
    while (got < sizeof head) {
        const std::size_t n = stream.Read(head + got, sizeof head - got);
        if (n == 0) return 0;
        got += n;
    }
    if (!HasMagic(head)) return 0;
    stream.SetPosition(0);
    TBxGzipItem probe;
    probe.ReadGzipHeader(stream);
    TMemoryStream start;
    TBxDeflateHelper opts;
    opts.StopAfter = 512;
    // With StopAfter set, Inflate stops quietly once about 512 bytes are out, or sooner at the end
    // of a short member, and start holds those bytes.
    Inflate(stream, start, &opts);
    start.SetPosition(0);
    return DetectTar(start) == 4 ? 6 : 5;
}

void TBxGzipArchive::ReadDirectory() {
    TStream& s = Stream();
    const std::int64_t size = s.Size();
    if (size == 0) return;
    std::uint8_t head[10];
    s.SetPosition(0);
    // A file that is too short or lacks the magic yields no items, but progress is still reported
    // and Modified is still cleared.
    if (size >= 10 && s.Read(head, sizeof head) == sizeof head && HasMagic(head)) {
        s.SetPosition(0);
        auto item = std::make_unique<TBxGzipItem>();
        item->ReadGzipHeader(s);
        if (size - s.Position() >= 8) {
            std::uint8_t trailer[8];
            s.SetPosition(size - 8);
            s.ReadBuffer(trailer, sizeof trailer);
            // These are the file's last 8 bytes, so with several members they hold the last
            // member's CRC and size.
            item->Crc = Le32(trailer);
            item->UnpackedSize = Le32(trailer + 4);
        }
        EntryList.Append(item.release());
    }
    bool ignored = false;
    NotifyArchiveProgress(100, ignored);
    Modified = false;
}

void TBxGzipArchive::ExtractItemToStream(int, TStream& target) {
    TStream& s = Stream();
    s.SetPosition(0);
    bool mismatch = false;
    for (;;) {
        TBxGzipItem header;
        header.ReadGzipHeader(s);
        TBxDeflateHelper opts;
        const std::uint32_t crc = Inflate(s, target, &opts);
        std::uint8_t trailer[8];
        s.ReadBuffer(trailer, sizeof trailer);
        // The size is compared modulo 2^32, as the trailer stores it; for example, a 5 GiB member
        // stores 1 GiB.
        if (Le32(trailer) != crc || Le32(trailer + 4) != static_cast<std::uint32_t>(opts.UnpackedBytes))
            mismatch = true;
        // Another member follows only where its magic does; anything else after a member (zero
        // padding, for instance) is not data.
        std::uint8_t next[3];
        const std::int64_t at = s.Position();
        if (s.Read(next, 3) != 3 || !HasMagic(next)) break;
        s.SetPosition(at);
    }
    // This is raised only after every member is written, so target holds all the data even on a
    // mismatch.
    if (mismatch) throw EBxZipBadCRC();
}

void TBxGzipArchive::ExtractItemToFile(int, const std::u16string& target) { WriteItemFile(0, target, 0); }

}  // namespace hx
