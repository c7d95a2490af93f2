// Extracting archives with our reader side by side with the usual command-line tools on the same
// archive into an empty folder: a mix of large and small files, many small source files, many
// tiny ZIP entries (against `unzip -o`) and many tiny tar entries (against `tar -xf`). The data
// and the archives are made at run time in a scratch folder and removed afterwards. Rounds
// alternate which side goes first; each line gives the medians.
//   zip_bench [--quick] [mixed|sources|tinyzip|tinytar]...
//   (--quick: small inputs and one round, to check that it still runs; named cases only, if any)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/text.h"
#include "plugins/boxspill/archive/BxTarTyp.h"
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

void Write(const fs::path& file, const std::string& data) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << data;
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

// Built by appending: gcc 12 warns falsely about a literal prefixed to a temporary string.
std::string Quoted(const fs::path& p) {
    std::string q(1, '\'');
    q += p.string();
    q += '\'';
    return q;
}

std::string Numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// File count and byte total below a folder: both sides must have written the same.
std::pair<std::size_t, std::uintmax_t> Tally(const fs::path& root) {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            ++files;
            bytes += e.file_size();
        }
    return {files, bytes};
}

// Extracts every entry below out with folders and paths, the way the plug-in does.
void ExtractWithOurs(hx::TBxArchive& archive, const fs::path& out) {
    int failures = 0;
    archive.ExtractOptions = {hx::eoCreateDirs, hx::eoRestorePath};
    archive.OnProcessItemFailure = [&](hx::TBxArchive&, hx::TBxArchiveItem&, hx::TBxProcessType, hx::TBxErrorClass,
                                       std::int32_t) { ++failures; };
    archive.LoadItems();
    archive.SetBaseDirectory(WinPath(out));
    archive.ExtractByMask(u"*.*");
    if (failures) {
        std::fprintf(stderr, "%d entries failed\n", failures);
        std::exit(1);
    }
}

void OursZip(const fs::path& archive, const fs::path& out) {
    hx::TBxZipArchive zip(WinPath(archive));
    hx::BxInstallZipExtraction(zip);
    ExtractWithOurs(zip, out);
}

void OursTar(const fs::path& archive, const fs::path& out) {
    hx::TBxTarArchive tar(WinPath(archive));
    ExtractWithOurs(tar, out);
}

struct Case {
    std::string Name;
    fs::path Archive;
    std::function<void(const fs::path& archive, const fs::path& out)> Ours;
    std::string AnchorName;
    std::function<std::string(const fs::path& archive, const fs::path& out)> AnchorCommand;
};

void Measure(const Case& c, const fs::path& scratch, int rounds) {
    std::vector<double> ours, anchor;
    for (int round = 0; round < rounds; ++round) {
        const fs::path outOurs = scratch / "ours", outAnchor = scratch / "anchor";
        fs::create_directories(outOurs);
        fs::create_directories(outAnchor);
        auto runOurs = [&] { ours.push_back(Seconds([&] { c.Ours(c.Archive, outOurs); })); };
        auto runAnchor = [&] { anchor.push_back(Seconds([&] { Run(c.AnchorCommand(c.Archive, outAnchor)); })); };
        if (round % 2) {
            runOurs();
            runAnchor();
        } else {
            runAnchor();
            runOurs();
        }
        if (round == 0 && Tally(outOurs) != Tally(outAnchor)) {
            std::fprintf(stderr, "%s: the two sides extracted different files\n", c.Name.c_str());
            std::exit(1);
        }
        fs::remove_all(outOurs);
        fs::remove_all(outAnchor);
    }
    const double o = Median(ours), a = Median(anchor);
    std::printf("%s: ours %.3f s, %s %.3f s, ratio %.2f\n", c.Name.c_str(), o, c.AnchorName.c_str(), a, o / a);
    std::fflush(stdout);
}

std::string UnzipCommand(const fs::path& archive, const fs::path& out) {
    return "unzip -o -q " + Quoted(archive) + " -d " + Quoted(out);
}

std::string TarCommand(const fs::path& archive, const fs::path& out) {
    return "tar -xf " + Quoted(archive) + " -C " + Quoted(out);
}

void ZipFolder(const fs::path& folder, const fs::path& archive) {
    Run("cd " + Quoted(folder) + " && zip -q -r -6 " + Quoted(archive) + " .");
}

// The mix: four large text files and many small ones, most bytes in the large ones.
Case Mixed(const fs::path& root, bool quick) {
    const fs::path data = root / "mixed";
    std::mt19937 rnd(42);
    std::uint64_t total = 0;
    const int large = quick ? 1 : 4, small = quick ? 100 : 3000;
    for (int i = 0; i < large; ++i) {
        const std::string big = Words(quick ? (1u << 20) : (64u << 20), rnd);
        Write(data / ("large" + std::to_string(i) + ".txt"), big);
        total += big.size();
    }
    for (int i = 0; i < small; ++i) {
        const std::string text = Words(1000 + rnd() % 40000, rnd);
        Write(data / "small" / ("file" + std::to_string(i) + ".txt"), text);
        total += text.size();
    }
    ZipFolder(data, root / "mixed.zip");
    fs::remove_all(data);
    char name[128];
    std::snprintf(name, sizeof name, "zip extract (%.0f MB out, %d entries)", static_cast<double>(total) / 1e6,
                  large + small + 1);
    return {name, root / "mixed.zip", OursZip, "unzip -o", UnzipCommand};
}

// Real source files (the system's C and C++ headers and sources), repeated under new names
// when there are fewer than asked, spread over 100 folders.
Case SourceTree(const fs::path& root, bool quick) {
    std::vector<fs::path> sources;
    for (const char* top : {"/usr/include", "/usr/src"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& p = it->path();
            const std::string ext = p.extension().string();
            if (it->is_regular_file() && !it->is_symlink() && it->file_size() <= 44 * 1024 &&
                (ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".cpp"))
                sources.push_back(p);
        }
    }
    if (sources.empty()) {
        std::fprintf(stderr, "no source files found\n");
        std::exit(1);
    }
    std::sort(sources.begin(), sources.end());
    const int count = quick ? 200 : 20000;
    const fs::path data = root / "sources";
    std::uintmax_t total = 0;
    for (int i = 0; i < count; ++i) {
        const fs::path& from = sources[static_cast<std::size_t>(i) % sources.size()];
        const fs::path to = data / ("dir" + std::to_string(i % 100)) / (std::to_string(i) + "-" + from.filename().string());
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
        total += fs::file_size(to);
    }
    ZipFolder(data, root / "sources.zip");
    fs::remove_all(data);
    char name[128];
    std::snprintf(name, sizeof name, "zip %d source files (%.1f KB average, 100 folders)", count,
                  static_cast<double>(total) / count / 1000);
    return {name, root / "sources.zip", OursZip, "unzip -o", UnzipCommand};
}

// Tiny entries, a few bytes each, in 100 folders: what is left is the cost per entry.
fs::path TinyTree(const fs::path& root, const std::string& tag, int count) {
    const fs::path data = root / tag;
    for (int i = 0; i < 100 && i < count; ++i) fs::create_directories(data / Numbered("d", i));
    for (int i = 0; i < count; ++i)
        std::ofstream(data / Numbered("d", i % 100) / (Numbered("e", i) += ".txt"), std::ios::binary)
            << "entry " << i << '\n';
    return data;
}

Case TinyZip(const fs::path& root, bool quick) {
    // 100 folder entries and the files fill the 16-bit entry count.
    const int files = quick ? 400 : 65535 - 100;
    const fs::path data = TinyTree(root, "tinyzip", files);
    ZipFolder(data, root / "tiny.zip");
    fs::remove_all(data);
    return {"zip " + std::to_string(files + 100) + " tiny entries", root / "tiny.zip", OursZip, "unzip -o",
            UnzipCommand};
}

Case TinyTar(const fs::path& root, bool quick) {
    const int files = quick ? 1000 : 100000;
    const fs::path data = TinyTree(root, "tinytar", files);
    Run("cd " + Quoted(data) + " && tar -cf " + Quoted(root / "tiny.tar") + " .");
    fs::remove_all(data);
    return {"tar " + std::to_string(files) + " tiny entries", root / "tiny.tar", OursTar, "tar -xf", TarCommand};
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            only.emplace_back(argv[i]);
    }
    const fs::path root = fs::temp_directory_path() / ("hx-zip-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const int rounds = quick ? 1 : 5;
    const std::pair<const char*, Case (*)(const fs::path&, bool)> cases[] = {
        {"mixed", Mixed}, {"sources", SourceTree}, {"tinyzip", TinyZip}, {"tinytar", TinyTar}};
    for (const auto& [key, make] : cases)
        if (only.empty() || std::find(only.begin(), only.end(), key) != only.end()) Measure(make(root, quick), root, rounds);
    fs::remove_all(root);
    return 0;
}
