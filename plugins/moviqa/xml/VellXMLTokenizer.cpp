#include "plugins/moviqa/xml/VellXMLTokenizer.h"

#include <algorithm>
#include <cstring>

#include "plugins/moviqa/xml/AnsiText.h"
#include "platform/text.h"

namespace hx {

namespace {

TXMLTokenKind ClassifyTag(std::string_view tag) {
    if (StartsWithIgnoringAsciiCase(tag, "<?xml-stylesheet")) return xtStyleSheet;
    if (StartsWithIgnoringAsciiCase(tag, "<?xml ")) return xtDeclaration;
    if (StartsWithIgnoringAsciiCase(tag, "<!--")) return xtComment;
    if (StartsWithIgnoringAsciiCase(tag, "<![cdata[")) return xtCData;
    if (tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>") return xtEmptyTag;
    if (StartsWithIgnoringAsciiCase(tag, "</")) return xtEndTag;
    return xtStartTag;
}

bool NeedsNormalising(std::string_view s) {
    for (const char c : {'\r', '\n'}) {
        for (std::size_t i = s.find(c); i != std::string_view::npos; i = s.find(c, i + 1))
            if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != c) return true;
    }
    return s.find("  ") != std::string_view::npos;
}

// Removes each pair, left to right without looking at the joins again.
std::string RemovePairs(std::string_view s, char first, char second) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == first && i + 1 < s.size() && s[i + 1] == second) ++i;
        else out += s[i];
    }
    return out;
}

}  // namespace

TVellXMLTokenizer::TVellXMLTokenizer(TStream& stream) : TVellXMLTokenizer(stream, WindowSize, false) {}

TVellXMLTokenizer::TVellXMLTokenizer(TStream& stream, std::size_t windowSize, bool wholeStream)
    : stream_(stream),
      wholeStream_(wholeStream),
      window_(windowSize + 2, 0),
      windowEnd_(windowSize),
      windowOffset_(stream.Position()),
      tokenStartOffset_(windowOffset_) {
    NextToken();
}

TVellXMLTokenizer::~TVellXMLTokenizer() {
    try {
        stream_.SetPosition(wholeStream_ ? 0 : tokenStartOffset_);
    } catch (...) {
        // The stream's position is a courtesy to the caller; a stream that cannot seek keeps its own.
    }
}

TXMLLargeTokenizer::TXMLLargeTokenizer(TStream& stream)
    : TVellXMLTokenizer(stream, static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Size())), true) {}

void TVellXMLTokenizer::Error(const std::u16string& message) const {
    throw EParserError(message + u" on line " + Ascii(std::to_string(sourceLine_)));
}

void TVellXMLTokenizer::ReadBuffer() {
    // The last tag must outlive the window's move.
    if (!tagView_.empty() && tagView_.data() != tagBytes_.data()) {
        tagBytes_.assign(tagView_);
        tagView_ = tagBytes_;
    }
    const std::size_t unread = dataEnd_ - cursor_;
    std::memmove(window_.data(), window_.data() + cursor_, unread);
    windowOffset_ += static_cast<std::int64_t>(cursor_);
    dataEnd_ = unread;
    while (dataEnd_ < windowEnd_) {
        const std::size_t n = stream_.Read(window_.data() + dataEnd_, windowEnd_ - dataEnd_);
        if (n == 0) break;
        dataEnd_ += n;
    }
    cursor_ = 0;
    cutEnd_ = dataEnd_;
    if (dataEnd_ == windowEnd_ && windowEnd_ > 0) {
        // The first and last bytes of a full window are not looked at.
        std::size_t k = windowEnd_ >= 3 ? windowEnd_ - 2 : 0;
        while (k >= 1 && window_[k] != '>') --k;
        if (k < 1) Error(u"Line too long");
        cutEnd_ = k + 1;
    }
}

void TVellXMLTokenizer::SkipBlanks() {
    for (;;) {
        if (AtDataEnd()) {
            ReadBuffer();
            if (AtDataEnd()) return;
        }
        const auto b = static_cast<unsigned char>(window_[cursor_]);
        if (b == 0 || b > 32) return;
        if (b == '\n') ++sourceLine_;
        ++cursor_;
    }
}

TXMLTokenKind TVellXMLTokenizer::NextToken() {
    normalisedReady_ = false;
    carried_.clear();
    if (ended_) return kind_ = xtEnd;
    SkipBlanks();
    tokenStartOffset_ = Offset(cursor_);
    if (AtDataEnd() || window_[cursor_] == 0) {
        // A zero byte between tokens ends the data as the end of the stream does.
        ended_ = true;
        raw_ = {};
        return kind_ = xtEnd;
    }
    if (window_[cursor_] == '<') return kind_ = ReadTag();
    ReadText();
    return kind_ = xtText;
}

TXMLTokenKind TVellXMLTokenizer::ReadTag() {
    std::string_view available(window_.data() + cursor_, cutEnd_ - cursor_);
    std::string_view closer = ">";
    std::size_t from = 1;
    if (available.substr(0, 4) == "<!--") {
        closer = "-->";
        from = 4;
    } else if (available.substr(0, 9) == "<![CDATA[") {
        closer = "]]>";
        from = 9;
    }
    std::size_t segment = cursor_;
    std::size_t search = cursor_ + from;
    for (;;) {
        std::string_view rest(window_.data() + search, cutEnd_ - std::min(search, cutEnd_));
        const std::size_t hit = rest.find(closer);
        if (hit != std::string_view::npos) {
            cursor_ = search + hit + closer.size();
            break;
        }
        // The tag goes on in the next window: keep what it has so far, blanks included.
        carried_.append(window_.data() + segment, cutEnd_ - segment);
        cursor_ = cutEnd_;
        ReadBuffer();
        if (AtDataEnd()) Error(u"Unterminated tag");
        segment = search = 0;
    }
    if (carried_.empty()) {
        raw_ = std::string_view(window_.data() + segment, cursor_ - segment);
        tagView_ = raw_;
    } else {
        carried_.append(window_.data() + segment, cursor_ - segment);
        tagBytes_ = carried_;
        raw_ = tagView_ = tagBytes_;
    }
    return ClassifyTag(raw_);
}

void TVellXMLTokenizer::ReadText() {
    // The run ends after its last byte above 32, before the next "<" or zero byte. A run that
    // reaches the end of the window goes on in the next one.
    std::size_t segment = cursor_;
    std::size_t lastSolid = std::string::npos;  // in the current window
    for (;;) {
        std::size_t i = cursor_;
        while (i < cutEnd_) {
            const char c = window_[i];
            if (c == '<' || c == 0) break;
            if (static_cast<unsigned char>(c) > 32) lastSolid = i;
            ++i;
        }
        cursor_ = i;
        if (i < cutEnd_) break;
        carried_.append(window_.data() + segment, cutEnd_ - segment);
        ReadBuffer();
        segment = 0;
        lastSolid = std::string::npos;
        if (AtDataEnd()) break;
    }
    if (carried_.empty()) {
        cursor_ = lastSolid + 1;
        raw_ = std::string_view(window_.data() + segment, cursor_ - segment);
        return;
    }
    if (lastSolid != std::string::npos) {
        cursor_ = lastSolid + 1;
        carried_.append(window_.data() + segment, cursor_ - segment);
    } else {
        // Nothing solid in this window: the run ended in an earlier one; its trailing blanks were
        // passed already, so their line feeds count here.
        cursor_ = segment;
        std::size_t end = carried_.size();
        while (end > 0 && static_cast<unsigned char>(carried_[end - 1]) <= 32) --end;
        sourceLine_ += static_cast<int>(std::count(carried_.begin() + end, carried_.end(), '\n'));
        carried_.resize(end);
    }
    raw_ = carried_;
}

std::string_view TVellXMLTokenizer::TokenStringView() const {
    if (!normalisedReady_) {
        normalisedReady_ = true;
        if (!NeedsNormalising(raw_)) {
            normalisedView_ = raw_;
        } else {
            normalised_ = RemovePairs(RemovePairs(raw_, '\r', '\n'), '\n', '\r');
            std::string collapsed;
            collapsed.reserve(normalised_.size());
            for (char c : normalised_)
                if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' ')) collapsed += c;
            normalised_.swap(collapsed);
            normalisedView_ = normalised_;
        }
    }
    return normalisedView_;
}

std::u16string TVellXMLTokenizer::TokenText() const { return AnsiToText(tagView_); }

}  // namespace hx
