/*
 * Exercises the memory and file streams: short reads against the throwing ReadBuffer, seeking from
 * the end, the open and create errors, the position after resizing, and temporary files that
 * vanish with their stream.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace hx {
namespace {

std::u16string TempFileName(const char* name) { return TempPath() + Ascii(name); }

TEST(MemoryStream, ReadWriteSeek) {
    TMemoryStream s;
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(s.Size(), 5);
    s.SetPosition(1);
    char buf[4] = {};
    // Only four bytes remain after position 1 of five, so a read asking for ten returns four; at
    // the end Read returns zero, while ReadBuffer throws.
    EXPECT_EQ(s.Read(buf, 10), 4u);
    EXPECT_EQ(std::string(buf, 4), "ello");
    EXPECT_EQ(s.Read(buf, 1), 0u);
    EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
    // Size 5 minus 2 gives position 3.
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
        // The stream stands at its end after the read, yet all six bytes arrive, so a count of
        // zero copies the whole source.
        m.CopyFrom(f, 0);
        EXPECT_EQ(m.Size(), 6);
    }
    EXPECT_THROW(TFileStream(name + u".missing", FileMode::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(TempFileName("no-such-dir\\x.bin"), FileMode::fmCreate), EFCreateError);
    RemoveFile(name);
}

TEST(FileStream, SetSizeKeepsThePositionWithinTheFile) {
    const std::u16string name = TempFileName("hx_stream_size_test.bin");
    {
        TFileStream f(name, FileMode::fmCreate);
        f.WriteBuffer("abcdef", 6);
        // Shrinking below the position of 6 pulls it back to the new end, 3; growing afterwards
        // leaves position 1 where it was.
        f.SetSize(3);
        EXPECT_EQ(f.Size(), 3);
        EXPECT_EQ(f.Position(), 3);
        f.SetPosition(1);
        f.SetSize(10);
        EXPECT_EQ(f.Size(), 10);
        EXPECT_EQ(f.Position(), 1);
    }
    RemoveFile(name);
}

TEST(FileStream, TemporaryFileLivesAsLongAsItsStream) {
    const std::u16string folder = TempPath();
    std::u16string first, second;
    {
        TFileStream a(TNewTemporaryFile{folder, u"HXT"});
        TFileStream b(TNewTemporaryFile{folder, u"HXT"});
        first = a.FileName();
        second = b.FileName();
        EXPECT_NE(first, second);
        const std::u16string name = first.substr(folder.size());
        // The prefix and the .TMP suffix take seven units, so the length check allows one to four
        // units between them.
        EXPECT_TRUE(name.starts_with(u"HXT") && name.ends_with(u".TMP") && name.size() >= 8 && name.size() <= 11) << ToUtf8(name);
        EXPECT_TRUE(FileExists(first));
        a.WriteBuffer("abc", 3);
        a.SetPosition(0);
        char buf[3];
        a.ReadBuffer(buf, 3);
        EXPECT_EQ(std::string(buf, 3), "abc");
    }
    // Both files were removed when their streams were destroyed at the end of the block.
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(FileExists(second));
    EXPECT_THROW(TFileStream(TNewTemporaryFile{folder + u"no-such-dir", u"HXT"}), EFCreateError);
}

#ifndef _WIN32
// The native build serves the fuzz targets, where a temporary name drawn by chance would let two
// runs of the same input differ: the name is the first free one.
TEST(FileStream, NativeTemporaryNameIsTheFirstFree) {
    const std::u16string folder = TempPath();
    std::u16string first;
    {
        TFileStream a(TNewTemporaryFile{folder, u"HXN"});
        TFileStream b(TNewTemporaryFile{folder, u"HXN"});
        first = a.FileName();
        EXPECT_NE(b.FileName(), first);
    }
    // With both earlier files gone, the first free name is again the one a got.
    TFileStream again(TNewTemporaryFile{folder, u"HXN"});
    EXPECT_EQ(again.FileName(), first);
}
#endif

}  // namespace
}  // namespace hx
