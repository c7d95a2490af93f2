/*
 * Checks the tree that TVellXML builds and the editing of TXMLItem nodes. Each parse test loads
 * bytes through LoadBytes and compares a one-line Picture of the root with an expected string, so
 * names, attributes, text and CDATA are checked at once. Path tests run GetItemText, LocateItem
 * and FindItem on dotted paths with bracketed filters. Tree tests move, reparent, assign and
 * delete nodes, and expect EXMLListError or EXMLTreeError for bad indexes and cycles. The last
 * test builds a hundred thousand nested levels.
 */
#include <gtest/gtest.h>

#include "xml_test_util.h"

namespace hx {
namespace {

using xmltest::LoadBytes;
using xmltest::U;

// TParamList is reached only through Count and operator[], so its lines are copied into a vector
// that a range-for can walk.
std::vector<std::u16string> Lines(const TParamList& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// A compact picture of a subtree: name, attribute lines, text, CDATA mark and children.
std::string Picture(const TXMLItem& item) {
    // Each attribute line is added as " @line", the text after " !" for CDATA and " #" otherwise,
    // and the children in parentheses joined by ", ". For example, <r><a/><b x="1">t</b></r> gives
    // "r (a, b @x=1 #t)".
    std::string out = ToUtf8(item.Name());
    for (const auto& line : Lines(item.Params())) out += " @" + ToUtf8(line);
    if (!item.Text().empty()) out += (item.IsCData() ? " !" : " #") + ToUtf8(item.Text());
    if (item.Count() > 0) {
        out += " (";
        // Each child's picture starts with its name, so an unnamed node contributes nothing before
        // its blank; that is why pictures of unnamed nodes begin with " (".
        for (int i = 0; i < item.Count(); ++i) out += (i ? ", " : "") + Picture(item.Items(i));
        out += ")";
    }
    return out;
}

TEST(Parser, BuildsTheTree) {
    // The expected strings follow the parser's rules. A later text run replaces an earlier one,
    // and a CR LF pair inside text disappears while &br; becomes CR LF. Runs of blanks collapse
    // even inside quoted values, and a single-quoted value is split at its blank like unquoted
    // text, giving "@u='a @b'".
    const std::pair<std::string, std::string> cases[] = {
        {"<a>x<b>y</b>z</a>", "a #z (b #y)"},                          // a later run replaces
        {"<a><![CDATA[1 < 2]]></a>", "a !1 < 2"},
        {"<a b=\"x y\" c=\"1\"/>", "a @b=x y @c=1"},
        {"<a></b><c/>", "a"},                                           // any end tag closes; then nothing attaches
        {"<a t=\"x  y\">x  y</a>", "a @t=x y #x y"},
        {"<a>line1\r\nline2</a>", "a #line1line2"},
        {"<a>line1&br;line2 &Eacute;&eacute;&#x41;&lt;</a>", "a #line1\r\nline2 ÉéA<"},
        {"<!DOCTYPE html><a/>", "!DOCTYPE @html (a)"},
        {"text<!-- c --><?xml-stylesheet x?><a\tb>t</a\tb>", "a\tb #t"},
        {"</x></y><a><b/></a></c><d/>", "a (b)"},                     // stray end tags climb nowhere
        {"<r><a/><b/></r>", "r (a, b)"},
        {"<a\n  b=\"1\"\n  c=\"2\"\n/>", "a @b=1 @c=2"},
        {"<a t=\"1&br;2\" u='a b' v=\"&#233;&amp;\"/>", "a @t=1\r\n2 @u='a @b' @v=é&"},
    };
    for (const auto& [doc, picture] : cases) {
        TVellXML xml;
        LoadBytes(xml, doc);
        EXPECT_EQ(Picture(xml.Root()), picture) << doc;
    }
}

TEST(Parser, DecodesByTheDeclaredEncoding) {
    TVellXML xml;
    // The declared "utf-8" reads back as "UTF-8". The UTF-8 bytes C3 A9 and the reference &#233;
    // both end up as é, so references are decoded after the bytes.
    LoadBytes(xml, "<?xml version=\"1.0\" encoding=\"utf-8\"?><a n=\"\xC5\x82&#233;\">\xC3\xA9&#x105;</a>");
    EXPECT_EQ(xml.EncodeType(), u"UTF-8");
    EXPECT_EQ(Picture(xml.Root()), "a @n=łé #éą");
    // An answer's bytes as they arrive: UTF-8 of two to four bytes and references, numeric ones
    // too, in attribute values and texts alike.
    LoadBytes(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<movie name=\"Am\xC3\xA9lie &amp; \xE5\xA4\x9C\" "
                   "character=\"&#x1F3AC;&#233;t&#xE9; &quot;\xF0\x9F\x8E\xAC&quot;\">\n  <overview>\xD0\xBD\xD0\xBE\xD1\x87"
                   "\xD1\x8C &#233; &#x1F3AC; &lt;\xC3\xA9&gt;</overview>\n</movie>\n");
    EXPECT_EQ(Picture(xml.Root()), "movie @name=Amélie & 夜 @character=🎬été \"🎬\" (overview #ночь é 🎬 <é>)");
    // In ISO-8859-2 byte B1 is ą, which shows that the declared page is applied rather than the
    // system one.
    LoadBytes(xml, "<?xml version=\"1.0\" encoding=\"ISO8859-2\"?><a>\xB1</a>");
    EXPECT_EQ(xml.Root().Text(), u"ą");
    xml.UseEncode = false;  // the system ANSI code page then
    LoadBytes(xml, "<a>\xE9</a>");
    EXPECT_EQ(xml.Root().Text(), u"é");
}

// A subtree loaded on its own never reaches above the node it is loaded into.
TEST(Parser, LoadingIntoANodeStaysBelowIt) {
    TVellXML xml;
    LoadBytes(xml, "<r><n/><m/></r>");
    TXMLItem& n = xml.Root().Items(0);
    TMemoryStream stream;
    xmltest::Fill(stream, "<x><y/></x></q></z><w/>");
    // n takes the loaded root's name and children, so r's first child now reads x. The stray
    // "</q>" and "</z>" do not climb past n, and "<w/>" attaches nowhere.
    n.LoadFromStream(stream);
    EXPECT_EQ(Picture(xml.Root()), "r (x (y), m)");
}

TEST(Parser, EventsAroundAParse) {
    TVellXML xml;
    int changes = 0, loaded = 0;
    xml.XMLItemChanged = [&](TVellXML&, TXMLItem&) { ++changes; };
    xml.OnLoaded = [&](TVellXML&) { ++loaded; };
    LoadBytes(xml, "<a><b>t</b></a>");
    EXPECT_EQ(changes, 0);  // detached during the parse
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(xml.Changed);
    // An edit after the load raises XMLItemChanged once and sets Changed, which the load had left
    // false.
    xml.Root().Items(0).SetText(u"u");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(xml.Changed);
    // Clearing allow cancels the load: the old tree, edited text included, stays as it was, yet
    // Changed reads false afterwards.
    xml.BeforeLoad = [](TVellXML&, bool& allow) { allow = false; };
    LoadBytes(xml, "<c/>");
    EXPECT_EQ(Picture(xml.Root()), "a (b #u)");
    EXPECT_FALSE(xml.Changed);
}

TEST(Paths, LocateAndFind) {
    TVellXML xml;
    LoadBytes(xml,
              "<r><movies><movie name=\"One\">1</movie><movie name=\"two\" job=\"x\">2</movie></movies>"
              "<cast><person job=\"Actor\">A</person><person job=\"DIRECTOR\">D</person></cast>"
              "<a name=\"x\" job=\"x\"><b name=\"y\">no</b><b job=\"y\">yes</b></a>"
              "<a.b>dot</a.b><p><>empty</><q>q</q></p></r>");
    TXMLItem& r = xml.Root();
    // Names and filter values match without regard to case, and the first matching child wins. A
    // bare bracket value is matched against name until a filter names another attribute. After
    // a[job=x] the bare [y] is matched against job, which is why the two a paths reach different b
    // nodes.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"movies.movie", u"1"},
        {u"MOVIES.Movie[TWO]", u"2"},
        {u"cast.person[job=Director]", u"D"},
        {u"a[x].b[y]", u"no"},
        {u"a[job=x].b[y]", u"yes"},
        {u"a.b[name=y]", u"no"},
        {u"p..q", u"-"},            // looks for a child with an empty name between
        {u"", u"-"},
        {u"cast.nobody", u"-"},
        {u"movies[zzz]", u"-"},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(ToUtf8(r.GetItemText(path, u"-")), ToUtf8(text)) << ToUtf8(path);
}

TEST(Paths, LocateCreatesOnce) {
    TXMLItem node;
    // With true, LocateItem builds each missing step and gives the new y the id from its filter. A
    // second identical call returns that same node, and FindItem returns nullptr for an id that no
    // child has.
    TXMLItem* y = node.LocateItem(u"x.y[id=5]", true);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(Picture(node), " (x (y @id=5))");
    EXPECT_EQ(node.LocateItem(u"x.y[id=5]", true), y);
    EXPECT_EQ(node.FindItem(u"x.y[id=6]"), nullptr);
}

TEST(Paths, TextFunctions) {
    EXPECT_EQ(ExtractTagName(u"<a b=1>"), u"a");
    EXPECT_EQ(ExtractTagName(u"<a/>"), u"a");
    EXPECT_EQ(ExtractTagName(u"<a>"), u"a");
    EXPECT_EQ(ExtractTagName(u"<a\tb>"), u"a\tb");
    // LastPos is 1-based with 0 for absent: the last "ab" in "abxab" starts at the fourth
    // character.
    EXPECT_EQ(LastPos(u"ab", u"abxab"), 4);
    EXPECT_EQ(LastPos(u"q", u"abxab"), 0);
    // Also 1-based: the dot inside [x.y] is skipped, giving 7, and with the quote as both brackets
    // the dot at 6 is the first one outside.
    EXPECT_EQ(PosOutsideBrackets(u'.', u"a[x.y].b", u'[', u']'), 7);
    EXPECT_EQ(PosOutsideBrackets(u'.', u"'a.b'.c", u'\'', u'\''), 6);
    std::u16string path = u"a[x.y].b.c";
    // The part before the first separator outside brackets is returned, and the path keeps the
    // rest without the separator. With no separator, the whole text is returned and the path is
    // emptied.
    EXPECT_EQ(FetchPartOutsideBrackets(path, u"."), u"a[x.y]");
    EXPECT_EQ(path, u"b.c");
    path = u"abc";
    EXPECT_EQ(FetchPartOutsideBrackets(path, u"."), u"abc");
    EXPECT_EQ(path, u"");
}

TEST(Tree, NamesAndIndexes) {
    TXMLItem root;
    root.AddItem(u"Movie", u"");
    root.AddItem(u"ÄB", u"");
    EXPECT_EQ(root.IndexOfName(u"MOVIE", 0), 0);
    EXPECT_EQ(root.IndexOfName(u"MOVIE", 1), -1);
    EXPECT_EQ(root.IndexOfName(u"äb", 0), 1);          // the locale folds every letter
    EXPECT_NE(root.FindChild(u"movie", u"", u""), nullptr);
    EXPECT_EQ(root.FindChild(u"äb", u"", u""), nullptr);  // the path look-up only A to Z
    // Items past the end and a negative start for IndexOfName throw EXMLListError, while Delete
    // with a bad index throws nothing.
    EXPECT_THROW(root.Items(2), EXMLListError);
    EXPECT_THROW(root.IndexOfName(u"x", -1), EXMLListError);
    root.Delete(5);  // swallowed
    EXPECT_EQ(root.Count(), 2);
    // After Move, each child's Index follows its new position.
    root.Move(root.Items(1), 0);
    EXPECT_EQ(root.Items(0).Name(), u"ÄB");
    EXPECT_EQ(root.Items(1).Index(), 1);
    root.Items(0).Remove();
    EXPECT_EQ(Picture(root), " (Movie)");
}

TEST(Tree, SetParentMovesAndRefusesCycles) {
    TVellXML xml;
    TXMLItem& a = xml.Root().AddItem(u"a", u"");
    TXMLItem& b = a.AddItem(u"b", u"");
    // A node cannot become its own or a descendant's child, and a document's root refuses any
    // parent.
    EXPECT_THROW(a.SetParent(&a), EXMLTreeError);
    EXPECT_THROW(a.SetParent(&b), EXMLTreeError);
    TXMLItem elsewhere;
    EXPECT_THROW(xml.Root().SetParent(&elsewhere), EXMLTreeError);

    auto* free = new TXMLItem;
    free->AddItem(u"c", u"");
    // The attached node and its children take the new parent's document. After b is detached with
    // nullptr, the test deletes b itself; free, still under b, gets no delete of its own.
    free->SetParent(&b);
    EXPECT_EQ(free->Document(), &xml);
    EXPECT_EQ(free->Items(0).Document(), &xml);
    b.SetParent(&xml.Root());
    EXPECT_EQ(Picture(xml.Root()), " (a, b ( (c)))");
    b.SetParent(nullptr);
    EXPECT_EQ(b.Document(), nullptr);
    EXPECT_EQ(xml.Root().Count(), 1);
    delete &b;
}

TEST(Tree, AssignFromRelatedNodes) {
    TVellXML xml;
    LoadBytes(xml, "<r k=\"v\"><a>1<b>2</b></a><c><![CDATA[3]]></c></r>");
    TXMLItem& r = xml.Root();
    r.Items(0).Assign(r, false);  // from an ancestor
    EXPECT_EQ(Picture(r), "r @k=v (r @k=v (a #1 (b #2), c !3), c !3)");
    r.Assign(r.Items(1), false);  // from a descendant
    EXPECT_EQ(Picture(r), "c !3");
    r.Assign(r, false);           // from itself
    EXPECT_EQ(Picture(r), "c !3");
    TXMLItem other;
    other.AddItem(u"old", u"");
    // With true the copy ends up empty here: the name, the CDATA text and the old child are all
    // gone, unlike the false calls above.
    other.Assign(r, true);
    EXPECT_EQ(Picture(other), "");
}

// Deep nesting is parsed, written and destroyed without recursion.
TEST(Tree, DeepNesting) {
    const int depth = 100000;
    std::string doc;
    for (int i = 0; i < depth; ++i) doc += "<a>";
    doc += "x";
    for (int i = 0; i < depth; ++i) doc += "</a>";
    auto xml = std::make_unique<TVellXML>();
    // With CR LF off, AsText(0) writes the tags back without added line breaks, so the output can
    // be compared byte for byte with the input.
    xml->SetCrLfInAsString(false);
    LoadBytes(*xml, doc);
    EXPECT_EQ(xml->Root().AsText(0), doc);
    TXMLItem copy;
    // The copy and the reset each free a hundred thousand levels; the copy itself is destroyed
    // when the test ends.
    copy.Assign(xml->Root(), false);
    xml.reset();
}

}  // namespace
}  // namespace hx
