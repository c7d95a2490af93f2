// A tar file: detection, the load and every listed entry copied out.
#include <cstdint>

#include "plugins/boxspill/archive/BxTarTyp.h"

namespace {

class FuzzTar : public hx::TBxTarArchive {
public:
    using hx::TBxTarArchive::ExtractItemToStream;
    using hx::TBxTarArchive::TBxTarArchive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hx::TMemoryStream source;
    if (size) source.WriteBuffer(data, size);
    source.SetPosition(0);
    hx::DetectTar(source);
    FuzzTar tar(source, u"fuzz.tar");
    try {
        tar.LoadItems();
    } catch (const hx::Exception&) {
        return 0;
    }
    for (int i = 0; i < tar.Count(); ++i) {
        tar.ItemAt(i)->DosDateTime();
        tar.ItemAt(i)->GetAttributes();
        hx::TMemoryStream out;
        try {
            tar.ExtractItemToStream(i, out);
        } catch (const hx::EReadError&) {
        }
    }
    return 0;
}
