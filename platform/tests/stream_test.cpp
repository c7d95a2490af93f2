#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/stream.h"
#include "platform/text.h"

namespace hx {
namespace {

std::u16string TempFileName(const char* name) {
#ifdef _WIN32
    const char* dir = std::getenv("TEMP");
    return FromUtf8(std::string(dir ? dir : ".") + "\\" + name);
#else
    return FromUtf8(std::string("/tmp/") + name);
#endif
}

TEST(MemoryStream, ReadWriteSeek) {
    TMemoryStream s;
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(s.Size(), 5);
    s.SetPosition(1);
    char buf[4] = {};
    EXPECT_EQ(s.Read(buf, 10), 4u);
    EXPECT_EQ(std::string(buf, 4), "ello");
    EXPECT_EQ(s.Read(buf, 1), 0u);
    EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
    s.Seek(-2, SeekOrigin::soEnd);
    EXPECT_EQ(s.Position(), 3);
}

TEST(FileStream, CreateReadAndErrors) {
    const std::u16string name = TempFileName("hx_stream_test.bin");
    {
        TFileStream f(name, FileMode::fmCreate);
        f.WriteBuffer("abcdef", 6);
        EXPECT_TRUE(f.Flush());
    }
    {
        TFileStream f(name, FileMode::fmOpenRead);
        EXPECT_EQ(f.Size(), 6);
        f.Seek(2, SeekOrigin::soBeginning);
        char buf[4];
        f.ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "cdef");
        TMemoryStream m;
        m.CopyFrom(f, 0);
        EXPECT_EQ(m.Size(), 6);
    }
    EXPECT_THROW(TFileStream(name + u".missing", FileMode::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(TempFileName("no-such-dir\\x.bin"), FileMode::fmCreate), EFCreateError);
    std::remove(ToUtf8(name).c_str());
}

}  // namespace
}  // namespace hx
