/*
 * Implements the traditional ZIP stream cipher and its password handling. TBxZipKeys XORs each
 * byte with a byte taken from its third key, then advances all three keys on the plain byte, so
 * both directions must see the same bytes in the same order. The engine and the decrypting stream
 * decode only after the 12-byte header has matched. TBxZDecoder runs that check with its own retry
 * loop, and the free functions ask for passwords and retry them.
 */
#include "plugins/boxspill/archive/BxCrypt.h"

#include "plugins/boxspill/archive/BxCrc32.h"
#include "plugins/boxspill/archive/BxExcept.h"

namespace hx {

void TBxZipKeys::Init(const std::string& passphrase) {
    k0_ = 0x12345678u;
    k1_ = 0x23456789u;
    k2_ = 0x34567890u;
    // Characters are cast to unsigned bytes, so bytes above 127 enter as 128 to 255. An empty
    // passphrase leaves the starting keys unchanged.
    for (char c : passphrase) Update(static_cast<std::uint8_t>(c));
}

void TBxZipKeys::Update(std::uint8_t plain) {
    k0_ = BxCrc32UpdateByte(plain, k0_);
    k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
    k2_ = BxCrc32UpdateByte(static_cast<std::uint8_t>(k1_ >> 24), k2_);
}

std::uint8_t TBxZipKeys::StreamByte() const {
    // With t at most 0xFFFF the product stays below 2^32 (0xFFFF * 0xFFFE = 0xFFFD0002), and bits
    // 8 to 15 of it become the key byte.
    const std::uint32_t t = (k2_ & 0xFFFF) | 2;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

void TBxZipKeys::Decode(std::uint8_t* buffer, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i] ^= StreamByte();
        // The keys advance on the deciphered byte, so this must follow the XOR. Encode saves the
        // plain byte before overwriting it for the same reason.
        Update(buffer[i]);
    }
}

void TBxZipKeys::Encode(std::uint8_t* buffer, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t plain = buffer[i];
        buffer[i] ^= StreamByte();
        Update(plain);
    }
}

bool TBxZipDecryptEngine::VerifyHeader(const std::uint8_t* header, const std::string& passphrase,
                                       std::uint32_t checkValue) {
    if (passphrase.empty()) throw EAssertionFailed(u"TBxZipDecryptEngine.VerifyHeader: need a passphrase");
    std::uint8_t plain[kBxCryptHeaderSize];
    std::copy(header, header + kBxCryptHeaderSize, plain);
    keys_.Init(passphrase);
    // Decoding the header advances the keys, so a following Decode continues with the first byte
    // after it.
    keys_.Decode(plain, kBxCryptHeaderSize);
    // A failed check also clears ready_, so an engine that verified earlier stops decoding.
    ready_ = plain[kBxCryptHeaderSize - 1] == static_cast<std::uint8_t>(checkValue >> 24);
    return ready_;
}

void TBxZipDecryptEngine::Decode(std::uint8_t* buffer, std::size_t count) {
    if (!ready_) throw EAssertionFailed(u"TBxZipDecryptEngine.Decode: must successfully call VerifyHeader first");
    keys_.Decode(buffer, count);
}

TBxDfDecryptStream::TBxDfDecryptStream(TStream& source, std::string passphrase, std::uint32_t checkValue)
    : source_(source), passphrase_(std::move(passphrase)), checkValue_(checkValue) {}

bool TBxDfDecryptStream::IsValid() {
    std::uint8_t header[kBxCryptHeaderSize];
    source_.ReadBuffer(header, sizeof header);
    if (engine_.VerifyHeader(header, passphrase_, checkValue_)) return true;
    // This is reached only on a mismatch. After a match the source stays just past the header,
    // where Read begins.
    source_.Seek(-static_cast<std::int64_t>(kBxCryptHeaderSize), SeekOrigin::soCurrent);
    return false;
}

std::size_t TBxDfDecryptStream::Read(void* buffer, std::size_t count) {
    if (!engine_.Ready()) throw EAssertionFailed(u"TBxDfDecryptStream.Read: the stream header has not been verified");
    // Read may return fewer bytes than asked, and only those n bytes are deciphered.
    const std::size_t n = source_.Read(buffer, count);
    engine_.Decode(static_cast<std::uint8_t*>(buffer), n);
    return n;
}

std::size_t TBxDfDecryptStream::Write(const void*, std::size_t) {
    throw EAssertionFailed(u"TBxDfDecryptStream.Write: the stream is read-only");
}

void TBxDfDecryptStream::SetSize(std::int64_t) {
    throw EAssertionFailed(u"TBxDfDecryptStream.SetSize: the stream is read-only");
}

std::int64_t TBxDfDecryptStream::Seek(std::int64_t offset, SeekOrigin origin) {
    return source_.Seek(offset, origin);
}

TBxZDecoder::TBxZDecoder(std::string password, std::uint32_t checkValue, TStream& source)
    : Password(std::move(password)), checkValue_(checkValue), source_(source) {}

bool TBxZDecoder::DecodeHeader() {
    const std::int64_t start = source_.Position();
    for (int attempt = 1;; ++attempt) {
        keys_.Init(Password);
        source_.Seek(start, SeekOrigin::soBeginning);
        std::uint8_t header[kBxCryptHeaderSize];
        // A header cut short must not be compared with stale bytes.
        source_.ReadBuffer(header, sizeof header);
        keys_.Decode(header, sizeof header);
        if (header[kBxCryptHeaderSize - 1] == static_cast<std::uint8_t>(checkValue_ >> 24)) return true;
        // With Tries at 3 the password is tried three times, with two requests in between. A Tries
        // of 0 acts like 1.
        if (attempt >= Tries) throw EBxZipInvalidPassword();
        DoOnNeedPassword(Password);
    }
}

void TBxZDecoder::DoOnNeedPassword(std::string& password) {
    if (!OnNeedPassword) throw EBxZipInvalidPassword();
    OnNeedPassword(password);
}

bool RequestZipPassword(TBxPasswordState& state) {
    if (!state.OnNeedPassword) return false;
    std::string answer = state.Password;
    state.OnNeedPassword(answer);
    if (answer.empty()) return true;
    state.Password = answer;
    return false;
}

void CheckZipPassword(TBxPasswordState& state, int& tries) {
    // A password that is already set returns without counting a try; otherwise the single request
    // counts as one.
    if (!state.Password.empty()) return;
    RequestZipPassword(state);
    ++tries;
    if (state.Password.empty()) throw EBxZipInvalidPassword();
}

void RunWithZipPassword(TBxPasswordState& state, const std::function<bool(const std::string&)>& attempt) {
    int tries = 0;
    CheckZipPassword(state, tries);
    while (!attempt(state.Password)) {
        // With Retries at 2 and a password set, two refusals lead to two requests and a third
        // refusal raises code 4. Without a handler the same password is retried until then.
        if (tries >= state.Retries) throw EBxZipInvalidPassword();
        if (RequestZipPassword(state)) throw EBxUserAbort();
        ++tries;
    }
}

}  // namespace hx
