// One event a line, as JSON objects, for tests and people to read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace hx::host {

// Builds one JSON object; Emit() writes it as one line to standard output.
class JsonEvent {
public:
    explicit JsonEvent(std::string_view event);
    JsonEvent& Add(std::string_view key, std::u16string_view value);
    JsonEvent& Add(std::string_view key, const char16_t* value);  // nil becomes null
    JsonEvent& Add(std::string_view key, std::int64_t value);
    JsonEvent& Add(std::string_view key, bool value);
    // A value that is already JSON (an array or object built by the caller).
    JsonEvent& AddRaw(std::string_view key, std::string_view json);
    void Emit();

private:
    std::string text_;
};

// A JSON string literal of UTF-16 text (lone surrogates as \u escapes).
std::string JsonString(std::u16string_view text);

}  // namespace hx::host
