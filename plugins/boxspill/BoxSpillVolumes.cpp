/*
 * Builds the numbered volume names of a split archive and lists those present on disk.
 */
#include "plugins/boxspill/BoxSpillVolumes.h"

#include "platform/files.h"
#include "plugins/boxspill/archive/BxSpanStream.h"
#include "toolkit/VellPack.h"

namespace hx {

std::u16string VolumeFileName(const std::u16string& archiveName, int number) {
    // ZeroPad gives at least two digits: 3 becomes .z03.
    return ChangeFileExt(archiveName, u".z" + ZeroPad(number, 2));
}

std::vector<std::u16string> FurtherVolumeFiles(const std::u16string& archiveName) {
    std::vector<std::u16string> volumes;
    for (int n = 1;; ++n) {
        std::u16string name = VolumeFileName(archiveName, n);
        // The search stops at the first missing number: with .z01 and .z03 present only .z01 is
        // returned, and with no .z01 the list is empty.
        if (!FileExists(name)) break;
        volumes.push_back(std::move(name));
    }
    return volumes;
}

}  // namespace hx
