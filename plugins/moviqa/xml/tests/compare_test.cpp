// Documents read by Python's ElementTree and by this library give the same names, attributes
// and texts where our rules agree with XML; what this library writes is well-formed for xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/files.h"
#include "xml_test_util.h"

namespace hx {
namespace {

std::string Escape(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x21 && c <= 0x7E && c != u'\\' && c != u'@' && c != u'#' && c != u'=') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

// Writes one line per element, depth first in document order: depth, name, " @name=value" for each
// attribute in stored order, then " #" and the text. Children follow one level deeper.
void Dump(const TXMLItem& item, int depth, std::string& out) {
    out += std::to_string(depth) + " " + Escape(item.Name());
    for (int i = 0; i < item.Params().Count(); ++i)
        out += " @" + Escape(item.Params().Names(i)) + "=" + Escape(item.Params().ValueFromIndex(i));
    out += " #" + Escape(item.Text()) + "\n";
    for (int i = 0; i < item.Count(); ++i) Dump(item.Items(i), depth + 1, out);
}

// Collects all standard output of a shell command. If the pipe can't open, the result is empty and
// the later comparison fails. A nonzero exit status is a test failure, but the output is still
// returned.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// Gives a path as UTF-8 without a drive prefix and with forward slashes, e.g. "C:\tmp\a.xml"
// becomes "/tmp/a.xml". Both the headers and the command lines use this form, so both dumps name
// files alike.
std::string NativePath(const std::u16string& path) {
    std::string native = ToUtf8(path);
    if (native.size() > 1 && native[1] == ':') native = native.substr(2);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

// ElementTree's view of the files, in the same form as Dump.
std::string TreesByElementTree(const std::vector<std::u16string>& files) {
    // The script's path comes from HX_SOURCE_DIR, so the test needs that variable set.
    std::string command = std::string("python3 ") + std::getenv("HX_SOURCE_DIR") + "/plugins/moviqa/xml/tests/et_dump.py";
    for (const auto& f : files) command += " " + NativePath(f);
    return RunCommand(command);
}

// Builds random XML from a seeded mt19937, so a seed gives the same documents on every run.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    enum class Place { Text, Attribute, Section };

    // A phrase of words and references that both readers decode alike: a ">" ends a tag for us
    // wherever it stands, and a CDATA section decodes references for us.
    std::string Phrase(Place place) {
        static const char* words[] = {"a", "Night", "caf\xC3\xA9", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xF0\x9F\x98\x80", "x1", "<", ">", "'"};
        static const char* refs[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#233;", "&#x41;", "&#x1F600;"};
        std::string out;
        // Each phrase has one to four items, separated by single blanks.
        const int n = 1 + random_() % 4;
        for (int i = 0; i < n; ++i) {
            if (i) out += ' ';
            // References stay out of CDATA sections, where this library decodes them.
            if (place != Place::Section && random_() % 3 == 0) {
                out += refs[random_() % std::size(refs)];
                continue;
            }
            std::string w = words[random_() % std::size(words)];
            // A raw "<" stays only in sections. A raw ">" stays out of attributes, since our
            // reader ends a tag at any ">".
            if (w == "<" && place != Place::Section) w = "&lt;";
            if (w == ">" && place == Place::Attribute) w = "&gt;";
            out += w;
        }
        return out;
    }

    std::string Element(int depth) {
        // Names like "e3" or "e3-x.y", so hyphen and dot in names are tried.
        const std::string name = "e" + std::to_string(random_() % 5) + (random_() % 2 ? "-x.y" : "");
        std::string out = "<" + name;
        const int attributes = random_() % 3;
        for (int i = 0; i < attributes; ++i)
            out += std::string(random_() % 2 ? " " : "\n    ") + "k" + std::to_string(i) + "=\"" + Phrase(Place::Attribute) + "\"";
        // Only depths 0 to 3 get children, up to three each, so a tree has at most five levels.
        const int children = depth < 4 ? random_() % 4 : 0;
        // Kind 0 without children gives an empty tag, kind 1 adds a phrase before any children,
        // and kind 2 without children adds a CDATA section holding a raw "<" and ">".
        const int kind = random_() % 4;
        if (children == 0 && kind == 0) return out + "/>";
        out += ">";
        if (kind == 1) out += Phrase(Place::Text);
        if (kind == 2 && children == 0) out += "<![CDATA[" + Phrase(Place::Section) + " < >]]>";
        for (int i = 0; i < children; ++i) {
            out += "\n" + std::string(depth * 2 + 2, ' ');
            // One child in five is preceded by a comment holding ">", which must not end the
            // comment for either reader.
            if (random_() % 5 == 0) out += "<!-- note > -->";
            out += Element(depth + 1);
        }
        if (children) out += "\n" + std::string(depth * 2, ' ');
        return out + "</" + name + ">";
    }

    // Gives out the engine so the second test draws its texts from the same sequence.
    std::mt19937& Random() { return random_; }

private:
    std::mt19937 random_;
};

class CompareFiles : public ::testing::Test {
protected:
    // Each file is recorded in files_, so TearDown deletes it and the external tools get the files
    // in the order their dumps were made.
    std::u16string File(int i) {
        const std::u16string name = TempPath() + u"vellxml-compare-" + Ascii(std::to_string(i)) + u".xml";
        files_.push_back(name);
        return name;
    }
    void TearDown() override {
        for (const auto& f : files_) RemoveFile(f);
    }
    std::vector<std::u16string> files_;
};

// 40 documents from seed 17 are written as UTF-8 bytes and read by TVellXML. Then all the files go
// to one Python run, and the joined dumps must match.
TEST_F(CompareFiles, ReadsWhatElementTreeReads) {
    Generator generator(17);
    std::string ours;
    for (int i = 0; i < 40; ++i) {
        const std::u16string file = File(i);
        const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + generator.Element(0) + "\n";
        TFileStream(file, FileMode::fmCreate).WriteBuffer(doc.data(), doc.size());
        TVellXML xml;
        xml.LoadFromFile(file);
        ours += "== " + NativePath(file) + "\n";
        Dump(xml.Root(), 0, ours);
    }
    const std::string theirs = TreesByElementTree(files_);
    EXPECT_EQ(ours, theirs);
}

// 20 trees are built in memory and saved as UTF-8, with CrLf alternating. xmllint, with its errors
// sent to the captured output, must print nothing, and ElementTree's view of the files must equal
// the dump of the trees as built.
TEST_F(CompareFiles, WritesWhatOthersRead) {
    Generator generator(23);
    const char16_t* pieces[] = {u"a", u"Z", u"<", u">", u"&", u"\"", u"'", u"é", u"ł", u"\U0001F600", u"&amp;"};
    auto text = [&] {
        // Each text starts with "t", so it is never empty or blank. The pieces include markup
        // characters and a literal "&amp;", which must come back as written.
        std::u16string t = u"t";
        const int n = generator.Random()() % 6;
        for (int i = 0; i < n; ++i) t += std::u16string(i % 2 ? u" " : u"") + pieces[generator.Random()() % std::size(pieces)];
        return t;
    };
    std::string ours;
    for (int i = 0; i < 20; ++i) {
        TVellXML xml;
        xml.SetEncodeType(u"UTF-8");
        xml.SetCrLfInAsString(i % 2);
        xml.Root().SetName(u"root");
        std::vector<TXMLItem*> nodes{&xml.Root()};
        for (int k = 0; k < 30; ++k) {
            // The parent is any node made so far, so the tree's shape varies. Every third node
            // gets attribute v.
            TXMLItem& child = nodes[generator.Random()() % nodes.size()]->AddItem(Ascii("n" + std::to_string(k)), u"");
            if (k % 3 == 0) child.Params().Add(u"v=" + text());
            nodes.push_back(&child);
        }
        for (TXMLItem* node : nodes)
            if (node->Count() == 0 && generator.Random()() % 2) node->SetText(text());
        const std::u16string file = File(i);
        xml.SaveToFile(file);
        ours += "== " + NativePath(file) + "\n";
        Dump(xml.Root(), 0, ours);
    }
    std::string lint = "xmllint --noout";
    for (const auto& f : files_) lint += " " + NativePath(f);
    EXPECT_EQ(RunCommand(lint + " 2>&1"), "");
    EXPECT_EQ(ours, TreesByElementTree(files_));
}

}  // namespace
}  // namespace hx
