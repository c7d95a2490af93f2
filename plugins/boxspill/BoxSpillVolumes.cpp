#include "plugins/boxspill/BoxSpillVolumes.h"

#include "platform/files.h"
#include "shared/VellPack.h"

namespace hx {

std::size_t FileExtensionStart(const std::u16string& fileName) {
    const auto dot = fileName.rfind(u'.');
    const auto sep = fileName.find_last_of(u"\\:");
    return dot != std::u16string::npos && (sep == std::u16string::npos || dot > sep) ? dot : std::u16string::npos;
}

std::u16string VolumeFileName(const std::u16string& archiveName, int number) {
    return archiveName.substr(0, FileExtensionStart(archiveName)) + u".z" + ZeroPad(number, 2);
}

std::vector<std::u16string> FurtherVolumeFiles(const std::u16string& archiveName) {
    std::vector<std::u16string> volumes;
    for (int n = 1;; ++n) {
        std::u16string name = VolumeFileName(archiveName, n);
        if (!FileExists(name)) break;
        volumes.push_back(std::move(name));
    }
    return volumes;
}

}  // namespace hx
