// The ZIP reader works on files by full path: the fuzz input goes into a scratch file first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "platform/stream.h"
#include "platform/text.h"

namespace hx::fuzz {

// A scratch file of this process, in memory where the system offers a folder for it, as a
// Windows-style path. It goes when the process ends.
inline std::u16string WriteScratch(const std::uint8_t* data, std::size_t size) {
    static const struct TScratchFile {
        ~TScratchFile() { std::remove(Path.c_str()); }
        std::string Path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/hx-zip-fuzz-" +
                           std::to_string(::getpid()) + ".zip";
    } scratch;
    const std::string& path = scratch.Path;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::u16string win = u"Z:" + FromUtf8(path);
    for (char16_t& c : win)
        if (c == u'/') c = u'\\';
    return win;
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
