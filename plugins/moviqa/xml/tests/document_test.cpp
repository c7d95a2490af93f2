/*
 * Tests TVellXML as a whole document: the exact bytes it writes (declaration, indentation,
 * line-break mode, escaping, stylesheet line, byte order mark), the callbacks around load, clear
 * and save, file errors, the second parse for long text runs, and random trees sent through UTF-8
 * and ISO8859-2 and read back. Saved and LoadBytes turn a document into bytes and back.
 * DocumentFiles gives each test a temp file named after that test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/files.h"
#include "xml_test_util.h"

namespace hx {
namespace {

using xmltest::LoadBytes;
using xmltest::Saved;
using xmltest::U;

// A new document writes this declaration, ISO8859-2 with CRLF, at the start of every expected
// output below.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"ISO8859-2\" ?>\r\n";

// With CrLf on, each tag is indented two blanks per level, starting at two, and its line ends in
// CRLF. An element's text follows its opening tag's line break and comes before the children. With
// CrLf off the line breaks go but the indentation stays. Saving leaves Changed false.
TEST(Document, WorkedLayout) {
    TVellXML xml;
    TXMLItem& a = xml.Root();
    a.SetName(u"a");
    a.SetText(u"t");
    a.AddItem(u"b", u"x");
    a.AddItem(u"c", u"");
    EXPECT_EQ(Saved(xml), Declaration + "  <a>\r\nt    <b>x</b>\r\n    <c/>\r\n  </a>\r\n");
    EXPECT_FALSE(xml.Changed);
    xml.SetCrLfInAsString(false);
    EXPECT_EQ(Saved(xml), Declaration + "  <a>t  <b>x</b>  <c/>  </a>");
}

TEST(Document, WritesTextsAndAttributes) {
    TVellXML xml;
    TXMLItem& r = xml.Root();
    r.SetName(u"r");
    // The second "v" is written with the first value. A leading blank becomes "&#32;", the quote
    // "&quot;", "<" "&lt;", and "ą" the ISO8859-2 byte 0xB1.
    r.Params().Add(u"v= a\"<ą");
    r.Params().Add(u"v=second");
    r.AddItem(u"blank", u"   ");
    r.AddItem(u"cdata", u"1 < 2").SetIsCData(true);
    // The embedded NUL comes out as "&#xFFFD;". The "€" has no byte in ISO8859-2 and is written as
    // a blank.
    r.AddItem(u"nul", std::u16string(u"a\0b", 3));
    r.AddItem(u"outside", u"\u20AC");
    xml.StyleSheet = u"style.xsl";
    EXPECT_EQ(Saved(xml), Declaration +
                              "<?xml-stylesheet type=\"text/xsl\" href=\"style.xsl\"?>\r\n"
                              "  <r v=\"&#32;a&quot;&lt;\xB1\" v=\"&#32;a&quot;&lt;\xB1\">\r\n"
                              "    <blank>&#32;&#32;&#32;</blank>\r\n"
                              "    <cdata><![CDATA[1 &lt; 2]]></cdata>\r\n"
                              "    <nul>a&#xFFFD;b</nul>\r\n"
                              "    <outside/>\r\n"                       // a blank is all that is left
                              "  </r>\r\n");
    // A stylesheet of blanks alone writes no stylesheet line.
    xml.StyleSheet = u"  ";
    EXPECT_EQ(Saved(xml).find("stylesheet"), std::string::npos);
}

// A name given twice is written with its first value, however many attributes the tag has.
TEST(Document, RepeatedAttributeNamesWriteTheFirstValue) {
    // Both 3 and 40 are tried, so a small and a large attribute list give the same result. "N1"
    // differs from "n1" only by case and is written with n1's value "1"; the empty name from "=x"
    // is written with an empty value.
    for (const int count : {3, 40}) {
        TVellXML xml;
        TXMLItem& r = xml.Root();
        r.SetName(u"r");
        std::string expected = "  <r";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            r.Params().Add(U("n" + n + "=" + n));
            expected += " n" + n + "=\"" + n + "\"";
        }
        r.Params().Add(u"N1=late");
        r.Params().Add(u"=x");
        expected += " N1=\"1\" =\"\"/>\r\n";
        EXPECT_EQ(Saved(xml), Declaration + expected) << count;
    }
}

// Setting "utf-8" by hand gives code UTF-8 but no byte order mark. Loading a document that
// declares "utf-8" stores the name as "UTF-8", and from then on a mark is written before the
// declaration.
TEST(Document, ByteOrderMarkOnlyForTheExactName) {
    TVellXML xml;
    xml.Root().SetName(u"a");
    xml.SetEncodeType(u"utf-8");
    EXPECT_EQ(xml.EncodeCode(), CodeUTF8);
    EXPECT_EQ(Saved(xml).substr(0, 5), "<?xml");
    LoadBytes(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA9</a>");
    EXPECT_EQ(xml.EncodeType(), u"UTF-8");
    EXPECT_EQ(Saved(xml), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n  <a>\xC3\xA9</a>\r\n");
}

// A 9000-character text run makes the first parse give up, and a second one runs over the whole
// stream. So BeforeLoad fires twice, OnLoaded once, and the text still arrives whole.
TEST(Document, FallsBackToTheWholeStream) {
    TVellXML xml;
    int before = 0, loaded = 0, changes = 0;
    xml.BeforeLoad = [&](TVellXML&, bool&) { ++before; };
    xml.OnLoaded = [&](TVellXML&) { ++loaded; };
    xml.XMLItemChanged = [&](TVellXML&, TXMLItem&) { ++changes; };
    const std::string run(9000, 'x');
    xml.LoadFromString(U("<a><b>" + run + "</b></a>"));
    EXPECT_EQ(xml.Root().Items(0).Text().size(), run.size());
    EXPECT_EQ(before, 2);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(changes, 1);  // the root's name emptied between the parses
    EXPECT_TRUE(xml.Changed);
}

// BeforeClear's flag decides. A refusal leaves the tree as loaded and fires no OnCleared.
TEST(Document, ClearAsksFirst) {
    TVellXML xml;
    LoadBytes(xml, "<a><b/></a>");
    bool allow = false;
    int cleared = 0;
    xml.BeforeClear = [&](TVellXML&, bool& a) { a = allow; };
    xml.OnCleared = [&](TVellXML&) { ++cleared; };
    xml.Clear();
    EXPECT_EQ(xml.Root().Count(), 1);
    allow = true;
    xml.Clear();
    EXPECT_EQ(xml.Root().Count(), 0);
    EXPECT_EQ(cleared, 1);
}

class DocumentFiles : public ::testing::Test {
protected:
    // The file is removed first, so nothing left by an earlier run is read.
    void SetUp() override {
        path_ = TempPath() + u"vellxml-" + Ascii(::testing::UnitTest::GetInstance()->current_test_info()->name()) + u".xml";
        RemoveFile(path_);
    }
    void TearDown() override { RemoveFile(path_); }
    std::string Read(const std::u16string& path) {
        TFileStream stream(path, FileMode::fmOpenRead);
        std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
        stream.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    }
    void Write(const std::u16string& path, const std::string& bytes) {
        TFileStream stream(path, FileMode::fmCreate);
        stream.WriteBuffer(bytes.data(), bytes.size());
    }
    std::u16string path_;
};

// A BeforeSave that refuses leaves the old bytes and fires no OnSaved. Loading the saved file back
// sets Filename to its path.
TEST_F(DocumentFiles, SaveReplacesAndCancelLeavesTheFile) {
    Write(path_, "old");
    TVellXML xml;
    xml.Root().SetName(u"a");
    xml.BeforeSave = [](TVellXML&, bool& allow) { allow = false; };
    xml.SaveToFile(path_);
    EXPECT_EQ(Read(path_), "old");
    xml.BeforeSave = nullptr;
    int saved = 0;
    xml.OnSaved = [&](TVellXML&) { ++saved; };
    xml.SaveToFile(path_);
    EXPECT_EQ(Read(path_), Declaration + "  <a/>\r\n");
    EXPECT_EQ(saved, 1);

    TVellXML back;
    back.LoadFromFile(path_);
    EXPECT_EQ(back.Root().Name(), u"a");
    EXPECT_EQ(back.Filename, path_);
}

// Saving into a missing folder throws EFCreateError, whose message quotes the path, and creates no
// file. Loading a missing file throws EFOpenError and leaves the tree as it was.
TEST_F(DocumentFiles, FileErrors) {
    TVellXML xml;
    xml.Root().SetName(u"a");
    const std::u16string missing = TempPath() + u"vellxml-missing-folder\\doc.xml";
    try {
        xml.SaveToFile(missing);
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"Cannot create file \"" + missing + u"\"");
    }
    EXPECT_FALSE(FileExists(missing));
    EXPECT_THROW(xml.LoadFromFile(path_), EFOpenError);
    EXPECT_EQ(xml.Root().Name(), u"a");
}

// 6000 characters also force the second parse, but a load from a file ends with Changed false,
// unlike LoadFromString above.
TEST_F(DocumentFiles, LoadFallsBackForLongRuns) {
    Write(path_, "<a>\r\n<b>" + std::string(6000, 'y') + "</b></a>");
    TVellXML xml;
    xml.LoadFromFile(path_);
    EXPECT_EQ(xml.Root().Items(0).Text().size(), 6000u);
    EXPECT_FALSE(xml.Changed);
}

// E.g. (u"n", 7) gives u"n7".
std::u16string Numbered(std::u16string prefix, int n) {
    prefix += Ascii(std::to_string(n));
    return prefix;
}

// Random trees, written and read back, come back the same: names, attribute lines, texts and
// CDATA marks.
void ExpectSameTree(const TXMLItem& a, const TXMLItem& b) {
    ASSERT_EQ(a.Name(), b.Name());
    // The texts are compared as UTF-8, so a failure prints readable text.
    ASSERT_EQ(ToUtf8(a.Text()), ToUtf8(b.Text())) << ToUtf8(a.Name());
    ASSERT_EQ(a.Params(), b.Params()) << ToUtf8(a.Name());
    ASSERT_EQ(a.IsCData(), b.IsCData());
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) ExpectSameTree(a.Items(i), b.Items(i));
}

TEST(Document, RoundTrips) {
    std::mt19937 random(5);
    // Pieces for UTF-8 include a surrogate pair. The ISO8859-2 pieces hold only characters that
    // page can store, so none is lost to a blank.
    const std::u16string wide[] = {u"a", u"Z", u"0", u" ", u"<", u">", u"\"", u"&", u"\r\n", u"'", u"é", u"ł", u"\U0001F600", u"ą"};
    const std::u16string latin2[] = {u"a", u" ", u"<", u">", u"\"", u"&", u"\r\n", u"é", u"ł", u"ą"};
    for (const char* encoding : {"UTF-8", "ISO8859-2"}) {
        const bool utf8 = encoding[0] == 'U';
        auto text = [&](bool allowEmpty) {
            std::u16string t;
            const int n = random() % 8;
            for (int i = 0; i < n; ++i) {
                const std::u16string& piece = utf8 ? wide[random() % std::size(wide)] : latin2[random() % std::size(latin2)];
                // A blank is skipped after a blank, e.g. "a", " ", " " gives "a ".
                if (piece == u" " && !t.empty() && t.back() == u' ') continue;  // runs of blanks read back as one
                t += piece;
            }
            // Attribute values may be empty or blank. A leaf's text gets an "x" when it is empty
            // or only blanks.
            if (!allowEmpty && t.find_first_not_of(u" ") == std::u16string::npos) t += u"x";
            return t;
        };
        for (int round = 0; round < 30; ++round) {
            TVellXML xml;
            xml.SetEncodeType(U(encoding));
            // The line-break mode is drawn at random, so both layouts are read back.
            xml.SetCrLfInAsString(random() % 2);
            TXMLItem& root = xml.Root();
            root.SetName(u"root");
            std::vector<TXMLItem*> nodes{&root};
            for (int i = 0; i < 40; ++i) {
                TXMLItem& parent = *nodes[random() % nodes.size()];
                TXMLItem& child = parent.AddItem(Numbered(u"n", i), u"");
                const int attributes = random() % 3;
                for (int k = 0; k < attributes; ++k) child.Params().Add(Numbered(u"k", k) + u"=" + text(true));
                nodes.push_back(&child);
            }
            // Text only on leaves: an element's text is its last text run, which would be
            // lost behind children only when written after them.
            for (TXMLItem* node : nodes) {
                if (node->Count() > 0 || random() % 3 == 0) continue;
                node->SetText(text(false));
                node->SetIsCData(random() % 4 == 0);
            }
            // Each tree is read back twice, once from the bytes and once by LoadFromLargeStream
            // over a memory stream. Both must match the built tree, and the first must keep the
            // encoding name.
            const std::string bytes = Saved(xml);
            TVellXML back;
            LoadBytes(back, bytes);
            ExpectSameTree(root, back.Root());
            EXPECT_EQ(back.EncodeType(), U(encoding));
            TVellXML whole;
            TMemoryStream stream;
            xmltest::Fill(stream, bytes);
            whole.LoadFromLargeStream(stream);
            ExpectSameTree(root, whole.Root());
        }
    }
}

}  // namespace
}  // namespace hx
