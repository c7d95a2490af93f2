/*
 * Computes a right-shifting (reflected) CRC-32, choosing once per process between an eight-byte
 * slicing table loop and, on x86, carry-less multiply folding over 128-bit or 512-bit registers.
 * BxCrc32 inverts the register on the way in and out, so a start value of 0 yields an all-ones
 * initial register, and calls chain: BxCrc32(BxCrc32(0, a), b) gives the CRC of a followed by b.
 * The folding paths take whole 16-byte blocks and leave the remaining bytes to the table loop.
 * BxCrc32UpdateByte works on the raw register without inversion.
 */
#include "plugins/boxspill/archive/BxCrc32.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Only x86 targets build the folding paths; other targets always use the table loop.
#define HX_CRC_CLMUL 1
#endif

namespace hx {

namespace {

constexpr std::uint32_t kPoly = 0xEDB88320u;

// Slicing tables: row 0 is the classic table, row k advances a byte by k further zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables() {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
        t[0][i] = c;
    }
    // t[k][i] moves t[k-1][i] on by one more zero byte, passing the byte that falls out through
    // row 0.
    for (int k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr auto kTables = MakeTables();

std::uint32_t TableUpdate(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    // Eight bytes per step: byte j of the block goes through table 7-j, because 7-j bytes still
    // follow it. Fewer than eight remaining bytes go one at a time.
    for (; n >= 8; n -= 8, p += 8) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;  // little-endian targets only (x86 and the mingw builds)
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
              kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    }
    while (n--) crc = kTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef HX_CRC_CLMUL
// Multiplies the low halves and the high halves of acc and k separately and XORs both products
// into next, which moves acc forward by the distance that k was built for.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i k, __m128i acc, __m128i next) {
    const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, next), lo);
}

// Folds the remaining 16-byte pieces (len a multiple of 16) into x1, then reduces its 128 bits to
// the 32-bit remainder (Barrett).
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldTail(__m128i x1, const std::uint8_t* buf, std::size_t len) {
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);
    // Folds the remaining blocks one at a time; coming from ClmulUpdate, len is 0, 16, 32 or 48.
    while (len >= 16) {
        x1 = Fold(k3k4, x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf)));
        buf += 16;
        len -= 16;
    }
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), x2);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, mask32), poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // The remainder ends up in the second 32-bit lane.
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

// Folds 64 bytes at a time, then hands over to FoldTail. len must be at least 64 and a multiple
// of 16.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t ClmulUpdate(std::uint32_t crc,
                                                                    const std::uint8_t* buf,
                                                                    std::size_t len) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
#define load(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))

    // The incoming register is XORed into the low 32 bits of the first block, just as the table
    // loop XORs it into lo.
    __m128i x1 = _mm_xor_si128(load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(buf + 16), x3 = load(buf + 32), x4 = load(buf + 48);
    buf += 64;
    len -= 64;
    // Four independent accumulators each fold 64 bytes ahead per step, so their multiplies do not
    // wait on one another.
    while (len >= 64) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
        const __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
        const __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k1k2, 0x11), x5), load(buf));
        x2 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x2, k1k2, 0x11), x6), load(buf + 16));
        x3 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x3, k1k2, 0x11), x7), load(buf + 32));
        x4 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x4, k1k2, 0x11), x8), load(buf + 48));
        buf += 64;
        len -= 64;
    }
    // x1 folds 16 bytes forward into x2, and the result into x3 and then x4; len is now below 64
    // and still a multiple of 16.
    x1 = Fold(k3k4, x1, x2);
    x1 = Fold(k3k4, x1, x3);
    x1 = Fold(k3k4, x1, x4);
    return FoldTail(x1, buf, len);
#undef load
}

// The same with 512-bit registers: folds 256 bytes at a time, then the four registers into one and
// its four 128-bit lanes into one, then hands over to FoldTail. len must be at least 256 and a
// multiple of 16.
__attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1"))) std::uint32_t WideClmulUpdate(std::uint32_t crc,
                                                                                          const std::uint8_t* buf,
                                                                                          std::size_t len) {
    // Folding constants for 2048, 512, 384, 256 and 128 bits ahead.
    const __m512i k2048 = _mm512_set_epi64(0x01322d1430LL, 0x011542778aLL, 0x01322d1430LL, 0x011542778aLL,
                                           0x01322d1430LL, 0x011542778aLL, 0x01322d1430LL, 0x011542778aLL);
    const __m512i k512 = _mm512_set_epi64(0x01c6e41596LL, 0x0154442bd4LL, 0x01c6e41596LL, 0x0154442bd4LL,
                                          0x01c6e41596LL, 0x0154442bd4LL, 0x01c6e41596LL, 0x0154442bd4LL);
    const __m128i k384 = _mm_set_epi64x(0x0174359406LL, 0x003db1ecdcLL);
    const __m128i k256 = _mm_set_epi64x(0x015a546366LL, 0x00f1da05aaLL);
    const __m128i k128 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
#define load(p) _mm512_loadu_si512(p)
#define fold(k, acc, next)                                                                                  \
    _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(acc, k, 0x00), _mm512_clmulepi64_epi128(acc, k, 0x11), \
                              next, 0x96)
    // The register goes into the low 32 bits of the first 128-bit lane, with zeros elsewhere.
    __m512i z0 = _mm512_xor_si512(load(buf), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    __m512i z1 = load(buf + 64), z2 = load(buf + 128), z3 = load(buf + 192);
    buf += 256;
    len -= 256;
    while (len >= 256) {
        // Selector 0x96 makes ternarylogic a three-way XOR of both products and the next data.
        z0 = fold(k2048, z0, load(buf));
        z1 = fold(k2048, z1, load(buf + 64));
        z2 = fold(k2048, z2, load(buf + 128));
        z3 = fold(k2048, z3, load(buf + 192));
        buf += 256;
        len -= 256;
    }
    // Each register folds 64 bytes forward into the next, which leaves everything in z3.
    z1 = fold(k512, z0, z1);
    z2 = fold(k512, z1, z2);
    z3 = fold(k512, z2, z3);
    __m128i lanes[4];
    _mm512_storeu_si512(lanes, z3);
    // Lanes 0, 1 and 2 lie 48, 32 and 16 bytes before lane 3, hence the three folding distances.
    __m128i x = Fold(k384, lanes[0], lanes[3]);
    x = Fold(k256, lanes[1], x);
    x = Fold(k128, lanes[2], x);
    return FoldTail(x, buf, len);
#undef fold
#undef load
}
#endif

using UpdateFn = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);

#ifdef HX_CRC_CLMUL
std::uint32_t FoldingUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
    if (count >= 64) {
        // Rounds down to whole 16-byte blocks: a count of 100 gives a bulk of 96 and leaves 4
        // bytes to the table loop. Below 64 bytes the table loop does everything.
        const std::size_t bulk = count & ~std::size_t(15);
        crc = ClmulUpdate(crc, data, bulk);
        data += bulk;
        count -= bulk;
    }
    return TableUpdate(crc, data, count);
}

std::uint32_t WideFoldingUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
    if (count < 256) return FoldingUpdate(crc, data, count);
    // A count of 1000 gives a bulk of 992: WideClmulUpdate folds 768 bytes in 256-byte steps,
    // FoldTail takes the other 224, and the table loop the last 8.
    const std::size_t bulk = count & ~std::size_t(15);
    return TableUpdate(WideClmulUpdate(crc, data, bulk), data + bulk, count - bulk);
}
#endif

UpdateFn ChooseUpdate() {
#ifdef HX_CRC_CLMUL
    // Checked at run time, so one build uses the widest path that the processor offers.
    const bool clmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    if (clmul && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq")) return WideFoldingUpdate;
    if (clmul) return FoldingUpdate;
#endif
    return TableUpdate;
}

}  // namespace

std::uint32_t BxCrc32(std::uint32_t crc, const void* data, std::size_t count) {
    // Initialised on the first call only, so the processor checks run once.
    static const UpdateFn update = ChooseUpdate();
    return ~update(~crc, static_cast<const std::uint8_t*>(data), count);
}

std::uint32_t BxCrc32UpdateByte(std::uint8_t value, std::uint32_t crc) {
    // No inversion here: the caller keeps the raw register and applies the inversions itself.
    return kTables[0][(crc ^ value) & 0xFF] ^ (crc >> 8);
}

}  // namespace hx
