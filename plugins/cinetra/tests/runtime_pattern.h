// The runtime pattern as the title page reading once ran it: PCRE2 with the plug-in's options
// (caseless, multi-line, UTF, any line break as newline) but without match, depth or heap limits.
// It is the reference that FindRuntime must equal; it takes quadratic time.
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace hx::cinetra::test {

inline constexpr std::u16string_view kRuntimePattern = u"Runtime:</h4>\\s*<time.*\">(.*)\\s*</time";

class TRuntimePattern {
public:
    TRuntimePattern() {
        pcre2_compile_context* compile = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(compile, PCRE2_NEWLINE_ANY);
        const std::string pattern = ToUtf8(kRuntimePattern);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_UTF, &error, &offset, compile);
        pcre2_compile_context_free(compile);
        data_ = pcre2_match_data_create(4, nullptr);
        context_ = pcre2_match_context_create(nullptr);
        if (code_ == nullptr || data_ == nullptr || context_ == nullptr) throw std::runtime_error("PCRE2 set-up failed");
        pcre2_set_match_limit(context_, UINT32_MAX);
        pcre2_set_depth_limit(context_, UINT32_MAX);
        pcre2_set_heap_limit(context_, UINT32_MAX);
    }
    ~TRuntimePattern() {
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    TRuntimePattern(const TRuntimePattern&) = delete;
    TRuntimePattern& operator=(const TRuntimePattern&) = delete;

    // Group 1 of the first match, or nothing when there is none; an error of PCRE2 throws.
    std::optional<std::u16string> Find(std::u16string_view page) {
        const std::string subject = ToUtf8(page);
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                                   data_, context_);
        if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
        if (rc < 2) throw std::runtime_error("PCRE2 failed: " + std::to_string(rc));
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_);
        return FromUtf8(std::string_view(subject).substr(v[2], v[3] - v[2]));
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* context_ = nullptr;
};

}  // namespace hx::cinetra::test
