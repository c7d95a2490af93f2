// Scratch folders for the fuzz targets that work on files.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hx::fuzz {

// A folder of this process below the temporary folder, emptied when taken (a process that died
// may have left it full) and removed with its holder. It is the first slot (NAME-1, NAME-2, ...)
// that no living process holds, so a lone run always works under the same path: the path is text
// the code under test compares and walks, and a name that changed from run to run (a process id)
// would change what the fuzzer tries. Processes side by side (-fork, -jobs) hold their slots by a
// lock that ends with them.
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& name) : Path(Take(name)) {}
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path Path;

private:
    static std::filesystem::path Take(const std::string& name) {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path();
        for (int slot = 1;; ++slot) {
            const fs::path folder = root / (name + "-" + std::to_string(slot));
            const std::string lock = folder.string() + ".lock";
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) throw std::system_error(errno, std::generic_category(), lock);
            // The descriptor stays open for the life of the process: it holds the lock.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fs::remove_all(folder);
                fs::create_directories(folder);
                return folder;
            }
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) throw std::system_error(error, std::generic_category(), lock);
        }
    }
};

}  // namespace hx::fuzz
