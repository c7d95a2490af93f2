// Reads generated answers of a movie web service into a tree with the XML library and with
// expat, side by side in one run. Both sides build the same tree (names, attribute lines and
// texts as UTF-16), check it, and take it down inside the timer; their rounds alternate.
// --quick reads small inputs once, for a run in CI.
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/text.h"
#include "plugins/moviqa/xml/VellXML.h"

using namespace hx;

namespace {

// Appends every part in order with a fold expression; each part must be something
// std::string::append takes on its own, such as a std::string or a NUL-terminated char pointer.
template <class... Parts>
void Append(std::string& s, const Parts&... parts) {
    (s.append(parts), ...);
}

// A movie-database answer: films with their texts, genres, studios, pictures and people, the
// texts and attribute values holding XML and numeric references and non-ASCII UTF-8. Nothing in
// it depends on the rules in which the library and XML differ (runs of blanks, named references
// of HTML, line breaks in texts).
std::string Answer(std::size_t size) {
    // The fixed seed makes every run produce the same bytes for a given size, so results from
    // separate runs compare.
    std::mt19937 random(1);
    // The table mixes plain words, XML and numeric references and multi-byte UTF-8, so both
    // readers expand references and convert non-ASCII text on the same input.
    const char* words[] = {"the",   "night",      "Fox",       "returns", "\xC3\xBC" "ber", "caf\xC3\xA9",
                           "\xC5\x81\xC3\xB3" "d\xC5\xBA", "&amp;", "river", "&quot;x&quot;", "ninja", "a\xC3\xB1o",
                           "&#233;t&#xE9;", "crew", "storm", "light", "\xE5\xA4\x9C", "l&apos;ombre", "&lt;3&gt;",
                           "\xD0\xBD\xD0\xBE\xD1\x87\xD1\x8C", "&#x1F3AC;", "Am\xC3\xA9lie"};
    // Joins n words drawn from the table with single blanks and no blank at either end; n of 0
    // gives an empty string.
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) Append(s, i ? " " : "", words[random() % std::size(words)]);
        return s;
    };
    // Draws from the same generator as sentence, so adding, removing or reordering any draw
    // changes the whole document after it.
    auto number = [&](unsigned below) { return std::to_string(random() % below); };
    const char* genres[] = {"Action", "Science Fiction", "Com&#233;die", "Drama", "Horror", "Film &amp; Noir"};
    const char* jobs[] = {"Actor", "Actor", "Actor", "Actor", "Director", "Screenplay", "Producer", "Original Music Composer"};
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OpenSearchDescription>\n"
                      "  <Query searchTerms=\"night\"/>\n  <totalResults>1</totalResults>\n  <movies>\n";
    // Films are added until the size is reached, so the result overshoots by up to one film plus
    // the closing tags; Answer(1 << 20) is a little over 1 048 576 bytes.
    for (int id = 1; doc.size() < size; ++id) {
        const std::string n = std::to_string(id);
        Append(doc, "    <movie>\n      <score>", number(100), "</score>\n      <popularity>3</popularity>\n",
               "      <translated>true</translated>\n      <adult>false</adult>\n      <language>en</language>\n",
               "      <original_name>", sentence(3), "</original_name>\n      <name>", sentence(3), "</name>\n",
               "      <alternative_name>", sentence(2), "</alternative_name>\n      <type>movie</type>\n");
        // The trailer address carries &amp; in the middle of an element text, so a reference must
        // be expanded inside a longer text.
        Append(doc, "      <id>", n, "</id>\n      <imdb_id>tt0", n, "</imdb_id>\n      <url>http://service.example/movie/", n,
               "</url>\n      <votes>12</votes>\n      <rating>7.5</rating>\n      <tagline>", sentence(6),
               "</tagline>\n      <certification>PG-13</certification>\n      <overview>", sentence(80), "</overview>\n",
               "      <released>2010-07-16</released>\n      <runtime>148</runtime>\n",
               "      <trailer>http://video.example/watch?v=", n, "&amp;hd=1</trailer>\n      <categories>\n");
        // Three category elements per film; the genre names can hold references that both sides
        // must expand inside attribute values.
        for (int g = 0; g < 3; ++g)
            Append(doc, "        <category type=\"genre\" name=\"", genres[random() % std::size(genres)],
                   "\" url=\"http://service.example/genre/", std::to_string(g), "\"/>\n");
        Append(doc, "      </categories>\n      <studios>\n        <studio url=\"http://service.example/company/", n,
               "\" name=\"", sentence(2), " Pictures\"/>\n      </studios>\n      <images>\n");
        // Two rounds of four kinds give eight image elements per film, each with six attributes.
        for (int i = 0; i < 2; ++i)
            for (const char* kind : {"original", "mid", "cover", "thumb"})
                Append(doc, "        <image type=\"poster\" url=\"http://images.example/posters/", n, "/", std::to_string(i),
                       "/", kind, ".jpg\" size=\"", kind, "\" width=\"500\" height=\"740\" id=\"4bc", n, "\"/>\n");
        Append(doc, "      </images>\n      <cast>\n");
        // Sixteen person elements with seven attributes each, two of them drawn sentences, make
        // attribute reading most of each film's work.
        for (int p = 0; p < 16; ++p)
            Append(doc, "        <person name=\"", sentence(2), "\" character=\"", sentence(2), "\" job=\"",
                   jobs[random() % std::size(jobs)], "\" id=\"", number(100000), "\" thumb=\"http://images.example/profiles/",
                   std::to_string(p), ".jpg\" department=\"Actors\" order=\"", std::to_string(p), "\"/>\n");
        Append(doc, "      </cast>\n      <version>", number(500), "</version>\n",
               "      <last_modified_at>2011-03-01 10:00:00</last_modified_at>\n    </movie>\n");
    }
    // The closing tags come after the size test, which is one more reason the result is longer
    // than the size asked for.
    return doc + "  </movies>\n</OpenSearchDescription>\n";
}

// One film whose overview is nothing but the given number of distinct numeric references.
std::string ReferencesAnswer(std::size_t count) {
    std::string text;
    char reference[16];
    // Each character once in hexadecimal and, while five digits hold it, once in decimal.
    for (unsigned c = 0x20; count > 0; ++c) {
        // Surrogate code points and U+FFFE/U+FFFF are not XML characters, so a reference to them
        // would make expat reject the document.
        if ((c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF) continue;
        std::snprintf(reference, sizeof reference, "&#x%X;", c);
        text += reference;
        // The decimal form is written only while a reference is still owed; count 3 gives
        // &#x20;&#32;&#x21; and then the loop ends with count 0.
        if (--count > 0 && c <= 99999) {
            std::snprintf(reference, sizeof reference, "&#%u;", c);
            text += reference;
            --count;
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OpenSearchDescription><movies><movie><overview>" + text +
           "</overview></movie></movies></OpenSearchDescription>\n";
}

// The expat side's tree, holding what a TXMLItem holds.
struct TNode {
    std::u16string name, text;
    // Each attribute is one "name=value" line, in document order, the same form the library's
    // Params lines are compared against.
    std::vector<std::u16string> params;
    std::vector<std::unique_ptr<TNode>> children;
    // A non-owning link back to the enclosing node, followed by the end handler to close an
    // element.
    TNode* parent = nullptr;
};

// Shared with expat's callbacks through the user-data pointer: the owned root, the element now
// open and the character data gathered since the last start or end tag.
struct TExpatBuild {
    std::unique_ptr<TNode> root;
    TNode* current = nullptr;
    std::string text;
};

// Every start tag hangs a new node under the open one, or makes it the root, and opens it; every
// end tag closes back to the parent.
std::unique_ptr<TNode> ExpatTree(const std::string& bytes) {
    TExpatBuild build;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &build);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* b = static_cast<TExpatBuild*>(data);
            auto node = std::make_unique<TNode>();
            node->name = FromUtf8(name);
            for (; *attributes; attributes += 2) {
                std::u16string line = FromUtf8(attributes[0]);
                line += u'=';
                line += FromUtf8(attributes[1]);
                node->params.push_back(std::move(line));
            }
            TNode* raw = node.get();
            if (b->current) {
                node->parent = b->current;
                b->current->children.push_back(std::move(node));
            } else {
                b->root = std::move(node);
            }
            b->current = raw;
            // Clearing at each start tag drops any blanks that came before it, so a leaf's buffer
            // later holds only its own text.
            b->text.clear();
        },
        [](void* data, const XML_Char*) {
            auto* b = static_cast<TExpatBuild*>(data);
            // Only an element without children keeps its text; for a parent the buffer holds just
            // what followed its last child, which is dropped.
            if (b->current->children.empty()) b->current->text = FromUtf8(b->text);
            b->text.clear();
            b->current = b->current->parent;
        });
    // Expat can deliver one text in several pieces, for example split at a reference, so pieces
    // are appended and only joined at the end tag.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        static_cast<TExpatBuild*>(data)->text.append(s, static_cast<std::size_t>(len));
    });
    // The whole input goes to expat in one call marked final; any parse error prints expat's
    // message and ends the program with exit code 1.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) != XML_STATUS_OK) {
        std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
        std::exit(1);
    }
    XML_ParserFree(parser);
    // The tree does not depend on the parser, since every name, attribute and text was converted
    // into its own UTF-16 string.
    return std::move(build.root);
}

// As the plug-in reads an answer: the window tokenizer, and the whole stream when that fails.
void OurRead(TVellXML& xml, TMemoryStream& input) {
    // The same stream is read in every round, so each read starts from position 0.
    input.SetPosition(0);
    try {
        xml.LoadFromStream(input);
    } catch (const EParserError&) {
        // Rewinds again so the whole-stream reader starts from the beginning whatever position the
        // failed read left.
        input.SetPosition(0);
        xml.LoadFromLargeStream(input);
    }
}

// The check both sides make on their tree inside the timer.
long Count(const TXMLItem& item) {
    long n = 1;
    for (int i = 0; i < item.Count(); ++i) n += Count(item.Items(i));
    return n;
}
long Count(const TNode& node) {
    long n = 1;
    for (const auto& child : node.children) n += Count(*child);
    return n;
}

// Once, outside the timer: the two trees are the same.
bool Same(const TXMLItem& ours, const TNode& theirs) {
    // Name, text and both counts are compared before the indexing below, which keeps the attribute
    // and child indices in range on both sides.
    if (ours.Name() != theirs.name || ours.Text() != theirs.text || ours.Params().Count() != static_cast<int>(theirs.params.size()) ||
        ours.Count() != static_cast<int>(theirs.children.size())) {
        std::fprintf(stderr, "trees differ at <%s>: text \"%s\" / \"%s\"\n", ToUtf8(ours.Name()).c_str(),
                     ToUtf8(ours.Text()).c_str(), ToUtf8(theirs.text).c_str());
        return false;
    }
    for (int i = 0; i < ours.Params().Count(); ++i)
        if (ours.Params()[i] != theirs.params[i]) {
            std::fprintf(stderr, "attributes differ: %s / %s\n", ToUtf8(ours.Params()[i]).c_str(), ToUtf8(theirs.params[i]).c_str());
            return false;
        }
    for (int i = 0; i < ours.Count(); ++i)
        if (!Same(ours.Items(i), *theirs.children[i])) return false;
    return true;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the bytes with both sides, alternating, and prints the best round of each.
void Compare(const char* name, const std::string& bytes, int rounds) {
    TMemoryStream input;
    // The stream is filled once; OurRead rewinds it before each read.
    input.WriteBuffer(bytes.data(), bytes.size());
    {
        TVellXML xml;
        OurRead(xml, input);
        // The tree check runs once before any timing; expat's tree is freed at the end of this
        // statement.
        if (!Same(xml.Root(), *ExpatTree(bytes))) std::exit(1);
    }
    double ours = 1e9, theirs = 1e9;
    long ourNodes = 0, theirNodes = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        {
            TVellXML xml;
            OurRead(xml, input);
            ourNodes = Count(xml.Root());
        }
        // The best round of each side is kept, which leaves out rounds slowed by other work on the
        // machine.
        ours = std::min(ours, Seconds(start));
        start = std::chrono::steady_clock::now();
        {
            const std::unique_ptr<TNode> tree = ExpatTree(bytes);
            theirNodes = Count(*tree);
        }
        theirs = std::min(theirs, Seconds(start));
    }
    // The node counts kept from the last round must agree, or the program exits with code 1 and
    // prints nothing.
    if (ourNodes != theirNodes) std::exit(1);
    const double mb = bytes.size() / 1e6;
    // Ratio above 1 means the library is faster: expat 0.2 s and ours 0.1 s give 2.00; MB here are
    // 1e6 bytes, although sizes were asked for in multiples of 1 << 20.
    std::printf("%s: ours %.1f MB/s, expat %.1f MB/s, ratio %.2f\n", name, mb / ours, mb / theirs, theirs / ours);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rounds = quick ? 1 : 5;
    // Sizes are in units of 1 << 20 bytes, so 30 asks for a document of about 31.5 million bytes.
    for (const std::size_t mb : quick ? std::vector<std::size_t>{1} : std::vector<std::size_t>{1, 30}) {
        const std::string name = "movie answer " + std::to_string(mb) + " MB, tree built and released";
        Compare(name.c_str(), Answer(mb << 20), rounds);
    }
    for (const std::size_t count : quick ? std::vector<std::size_t>{10000} : std::vector<std::size_t>{10000, 1000000}) {
        const std::string name = "references, " + std::to_string(count) + " distinct in one text";
        Compare(name.c_str(), ReferencesAnswer(count), rounds);
    }
    return 0;
}
