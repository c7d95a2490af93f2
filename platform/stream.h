// Byte streams: the abstract stream, a memory stream and a file stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace hx {

enum class SeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position; returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, SeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, SeekOrigin::soBeginning); }

    // Exactly count bytes or EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    // Copies count bytes from source (all of it from its start when count is 0); returns the count.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    const std::uint8_t* Memory() const { return data_.data(); }
    std::vector<std::uint8_t>& Bytes() { return data_; }
    void Clear();
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target);

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Open modes of a file stream.
enum class FileMode {
    fmCreate,         // create or truncate, read and write
    fmOpenRead,       // existing file, read only, others may read and write
    fmOpenWrite,      // existing file, write only
    fmOpenReadWrite,  // existing file, read and write
};

class FileHandle;
struct TFileIdentity;

// A new file of its own in Folder, named Prefix, up to four hex digits and ".TMP", that only its
// stream reads and writes and that is deleted when the stream closes it.
struct TNewTemporaryFile {
    std::u16string Folder;
    std::u16string Prefix;
};

// A file opened by its Windows-style path. Opening raises EFOpenError, creating EFCreateError.
class TFileStream : public TStream {
public:
    TFileStream(const std::u16string& fileName, FileMode mode);
    // EFCreateError when no such file can be made.
    explicit TFileStream(const TNewTemporaryFile& temporary);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t size) override;

    const std::u16string& FileName() const { return fileName_; }
    // Flushes the file's buffers to disk; false when the system refuses.
    bool Flush();

private:
    // Sets time and attributes through the handle (platform/fileinfo.h).
    friend std::uint32_t StampOpenFile(TFileStream& file, std::uint32_t dosDateTime, std::uint32_t attributes);
    // Tells which file it is through the handle (platform/file_identity.h).
    friend std::optional<TFileIdentity> IdentityOfOpenFile(TFileStream& file);
    std::u16string fileName_;
    std::unique_ptr<FileHandle> handle_;
    bool deleteOnClose_ = false;
};

}  // namespace hx
