// Reads and writes a generated ~30 MB answer of a movie web service with the XML library and
// parses the same bytes with expat's event parser, side by side in one run.
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "platform/text.h"
#include "plugins/moviqa/xml/VellXML.h"

using namespace hx;

namespace {

std::string Answer(std::size_t size) {
    std::mt19937 random(1);
    const char* words[] = {"the", "night", "Fox", "returns", "über", "café", "Łódź", "&amp;", "river", "&quot;x&quot;",
                           "ninja", "año", "&#233;t&#xE9;", "crew", "storm", "light"};
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + words[random() % std::size(words)];
        return s;
    };
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer>\n"
                      "  <query terms=\"night\"/>\n  <total>100000</total>\n  <movies>\n";
    for (int id = 1; doc.size() < size; ++id) {
        const std::string n = std::to_string(id);
        doc += "    <movie>\n      <score>" + std::to_string(random() % 100) + "</score>\n      <popularity>3</popularity>\n"
               "      <translated>true</translated>\n      <adult>false</adult>\n      <language>en</language>\n"
               "      <original_name>" + sentence(3) + "</original_name>\n      <name>" + sentence(3) + "</name>\n"
               "      <alternative_name>" + sentence(2) + "</alternative_name>\n      <type>movie</type>\n"
               "      <id>" + n + "</id>\n      <ref_id>r" + n + "</ref_id>\n"
               "      <url>http://service.example/movie/" + n + "</url>\n      <votes>12</votes>\n      <rating>7.5</rating>\n"
               "      <certification>PG-13</certification>\n      <overview>" + sentence(60) + "</overview>\n"
               "      <released>2010-07-16</released>\n      <images>\n";
        for (const char* size : {"original", "mid", "cover", "thumb"})
            doc += std::string("        <image type=\"poster\" url=\"http://images.example/posters/") + n + "/" + size +
                   ".jpg\" size=\"" + size + "\" width=\"500\" height=\"740\" id=\"4bc" + n + "\"/>\n";
        doc += "      </images>\n      <version>" + std::to_string(random() % 500) + "</version>\n"
               "      <last_modified_at>2011-03-01 10:00:00</last_modified_at>\n    </movie>\n";
    }
    return doc + "  </movies>\n</answer>\n";
}

// The best of a few runs.
template <class F>
double SecondsOf(F&& f, int runs = 3) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct Counts {
    long elements = 0, attributes = 0, textBytes = 0;
};

void ExpatParse(const std::string& bytes, Counts& counts) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** attributes) {
            auto* c = static_cast<Counts*>(data);
            ++c->elements;
            for (; *attributes; attributes += 2) ++c->attributes;
        },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char*, int len) { static_cast<Counts*>(data)->textBytes += len; });
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) != XML_STATUS_OK)
        std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
    XML_ParserFree(parser);
}

void Line(const char* name, double ours, const char* anchor, double theirs) {
    std::printf("%s: ours %.1f MB/s, %s %.1f MB/s, ratio %.2f\n", name, ours, anchor, theirs, ours / theirs);
}

}  // namespace

int main() {
    const std::string bytes = Answer(30u << 20);
    const double mb = bytes.size() / 1e6;
    TMemoryStream input;
    input.WriteBuffer(bytes.data(), bytes.size());

    // Each round reads into a fresh document; taking the tree down is not part of reading.
    long nodes = 0;
    double read = 1e9;
    for (int i = 0; i < 3; ++i) {
        TVellXML xml;
        input.SetPosition(0);
        read = std::min(read, SecondsOf([&] { xml.LoadFromStream(input); }, 1));
        nodes = xml.Root().FindItem(u"movies")->Count();
    }
    Counts counts;
    const double expat = SecondsOf([&] { ExpatParse(bytes, counts); });
    std::printf("document: %.1f MB, %ld movies, %ld elements\n", mb, nodes, counts.elements / 3);
    Line("read (tokenizer and tree)", mb / read, "expat", mb / expat);

    TVellXML xml;
    input.SetPosition(0);
    xml.LoadFromStream(input);
    // The output stream has its room beforehand, as the input stream had its bytes.
    std::size_t written = 0;
    TMemoryStream output;
    output.SetSize(2 * static_cast<std::int64_t>(bytes.size()));
    const double write = SecondsOf([&] {
        output.SetPosition(0);
        xml.SaveToStream(output);
        written = static_cast<std::size_t>(output.Position());
    });
    Line("write", written / 1e6 / write, "read", mb / read);

    // 1 MB of distinct numeric references, decimal and hexadecimal.
    std::string references;
    for (unsigned c = 0x20; references.size() < 1000000 && c < 0xFFFE; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        references += "&#" + std::to_string(c) + ";";
        char hex[16];
        std::snprintf(hex, sizeof hex, "&#x%X;", c);
        references += hex;
    }
    const std::u16string text = FromUtf8(references);
    std::size_t decoded = 0;
    const double unescape = SecondsOf([&] { decoded = UnescapeXMLText(text).size(); });
    const std::string wrapped = "<a>" + references + "</a>";
    const double expatReferences = SecondsOf([&] { ExpatParse(wrapped, counts); });
    std::printf("references: %.2f MB, %zu characters, %.3f s\n", references.size() / 1e6, decoded, unescape);
    Line("unescape references", references.size() / 1e6 / unescape, "expat", references.size() / 1e6 / expatReferences);
    return 0;
}
