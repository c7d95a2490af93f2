// Traditional decryption and the password protocol, against archives of Info-ZIP `zip -P` (its
// random header bytes replaced with fixed ones) and our own encrypted entries.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "plugins/boxspill/archive/BxCrypt.h"
#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/tests/zip_support.h"

namespace hx::test {
namespace {

// This is the password the crypt fixtures were built with; older-encrypted.zip uses "older"
// instead.
constexpr const char* kPassword = "secret";

TEST(ZipCrypt, EngineChecksTheHeaderAgainstTheTopByte) {
    // The header of plain.txt in crypt-stored.zip, checked as the extraction checks it.
    ZipRun run(ZipFixture("crypt-stored.zip"));
    run.Load();
    const TBxZipItem& item = run.Archive->ZipItemAt(0);
    ASSERT_TRUE(item.GetEncrypted());
    ASSERT_TRUE(item.GeneralPurposeBitFlag() & 8);  // a data descriptor: the time is the check
    // This yields the entry's check value and leaves the archive stream at the encryption header,
    // whose position is kept as start.
    const std::uint32_t check = SeekEncryptionHeader(run, "plain.txt");
    TStream& data = run.Archive->ArchiveData();
    const std::int64_t start = data.Position();

    // A password that differs only in case fails the header check. The failed check puts the
    // stream back where it was, so the right password can be tried from the same start.
    TBxDfDecryptStream wrong(data, "Secret", check);
    EXPECT_FALSE(wrong.IsValid());
    EXPECT_EQ(data.Position(), start);
    TBxDfDecryptStream right(data, kPassword, check);
    ASSERT_TRUE(right.IsValid());
    std::string plain(16, '\0');
    right.ReadBuffer(plain.data(), plain.size());
    EXPECT_EQ(plain, ReadAll(ZipFixture("plain.txt")).substr(0, 16));

    // Enciphering the deciphered header and data gives back the archive's bytes.
    std::uint8_t cipher[kBxCryptHeaderSize + 16], text[sizeof cipher];
    data.SetPosition(start);
    data.ReadBuffer(cipher, sizeof cipher);
    std::copy(std::begin(cipher), std::end(cipher), text);
    // Decode advances the key state, so Init runs again before Encode to restart the keys from the
    // password. Encoding the decoded bytes must then reproduce the cipher exactly.
    TBxZipKeys keys;
    keys.Init(kPassword);
    keys.Decode(text, sizeof text);
    keys.Init(kPassword);
    keys.Encode(text, sizeof text);
    EXPECT_TRUE(std::equal(std::begin(cipher), std::end(cipher), text));
}

// Each case is one extraction scenario: a preset password, the answers given in turn to requests
// (an empty one cancels), and the retry limit. It also holds the expected number of requests and
// the failure code.
struct ProtocolCase {
    const char* Name;
    const char* Archive;
    const char* Entry;
    std::string Preset;
    std::vector<std::string> Answers;
    int Retries;
    int Requests;  // password requests made
    int Code;      // 0: extracted
};

TEST(ZipCrypt, PasswordProtocol) {
    // Three retries allow at most three requests, and zero retries still allow one. Cancelling at
    // the first request gives 4, and at a later one gives 9. A wrong preset is tried without a
    // request. For the older methods an empty answer is tried as a password, and only two requests
    // are made.
    const ProtocolCase cases[] = {
        {"preset password, no request", "crypt-deflate.zip", "big.txt", kPassword, {}, 3, 0, 0},
        {"asked once", "crypt-deflate.zip", "big.txt", "", {kPassword}, 3, 1, 0},
        {"third answer is tried", "crypt-deflate.zip", "big.txt", "", {"a", "b", kPassword}, 3, 3, 0},
        {"retries used up", "crypt-deflate.zip", "big.txt", "", {"a", "b", "c", kPassword}, 3, 3, 4},
        {"cancel at the first request", "crypt-stored.zip", "plain.txt", "", {""}, 3, 1, 4},
        {"cancel at a later request", "crypt-stored.zip", "plain.txt", "", {"a", ""}, 3, 2, 9},
        {"no retries: one request", "crypt-stored.zip", "plain.txt", "", {"a", kPassword}, 0, 1, 4},
        {"wrong preset, then asked", "crypt-nodescriptor.zip", "plain.txt", "x", {kPassword}, 3, 1, 0},
        {"older method: empty answers are tried", "older-encrypted.zip", "shrink.txt", "", {"", "older"}, 3, 2, 0},
        {"older method: tries used up", "older-encrypted.zip", "implode.txt", "", {"a", "b", "older"}, 3, 2, 4},
    };
    for (const auto& c : cases) {
        ZipRun run(ZipFixture(c.Archive), "crypt");
        run.Load();
        const std::string right = c.Archive == std::string("older-encrypted.zip") ? "older" : kPassword;
        // Every answer and preset other than the right password is first shown to fail the header
        // check. That way no request count rests on a wrong answer passing it by chance.
        std::vector<std::string> wrong;
        for (const auto& answer : c.Answers)
            if (answer != right) wrong.push_back(answer);
        if (!c.Preset.empty() && c.Preset != right) wrong.push_back(c.Preset);
        ASSERT_TRUE(WrongAnswersFail(run, c.Entry, wrong)) << c.Name;
        run.Archive->Password = c.Preset;
        run.Archive->PasswordRetries = static_cast<std::uint8_t>(c.Retries);
        run.Answers = c.Answers;
        run.Archive->SetBaseDirectory(run.Dest);
        run.Archive->ExtractItem(run.Index(c.Entry));
        EXPECT_EQ(run.PasswordRequests, c.Requests) << c.Name;
        const Failure* f = run.FailureOf(c.Entry);
        EXPECT_EQ(f ? f->Code : 0, c.Code) << c.Name;
        EXPECT_EQ(FileExists(run.Out(c.Entry)), c.Code == 0) << c.Name;
    }
}

TEST(ZipCrypt, WrongPasswordThatPassesTheHeaderCheckFailsItsEntryAlone) {
    // The password is kept, so the entry fails without a second request: its garbage fails to
    // inflate (an error of the data, code 0), or fails the CRC like any other stored data (23,
    // and what was written stays). The entry after it is extracted.
    constexpr const char* kPassing = "lucky";  // PASSING_ANSWER of tests/boxspill/archives.py
    const struct {
        const char* Archive;
        const char* Entry;
        int Code;
        bool ExistingFileKept;
    } cases[] = {
        {"crypt-passing-deflated.zip", "deflated.txt", 0, true},
        {"crypt-passing-stored.zip", "stored.txt", 23, false},
    };
    const std::string plain = ReadAll(ZipFixture("plain.txt"));
    for (const auto& c : cases) {
        ZipRun run(ZipFixture(c.Archive), "passing");
        run.Load();
        ASSERT_TRUE(PassesHeaderCheck(run, c.Entry, kPassing)) << c.Archive << ": the fixture lost its purpose";
        const int tempBefore = TempFileCount();
        WriteAll(run.Out(c.Entry), "keep me");
        // The passing password is accepted at the first request and kept, so the right one is
        // never asked for.
        run.Answers = {kPassing, kPassword};
        run.ExtractAll();
        EXPECT_EQ(run.PasswordRequests, 1) << c.Archive;
        ASSERT_EQ(run.Failures.size(), 1u) << c.Archive;
        EXPECT_EQ(run.Failures[0].Name, c.Entry);
        EXPECT_EQ(run.Failures[0].Code, c.Code) << c.Archive;
        const std::string written = ReadAll(run.Out(c.Entry));
        if (c.ExistingFileKept) {
            EXPECT_EQ(written, "keep me") << c.Archive;
        } else {
            // Stored data is written out before the CRC check fails it, so the file has the plain
            // text's size but other content.
            EXPECT_EQ(written.size(), plain.size()) << c.Archive;
            EXPECT_NE(written, plain) << c.Archive;
        }
        EXPECT_EQ(ReadAll(run.Out("after.txt")), "after\n") << c.Archive;
        // Neither kind of failure may leave a temporary file behind.
        EXPECT_EQ(TempFileCount(), tempBefore) << c.Archive;
    }
}

TEST(ZipCrypt, AnAcceptedPasswordServesTheFollowingEntries) {
    ZipRun run(ZipFixture("crypt-nodescriptor.zip"));
    run.Load();
    // One accepted answer serves the whole archive: a single request covers both entries.
    run.Answers = {kPassword};
    run.ExtractAll();
    EXPECT_TRUE(run.Failures.empty());
    EXPECT_EQ(run.PasswordRequests, 1);
    EXPECT_EQ(ReadAll(run.Out("second.txt")), ReadAll(run.Out("plain.txt")));
}

TEST(ZipCrypt, EncryptedEntryTooShortForItsHeaderFails) {
    ZipRun run(ZipFixture("crypt-short.zip"));
    run.Load();
    run.Archive->Password = kPassword;
    run.ExtractAll();
    ASSERT_EQ(run.Failures.size(), 1u);
    // An entry whose data cannot hold the encryption header fails with 29 and writes no file, even
    // with the right password preset.
    EXPECT_EQ(run.Failures[0].Code, 29);
    EXPECT_FALSE(FileExists(run.Out("short.txt")));
}

}  // namespace
}  // namespace hx::test
