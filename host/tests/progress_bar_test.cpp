/*
 * Checks ProgressBar's frames, built here by Bar as the expected string, for in-range, clamped and
 * overflow-prone positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "host/terminal.h"

namespace hx::host {
namespace {

std::string Bar(int filled, const char* percent) {
    return "\r[" + std::string(filled, '#') + std::string(40 - filled, ' ') + "] " + percent;
}

TEST(ProgressBar, DrawsReportedPositionsAndClampsOutsideOnes) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(ProgressBar(0, 10), Bar(0, "  0%"));
    EXPECT_EQ(ProgressBar(5, 10), Bar(20, " 50%"));
    EXPECT_EQ(ProgressBar(10, 10), Bar(40, "100%"));
    // A plug-in may report more than the total or a negative position.
    EXPECT_EQ(ProgressBar(25, 10), Bar(40, "100%"));
    EXPECT_EQ(ProgressBar(-3, 10), Bar(0, "  0%"));
    EXPECT_EQ(ProgressBar(kMax, kMax), Bar(40, "100%"));
    // Both values are halved 15 times, leaving done just under half of total, so the bar rounds
    // down to 19 and the percentage, rounded down, to 49.
    EXPECT_EQ(ProgressBar(kMax / 2, kMax), Bar(19, " 49%"));
}

}  // namespace
}  // namespace hx::host
