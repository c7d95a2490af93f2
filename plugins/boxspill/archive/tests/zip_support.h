// Helpers of the ZIP tests: fixture paths, an archive loaded with the extraction installed, a
// record of what the archive reported, and the encryption header's check.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/boxspill/archive/BxCrypt.h"
#include "plugins/boxspill/archive/BxZipExtract.h"
#include "plugins/boxspill/archive/BxZipTyp.h"
#include "plugins/boxspill/archive/tests/test_support.h"

namespace hx::test {

inline std::u16string ZipFixture(const std::string& name) {
    return WinPath(BinaryDir() + "/plugins/boxspill/archive/zipfixtures/" + name);
}

// The legacy archives in the test-data folder outside the repository; empty when it is absent.
inline std::string LegacyDir() {
    const char* data = std::getenv("HX_TESTDATA_DIR");
    if (!data || !*data) return {};
    const std::string dir = std::string(data) + "/legacy-zip";
    return std::filesystem::is_directory(StdPath(WinPath(dir))) ? dir : std::string();
}

// The extraction's temporary files in the test's temporary folder.
inline int TempFileCount() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(StdPath(BxTempFolder())))
        if (e.path().filename().string().starts_with("VMS")) ++n;
    return n;
}

struct Failure {
    std::string Name;
    TBxErrorClass ErrorClass;
    std::int32_t Code;
};

// A loaded archive that extracts below its own fresh folder and records failures and progress.
struct ZipRun {
    explicit ZipRun(const std::u16string& archivePath, const std::string& tag = "zip") : Dest(FreshDir(tag)) {
        Archive = std::make_unique<TBxZipArchive>(archivePath);
        BxInstallZipExtraction(*Archive);
        Archive->ExtractOptions = {eoCreateDirs, eoRestorePath};
        Archive->OnProcessItemFailure = [this](TBxArchive&, TBxArchiveItem& item, TBxProcessType,
                                               TBxErrorClass errorClass, std::int32_t code) {
            Failures.push_back({ToUtf8(item.GetStoredName()), errorClass, code});
        };
        Archive->OnArchiveProgress = [this](TBxArchive&, std::uint8_t p, bool&) { LoadProgress.push_back(p); };
        Archive->OnNeedPassword = [this](std::string& answer) {
            ++PasswordRequests;
            answer = Answers.empty() ? std::string() : Answers.front();
            if (!Answers.empty()) Answers.erase(Answers.begin());
        };
    }
    void Load() { Archive->LoadItems(); }
    void ExtractAll() {
        Archive->SetBaseDirectory(Dest);
        Archive->ExtractByMask(u"*.*");
    }
    std::u16string Out(const std::string& rel) const { return Dest + u"\\" + FromUtf8(rel); }
    int Index(const std::string& name) const {
        for (int i = 0; i < Archive->Count(); ++i)
            if (ToUtf8(Archive->ItemAt(i)->GetStoredName()) == name) return i;
        return -1;
    }
    const Failure* FailureOf(const std::string& name) const {
        for (const auto& f : Failures)
            if (f.Name == name) return &f;
        return nullptr;
    }

    std::u16string Dest;
    std::unique_ptr<TBxZipArchive> Archive;
    std::vector<Failure> Failures;
    std::vector<int> LoadProgress;
    std::vector<std::string> Answers;
    int PasswordRequests = 0;
};

// Puts the archive's stream on the entry's encryption header and gives the value whose top byte
// the header must end with, as the extraction takes it: the time's when a data descriptor follows
// the data (the CRC is not known before it), the CRC's otherwise. Single volumes only.
inline std::uint32_t SeekEncryptionHeader(ZipRun& run, const std::string& entry) {
    const TBxZipItem& item = run.Archive->ZipItemAt(run.Index(entry));
    TStream& data = run.Archive->ArchiveData();
    data.SetPosition(item.RelativeOffset());
    TBxZipLocalFileHeader local;
    local.ReadFrom(data);
    return (local.GeneralPurposeBitFlag & 8) ? std::uint32_t(local.LastModTime) << 16 : item.GetCrc();
}

// The keys alone, since the older methods try an empty password as well.
inline bool PassesHeaderCheck(ZipRun& run, const std::string& entry, const std::string& password) {
    const std::uint32_t check = SeekEncryptionHeader(run, entry);
    std::uint8_t header[kBxCryptHeaderSize];
    run.Archive->ArchiveData().ReadBuffer(header, sizeof header);
    TBxZipKeys keys;
    keys.Init(password);
    keys.Decode(header, sizeof header);
    return header[kBxCryptHeaderSize - 1] == static_cast<std::uint8_t>(check >> 24);
}

// A wrong password passes the header's one-byte check with a chance of 1 in 256, and then
// deciphers the entry into garbage: a test that answers wrongly makes sure first that each of
// its wrong answers fails on the fixture's bytes.
inline ::testing::AssertionResult WrongAnswersFail(ZipRun& run, const std::string& entry,
                                                   const std::vector<std::string>& answers) {
    for (const auto& answer : answers)
        if (PassesHeaderCheck(run, entry, answer))
            return ::testing::AssertionFailure() << "the wrong answer \"" << answer << "\" passes the encryption header's check of "
                                                 << entry << ": the fixture needs other header bytes";
    return ::testing::AssertionSuccess();
}

}  // namespace hx::test
