// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial 0xEDB88320), as ZIP and gzip store it.
// The update routines apply no inversion: callers start from 0xFFFFFFFF and invert the result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hx {

// The 256-entry table of the polynomial, fixed at compile time.
extern const std::uint32_t Crc32Lookup[256];

// A count of 0 or less changes nothing.
void BxCrc32Update(std::uint32_t& crc, const void* buffer, std::int32_t count);
void BxCrc32UpdateShort(std::uint32_t& crc, const void* buffer, std::uint16_t count);
// One raw step, used by the key schedule of the traditional ZIP decryption.
std::uint32_t BxCrc32UpdateByte(std::uint8_t value, std::uint32_t crc);

// Any length; folds with carry-less multiplication where the processor has it.
std::uint32_t BxCrc32UpdateLarge(std::uint32_t crc, const std::uint8_t* data, std::size_t count);

}  // namespace hx
