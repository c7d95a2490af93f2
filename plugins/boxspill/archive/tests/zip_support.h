// Helpers of the ZIP tests: fixture paths, an archive loaded with the extraction installed, and
// a record of what the archive reported.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace hx::test
