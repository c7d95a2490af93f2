/*
 * Turns events into single-line JSON objects: JsonString makes a quoted literal from UTF-16 text,
 * JsonEvent accumulates "{"event":…" and key-value pairs in text_, and Emit adds the closing brace
 * and writes the line. Writes are serialised by one process-wide mutex, so events from the dialog
 * watcher thread and the main thread never interleave.
 */
#include "host/json_out.h"

#include <cstdio>

#include "platform/text.h"

namespace hx::host {

namespace {
std::mutex outputLock;
}

std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (pair) {
            out += ToUtf8(text.substr(i, 2));
            ++i;
        } else if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += ToUtf8(text.substr(i, 1));
        }
    }
    return out + "\"";
}

// The object stays open until Emit adds the closing brace; text_ is not cleared, so a second Emit
// writes the same object again.
JsonEvent::JsonEvent(std::string_view event) : text_("{\"event\":" + JsonString(Ascii(event))) {}

JsonEvent& JsonEvent::Add(std::string_view key, std::u16string_view value) {
    return AddRaw(key, JsonString(value));
}

JsonEvent& JsonEvent::Add(std::string_view key, const char16_t* value) {
    return AddRaw(key, value ? JsonString(value) : "null");
}

JsonEvent& JsonEvent::Add(std::string_view key, std::int64_t value) {
    return AddRaw(key, std::to_string(value));
}

JsonEvent& JsonEvent::Add(std::string_view key, bool value) { return AddRaw(key, value ? "true" : "false"); }

// The key is escaped; the value is appended as given, so the caller must supply valid JSON.
JsonEvent& JsonEvent::AddRaw(std::string_view key, std::string_view json) {
    text_ += ",";
    text_ += JsonString(Ascii(key));
    text_ += ":";
    text_ += json;
    return *this;
}

void JsonEvent::Emit() {
    std::lock_guard<std::mutex> lock(outputLock);
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    std::fputs("}\n", stdout);
    std::fflush(stdout);
}

}  // namespace hx::host
