/*
 * Stream helpers built only on the virtual Read, Write and Seek, plus the memory stream's byte
 * vector and position. ReadBuffer and WriteBuffer loop over partial transfers until the count is
 * done, and CopyFrom moves data through them in chunks. A memory stream's position may lie past
 * its end, and a write there grows the vector.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace hx {

std::int64_t TStream::Size() {
    const std::int64_t pos = Seek(0, SeekOrigin::soCurrent);
    const std::int64_t size = Seek(0, SeekOrigin::soEnd);
    Seek(pos, SeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const std::size_t n = Read(p, count);
        // A zero-byte read is the only sign of the end or of a failure, so without this throw the
        // loop would never finish.
        if (n == 0) throw EReadError(u"Stream read error");
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        const std::size_t n = Write(p, count);
        if (n == 0) throw EWriteError(u"Stream write error");
        p += n;
        count -= n;
    }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // A count of 0 rewinds the source and copies all of it. Any other count copies from the
    // source's current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The buffer holds min(count, 131072) bytes: a 5000-byte copy gets a 5000-byte buffer, and 1
    // MiB is copied in 8 chunks.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 17)));
    std::int64_t left = count;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    if (pos_ >= data_.size()) return 0;
    const std::size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    // Writing past the end grows the vector, and resize zero-fills any gap left by an earlier seek
    // beyond it.
    if (pos_ + count > data_.size()) data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::soCurrent) base = static_cast<std::int64_t>(pos_);
    if (origin == SeekOrigin::soEnd) base = static_cast<std::int64_t>(data_.size());
    const std::int64_t target = base + offset;
    // Only negative targets are refused. A position past the end is kept, and a Read from there
    // returns 0.
    if (target < 0) throw EStreamError(u"Invalid stream position");
    pos_ = static_cast<std::size_t>(target);
    return target;
}

void TMemoryStream::SetSize(std::int64_t size) {
    data_.resize(static_cast<std::size_t>(size));
    pos_ = std::min(pos_, data_.size());
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const std::int64_t size = source.Size();
    data_.resize(static_cast<std::size_t>(size));
    if (size > 0) source.ReadBuffer(data_.data(), data_.size());
    pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) {
    if (!data_.empty()) target.WriteBuffer(data_.data(), data_.size());
}

}  // namespace hx
