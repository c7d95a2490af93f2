/*
 * Defines the module state a plug-in library provides, plus a RunSearch that records each query
 * and can throw on request. The toolkit's search-description handler is then driven through its
 * real input dialog with DialogDriver. ChooseSearchResult is checked to pass the host handle and
 * the counted result list to ChooseItem. DownloadToFile and HandOverPicture are checked to fetch
 * from a LocalHttpServer and to give a temporary file to SetPicture. Each fixture resets these
 * shared globals in SetUp, because the toolkit code reads HostHandle, CurrentItem and SetPicture
 * directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/tests/local_http_server.h"
#include "platform/tests/window_driver.h"
#include "platform/win32/wide.h"
#include "contract/PluginModule.h"
#include "toolkit/SearchInfo.h"
#include "toolkit/VellPack.h"
// After windows.h, whose MessageBox macro it removes.
#include "platform/dialogs.h"

namespace hx {

// The module state a plug-in library defines, and its search.
THostHandle HostHandle = 0;
void* PluginIcon = nullptr;
TSetPicture SetPicture = nullptr;
TSetDescription SetDescription = nullptr;
TChooseItem ChooseItem = nullptr;
// The handler replaces this with the item it was given, but only when a search is confirmed.
TDescriptorItem* CurrentItem = nullptr;

namespace {

// Every query the handler passed to RunSearch, in order; SetUp clears it.
std::vector<std::u16string> searches;
// Selects what RunSearch throws after recording the query: the toolkit's HTTP error, a standard
// exception, or a value that is not an exception.
enum class Throw { nothing, ours, standard, other } searchThrows = Throw::nothing;

}  // namespace

// The query is recorded before anything is thrown, so a test can see that the search was reached
// even when it fails.
void RunSearch(const std::u16string& query) {
    searches.push_back(query);
    switch (searchThrows) {
    case Throw::ours: throw EHttpError(u"failed page", 500);
    case Throw::standard: throw std::runtime_error("broken");
    case Throw::other: throw 42;
    case Throw::nothing: break;
    }
}

namespace {

using test::Click;
using test::DialogDriver;
using test::LocalHttpServer;
using test::WindowText;

// Reads the whole file as raw bytes; the pointer cast relies on wchar_t being 16 bits, as on
// Windows.
std::string ReadFile(const std::u16string& path) {
    std::ifstream in(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How the person answers: cancel or OK, plus optional text typed over the proposal. With no text,
// the proposal is kept.
struct Answer {
    bool cancel = false;
    std::optional<std::u16string> type;
};

class SearchHandler : public ::testing::Test {
protected:
    void SetUp() override {
        searches.clear();
        searchThrows = Throw::nothing;
        // CurrentItem starts at a different item, so the tests can tell whether the handler
        // replaced it.
        CurrentItem = &previous;
    }
    // Calls the handler as Hoardex would while a person answers the dialog.
    void Describe(const char16_t* name, Answer answer) {
        item.Name = name;
        // The callback gets the dialog with this caption. It records the prompt and the proposed
        // title, optionally types the answer, then presses a button.
        DialogDriver driver(u"Search description", [&](HWND dlg) {
            seenPrompt = WindowText(GetDlgItem(dlg, InputQueryPromptId));
            HWND edit = GetDlgItem(dlg, InputQueryEditId);
            seenProposal = WindowText(edit);
            if (answer.type) SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(*answer.type)));
            Click(dlg, answer.cancel ? InputQueryCancelId : InputQueryOkId);
        });
        // The dialog is shown and answered during this call.
        SearchDescriptionHandler(&item);
    }
    TDescriptorItem previous{};
    TDescriptorItem item{};
    std::u16string seenPrompt, seenProposal;
};

TEST_F(SearchHandler, ConfirmedTitleRunsTheSearchWithTheEncodedQuery) {
    Describe(u"Tom and Jerry: The Movie (1992)", {false, u"Tom & Jerry"});
    EXPECT_EQ(seenPrompt, u"Enter title (only letters, digits and spaces): ");
    // The proposal is CleanTitle's result for the name, while the typed text is what gets encoded
    // and searched.
    EXPECT_EQ(seenProposal, u"Tom and Jerry The Movie");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0], u"Tom+%26+Jerry");
    EXPECT_EQ(CurrentItem, &item);
}

TEST_F(SearchHandler, KeptProposalAndEmptyFieldAreSearchedAsTheyAre) {
    Describe(u"Alien (1979)", {});
    // A null Name proposes an empty title, and the empty query is still searched.
    Describe(nullptr, {});
    Describe(u"(1979)", {false, u"%20"});
    EXPECT_EQ(searches, (std::vector<std::u16string>{u"Alien", u"", u"%2520"}));
}

TEST_F(SearchHandler, CancelMakesNoSearchAndLeavesCurrentItem) {
    Describe(u"Alien", {true, u"typed"});
    EXPECT_TRUE(searches.empty());
    EXPECT_EQ(CurrentItem, &previous);
}

// Every kind of exception is caught inside the handler, and each call still ran its search once.
TEST_F(SearchHandler, NoExceptionLeavesTheHandler) {
    for (Throw kind : {Throw::ours, Throw::standard, Throw::other}) {
        searchThrows = kind;
        Describe(u"Alien", {});
    }
    EXPECT_EQ(searches.size(), 3u);
}

// The ChooseItem callback: checks that it gets the host handle and the address of SearchResults,
// reads the element count, and picks index 1.
std::int32_t HX_STDCALL ChooseSecond(THostHandle host, TDescriptorProductInfo** results) {
    EXPECT_EQ(host, 0x1234);
    EXPECT_EQ(results, &SearchResults);
    // The counted array keeps its header just before element 0, so stepping one header back gives
    // Count.
    const auto* header = reinterpret_cast<const TCountedArrayHeader*>(*results) - 1;
    EXPECT_EQ(header->Count, 2);
    EXPECT_EQ(std::u16string((*results)[1].Caption), u"Aliens (1986)");
    return 1;
}

TEST(ChooseSearchResult, LendsTheListAndReturnsTheAnswer) {
    HostHandle = 0x1234;
    ChooseItem = &ChooseSecond;
    AddSearchResult(u"Alien (1979)", u"k1");
    AddSearchResult(u"Aliens (1986)", u"k2");
    EXPECT_EQ(ChooseSearchResult(), 1);
    // Empties the shared list so later tests start from nil.
    ClearSearchResults();
}

class Downloads : public ::testing::Test {
protected:
    void SetUp() override {
        HostHandle = 0x77;
        CurrentItem = &item;
        SetPicture = &RecordPicture;
        handedOver.clear();
        handedOverContent.clear();
    }
    // Receives the picture in place of the host. It checks the handle and that the item passed is
    // CurrentItem.
    static void HX_STDCALL RecordPicture(THostHandle host, TDescriptorItem* item, PText fileName) {
        EXPECT_EQ(host, 0x77);
        EXPECT_EQ(item, CurrentItem);
        handedOver = fileName;
        // The file is read inside the callback because HandOverPicture deletes it afterwards.
        handedOverContent = ReadFile(handedOver);
    }
    // These are static because RecordPicture is a plain function pointer with no fixture object.
    static inline std::u16string handedOver;
    static inline std::string handedOverContent;
    TDescriptorItem item{};
    LocalHttpServer server;
};

TEST_F(Downloads, DownloadWritesTheBodyWithTheFixedUserAgent) {
    const std::u16string file = GetTempDirectory() + u"hx_download_test.bin";
    // The body holds a NUL and a 0xFF byte, so any text-mode or NUL-terminated write would fail
    // the comparison.
    server.On("/f.bin", LocalHttpServer::Answer(200, "", std::string("a\0b\xFF", 4)));
    DownloadToFile(server.URL("/f.bin"), file);
    EXPECT_EQ(ReadFile(file), std::string("a\0b\xFF", 4));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("User-Agent"), ToUtf8(UserAgent));
    // No Referer header is sent.
    EXPECT_EQ(requests[0].Header("Referer"), "<none>");
    RemoveFile(file);
}

TEST_F(Downloads, FileThatCannotBeCreatedMakesNoRequest) {
    server.On("/f.bin", LocalHttpServer::Answer(200, "", "x"));
    // The target folder does not exist; creating the file fails before any request goes out.
    EXPECT_THROW(DownloadToFile(server.URL("/f.bin"), GetTempDirectory() + u"no_such_dir_hx\\f.bin"), EFCreateError);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Downloads, RedirectIsAFailureAndLeavesTheEmptyFile) {
    const std::u16string file = GetTempDirectory() + u"hx_redirect_test.bin";
    server.On("/moved", LocalHttpServer::Answer(302, "Location: /f.bin\r\n", ""));
    server.On("/f.bin", LocalHttpServer::Answer(200, "", "x"));
    // The redirect is not followed: only /moved is requested, and the file created beforehand
    // stays empty.
    EXPECT_THROW(DownloadToFile(server.URL("/moved"), file), EHttpError);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(ReadFile(file), "");
    RemoveFile(file);
}

TEST_F(Downloads, PictureIsHandedOverFromTheTemporaryFolderAndDeleted) {
    const std::u16string path = GetTempDirectory() + u"poster.jpg";
    {
        // A stale poster.jpg is left in the temporary folder; the new download must replace it,
        // not hand over the old content.
        std::ofstream stale(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary);
        stale << "stale picture of an earlier look-up";
    }
    // The query is cut off when naming the file, so it is saved as poster.jpg.
    server.On("/img/poster.jpg?size=l", LocalHttpServer::Answer(200, "Content-Type: image/jpeg\r\n", "JPEGDATA"));
    HandOverPicture(server.URL("/img/poster.jpg?size=l"));
    EXPECT_EQ(handedOver, path);
    EXPECT_EQ(handedOverContent, "JPEGDATA");
    EXPECT_FALSE(FileExists(path));
}

TEST_F(Downloads, DeviceNameFromThePageBecomesAFixedName) {
    // CON is a device name; PictureFileName turns it into "picture" but keeps the extension.
    server.On("/CON.jpg", LocalHttpServer::Answer(200, "", "PIC"));
    HandOverPicture(server.URL("/CON.jpg"));
    EXPECT_EQ(handedOver, GetTempDirectory() + u"picture.jpg");
    EXPECT_EQ(handedOverContent, "PIC");
}

TEST_F(Downloads, NoTemporaryFolderMeansNoPictureRatherThanTheDriveRoot) {
    server.On("/p.jpg", LocalHttpServer::Answer(200, "", "PIC"));
    // A TMP this long makes GetTempDirectory empty; HandOverPicture must then throw rather than
    // write relative to the drive root.
    const std::wstring longTmp = L"C:\\" + std::wstring(300, L'd');  // more than Windows gives back
    wchar_t old[1024] = {};
    const DWORD had = GetEnvironmentVariableW(L"TMP", old, 1024);
    SetEnvironmentVariableW(L"TMP", longTmp.c_str());
    const bool noTemp = GetTempDirectory().empty();
    if (noTemp) {
        EXPECT_THROW(HandOverPicture(server.URL("/p.jpg")), EFCreateError);
    }
    // TMP is restored before any skip, so later tests see the original folder.
    SetEnvironmentVariableW(L"TMP", had ? old : nullptr);
    if (!noTemp) GTEST_SKIP() << "this system still finds a temporary folder";
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(Downloads, FailedPictureDownloadEndsBeforeSetPicture) {
    EXPECT_THROW(HandOverPicture(server.URL("/missing.jpg")), EHttpError);
    EXPECT_TRUE(handedOver.empty());
    // Removes the empty file that the failed download created.
    RemoveFile(GetTempDirectory() + u"missing.jpg");
    HandOverPicture(u"");  // no picture: nothing happens
    EXPECT_TRUE(handedOver.empty());
    // Only the failing download reached the server; the empty URL made no request.
    EXPECT_TRUE(server.Requests().size() == 1u);
}

}  // namespace
}  // namespace hx
