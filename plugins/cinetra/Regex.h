// The pattern matcher that reads the site's pages: Perl-compatible expressions over UTF-8 copies of
// UTF-16 text, always caseless and multi-line, with any Unicode line break as newline.
#pragma once

#include <string>
#include <string_view>

namespace hx::cinetra {

class TRegex {
public:
    TRegex();
    ~TRegex();
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    // Replaces the pattern; the subject stays. A pattern that does not compile never matches.
    void SetPattern(std::u16string_view pattern);
    // Replaces the subject; the pattern stays.
    void SetSubject(std::u16string_view subject);

    // First match from the start of the subject.
    bool Match();
    // Next match, from the end of the previous one; false once a search has failed.
    bool MatchAgain();

    // Text of group n of the last match (0: the whole match); empty when it took no part.
    std::u16string Group(int n) const;
    // Number of the highest group that took part in the last match.
    int GroupCount() const { return groupCount_; }

    // Group 1 of the first match when there is one with a group count above 0, else empty.
    std::u16string FirstValue();
    // Runs visit() after every match, listing from the start of the subject in page order.
    template <class Visit>
    void ForEachMatch(Visit&& visit) {
        for (bool found = Match(); found; found = MatchAgain()) visit();
    }

private:
    bool Search(std::size_t offset);

    struct TCode;
    TCode* code_ = nullptr;
    std::string subject_;
    std::size_t next_ = 0;   // where MatchAgain searches
    bool exhausted_ = true;  // no search may continue
    int groupCount_ = -1;    // -1: no match
};

}  // namespace hx::cinetra
