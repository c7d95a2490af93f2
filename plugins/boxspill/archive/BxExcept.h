// The archive reader's exception family. Each class stands for one kind of failure and carries
// a fixed code whose message comes from the code table; the extract loop turns whatever an entry
// raises into an error class and a code with BxClassifyException.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/exceptions.h"
#include "plugins/boxspill/archive/BxConst.h"

namespace hx {

enum class TBxErrorClass : std::uint8_t {
    ecBoxspill,
    ecInOutError,
    ecFilerError,
    ecFileCreateError,
    ecFileOpenError,
    ecCabError,
    ecOther,
};

// Raised with a text of its own it carries code 0; the subclasses carry their table code.
class EBxException : public Exception {
public:
    explicit EBxException(std::u16string message, std::int32_t errorCode = 0)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    std::int32_t ErrorCode;
};

class EBxZipException : public EBxException {
public:
    using EBxException::EBxException;
};

class EBxGzipException : public EBxException {
public:
    using EBxException::EBxException;
};

// A class whose message is the table text of its code.
#define HX_BX_CODED_EXCEPTION(Name, Parent, Code)                          \
    class Name : public Parent {                                           \
    public:                                                                \
        static constexpr std::int32_t kCode = Code;                        \
        Name() : Parent(BxMessageForCode(Code), Code) {}                   \
    }

HX_BX_CODED_EXCEPTION(EBxZipVersion, EBxZipException, 1);
HX_BX_CODED_EXCEPTION(EBxZipInvalidMethod, EBxZipException, 2);
HX_BX_CODED_EXCEPTION(EBxZipNoExtraction, EBxZipException, 3);
HX_BX_CODED_EXCEPTION(EBxZipInvalidPassword, EBxZipException, 4);
HX_BX_CODED_EXCEPTION(EBxUserAbort, EBxException, 9);
HX_BX_CODED_EXCEPTION(EBxZipBadSpanStream, EBxZipException, 13);
HX_BX_CODED_EXCEPTION(EBxNoSuchDirectory, EBxException, 19);
HX_BX_CODED_EXCEPTION(EBxBadStream, EBxException, 21);
HX_BX_CODED_EXCEPTION(EBxZipBadCRC, EBxZipException, 23);
HX_BX_CODED_EXCEPTION(EBxFileNotFound, EBxException, 25);
HX_BX_CODED_EXCEPTION(EBxZipInvalidLFH, EBxZipException, 26);
HX_BX_CODED_EXCEPTION(EBxNoArchive, EBxException, 27);
HX_BX_CODED_EXCEPTION(EBxZipInvalid, EBxZipException, 28);
HX_BX_CODED_EXCEPTION(EBxReadError, EBxZipException, 29);
HX_BX_CODED_EXCEPTION(EBxUnhandledType, EBxException, 35);
HX_BX_CODED_EXCEPTION(EBxSpanningNotSupported, EBxException, 36);
HX_BX_CODED_EXCEPTION(EBxGzipInvalid, EBxGzipException, 400);
HX_BX_CODED_EXCEPTION(EBxGzipBadCRC, EBxGzipException, 401);
HX_BX_CODED_EXCEPTION(EBxGzipBadFileSize, EBxGzipException, 402);

#undef HX_BX_CODED_EXCEPTION

// Its text is fixed and not in the table; the code stays 0.
class EBxFileTooLarge : public EBxException {
public:
    EBxFileTooLarge() : EBxException(u"File size is too big for archive type") {}
};

// An entry whose name cannot become a file below the base folder (a device name, a component of
// dots and blanks only, a NUL or a ":"); code 0, the entry fails and nothing is written.
class EBxUnsafeName : public EBxException {
public:
    explicit EBxUnsafeName(const std::u16string& name)
        : EBxException(u"Entry name cannot be used as a file name: " + name) {}
};

// Raised by an archive's progress routine when the receiver asks to stop; not an archive error.
class EBxAbortProgress : public Exception {
public:
    EBxAbortProgress() : Exception(BxMessageForCode(9)) {}
};

struct TBxErrorInfo {
    TBxErrorClass ErrorClass;
    std::int32_t ErrorCode;
};

// Never raises. Anything that is not one of the classes it tells apart is ecOther with code 0.
TBxErrorInfo BxClassifyException(const std::exception& e) noexcept;

}  // namespace hx
