// Extracting a large deflated archive (large entries and many small ones) with our reader, side
// by side with `unzip -o` on the same archive into an empty folder. The data and the archive are
// made at run time in a scratch folder and removed afterwards.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/text.h"
#include "plugins/boxspill/archive/BxZipExtract.h"

namespace fs = std::filesystem;

namespace {

std::u16string WinPath(const fs::path& p) {
    std::u16string w = u"Z:" + hx::FromUtf8(p.string());
    for (char16_t& c : w)
        if (c == u'/') c = u'\\';
    return w;
}

// Text of words drawn from a skewed vocabulary: compresses about 3:1, like ordinary documents.
std::string Words(std::size_t n, std::mt19937& rnd) {
    static const char* vocab[] = {"archive", "volume", "entry", "the", "of", "and", "header", "data",
                                  "catalogue", "film", "description", "picture", "record", "a", "to"};
    std::geometric_distribution<int> pick(0.25);
    std::uniform_int_distribution<int> digit(0, 9999);
    std::string s;
    s.reserve(n + 32);
    while (s.size() < n) {
        const int w = pick(rnd);
        if (w < 15)
            s += vocab[w];
        else
            s += std::to_string(digit(rnd));
        s += (rnd() % 12 == 0) ? '\n' : ' ';
    }
    s.resize(n);
    return s;
}

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("hx-zip-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "data" / "small");
    std::mt19937 rnd(42);
    std::uint64_t total = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string big = Words(64u << 20, rnd);
        std::ofstream(root / "data" / ("large" + std::to_string(i) + ".txt"), std::ios::binary) << big;
        total += big.size();
    }
    for (int i = 0; i < 3000; ++i) {
        const std::string small = Words(1000 + rnd() % 40000, rnd);
        std::ofstream(root / "data" / "small" / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << small;
        total += small.size();
    }
    const fs::path archive = root / "bench.zip";
    Run("cd '" + (root / "data").string() + "' && zip -q -r -6 '" + archive.string() + "' .");

    double bestOurs = 1e9, bestUnzip = 1e9;
    for (int round = 0; round < 2; ++round) {
        const fs::path outUnzip = root / ("unzip" + std::to_string(round));
        const fs::path outOurs = root / ("ours" + std::to_string(round));
        fs::create_directories(outUnzip);
        fs::create_directories(outOurs);
        bestUnzip = std::min(bestUnzip, Seconds([&] {
            Run("unzip -o -q '" + archive.string() + "' -d '" + outUnzip.string() + "'");
        }));
        int failures = 0;
        bestOurs = std::min(bestOurs, Seconds([&] {
            hx::TBxZipArchive zip(WinPath(archive));
            hx::BxInstallZipExtraction(zip);
            zip.ExtractOptions = {hx::eoCreateDirs, hx::eoRestorePath};
            zip.OnProcessItemFailure = [&](hx::TBxArchive&, hx::TBxArchiveItem&, hx::TBxProcessType,
                                           hx::TBxErrorClass, std::int32_t) { ++failures; };
            zip.LoadItems();
            zip.SetBaseDirectory(WinPath(outOurs));
            zip.ExtractByMask(u"*.*");
        }));
        if (failures) {
            std::fprintf(stderr, "%d entries failed\n", failures);
            return 1;
        }
        fs::remove_all(outUnzip);
        fs::remove_all(outOurs);
    }
    const double mb = static_cast<double>(total) / 1e6;
    std::printf("zip extract (%.0f MB out, 3004 entries): ours %.2f s, unzip -o %.2f s, ratio %.2f (%.0f MB/s vs %.0f MB/s)\n",
                mb, bestOurs, bestUnzip, bestOurs / bestUnzip, mb / bestOurs, mb / bestUnzip);
    fs::remove_all(root);
    return 0;
}
