// Small helpers shared by the XML library's tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/stream.h"
#include "platform/text.h"
#include "plugins/moviqa/xml/VellXML.h"

namespace hx {

inline void PrintTo(const TParamList& list, std::ostream* os) { *os << ToUtf8(list.Text()); }

}  // namespace hx

namespace hx::xmltest {

inline void Fill(TMemoryStream& stream, std::string_view bytes) {
    stream.Clear();
    stream.WriteBuffer(bytes.data(), bytes.size());
    stream.SetPosition(0);
}

inline std::string Contents(TMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// UTF-8 source text to UTF-16.
inline std::u16string U(std::string_view utf8) { return FromUtf8(utf8); }

// Parses bytes into the document's root with the window tokenizer.
inline void LoadBytes(TVellXML& doc, std::string_view bytes) {
    TMemoryStream stream;
    Fill(stream, bytes);
    doc.LoadFromStream(stream);
}

inline std::string Saved(TVellXML& doc) {
    TMemoryStream stream;
    doc.SaveToStream(stream);
    return Contents(stream);
}

}  // namespace hx::xmltest
