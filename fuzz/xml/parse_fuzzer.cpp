// Any bytes parse into a tree or raise a parse error; the windowed and the whole-stream parses
// agree whenever both succeed; what is written is parsed again (a long run in it may fail the
// window, so only a crash counts there).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/moviqa/xml/VellXML.h"

using namespace hx;

namespace {

bool Parse(const std::uint8_t* data, std::size_t size, bool large, std::string& written) {
    TVellXML xml;
    TMemoryStream stream;
    if (size) stream.WriteBuffer(data, size);
    stream.SetPosition(0);
    try {
        if (large) xml.LoadFromLargeStream(stream);
        else xml.LoadFromStream(stream);
    } catch (const EParserError&) {
        return false;
    }
    xml.Root().FindItem(u"a.b[x=1].c");
    xml.Root().LocateItem(u"p[q].r", true);
    // Indentation grows with depth, so deep documents would be written in quadratic size.
    xml.SetCrLfInAsString(false);
    TMemoryStream out;
    xml.SaveToStream(out);
    written.assign(reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
    return true;
}

void Check(const std::uint8_t* data, std::size_t size) {
    std::string window, whole;
    const bool windowOk = Parse(data, size, false, window);
    const bool wholeOk = Parse(data, size, true, whole);
    if (windowOk && wholeOk && window != whole) std::abort();
    if (windowOk) {
        std::string again;
        Parse(reinterpret_cast<const std::uint8_t*>(window.data()), window.size(), false, again);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(data, size);
    // Repeated past a few windows, so that refills fall into tags, texts and sections.
    if (size > 0 && size < 3 * TVellXMLTokenizer::WindowSize) {
        std::string repeated;
        while (repeated.size() < 3 * TVellXMLTokenizer::WindowSize) repeated.append(reinterpret_cast<const char*>(data), size);
        Check(reinterpret_cast<const std::uint8_t*>(repeated.data()), repeated.size());
    }
    return 0;
}
