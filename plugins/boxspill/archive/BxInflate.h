// Inflating raw Deflate (RFC 1951) and Deflate64 streams from a source stream into a destination
// stream. Deflate64 differs in four points: 65536 bytes of history; length symbol 285 has base 3
// and 16 extra bits; distance codes 30 and 31 (bases 32769 and 49153, 14 extra bits) are valid; a
// dynamic block may declare 32 distance codes.
//
// Contract with callers:
//  - The call returns the CRC-32 of everything written (already inverted, as ZIP and gzip store
//    it), or 0 when it stopped at StopAfter.
//  - The source is left exactly on the first byte after the compressed data, also after a stop
//    or a failure (the reader reads ahead and seeks back by what it did not use).
//  - Whatever was decoded reaches the destination, also when the call stops or fails.
//  - Corrupt data raises EBxInflateError; a progress receiver that raises EBxAbortProgress ends
//    the call with EBxUserAbort (code 9); stream errors pass unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace hx {

// The inflater's own failures carry a text and no archive error code.
class EBxInflateError : public Exception {
public:
    using Exception::Exception;
};
// Raised inside the decoder; leaves Inflate as EBxInflateError with the text wrapped.
class EBxInternalInflateError : public Exception {
public:
    using Exception::Exception;
};
class EBxInflatePasswordError : public Exception {
public:
    using Exception::Exception;
};
// The stop-after count was reached; never leaves Inflate.
class EBxPartSizedInflate : public Exception {
public:
    EBxPartSizedInflate() : Exception(u"") {}
};

inline constexpr std::uint32_t ioDeflate64 = 0x10;

// Receives a percentage (0 to 100) of InputSize read so far, after each read from the source.
using TBxInflateProgressEvent = std::function<void(int percent)>;

// Decryption front end: given the source, the password and the check value, verifies the
// encryption header and returns the stream the decoder reads instead. On a wrong password it puts
// the source back before the header and raises EBxInflatePasswordError. The returned stream must
// accept Seek(-n, soCurrent) for bytes it delivered but the decoder did not use, by moving its
// source back: that is how the source ends up exactly after the data.
using TBxDecryptFrontEnd =
    std::function<std::unique_ptr<TStream>(TStream& source, const std::string& password, std::uint32_t check)>;

// Options and results of one Inflate call.
class TBxDeflateHelper {
public:
    std::uint32_t InflateOptions = 0x0F;  // ioDeflate64 selects Deflate64
    // Stop once at least this many bytes have been produced (0 = never). Checked after each
    // literal, match and stored piece, so the output may run somewhat past it.
    std::int64_t StopAfter = 0;
    // Compressed size that progress refers to; -1 = the size of the source stream.
    std::int64_t InputSize = 0;
    TBxInflateProgressEvent OnInflateProgress;
    // When not empty, the source goes through DecryptFrontEnd first.
    std::string DecryptPassword;
    std::uint32_t DecryptCheck = 0xFFFFFFFF;
    TBxDecryptFrontEnd DecryptFrontEnd;
    // Results after a call that raised nothing: bytes written and compressed bytes consumed.
    std::int64_t UnpackedBytes = 0;
    std::int64_t PackedBytes = 0;
};

std::uint32_t Inflate(TStream& source, TStream& dest, TBxDeflateHelper* settings = nullptr);

}  // namespace hx
