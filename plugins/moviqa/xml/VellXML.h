// The XML document library: element nodes with path look-up, the parser that builds them from
// the tokenizer's tokens, and the document that loads and saves them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "plugins/moviqa/xml/CodePages.h"
#include "plugins/moviqa/xml/VellXMLTokenizer.h"
#include "plugins/moviqa/xml/XMLReferences.h"

namespace hx {

class TVellXML;

// An index outside a node's child list.
class EXMLListError : public Exception {
public:
    using Exception::Exception;
};

// A tree operation that would break the tree (a node made its own ancestor).
class EXMLTreeError : public Exception {
public:
    using Exception::Exception;
};

// Attribute lines "name=value" in document order.
class TParamList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::u16string& operator[](int index) const { return lines_.at(index); }
    void Add(std::u16string line) { lines_.push_back(std::move(line)); }
    void Reserve(int count) { lines_.reserve(static_cast<std::size_t>(count)); }
    void Clear() { lines_.clear(); }
    // The part before the first "=" (empty for a line without one) and the part after it.
    std::u16string Names(int index) const;
    std::u16string ValueFromIndex(int index) const;
    // First line whose name equals name regardless of case; -1 when none.
    int IndexOfName(std::u16string_view name) const;
    std::u16string Values(std::u16string_view name) const;
    // Replaces the first line of that name or adds one.
    void SetValue(std::u16string_view name, std::u16string_view value);
    // The lines, each ended by a carriage return and line feed.
    std::u16string Text() const;
    bool operator==(const TParamList&) const = default;

private:
    std::vector<std::u16string> lines_;
};

class TXMLItem {
public:
    TXMLItem() = default;
    ~TXMLItem();
    TXMLItem(const TXMLItem&) = delete;
    TXMLItem& operator=(const TXMLItem&) = delete;

    const std::u16string& Name() const { return name_; }
    void SetName(std::u16string name);
    const std::u16string& Text() const { return text_; }
    void SetText(std::u16string text);
    const TParamList& Params() const { return params_; }
    TParamList& Params() { return params_; }
    void SetParams(const TParamList& params);
    int SubItemCount() const { return Count(); }
    int Count() const { return static_cast<int>(children_.size()); }
    TXMLItem* Parent() const { return parent_; }
    // Moves the node to the end of the new parent's children (none: the caller owns it then);
    // the node takes the new parent's document. A node cannot go below itself.
    void SetParent(TXMLItem* parent);
    int Index() const;
    bool IsCData() const { return isCData_; }
    void SetIsCData(bool value) { isCData_ = value; }
    TVellXML* Document() const { return document_; }
    void SetDocument(TVellXML* document);
    bool CrLf() const { return crLf_; }
    void SetCrLf(bool value) { crLf_ = value; }
    bool NotifyEnabled = true;

    TXMLItem& Items(int index) const;
    TXMLItem& AddItem(const std::u16string& name, const std::u16string& text);
    TXMLItem& AddNewItem() { return AddItem({}, {}); }
    void Delete(int index);
    // Takes the node out of its parent and destroys it.
    void Remove();
    void Clear();
    void ClearChildrens();
    void Move(TXMLItem& child, int newIndex);
    int IndexOf(const TXMLItem& child) const;
    int IndexOfName(std::u16string_view name, int startIndex) const;
    bool ItemExists(std::u16string_view name) const { return IndexOfName(name, 0) >= 0; }
    void Assign(const TXMLItem& source, bool childrenOnly);
    std::u16string ParamAsVariant(std::u16string_view name) const;
    std::u16string GetParamValue(std::u16string_view name) const;
    void NotifyChange();

    TXMLItem* FindChild(std::u16string_view name, std::u16string_view attrName,
                        std::u16string_view attrValue) const;
    bool ChildExists(std::u16string_view name, std::u16string_view attrName,
                     std::u16string_view attrValue) const {
        return FindChild(name, attrName, attrValue) != nullptr;
    }
    TXMLItem* LocateItem(std::u16string path, bool create);
    TXMLItem* FindItem(const std::u16string& path) { return LocateItem(path, false); }
    std::u16string GetItemText(const std::u16string& path, const std::u16string& defaultText);

    void LoadFromStream(TStream& stream);
    void LoadFromLargeStream(TStream& stream);
    void ParseTokens(TVellXMLTokenizer& tokenizer);

    // The element written out with the given indentation, as bytes.
    std::string AsText(int indent);
    std::string HeadText() const;
    // The same appended to out; with a stream, out goes to the stream in pieces as it grows and
    // at the end.
    void WriteTree(std::string& out, int indent, TStream* stream);

private:
    template <class Tokenizer>
    void LoadWith(TStream& stream);
    void AssignFrom(const TXMLItem& source, bool childrenOnly);
    void AppendHead(std::string& out) const;
    void AppendValue(std::string& out, std::u16string_view value) const;
    bool UsesEncoding() const;
    const std::u16string& DefaultAttributeName() const;

    std::u16string name_;
    std::u16string text_;
    TParamList params_;
    std::vector<TXMLItem*> children_;  // owned
    TXMLItem* parent_ = nullptr;
    TVellXML* document_ = nullptr;
    bool crLf_ = true;
    bool isCData_ = false;
};

// The document's main operations for callers that know only this surface.
class IXMLPersist {
public:
    static constexpr const char* IID = "{2C1E3BEF-D928-48BF-B095-E0E653780E3D}";
    virtual ~IXMLPersist() = default;
    virtual TXMLItem& GetRoot() = 0;
    virtual void Clear() = 0;
    virtual void LoadFromFile(const std::u16string& fileName) = 0;
    virtual void SaveToFile(const std::u16string& fileName) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
};

using TXMLItemChanged = std::function<void(TVellXML& sender, TXMLItem& item)>;
using TXMLLoadSaveEvent = std::function<void(TVellXML& sender, bool& allow)>;
using TNotifyEvent = std::function<void(TVellXML& sender)>;

class TVellXML : public IXMLPersist {
public:
    TVellXML();
    ~TVellXML() override = default;
    TVellXML(const TVellXML&) = delete;
    TVellXML& operator=(const TVellXML&) = delete;

    TXMLItem& Root() { return root_; }
    TXMLItem& GetRoot() override { return root_; }

    std::u16string StyleSheet;
    TXMLItemChanged XMLItemChanged;
    TNotifyEvent OnLoaded;
    TNotifyEvent OnCleared;
    TNotifyEvent OnSaved;
    TXMLLoadSaveEvent BeforeLoad;
    TXMLLoadSaveEvent BeforeSave;
    TXMLLoadSaveEvent BeforeClear;
    bool Changed = false;
    bool UseEncode = true;
    std::u16string Filename;
    std::u16string DefaultAttribute = u"name";

    bool CrLfInAsString() const { return root_.CrLf(); }
    void SetCrLfInAsString(bool value) { root_.SetCrLf(value); }
    const std::u16string& EncodeType() const { return encodeType_; }
    // Selects EncodeCode by the name; an unknown name keeps the code in force.
    void SetEncodeType(std::u16string value);
    std::uint8_t EncodeCode() const { return encodeCode_; }

    void Clear() override;
    // Parses the text (as bytes of the system ANSI code page), falling back to the whole-stream
    // tokenizer when the windowed parse fails.
    void LoadFromString(const std::u16string& text);
    void LoadFromStream(TStream& stream) override;
    void LoadFromLargeStream(TStream& stream);
    // LoadFromStream from the stream's position, and the whole-stream tokenizer from there again
    // when that parse fails.
    void LoadFromStreamWithFallback(TStream& stream);
    void LoadFromFile(const std::u16string& fileName) override;
    void Load();
    void SaveToStream(TStream& stream) override;
    void SaveToFile(const std::u16string& fileName) override;
    // Writes Filename through a temporary file beside it, so a failed or cancelled save leaves
    // the old file as it was.
    void Save();

private:
    bool Allowed(const TXMLLoadSaveEvent& event);
    void WriteDocument(TStream& stream);
    void Saved();

    TXMLItem root_;
    std::u16string encodeType_ = u"ISO8859-2";
    std::uint8_t encodeCode_ = 1;
};

// Text functions of the parser and the path look-up.
std::u16string ExtractTagName(std::u16string_view tag);
void ParseAttributes(std::u16string_view tag, TParamList& list);
int LastPos(std::u16string_view sub, std::u16string_view text);
int PosOutsideBrackets(char16_t ch, std::u16string_view text, char16_t opening, char16_t closing);
std::u16string FetchPartOutsideBrackets(std::u16string& text, std::u16string_view delimiter);

// Names and attribute names compared without regard to case, by the user's locale.
bool SameText(std::u16string_view a, std::u16string_view b);

}  // namespace hx
