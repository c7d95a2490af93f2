// Run-time exception classes that the layer raises. Callers tell failures apart by class, so each
// layer function raises exactly one of these for one kind of failure.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace hx {

// Base of every exception raised inside a deliverable; the message is UTF-16 like all our text.
class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);
    const std::u16string& Message() const noexcept { return message_; }
    // UTF-8 form of the message, for std::exception users (tests, diagnostics).
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::u16string message_;
    std::string what_;
};

// An input or output failure of the operating system; carries the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(std::u16string message, std::int32_t errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    std::int32_t ErrorCode;
};

// Stream errors. A file that cannot be opened or created raises EFOpenError / EFCreateError;
// a short read or write raises EReadError / EWriteError (both filer errors).
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// Any other operating-system failure (a call that returned an error).
class EOSError : public Exception {
public:
    EOSError(std::u16string message, std::uint32_t errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    std::uint32_t ErrorCode;
};

// A failed internal consistency check; the text names class and method.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

}  // namespace hx
