/*
 * Implements the document's load, save and clear around its root node. A load first tries the
 * windowed parser; on any exception it rewinds, empties the root and reparses with the
 * whole-stream tokenizer. A save writes an XML declaration, an optional stylesheet line and then
 * the tree, and a file save goes through a temporary file that is renamed over the target.
 * BeforeClear and BeforeSave can veto their operation, and OnCleared and OnSaved run before
 * Changed is reset.
 */
#include <atomic>

#include "plugins/moviqa/xml/AnsiText.h"
#include "plugins/moviqa/xml/TagText.h"
#include "plugins/moviqa/xml/VellXML.h"
#include "platform/files.h"
#include "platform/text.h"

namespace hx {

namespace {

// A name beside the target that no other save of this process uses.
std::u16string TemporaryNameFor(const std::u16string& fileName) {
    // Atomic, so saves on different threads still get distinct names, e.g. "a.xml.~1.tmp" and then
    // "a.xml.~2.tmp".
    static std::atomic<unsigned> counter{0};
    return fileName + u".~" + Ascii(std::to_string(++counter)) + u".tmp";
}

}  // namespace

TVellXML::TVellXML() { root_.SetDocument(this); }

// The name is stored even when unknown. Matching ignores ASCII case, so "utf-8" selects code 50.
void TVellXML::SetEncodeType(std::u16string value) {
    encodeType_ = std::move(value);
    const std::u16string upper = AsciiUpperCase(encodeType_);
    for (const auto& row : EncodingNames)
        if (AsciiUpperCase(Ascii(row.Name)) == upper) encodeCode_ = row.Code;
}

bool TVellXML::Allowed(const TXMLLoadSaveEvent& event) {
    // With no handler the operation goes ahead.
    bool allow = true;
    if (event) event(*this, allow);
    return allow;
}

void TVellXML::Clear() {
    if (!Allowed(BeforeClear)) return;
    root_.Clear();
    if (OnCleared) OnCleared(*this);
    Changed = false;
}

void TVellXML::LoadFromString(const std::u16string& text) {
    TMemoryStream stream;
    const std::string bytes = TextToAnsi(text);
    stream.WriteBuffer(bytes.data(), bytes.size());
    stream.SetPosition(0);
    try {
        root_.LoadFromStream(stream);
    } catch (...) {
        // Rewinds to the first byte, since the failed parse may have consumed part of the stream.
        stream.SetPosition(0);
        root_.Clear();
        root_.SetName({});
        root_.LoadFromLargeStream(stream);
    }
}

void TVellXML::LoadFromStream(TStream& stream) {
    root_.LoadFromStream(stream);
    Changed = false;
}

void TVellXML::LoadFromLargeStream(TStream& stream) {
    root_.LoadFromLargeStream(stream);
    Changed = false;
}

void TVellXML::LoadFromFile(const std::u16string& fileName) {
    Filename = fileName;
    Load();
}

void TVellXML::LoadFromStreamWithFallback(TStream& stream) {
    // Remembered so that the fallback rereads from this place rather than from 0.
    const std::int64_t start = stream.Position();
    try {
        LoadFromStream(stream);
    } catch (...) {
        stream.SetPosition(start);
        root_.Clear();
        root_.SetName({});
        LoadFromLargeStream(stream);
    }
}

void TVellXML::Load() {
    TFileStream stream(Filename, FileMode::fmOpenRead);
    LoadFromStreamWithFallback(stream);
}

void TVellXML::WriteDocument(TStream& stream) {
    std::string head;
    // A byte-order mark is written only for the exact name "UTF-8"; this comparison is
    // case-sensitive.
    if (encodeType_ == u"UTF-8") head = "\xEF\xBB\xBF";
    AppendToAnsi(head, u"<?xml version=\"1.0\" encoding=\"" + encodeType_ + u"\" ?>\r\n");
    if (!TrimControls(std::u16string_view(StyleSheet)).empty())
        AppendToAnsi(head, u"<?xml-stylesheet type=\"text/xsl\" href=\"" + StyleSheet + u"\"?>\r\n");
    root_.WriteTree(head, 2, &stream);
}

void TVellXML::Saved() {
    if (OnSaved) OnSaved(*this);
    Changed = false;
}

void TVellXML::SaveToStream(TStream& stream) {
    if (!Allowed(BeforeSave)) return;
    WriteDocument(stream);
    Saved();
}

void TVellXML::SaveToFile(const std::u16string& fileName) {
    Filename = fileName;
    Save();
}

void TVellXML::Save() {
    if (!Allowed(BeforeSave)) return;
    const std::u16string temporary = TemporaryNameFor(Filename);
    // The caller knows the file by its own name, not by the temporary one beside it.
    const auto cannotCreate = [this] { return EFCreateError(u"Cannot create file \"" + Filename + u"\""); };
    try {
        {
            // The stream is closed at the end of this scope, before the rename.
            TFileStream stream(temporary, FileMode::fmCreate);
            WriteDocument(stream);
        }
        if (!RenameFile(temporary, Filename, true)) throw cannotCreate();
    } catch (const EFCreateError&) {
        RemoveFile(temporary);
        throw cannotCreate();
    } catch (...) {
        RemoveFile(temporary);
        throw;
    }
    // Only reached once the rename has succeeded.
    Saved();
}

}  // namespace hx
