// Traditional ZIP decryption: the three-key stream cipher with its 12-byte encryption header,
// a read-only decrypting stream for stored and deflated entries, the block decoder of the older
// methods, and the password request and retry rules of the extraction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/stream.h"

namespace hx {

inline constexpr std::size_t kBxCryptHeaderSize = 12;

// Asked for another password; the answer (possibly empty) replaces newPassword.
using TBxNeedPasswordEvent = std::function<void(std::string& newPassword)>;

// The three keys of the cipher.
class TBxZipKeys {
public:
    // The initial keys updated with every byte of the passphrase.
    void Init(const std::string& passphrase);
    // Deciphers in place, continuing the key state.
    void Decode(std::uint8_t* buffer, std::size_t count);
    // Enciphers in place, continuing the key state (the fuzz targets write encrypted entries).
    void Encode(std::uint8_t* buffer, std::size_t count);

private:
    void Update(std::uint8_t plain);
    std::uint8_t StreamByte() const;
    std::uint32_t k0_ = 0, k1_ = 0, k2_ = 0;
};

class TBxZipDecryptEngine {
public:
    // True when the 12th plain byte equals the top byte of checkValue.
    bool VerifyHeader(const std::uint8_t* header, const std::string& passphrase, std::uint32_t checkValue);
    void Decode(std::uint8_t* buffer, std::size_t count);
    bool Ready() const { return ready_; }

private:
    TBxZipKeys keys_;
    bool ready_ = false;
};

// Reads the source through the cipher once IsValid has accepted the header.
class TBxDfDecryptStream : public TStream {
public:
    TBxDfDecryptStream(TStream& source, std::string passphrase, std::uint32_t checkValue);
    // Reads the 12 header bytes (EReadError when fewer are left). On a mismatch the source goes
    // back to where the header starts.
    bool IsValid();
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    // Moves the source only; the key state does not follow.
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return source_.Size(); }
    void SetSize(std::int64_t size) override;

private:
    TStream& source_;
    std::string passphrase_;
    std::uint32_t checkValue_;
    TBxZipDecryptEngine engine_;
};

// The decoder of the older methods: checks the header with its own retries, then deciphers the
// blocks the engine reads.
class TBxZDecoder {
public:
    TBxZDecoder(std::string password, std::uint32_t checkValue, TStream& source);
    // True, or EBxZipInvalidPassword after the last try; EReadError for a header cut short.
    bool DecodeHeader();
    void Decode(std::uint8_t* buffer, std::size_t count) { keys_.Decode(buffer, count); }

    TBxNeedPasswordEvent OnNeedPassword;
    std::string Password;
    std::uint8_t Tries = 3;

private:
    void DoOnNeedPassword(std::string& password);
    std::uint32_t checkValue_;
    TStream& source_;
    TBxZipKeys keys_;
};

// The archive's side of the password protocol of stored and deflated entries.
struct TBxPasswordState {
    std::string& Password;
    std::uint8_t Retries;
    const TBxNeedPasswordEvent& OnNeedPassword;
};

// Asks for a password; true when the answer was empty (the request was cancelled).
bool RequestZipPassword(TBxPasswordState& state);
// Before the first try: asks when no password is set; code 4 when there is still none.
void CheckZipPassword(TBxPasswordState& state, int& tries);
// Runs attempt(password) until it answers true: each refused password leads to a new request
// while fewer than Retries requests were made (code 4 after that, code 9 for an empty answer).
void RunWithZipPassword(TBxPasswordState& state, const std::function<bool(const std::string&)>& attempt);

}  // namespace hx
