// The ZIP reader works on files by full path: the fuzz input goes into a scratch file first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <zlib.h>

#include "fuzz/scratch.h"
#include "platform/posix/native_path.h"
#include "platform/stream.h"

namespace hx::fuzz {

// The input as a file in a scratch folder of this process, by its Windows-style path. The folder
// goes when the process ends.
inline std::u16string WriteScratch(const std::uint8_t* data, std::size_t size) {
    static const TScratchFolder folder("hx-zip-fuzz");
    static const std::string path = (folder.Path / "input.zip").string();
    // A new file each time: some file systems write a truncated file out to the device when it closes.
    std::remove(path.c_str());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return posix::WindowsPath(path);
}

// Takes whatever is written and keeps only its CRC-32.
class TSinkStream : public TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        crc_ = crc32_z(crc_, static_cast<const Bytef*>(buffer), count);
        size_ += static_cast<std::int64_t>(count);
        return count;
    }
    std::int64_t Seek(std::int64_t, SeekOrigin) override { return size_; }
    std::int64_t Size() override { return size_; }
    void SetSize(std::int64_t) override {}
    std::uint32_t Crc() const { return static_cast<std::uint32_t>(crc_); }

private:
    std::int64_t size_ = 0;
    uLong crc_ = crc32_z(0, nullptr, 0);
};

}  // namespace hx::fuzz
