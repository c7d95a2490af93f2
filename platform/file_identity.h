// Which file a name or an open file stands for, whatever the name: a second path to a file, a
// hard link or the handle it was opened through all give the same identity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hx {

class TFileStream;

struct TFileIdentity {
    std::uint64_t Volume = 0;  // the volume's serial number on Windows, the device natively
    std::uint64_t Index = 0;   // the file's index on its volume, the inode natively
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of a file through its open stream; none when the system cannot tell.
std::optional<TFileIdentity> IdentityOfOpenFile(TFileStream& file);
// The identity of the file or folder at path; none when nothing is there or it cannot be asked.
std::optional<TFileIdentity> IdentityOfFile(const std::u16string& path);

}  // namespace hx
