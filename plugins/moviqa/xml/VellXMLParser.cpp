/*
 * Builds an element tree from a byte stream's tokens, decoding bytes to text on the way. LoadWith
 * runs the optional BeforeLoad veto and empties the document's change handler. It then lets a
 * tokenizer cut the stream and ParseTokens walk the tokens, and finally restores the handler and
 * calls OnLoaded. ParseTokens keeps one current element: start tags add children beneath it, and
 * end tags move it to its parent. The declaration sets the code page that TByteDecoder reads for
 * every later token.
 */
#include <vector>

#include "plugins/moviqa/xml/AnsiText.h"
#include "plugins/moviqa/xml/TagText.h"
#include "plugins/moviqa/xml/VellXML.h"
#include "platform/text.h"

namespace hx {

namespace {

// How the parse turns bytes into text: the document's code page, or the system ANSI code page
// for a free node or a document without encoding.
class TByteDecoder {
public:
    explicit TByteDecoder(const TVellXML* document) : document_(document) {}

    void Append(std::u16string& out, std::string_view bytes) const {
        if (document_ && document_->UseEncode) AppendDecoded(out, document_->EncodeCode(), bytes);
        else AppendFromAnsi(out, bytes);
    }
    std::u16string Decode(std::string_view bytes) const {
        std::u16string out;
        Append(out, bytes);
        return out;
    }
    // A text run: bytes to text, then named and XML references.
    std::u16string DecodeText(std::string_view bytes) const {
        std::u16string text = Decode(bytes);
        DecodeNamedEntitiesInPlace(text);
        UnescapeXMLTextInPlace(text);
        return text;
    }
    bool Encoded() const { return document_ && document_->UseEncode; }

private:
    const TVellXML* document_;
};

// What the parse reuses from tag to tag, so that reading an attribute costs no memory besides
// the line the list keeps.
struct TAttributeScratch {
    std::vector<std::string_view> segments;
    std::string unquoted;
};

// Fills list with one "name=value" line per attribute. Segments are gathered first so that the
// list is reserved once. Every double quote is dropped by joining the pieces between quotes, so
// a="x" gives a=x. Only the part after the first "=" is unescaped, so a name keeps any references
// it holds.
void ReadAttributes(std::string_view tag, const TByteDecoder& decoder, TParamList& list, TAttributeScratch& scratch) {
    list.Clear();
    scratch.segments.clear();
    ForEachAttributeLine(tag, [&](std::string_view segment) { scratch.segments.push_back(segment); });
    list.Reserve(static_cast<int>(scratch.segments.size()));
    for (std::string_view segment : scratch.segments) {
        if (std::size_t quote = segment.find('"'); quote != std::string_view::npos) {
            std::string& unquoted = scratch.unquoted;
            unquoted.assign(segment.substr(0, quote));
            for (std::size_t next; (next = segment.find('"', quote + 1)) != std::string_view::npos; quote = next)
                unquoted.append(segment.substr(quote + 1, next - quote - 1));
            unquoted.append(segment.substr(quote + 1));
            segment = unquoted;
        }
        std::u16string line;
        line.reserve(segment.size());
        decoder.Append(line, segment);
        const std::size_t eq = line.find(u'=');
        if (eq != std::u16string::npos) UnescapeXMLTextInPlace(line, eq + 1);
        list.Add(std::move(line));
    }
}

void NameElement(TXMLItem& item, std::string_view tag, const TByteDecoder& decoder, TAttributeScratch& scratch) {
    // The name is always decoded from the system ANSI code page; only the attributes follow the
    // document's encoding.
    item.SetName(AnsiToText(TagName(tag)));
    ReadAttributes(tag, decoder, item.Params(), scratch);
}

// Removing the "?" after "<" and before ">" lets ParseAttributes read the declaration like an
// ordinary tag. The encoding name is matched regardless of case, and its value comes back
// upper-cased, so "utf-8" gives "UTF-8".
std::u16string DeclaredEncoding(std::string_view tag) {
    std::u16string text = AnsiToText(tag);
    if (const std::size_t p = text.find(u"<?"); p != std::u16string::npos) text.erase(p + 1, 1);
    if (const std::size_t p = text.find(u"?>"); p != std::u16string::npos) text.erase(p, 1);
    TParamList list;
    ParseAttributes(text, list);
    const std::u16string encoding = AsciiUpperCase(list.Values(u"encoding"));
    return std::u16string(TrimControls(std::u16string_view(encoding)));
}

}  // namespace

void TXMLItem::ParseTokens(TVellXMLTokenizer& tokenizer) {
    Clear();
    // An unnamed node takes the name of the first start or empty tag itself instead of gaining a
    // child.
    SetName({});
    // The element that tokens attach to; none once the top element has been closed.
    TXMLItem* current = this;
    TAttributeScratch scratch;
    for (TXMLTokenKind kind = tokenizer.TokenKind(); kind != xtEnd; kind = tokenizer.NextToken()) {
        const TByteDecoder decoder(document_);
        const std::string_view s = tokenizer.TokenStringView();
        switch (kind) {
        case xtDeclaration:
            if (document_) document_->SetEncodeType(DeclaredEncoding(s));
            break;
        case xtText:
            // Text before the first tag, or after the top element was closed, is dropped.
            if (current && !current->name_.empty()) {
                current->SetText(decoder.DecodeText(s));
                current->isCData_ = false;
            }
            break;
        case xtStartTag:
        case xtEmptyTag:
            if (!current) break;
            if (TrimControls(std::u16string_view(current->name_)).empty()) {
                NameElement(*current, s, decoder, scratch);
                break;
            }
            {
                TXMLItem& child = current->AddNewItem();
                NameElement(child, s, decoder, scratch);
                if (kind == xtStartTag) current = &child;
            }
            break;
        case xtEndTag:
            // An end tag closes the current element whatever its name; none is open before the
            // first start tag, and nothing above this node is ever closed.
            if (!current || (current == this && TrimControls(std::u16string_view(name_)).empty())) break;
            current = current == this ? nullptr : current->parent_;
            break;
        case xtCData:
            if (current) {
                // The raw tag bytes keep the section's line breaks and repeated blanks. The 9 and
                // 3 strip "<![CDATA[" and "]]>", so a 14-byte "<![CDATA[ab]]>" gives "ab".
                const std::string_view tag = tokenizer.TokenTagBytes();
                const std::string_view body = tag.size() >= 12 ? tag.substr(9, tag.size() - 12) : std::string_view();
                // With a document encoding the body also has its references decoded; without one
                // it is taken as ANSI text as it stands.
                current->SetText(decoder.Encoded() ? decoder.DecodeText(body) : AnsiToText(body));
                current->isCData_ = true;
            }
            break;
        default:
            break;
        }
    }
}

template <class Tokenizer>
void TXMLItem::LoadWith(TStream& stream) {
    TVellXML* document = document_;
    TXMLItemChanged detached;
    if (document) {
        bool allow = true;
        if (document->BeforeLoad) document->BeforeLoad(*document, allow);
        if (!allow) return;
        // The handler stays empty while the tree is rebuilt and is restored both on success and on
        // a thrown error; OnLoaded runs only after success.
        detached = std::move(document->XMLItemChanged);
        document->XMLItemChanged = nullptr;
    }
    try {
        // The tokenizer reads its first token on construction, so ParseTokens starts from
        // TokenKind; its destructor sets the stream position back.
        Tokenizer tokenizer(stream);
        ParseTokens(tokenizer);
    } catch (...) {
        if (document) document->XMLItemChanged = std::move(detached);
        throw;
    }
    if (document) {
        document->XMLItemChanged = std::move(detached);
        if (document->OnLoaded) document->OnLoaded(*document);
    }
}

void TXMLItem::LoadFromStream(TStream& stream) { LoadWith<TVellXMLTokenizer>(stream); }
void TXMLItem::LoadFromLargeStream(TStream& stream) { LoadWith<TXMLLargeTokenizer>(stream); }

}  // namespace hx
