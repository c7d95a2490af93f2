// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial 0xEDB88320), as ZIP and gzip store it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hx {

// The CRC-32 of the bytes before (0 for none) extended by `count` more bytes; both the argument
// and the result are finished values, as stored, so pieces chain: BxCrc32(BxCrc32(0, a), b) is
// the CRC-32 of a followed by b. Folds with carry-less multiplication where the processor has
// it, a choice made once.
std::uint32_t BxCrc32(std::uint32_t crc, const void* data, std::size_t count);

// One raw, unfinished step of the table: the key schedule of the traditional ZIP decryption.
std::uint32_t BxCrc32UpdateByte(std::uint8_t value, std::uint32_t crc);

}  // namespace hx
