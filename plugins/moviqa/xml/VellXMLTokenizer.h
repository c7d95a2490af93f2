// Cuts a byte stream into tags and text runs. It knows nothing of nesting; the parser builds the
// element tree from the tokens. Bytes stay bytes here: decoding happens in the parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace hx {

// A malformed document; the message ends with " on line N".
class EParserError : public Exception {
public:
    using Exception::Exception;
};

enum TXMLTokenKind : std::uint8_t {
    xtEnd = 0,
    xtComment = 6,
    xtDeclaration = 8,
    xtText = 9,
    xtStartTag = 10,
    xtEndTag = 11,
    xtEmptyTag = 12,
    xtCData = 13,
    xtStyleSheet = 14,
};

// Reads the stream through a window of 4096 bytes that always ends right after a ">", so that
// a window ends on a tag boundary.
class TVellXMLTokenizer {
public:
    static constexpr std::size_t WindowSize = 4096;

    // Reads from the stream's position on; the first token is current afterwards.
    explicit TVellXMLTokenizer(TStream& stream);
    virtual ~TVellXMLTokenizer();
    TVellXMLTokenizer(const TVellXMLTokenizer&) = delete;
    TVellXMLTokenizer& operator=(const TVellXMLTokenizer&) = delete;

    // Makes the next token current; after xtEnd it stays at xtEnd.
    TXMLTokenKind NextToken();
    TXMLTokenKind TokenKind() const { return kind_; }
    // The token's bytes with line-break pairs removed and runs of blanks made one blank.
    std::string TokenString() const { return std::string(TokenStringView()); }
    // The same, valid until the next token.
    std::string_view TokenStringView() const;
    // The last tag from opener to closer as read, decoded from the system ANSI code page.
    std::u16string TokenText() const;
    // The same as bytes, valid until the next tag.
    std::string_view TokenTagBytes() const { return tagView_; }
    int SourceLine() const { return sourceLine_; }
    [[noreturn]] void Error(const std::u16string& message) const;

protected:
    TVellXMLTokenizer(TStream& stream, std::size_t windowSize, bool wholeStream);

private:
    void ReadBuffer();
    void SkipBlanks();
    TXMLTokenKind ReadTag();
    void ReadText();
    bool AtDataEnd() const { return cursor_ == cutEnd_; }
    std::int64_t Offset(std::size_t index) const { return windowOffset_ + static_cast<std::int64_t>(index); }

    TStream& stream_;
    bool wholeStream_;
    std::vector<char> window_;
    std::size_t windowEnd_;
    std::size_t dataEnd_ = 0;
    std::size_t cursor_ = 0;
    std::size_t cutEnd_ = 0;
    std::int64_t windowOffset_;       // stream position of the window's first byte
    std::int64_t tokenStartOffset_;   // stream position of the current token's first byte
    int sourceLine_ = 1;
    TXMLTokenKind kind_ = xtEnd;
    bool ended_ = false;
    std::string carried_;             // a token's bytes from earlier windows
    std::string_view raw_;            // the current token's bytes
    std::string_view tagView_;        // the last tag's bytes
    std::string tagBytes_;            // their copy when the tag crossed a refill
    mutable std::string normalised_;
    mutable bool normalisedReady_ = false;
    mutable std::string_view normalisedView_;
};

// Reads the whole stream as one window. The document falls back to it when the windowed parse
// fails.
class TXMLLargeTokenizer : public TVellXMLTokenizer {
public:
    explicit TXMLLargeTokenizer(TStream& stream);
};

}  // namespace hx
