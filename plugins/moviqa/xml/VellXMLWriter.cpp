#include <unordered_map>

#include "plugins/moviqa/xml/AnsiText.h"
#include "plugins/moviqa/xml/TagText.h"
#include "plugins/moviqa/xml/VellXML.h"
#include "platform/text.h"

namespace hx {

namespace {

// True when escaping would change the text: a character to replace, a line break, U+0000 or a
// control character or blank at either end.
bool NeedsEscaping(std::u16string_view text) {
    if (text.empty()) return false;
    if (text.front() <= 32 || text.back() <= 32) return true;
    for (char16_t c : text)
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\r' || c == 0) return true;
    return false;
}

}  // namespace

// Escaped, then encoded by the document's code page or else the system ANSI code page.
void TXMLItem::AppendValue(std::string& out, std::u16string_view value) const {
    std::u16string escaped;
    if (NeedsEscaping(value)) {
        escaped = EscapeXMLText(value);
        value = escaped;
    }
    if (UsesEncoding()) AppendEncoded(out, document_->EncodeCode(), value);
    else AppendToAnsi(out, value);
}

void TXMLItem::AppendHead(std::string& out) const {
    // Each line is written with the value of the first line of its name. A short list is searched
    // again for each line; a long one gets an index, so that a tag with thousands of attributes
    // is not written in time of their square.
    auto split = [this](int i) {
        const std::u16string_view line = params_[i];
        const std::size_t eq = line.find(u'=');
        return eq == line.npos ? std::pair<std::u16string_view, std::u16string_view>{}
                               : std::pair{line.substr(0, eq), line.substr(eq + 1)};
    };
    constexpr int indexedFrom = 16;
    std::unordered_map<std::u16string, std::u16string_view> firstByName;  // lower-cased names
    auto firstValue = [&](int i, std::u16string_view name, std::u16string_view value) {
        if (params_.Count() >= indexedFrom) return firstByName.try_emplace(LowerCase(name), value).first->second;
        for (int j = 0; j < i; ++j)
            if (const auto [earlier, earlierValue] = split(j); SameText(earlier, name)) return earlierValue;
        return value;
    };
    AppendToAnsi(out, name_);
    for (int i = 0; i < params_.Count(); ++i) {
        const auto [name, value] = split(i);
        const std::u16string_view first = name.empty() ? std::u16string_view() : firstValue(i, name, value);
        out += ' ';
        AppendToAnsi(out, name);
        out += "=\"";
        AppendValue(out, first);
        out += '"';
    }
}

std::string TXMLItem::HeadText() const {
    std::string out;
    AppendHead(out);
    return out;
}

std::string TXMLItem::AsText(int indent) {
    std::string out;
    WriteTree(out, indent, nullptr);
    return out;
}

void TXMLItem::WriteTree(std::string& out, int indent, TStream* stream) {
    // Written without recursion: each frame is an open element whose children are being written.
    // With a stream, the text goes out in pieces instead of as one string.
    constexpr std::size_t pieceSize = 1 << 16;
    auto flush = [&] {
        if (stream && out.size() >= pieceSize) {
            stream->WriteBuffer(out.data(), out.size());
            out.clear();
        }
    };
    struct Frame {
        TXMLItem* node;
        int indent;
        std::size_t next;
    };
    std::string text;
    std::vector<Frame> stack;
    auto lineEnd = [](const TXMLItem& node) { return node.crLf_ ? "\r\n" : ""; };
    auto close = [&](const TXMLItem& node, int n) {
        out.append(n, ' ');
        out += "</";
        AppendToAnsi(out, node.name_);
        out += '>';
        out += lineEnd(node);
    };
    auto open = [&](TXMLItem& node, int n) {
        text.clear();
        node.AppendValue(text, node.text_);
        const bool hasText = !TrimControls(std::string_view(text)).empty();
        out.append(n, ' ');
        out += '<';
        node.AppendHead(out);
        if (!hasText && node.children_.empty()) {
            out += "/>";
            out += lineEnd(node);
            return;
        }
        out += '>';
        if (!node.children_.empty()) out += lineEnd(node);
        if (hasText) {
            if (node.isCData_) out += "<![CDATA[";
            out += text;
            if (node.isCData_) out += "]]>";
        }
        if (node.children_.empty()) {
            close(node, 0);
            return;
        }
        stack.push_back({&node, n, 0});
    };
    open(*this, indent);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->children_.size()) {
            const Frame done = top;
            stack.pop_back();
            close(*done.node, done.indent);
            continue;
        }
        TXMLItem& child = *top.node->children_[top.next++];
        child.crLf_ = top.node->crLf_;
        open(child, top.indent + (top.node->crLf_ ? 2 : 0));
        flush();
    }
    if (stream) stream->WriteBuffer(out.data(), out.size());
}

}  // namespace hx
