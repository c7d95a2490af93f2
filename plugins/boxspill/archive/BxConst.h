// The table of archive error codes and their messages.
#pragma once

#include <cstdint>
#include <string>

namespace hx {

struct TBxMessageRow {
    std::int32_t Code;
    const char16_t* Message;
};

// Number of rows in the table; every code occurs once.
inline constexpr int BxMessageCount = 146;

// Every row, in ascending code order.
const TBxMessageRow* BxMessageTable();

// The message of the row with that code; empty when no row has it. Texts holding "%d" or "%s"
// are formatted by the caller.
std::u16string BxMessageForCode(std::int32_t code);

}  // namespace hx
