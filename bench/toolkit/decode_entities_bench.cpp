// DecodeHTMLEntities beside the literal rule (each reference text replaced over the whole text,
// then the search started again), on a text of about 1 MB in UTF-8 with 20 000 distinct numeric
// references among named ones and plain words, as a long description from the service could be.
// Both sides decode the same text in interleaved rounds and must give the same result.
//
//   toolkit_bench [--quick]     --quick: 64 KB with 1 250 distinct references, one round
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/tests/literal_references.h"

namespace {

std::u16string Description(std::size_t bytes, int distinct) {
    std::u16string text;
    const std::size_t gap = bytes / distinct;
    for (int i = 0; i < distinct; ++i) {
        char reference[16];
        std::snprintf(reference, sizeof reference, i % 2 ? "&#x%X;" : "&#%d;", 0x100 + i);
        const std::size_t end = text.size() + gap;
        text += hx::Ascii(reference);
        while (text.size() + 8 < end) text += i % 7 ? u"word &amp; " : u"&quot;x&quot; ";
        while (text.size() < end) text += u'.';
    }
    return text;
}

double Seconds(std::u16string (*decode)(std::u16string_view), const std::u16string& text, std::u16string& out) {
    const auto start = std::chrono::steady_clock::now();
    out = decode(text);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::size_t bytes = quick ? 64 * 1024 : 1024 * 1024;
    const int distinct = quick ? 1250 : 20000;
    const int rounds = quick ? 1 : 2;
    const std::u16string text = Description(bytes, distinct);
    const double mb = hx::ToUtf8(text).size() / 1e6;

    double ours = 1e30, literal = 1e30;
    for (int round = 0; round < rounds; ++round) {
        std::u16string a, b;
        ours = std::min(ours, Seconds(hx::DecodeHTMLEntities, text, a));
        literal = std::min(literal, Seconds(hx::literal::DecodeHTMLEntities, text, b));
        if (a != b) {
            std::fprintf(stderr, "the results differ\n");
            return 1;
        }
    }
    std::printf("DecodeHTMLEntities %.2f MB, %d distinct references: ours %.2f MB/s, literal %.3f MB/s, ratio %.1f\n",
                mb, distinct, mb / ours, mb / literal, literal / ours);
    std::printf("  one decoding: ours %.4f s, literal %.2f s\n", ours, literal);
    return 0;
}
