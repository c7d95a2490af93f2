// A gzip file: type detection, the load and the extraction of all members.
#include <cstdint>

#include "plugins/boxspill/archive/BxGzTyp.h"
#include "plugins/boxspill/archive/BxInflate.h"

namespace {

// Makes the base's ExtractItemToStream public here and inherits its constructors, so the harness
// can extract an item directly.
class FuzzGzip : public hx::TBxGzipArchive {
public:
    using hx::TBxGzipArchive::ExtractItemToStream;
    using hx::TBxGzipArchive::TBxGzipArchive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hx::TMemoryStream source;
    if (size) source.WriteBuffer(data, size);
    // Writing left the position at the end; detection must read from the first byte.
    source.SetPosition(0);
    try {
        // Detection errors are swallowed so the load still runs on input that detection rejects.
        hx::DetectGzip(source);
    } catch (const hx::Exception&) {
    }
    FuzzGzip gz(source, u"fuzz.gz");
    try {
        gz.LoadItems();
        // With no items there is no item 0 to read or extract.
        if (gz.Count() == 0) return 0;
        gz.ItemAt(0)->DosDateTime();
        hx::TMemoryStream out;
        gz.ExtractItemToStream(0, out);
    } catch (const hx::Exception&) {
    }
    return 0;
}
