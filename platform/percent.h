// Progress as a whole percentage. Callers differ in how they round, and each must keep its own
// rule, so the rule is named at every call.
#pragma once

#include <cstdint>

namespace hx {

enum class TPercentRounding {
    Down,      // the whole part: 99.9 % is 99
    HalfEven,  // the nearest whole number, halves to the even one
};

// done / total * 100, clamped to 0..100; a total of 0 or below gives whenEmpty.
constexpr int Percent(std::int64_t done, std::int64_t total, TPercentRounding rounding, int whenEmpty = 0) {
    if (total <= 0) return whenEmpty;
    if (done <= 0) return 0;
    if (done >= total) return 100;
    // Halved together until done * 200 cannot overflow.
    while (total > INT64_MAX / 200) {
        total >>= 1;
        done >>= 1;
    }
    std::int64_t pct = done * 100 / total;
    if (rounding == TPercentRounding::HalfEven) {
        const std::int64_t twiceRest = (done * 100 % total) * 2;
        if (twiceRest > total || (twiceRest == total && (pct & 1))) ++pct;
    }
    return static_cast<int>(pct);
}

}  // namespace hx
