/*
 * Checks the error layer in three ways. The message table holds 146 distinct codes and gives empty
 * text for codes it lacks. BxClassifyException sorts each exception family into an error class and
 * code. Exceptions built without their own text take it from the table. The classification cases
 * are stored as exception_ptr and rethrown, so each reaches the classifier only as a
 * std::exception reference.
 */
#include <gtest/gtest.h>

#include <new>
#include <set>

#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxInflate.h"

namespace hx {
namespace {

TEST(BxMessageTable, HoldsEachCodeOnceWithItsExactText) {
    std::set<int> codes;
    // Gathering the codes in a set means a duplicate code would pull the count below 146, so the
    // size check also proves that each code appears once.
    for (int i = 0; i < BxMessageCount; ++i) codes.insert(BxMessageTable()[i].Code);
    EXPECT_EQ(codes.size(), 146u);
    // Codes 0, 39 and -1 have no entry, and the lookup answers them with an empty string.
    EXPECT_EQ(BxMessageForCode(0), u"");
    EXPECT_EQ(BxMessageForCode(39), u"");
    EXPECT_EQ(BxMessageForCode(-1), u"");
    EXPECT_EQ(BxMessageForCode(36), u"Spanning not supported by this Archive type");
    EXPECT_EQ(BxMessageForCode(400), u"Invalid Gzip");
    EXPECT_EQ(BxMessageForCode(513), u"Unhandled Entity");
    // Texts are compared exactly, leading and trailing spaces included.
    EXPECT_EQ(BxMessageForCode(32), u"Specify spanned image file # ");
    EXPECT_EQ(BxMessageForCode(310), u" added ");
    EXPECT_EQ(BxMessageForCode(316), u" logging ");
}

TEST(BxClassifyException, TellsTheFamiliesApart) {
    struct Case {
        const char* what;
        std::exception_ptr error;
        TBxErrorClass cls;
        int code;
    };
    // Only the Boxspill code exceptions and EInOutError keep a nonzero code. EBxFileTooLarge,
    // text-only EBx exceptions and the filer and open/create errors give 0. EOSError's 87 is
    // dropped and it falls to ecOther with EBxInflateError, EBxAbortProgress and bad_alloc.
    const Case cases[] = {
        {"gzip size", std::make_exception_ptr(EBxGzipBadFileSize()), TBxErrorClass::ecBoxspill, 402},
        {"crc", std::make_exception_ptr(EBxZipBadCRC()), TBxErrorClass::ecBoxspill, 23},
        {"too large", std::make_exception_ptr(EBxFileTooLarge()), TBxErrorClass::ecBoxspill, 0},
        {"own text", std::make_exception_ptr(EBxException(u"Path not found")), TBxErrorClass::ecBoxspill, 0},
        {"unsafe name", std::make_exception_ptr(EBxUnsafeName(u"CON")), TBxErrorClass::ecBoxspill, 0},
        {"write", std::make_exception_ptr(EWriteError(u"w")), TBxErrorClass::ecFilerError, 0},
        {"read", std::make_exception_ptr(EReadError(u"r")), TBxErrorClass::ecFilerError, 0},
        {"open", std::make_exception_ptr(EFOpenError(u"o")), TBxErrorClass::ecFileOpenError, 0},
        {"create", std::make_exception_ptr(EFCreateError(u"c")), TBxErrorClass::ecFileCreateError, 0},
        {"io", std::make_exception_ptr(EInOutError(u"io", 5)), TBxErrorClass::ecInOutError, 5},
        {"inflate", std::make_exception_ptr(EBxInflateError(u"bad")), TBxErrorClass::ecOther, 0},
        {"abort progress", std::make_exception_ptr(EBxAbortProgress()), TBxErrorClass::ecOther, 0},
        {"os", std::make_exception_ptr(EOSError(u"os", 87)), TBxErrorClass::ecOther, 0},
        {"memory", std::make_exception_ptr(std::bad_alloc()), TBxErrorClass::ecOther, 0},
    };
    for (const auto& c : cases) {
        try {
            // Rethrowing and catching by std::exception leaves the classifier only the base
            // reference, so it must tell the families apart by the dynamic type.
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            const TBxErrorInfo info = BxClassifyException(e);
            EXPECT_EQ(info.ErrorClass, c.cls) << c.what;
            EXPECT_EQ(info.ErrorCode, c.code) << c.what;
        }
    }
}

TEST(BxExceptions, TakeTheirMessageFromTheTable) {
    EXPECT_EQ(EBxUserAbort().Message(), u"Process aborted by user");
    EXPECT_EQ(EBxUserAbort().ErrorCode, 9);
    EXPECT_EQ(EBxNoSuchDirectory().Message(), u"Directory does not exist");
    EXPECT_EQ(EBxFileTooLarge().Message(), u"File size is too big for archive type");
    // EBxAbortProgress carries the same table text as EBxUserAbort.
    EXPECT_EQ(EBxAbortProgress().Message(), u"Process aborted by user");
}

}  // namespace
}  // namespace hx
