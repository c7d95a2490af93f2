/*
 * Wraps PCRE2 for the page readers. SetPattern compiles a UTF-8 copy of the pattern together with
 * a match data block, and SetSubject keeps a UTF-8 copy of the text. Match and MatchAgain fill
 * that block, whose ovector holds byte offsets into subject_, and Group turns those byte ranges
 * back into UTF-16. Replacing either the pattern or the subject drops the last match, so Group
 * returns empty until the next search.
 */
#include "plugins/cinetra/Regex.h"

#include <pcre2.h>

#include "platform/text.h"

namespace hx::cinetra {

struct TRegex::TCode {
    pcre2_code* Code = nullptr;
    pcre2_match_data* Data = nullptr;

    // Match data is freed before the code it was sized from; both free calls accept null.
    ~TCode() {
        pcre2_match_data_free(Data);
        pcre2_code_free(Code);
    }
};

TRegex::TRegex() = default;

TRegex::~TRegex() { delete code_; }

// State is reset before compiling, so a failed compile leaves neither the old pattern nor a stale
// match.
void TRegex::SetPattern(std::u16string_view pattern) {
    delete code_;
    code_ = nullptr;
    groupCount_ = -1;
    exhausted_ = true;

    const std::string bytes = ToUtf8(pattern);
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context == nullptr) return;
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(bytes.data()), bytes.size(),
                                     PCRE2_CASELESS | PCRE2_MULTILINE | PCRE2_UTF, &error,
                                     &errorOffset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) return;
    // Match data created from the pattern has room for every group; if it cannot be allocated the
    // pattern is dropped and nothing matches.
    code_ = new TCode{code, pcre2_match_data_create_from_pattern(code, nullptr)};
    if (code_->Data == nullptr) {
        delete code_;
        code_ = nullptr;
    }
}

void TRegex::SetSubject(std::u16string_view subject) {
    subject_ = ToUtf8(subject);
    groupCount_ = -1;
    exhausted_ = true;
}

bool TRegex::Match() { return Search(0); }

bool TRegex::MatchAgain() { return !exhausted_ && Search(next_); }

// next_ becomes the end of the match, and PCRE2_NOTEMPTY keeps a search from stopping on an empty
// match. For pattern "a" on "aa", the first search ends at 1, the next from 1 ends at 2, and the
// third from 2 fails and sets exhausted_.
bool TRegex::Search(std::size_t offset) {
    groupCount_ = -1;
    exhausted_ = true;
    if (code_ == nullptr || offset > subject_.size()) return false;
    // The subject is our own UTF-8 conversion and always valid, so the per-call check is skipped.
    const int rc = pcre2_match(code_->Code, reinterpret_cast<PCRE2_SPTR>(subject_.data()),
                               subject_.size(), offset, PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK,
                               code_->Data, nullptr);
    // Errors (match or depth limit, no memory) count as no match, like a plain failure.
    if (rc <= 0) return false;
    // rc counts the leading ovector pairs that were set, so rc 3 means groups 0 to 2 and
    // GroupCount returns 2.
    groupCount_ = rc - 1;
    next_ = pcre2_get_ovector_pointer(code_->Data)[1];
    exhausted_ = false;
    return true;
}

std::u16string TRegex::Group(int n) const {
    if (groupCount_ < 0 || n < 0 || n > groupCount_) return {};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(code_->Data);
    const PCRE2_SIZE start = ovector[2 * n];
    const PCRE2_SIZE end = ovector[2 * n + 1];
    // Groups that took no part are PCRE2_UNSET; an end before the start also gives empty text
    // instead of a bad substring.
    if (start == PCRE2_UNSET || end < start) return {};
    return FromUtf8(std::string_view(subject_).substr(start, end - start));
}

// The search restarts at the subject's start, so any earlier match is replaced.
std::u16string TRegex::FirstValue() {
    if (Match() && GroupCount() > 0) return Group(1);
    return {};
}

}  // namespace hx::cinetra
