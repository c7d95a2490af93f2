#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "plugins/moviqa/xml/VellXMLTokenizer.h"
#include "xml_test_util.h"

namespace hx {
namespace {

using xmltest::Fill;

struct Token {
    TXMLTokenKind kind;
    std::string text;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) { return os << int(t.kind) << ":" << t.text; }

std::unique_ptr<TVellXMLTokenizer> Make(TStream& stream, bool large) {
    if (large) return std::make_unique<TXMLLargeTokenizer>(stream);
    return std::make_unique<TVellXMLTokenizer>(stream);
}

std::vector<Token> Tokens(std::string_view bytes, bool large) {
    TMemoryStream stream;
    Fill(stream, bytes);
    auto tokenizer = Make(stream, large);
    std::vector<Token> out;
    for (auto kind = tokenizer->TokenKind(); kind != xtEnd; kind = tokenizer->NextToken())
        out.push_back({kind, kind == xtCData ? std::string(tokenizer->TokenTagBytes()) : tokenizer->TokenString()});
    EXPECT_EQ(tokenizer->NextToken(), xtEnd);
    EXPECT_EQ(tokenizer->NextToken(), xtEnd);
    return out;
}

TEST(Tokenizer, KindsAndTexts) {
    using namespace std::string_literals;
    const std::pair<std::string, std::vector<Token>> cases[] = {
        {"", {}},
        {"<a>x > y</a>", {{xtStartTag, "<a>"}, {xtText, "x > y"}, {xtEndTag, "</a>"}}},
        {"<!-- a > b -->", {{xtComment, "<!-- a > b -->"}}},
        {"<!-->x-->", {{xtComment, "<!-->x-->"}}},
        {"<![CDATA[1 > 2]]>", {{xtCData, "<![CDATA[1 > 2]]>"}}},
        {"<![cdata[a>b]]>", {{xtCData, "<![cdata[a>"}, {xtText, "b]]>"}}},
        {"<>", {{xtStartTag, "<>"}}},
        {"<!DOCTYPE html><?php echo 1; ?><?xml?>",
         {{xtStartTag, "<!DOCTYPE html>"}, {xtStartTag, "<?php echo 1; ?>"}, {xtStartTag, "<?xml?>"}}},
        {"</a/><a/><?XML version=\"1.0\"?><?xml-stylesheet href=\"s\"?>",
         {{xtEmptyTag, "</a/>"}, {xtEmptyTag, "<a/>"}, {xtDeclaration, "<?XML version=\"1.0\"?>"},
          {xtStyleSheet, "<?xml-stylesheet href=\"s\"?>"}}},
        {" \r\n\t<a>  \n text\tx \t\n</a> ", {{xtStartTag, "<a>"}, {xtText, "text\tx"}, {xtEndTag, "</a>"}}},
        {"<a\r\nb  c\n\rd\ne>", {{xtStartTag, "<ab cd\ne>"}}},   // pairs removed, blanks collapsed
        {"<a>ab\0cd</a>"s, {{xtStartTag, "<a>"}, {xtText, "ab"}}},  // a zero byte ends the data
        {"<a\0b>c"s, {{xtStartTag, "<a\0b>"s}, {xtText, "c"}}},      // but not inside a tag
    };
    for (const auto& [bytes, tokens] : cases) {
        EXPECT_EQ(Tokens(bytes, false), tokens) << bytes;
        // The whole-stream window is cut too, and its last byte is not looked at for a ">".
        EXPECT_EQ(Tokens(bytes.empty() ? bytes : bytes + " ", true), tokens) << bytes << " (whole stream)";
    }
}

TEST(Tokenizer, UnterminatedTagIsAnError) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"<a><b", u"Unterminated tag on line 1"},
        {"<a>\n<!-- x >", u"Unterminated tag on line 2"},
        {"<![CDATA[ x", u"Unterminated tag on line 1"},
        {"<", u"Unterminated tag on line 1"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            Tokens(bytes, false);
            ADD_FAILURE() << bytes;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), message) << bytes;
        }
        // The whole-stream window may also find no ">" at all; either way it is a parse error.
        EXPECT_THROW(Tokens(bytes, true), EParserError) << bytes;
    }
}

TEST(Tokenizer, LongRunWithoutCloserInWindow) {
    const std::string doc = "<a>\n\n<b>" + std::string(5000, 'x') + "</b></a>";
    try {
        Tokens(doc, false);
        ADD_FAILURE();
    } catch (const EParserError& e) {
        EXPECT_EQ(e.Message(), u"Line too long on line 3");
    }
    const auto tokens = Tokens(doc, true);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2].text.size(), 5000u);
}

// A ">" near the end of the first window cuts it inside a text run or a comment: the run goes
// on in the same token, and the blanks that open the next window stay in the comment.
TEST(Tokenizer, TokensCrossingARefillStayWhole) {
    const std::string text = std::string(4000, 'a') + " > " + std::string(500, 'b');
    const std::string comment = "<!-- " + std::string(4000, 'c') + " >   \n  d -->";
    for (const std::string& body : {text, comment}) {
        const std::string doc = "<r>" + body + "</r>";
        const auto window = Tokens(doc, false);
        EXPECT_EQ(window, Tokens(doc, true));
        ASSERT_EQ(window.size(), 3u);
        EXPECT_EQ(window[1].text.size(), body.size() - (body == comment ? 3 : 0));  // "\n  " became "\n "
    }
}

// Random documents of many windows with ">" in texts, comments and sections: the window and the
// whole-stream tokenizers give the same tokens.
TEST(Tokenizer, WindowAndWholeStreamAgree) {
    std::mt19937 random(3);
    auto blanks = [&] { return std::string(random() % 4, " \n\t"[random() % 3]); };
    for (int round = 0; round < 20; ++round) {
        std::string doc = "<?xml version=\"1.0\"?>\n<root>";
        while (doc.size() < 30000) {
            switch (random() % 5) {
            case 0: doc += "<item id=\"" + std::to_string(random()) + "\">" + blanks() + "t > u" + blanks() + "</item>"; break;
            case 1: doc += "<!--" + blanks() + std::string(random() % 3000, 'c') + " > " + blanks() + "-->"; break;
            case 2: doc += "<![CDATA[" + blanks() + std::string(random() % 2000, 'd') + ">" + blanks() + "]]>"; break;
            case 3: doc += std::string(random() % 3000, 'e') + ">" + blanks(); break;
            default: doc += "<empty a=\"1\"/>" + blanks(); break;
            }
        }
        doc += "</root>";
        ASSERT_EQ(Tokens(doc, false), Tokens(doc, true)) << "round " << round;
    }
}

TEST(Tokenizer, LineNumbersCountLineFeedsBetweenTokens) {
    TMemoryStream stream;
    Fill(stream, "<a>\n<b\n>x\ny\n\n</b>");
    TVellXMLTokenizer tokenizer(stream);
    std::vector<int> lines{tokenizer.SourceLine()};
    while (tokenizer.NextToken() != xtEnd) lines.push_back(tokenizer.SourceLine());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 2, 4}));
}

// The tag's text is its bytes read in the system ANSI code page; a text run leaves it alone.
TEST(Tokenizer, TokenTextIsTheLastTag) {
    TMemoryStream stream;
    Fill(stream, "<a t=\"\xE9\">x</a>");
    TVellXMLTokenizer tokenizer(stream);
    EXPECT_EQ(tokenizer.TokenText(), u"<a t=\"é\">");
    tokenizer.NextToken();
    EXPECT_EQ(tokenizer.TokenText(), u"<a t=\"é\">");
    tokenizer.NextToken();
    EXPECT_EQ(tokenizer.TokenText(), u"</a>");
}

TEST(Tokenizer, LeavesTheStreamAtTheCurrentToken) {
    TMemoryStream stream;
    Fill(stream, "<a>x</a>");
    {
        TVellXMLTokenizer tokenizer(stream);
        tokenizer.NextToken();
    }
    EXPECT_EQ(stream.Position(), 3);
    { TXMLLargeTokenizer tokenizer(stream); }
    EXPECT_EQ(stream.Position(), 0);
}

}  // namespace
}  // namespace hx
