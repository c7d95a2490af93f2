// Reads a generated cast-and-crew page of 50 000 cast rows (about 5 MB) as the plug-in does (the
// page read as lines twice, the cast and the crew cut out and made into lines) and does the same
// work with PCRE2 (JIT) patterns, side by side in one run; both results must be equal.
//
//   mediora_cast_crew_bench [--quick]    --quick: 500 rows, one round
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/text.h"
#include "plugins/mediora/GuidePages.h"
#include "plugins/mediora/Markers.h"

using namespace hx;
using namespace hx::mediora;

namespace {

// The page as it arrives without a charset: UTF-8 bytes, one character each.
std::u16string CastCrewPage(int rows) {
    // The page is built as UTF-8 bytes, and each byte later becomes one char16_t, so "\xc3\xab"
    // arrives as two characters; only the anchor calls RepairUtf8 on its rows.
    std::string page = "<!DOCTYPE html>\n<html><body>\n<div class=\"description-box\">\n<h2>cast</h2>\n<table>\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        // Rows 0, 7, 14 and so on use upper-case TR tags, which the anchor's trOpen_ and trEnd_
        // lower before tr_ can match them; the doubled spaces exercise pairs_ in MakeLines.
        page += (i % 7 ? "<tr>\n\t<td class=\"name\"><a href=\"/p/" : "<TR>\n\t<td class=\"name\"><a href=\"/p/") +
                n + "\">Zo\xc3\xab  Actor " + n + "</a></td>\n\t<td>Role   of " + n +
                (i % 7 ? "</td>\n</tr>\n" : "</td>\n</TR>\n");
    }
    page += "</table>\n</div>\n<div class=\"profession-box\">\n<h2>crew</h2>\n<dl>\n";
    // One crew entry per 25 cast rows: 2000 for 50 000 rows, 20 for the quick 500.
    for (int i = 0; i < rows / 25; ++i)
        page += "<dt>Job " + std::to_string(i) + "</dt><dd>Crew \xe2\x80\x93 Member</dd><dd>Second</dd>\n";
    page += "</dl>\n</div>\n</body></html>\n";
    std::u16string chars;
    chars.reserve(page.size());
    for (unsigned char c : page) chars += static_cast<char16_t>(c);
    return chars;
}

struct TResult {
    std::u16string Cast, Crew;
    bool operator==(const TResult&) const = default;
};

// PageLines runs once per section, just as Anchor::Read calls Lines twice, so both sides do the
// same amount of work.
TResult Ours(const std::u16string& body) {
    return {CastLines(ReadCast(PageLines(body))), CastLines(ReadCrew(PageLines(body)))};
}

// One compiled pattern (DOTALL, JIT) with its match data.
class Pattern {
public:
    // DOTALL lets `.` cross the CR LF line breaks; a failed JIT compile is ignored, and
    // pcre2_match then interprets the pattern.
    explicit Pattern(const char16_t* pattern) {
        int error;
        PCRE2_SIZE offset;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_DOTALL, &error,
                              &offset, nullptr);
        if (!code_) throw std::runtime_error("pattern does not compile");
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
        match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~Pattern() {
        pcre2_match_data_free(match_);
        pcre2_code_free(code_);
    }
    // Copies are deleted because the destructor frees code_ and match_, and a copy would free them
    // twice.
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The first match at or after from: group 1's span and the match's end.
    bool Find(std::u16string_view subject, std::size_t from, std::u16string_view& group, std::size_t& end) {
        // Any negative code, whether no match or an error, counts as not found; ovector pairs 0-1
        // span the whole match and 2-3 span group 1.
        if (pcre2_match(code_, Subject(subject), subject.size(), from, 0, match_, nullptr) < 0) return false;
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(match_);
        group = subject.substr(v[2], v[3] - v[2]);
        end = v[1];
        return true;
    }
    // Every match (or the first only) replaced by the literal text with.
    std::u16string Replace(std::u16string_view subject, std::u16string_view with, bool global = true) {
        // OVERFLOW_LENGTH makes a too-small buffer report the needed size in `size`, so the loop
        // grows `out` to it and retries; on success `size` is the result's length and trims the
        // padding.
        std::u16string out(subject.size() + 64, u'\0');
        for (;;) {
            PCRE2_SIZE size = out.size();
            const int rc = pcre2_substitute(
                code_, Subject(subject), subject.size(), 0,
                PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (global ? PCRE2_SUBSTITUTE_GLOBAL : 0u),
                match_, nullptr, reinterpret_cast<PCRE2_SPTR>(with.data()), with.size(),
                reinterpret_cast<PCRE2_UCHAR*>(out.data()), &size);
            if (rc >= 0) {
                out.resize(size);
                return out;
            }
            if (rc != PCRE2_ERROR_NOMEMORY) throw std::runtime_error("substitution failed");
            out.resize(size);
        }
    }

private:
    // An empty view may have a null data pointer, so a static zero character is passed with length
    // 0 instead.
    static PCRE2_SPTR Subject(std::u16string_view s) {
        static const char16_t empty = 0;
        return reinterpret_cast<PCRE2_SPTR>(s.empty() ? &empty : s.data());
    }
    pcre2_code* code_ = nullptr;
    pcre2_match_data* match_ = nullptr;
};

// The same steps written with patterns, as a regular-expression reader of the page would.
class Anchor {
public:
    // The crew list is rewritten into cast-table markup: "<dt>Job
    // 0</dt><dd>Crew</dd><dd>Second</dd>" becomes "<tr><td>Job
    // 0</td><td>Crew</td></tr><td>Second</td></tr>", so Rows reads both sections alike.
    TResult Read(const std::u16string& body) {
        const std::u16string cast = Section(Lines(body), castBox_, castTable_);
        std::u16string crew = Section(Lines(body), crewBox_, crewList_);
        crew = dd_.Replace(dtEnd_.Replace(ddEnd_.Replace(dt_.Replace(crew, u"<tr><td>"), u"</td></tr>"), u"</td>"),
                           u"<td>");
        return {MakeLines(Rows(cast)), MakeLines(Rows(crew))};
    }

private:
    std::u16string Lines(std::u16string_view body) {
        // Text after the first NUL is dropped, and every CR LF, lone CR or lone LF becomes CR LF,
        // with one added at the end if missing.
        std::u16string text = breaks_.Replace(body.substr(0, body.find(u'\0')), u"\r\n");
        if (!text.empty() && !text.ends_with(u"\r\n")) text += u"\r\n";
        return text;
    }
    static std::u16string Section(const std::u16string& page, Pattern& box, Pattern& inner) {
        std::u16string_view group, found;
        std::size_t end;
        // The inner pattern searches only group 1 of the box; if either search fails, the section
        // is empty.
        if (!box.Find(page, 0, group, end) || !inner.Find(group, 0, found, end)) return {};
        return std::u16string(found);
    }
    std::u16string Rows(const std::u16string& table) {
        const std::u16string text = trEnd_.Replace(trOpen_.Replace(table, u"<tr>"), u"</tr>");
        std::u16string rows;
        std::u16string_view row;
        // Each search resumes at the previous match's end. Row 1 of the cast goes "Zoë  Actor
        // 1</a></td>" then "||", tags, tabs and CR LFs are stripped, the ends are trimmed, and one
        // trailing "||" is removed, giving "Zoë  Actor 1||Role   of 1~~ ". A row whose cells are
        // empty ends the loop.
        for (std::size_t from = 0, end; tr_.Find(text, from, row, end); from = end) {
            const std::u16string cells = tag_.Replace(td_.Replace(row, u"||"), u"");
            if (cells.empty()) break;
            const std::u16string line = trim_.Replace(crlf_.Replace(tab_.Replace(cells, u""), u""), u"");
            rows += trailing_.Replace(leading_.Replace(line, u"", false), u"", false) + u"~~ ";
        }
        return RepairUtf8(rows);
    }
    std::u16string MakeLines(const std::u16string& rows) {
        // Continuing the example, pairs_ deletes each two-space pair ("Zoë  Actor" becomes
        // "ZoëActor", and three spaces leave one), "~~ " becomes CR LF and "||" becomes " ... ".
        // The last CR LF is then dropped.
        std::u16string lines = separator_.Replace(rowEnd_.Replace(pairs_.Replace(rows, u""), u"\r\n"), u" ... ");
        if (lines.ends_with(u"\r\n")) lines.resize(lines.size() - 2);
        return lines;
    }

    Pattern breaks_{u"\\r\\n|\\r|\\n"};
    Pattern castBox_{u"<div class=\"description-box\">(.*?)</div>"};
    Pattern castTable_{u"<h2>cast</h2>.*?<table>(.*?)</table>"};
    Pattern crewBox_{u"<div class=\"profession-box\">(.*?)</div>"};
    Pattern crewList_{u"<h2>crew</h2>.*?<dl>(.*?)</dl>"};
    Pattern dt_{u"<dt>"}, ddEnd_{u"</dd>"}, dtEnd_{u"</dt>"}, dd_{u"<dd>"};
    Pattern trOpen_{u"<TR ?>"}, trEnd_{u"</TR>"}, tr_{u"<tr>(.*?)</tr>"};
    Pattern td_{u"</td>"}, tag_{u"<[^>]*>"}, tab_{u"\\t"}, crlf_{u"\\r\\n"};
    Pattern trim_{u"^[\\x00-\\x20]+|[\\x00-\\x20]+\\z"}, leading_{u"^\\|\\|"}, trailing_{u"\\|\\|\\z"};
    Pattern pairs_{u"  "}, rowEnd_{u"~~ "}, separator_{u"\\|\\|"};
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rows = quick ? 500 : 50000;
    const int rounds = quick ? 1 : 5;
    const std::u16string body = CastCrewPage(rows);
    // body.size() counts characters, one per page byte, so "MB" here means millions of characters.
    const double mb = body.size() / 1e6;
    // Every pattern is compiled here, once, outside the timed rounds.
    Anchor anchor;

    // Rounds interleave; each side's result is checked and released inside its timing.
    double ours = 1e9, theirs = 1e9;
    // A reference run of ours comes before the timed rounds, so both sides are compared against
    // the same result.
    const TResult expected = Ours(body);
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        {
            const TResult result = Ours(body);
            if (!(result == expected)) return std::fprintf(stderr, "ours: results differ between rounds\n"), 1;
        }
        // Each side keeps its fastest round, not a median.
        ours = std::min(ours, Seconds(start));
        start = std::chrono::steady_clock::now();
        {
            const TResult result = anchor.Read(body);
            if (!(result == expected)) return std::fprintf(stderr, "pcre2: result differs from ours\n"), 1;
        }
        theirs = std::min(theirs, Seconds(start));
    }
    // MakeLines drops the final line break, so the line count is the '\n' count plus one.
    const std::size_t castLines = static_cast<std::size_t>(std::count(expected.Cast.begin(), expected.Cast.end(), u'\n')) + 1;
    std::printf("page: %.1f MB, %d cast rows, %zu cast lines, %zu crew characters\n", mb, rows, castLines,
                expected.Crew.size());
    // Times are in seconds, so theirs / ours tells how many times faster ours is.
    std::printf("cast-and-crew page: ours %.1f MB/s, pcre2 %.1f MB/s, ratio %.2f\n", mb / ours, mb / theirs,
                theirs / ours);
    return 0;
}
