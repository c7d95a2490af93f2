// The older methods: streams from our own encoders (through the fixture archives), the legacy
// archives of an early DOS program, and hand-built streams that break the decoders' tables.
#include <gtest/gtest.h>

#include <initializer_list>

#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxOlderMethods.h"
#include "plugins/boxspill/archive/tests/zip_support.h"

namespace hx::test {
namespace {

// Bits least significant first, as the decoders read them.
class Bits {
public:
    Bits& Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (n_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (n_ % 8));
            ++n_;
        }
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int n_ = 0;
};

struct Decoded {
    std::uint32_t Crc = 0;
    std::string Out;
};

Decoded Decode(const std::vector<std::uint8_t>& input, int method, std::uint32_t size, int dictionary = 1, int trees = 2) {
    TMemoryStream source, target;
    source.WriteBuffer(input.data(), input.size());
    source.SetPosition(0);
    TBxUnzipHelper engine(source, nullptr, target);
    engine.CompressionMethod = static_cast<std::uint8_t>(method);
    engine.UnpackedSize = size;
    engine.PackedSize = static_cast<std::uint32_t>(input.size());
    engine.ImplodeDictionary = static_cast<std::uint8_t>(dictionary);
    engine.ImplodeTreeCount = static_cast<std::uint8_t>(trees);
    Decoded d;
    d.Crc = engine.Execute();
    d.Out.assign(reinterpret_cast<const char*>(target.Memory()), static_cast<std::size_t>(target.Size()));
    return d;
}

// The follower sets of unreduce, all empty: every byte then comes as 8 plain bits.
Bits NoFollowers() {
    Bits b;
    for (int i = 0; i < 256; ++i) b.Put(0, 6);
    return b;
}

TEST(ZipOlderMethods, OurEncodersRoundTripEveryVariant) {
    ZipRun run(ZipFixture("older.zip"), "older");
    run.Load();
    run.ExtractAll();
    EXPECT_TRUE(run.Failures.empty()) << run.Failures.front().Name << " " << run.Failures.front().Code;
    const std::string text = ReadAll(run.Out("shrink.txt"));
    EXPECT_EQ(text.size(), 70000u);
    for (const char* name : {"reduce1.txt", "reduce2.txt", "reduce3.txt", "reduce4.txt", "implode-8k-3.txt", "implode-4k-2.txt"})
        EXPECT_EQ(ReadAll(run.Out(name)), text) << name;
    EXPECT_EQ(ReadAll(run.Out("implode-8k-2.txt")), ReadAll(run.Out("implode-4k-3.txt")));
    EXPECT_EQ(ReadAll(run.Out("reduce-empty.txt")), "");
}

TEST(ZipOlderMethods, LegacyArchivesOfAnEarlyDosProgram) {
    const std::string dir = LegacyDir();
    if (dir.empty()) GTEST_SKIP() << "legacy-zip test data not present";
    for (const char* archive : {"HWSHRINK.ZIP", "HWREDUCE.ZIP", "HWIMPODE.ZIP"}) {
        ZipRun run(WinPath(dir + "/" + archive), "legacy");
        run.Load();
        run.ExtractAll();
        EXPECT_TRUE(run.Failures.empty()) << archive;
        for (const char* text : {"TESTDAT1.TXT", "TESTDAT2.TXT", "TESTDAT3.TXT"})
            EXPECT_EQ(ReadAll(run.Out(text)), ReadAll(WinPath(dir + "/" + text))) << archive << " " << text;
    }
}

TEST(ZipOlderMethods, ShrinkCodeSizeGrowsToThirteenBitsAndNoFurther) {
    // Four increases give 13-bit codes; a fifth breaks the table's limit.
    Bits ok;
    ok.Put('A', 9);
    int size = 9;
    for (int i = 0; i < 4; ++i, ++size) ok.Put(256, size).Put(1, size);
    ok.Put('B', 13);
    EXPECT_EQ(Decode(ok.Bytes(), 1, 2).Out, "AB");

    Bits wide = ok;
    wide.Put(256, 13).Put(1, 13).Put('C', 14);
    EXPECT_THROW(Decode(wide.Bytes(), 1, 3), EBxException);
}

TEST(ZipOlderMethods, ShrinkPartialClearFreesLeavesAndLoopsFail) {
    Bits b;
    // 257 = "ab", 258 = "ba", 259 = "abb", 260 = "baq"
    b.Put('a', 9).Put('b', 9).Put(257, 9).Put(258, 9).Put('q', 9);
    // 259 and 260 are the prefix of no other code and are freed; 257 and 258 stay.
    b.Put(256, 9).Put(2, 9);
    // The next definition takes the lowest freed code: 259 = "qa", then 260 = "abq".
    b.Put(257, 9).Put(259, 9).Put(260, 9);
    EXPECT_EQ(Decode(b.Bytes(), 1, 100).Out, "ab" "ab" "ba" "q" "ab" "qa" "abq");

    // Freed right after use, 257 is defined on itself: its chain loops and the entry fails.
    Bits loop;
    loop.Put('a', 9).Put('b', 9).Put(257, 9).Put(256, 9).Put(2, 9).Put('c', 9).Put(257, 9);
    EXPECT_THROW(Decode(loop.Bytes(), 1, 100), EBxException);
}

TEST(ZipOlderMethods, UnreduceEscapesAndMatchesBeforeTheStart) {
    // 144,0 is a literal 144; a match reaching before the start yields zero bytes.
    Bits b = NoFollowers();
    b.Put(144, 8).Put(0, 8);                       // literal 144
    b.Put(144, 8).Put(0x01, 8).Put(9, 8);          // factor 1: length 1+3, distance 10
    const Decoded d = Decode(b.Bytes(), 2, 5);
    EXPECT_EQ(d.Out, std::string("\x90\0\0\0\0", 5));

    Bits many = NoFollowers();
    std::vector<std::uint8_t> bytes = many.Bytes();
    bytes[0] = 33;  // the first follower count (of byte 255) above 32
    EXPECT_THROW(Decode(bytes, 5, 10), EBxException);
}

TEST(ZipOlderMethods, ExplodeTreeLongerThanItsTableFails) {
    // A length tree of 17 description bytes of 16 values each: 272 entries for 64 places.
    Bits b;
    b.Put(16, 8);
    for (int i = 0; i < 17; ++i) b.Put(0xF5, 8);
    EXPECT_THROW(Decode(b.Bytes(), 6, 10, 1, 2), EBxException);
}

TEST(ZipOlderMethods, InputEndingEarlyAndUnknownMethods) {
    // Compressed bytes announced that the source does not hold.
    TMemoryStream source, target;
    source.WriteBuffer("\x41", 1);
    source.SetPosition(0);
    TBxUnzipHelper engine(source, nullptr, target);
    engine.CompressionMethod = 1;
    engine.UnpackedSize = 100;
    engine.PackedSize = 5000;
    EXPECT_THROW(engine.Execute(), EBxReadError);

    EXPECT_THROW(Decode({1, 2, 3}, 7, 3), EBxZipInvalidMethod);
}

}  // namespace
}  // namespace hx::test
