// The common exports and the descriptor registration, called through LoadLibrary as Hoardex does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "contract/PluginExports.h"

namespace hx {
namespace {

// Holds what the plug-in passed to Register; host starts at -1 so a call that passes 0 is seen as
// a real value.
struct Recorded {
    THostHandle host = -1;
    std::u16string caption;
    TSearchDescriptionHandler handler = nullptr;
    int calls = 0;
    TSlot answer = 0;
} recorded;

// Plays Hoardex's register callback: records every argument, counts the calls and returns whatever
// answer the test set.
TSlot HX_STDCALL Register(THostHandle host, PText caption, TSearchDescriptionHandler handler) {
    recorded.host = host;
    recorded.caption = caption;
    recorded.handler = handler;
    ++recorded.calls;
    return recorded.answer;
}

class Contract : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe library's path comes from HX_PROBE_PLUGIN; without it every test fails in
        // SetUp.
        const char* dir = std::getenv("HX_PROBE_PLUGIN");
        ASSERT_NE(dir, nullptr);
        lib = LoadLibraryW(reinterpret_cast<const wchar_t*>(FromUtf8(dir).c_str()));
        ASSERT_NE(lib, nullptr);
        // Reset for each test, so call counts and answers never carry over between tests.
        recorded = Recorded{};
    }
    void TearDown() override { FreeLibrary(lib); }

    template <typename Fn>
    Fn Get(const char* name) {
        auto p = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
        EXPECT_NE(p, nullptr) << name;
        return p;
    }

    HMODULE lib = nullptr;
};

TEST_F(Contract, SetupAndInitializeAnswerTrueEvenBeforeLoad) {
    EXPECT_TRUE(Get<decltype(&PluginSetup)>("PluginSetup")());
    EXPECT_TRUE(Get<decltype(&PluginInitialize)>("PluginInitialize")());
}

TEST_F(Contract, RegistrationPassesHandleCaptionHandlerAndReturnsTheAnswer) {
    auto reg = Get<decltype(&PluginRegDescriptorFunctions)>("PluginRegDescriptorFunctions");
    // Only the register slot is filled; registration copies the three null callbacks without
    // calling them.
    TDescriptorFunctions table{&Register, nullptr, nullptr, nullptr};

    recorded.answer = 17;
    EXPECT_EQ(reg(&table), 17);
    EXPECT_EQ(recorded.host, 0) << "the handle is 0 until PluginLoad";

    Get<decltype(&PluginLoad)>("PluginLoad")(0x1234);
    for (TSlot answer : {TSlot(-1), TSlot(0), TSlot(0x7FFFFFFF)}) {
        recorded.answer = answer;
        EXPECT_EQ(reg(&table), answer);
    }
    // One registration before PluginLoad plus three in the loop make four calls.
    EXPECT_EQ(recorded.calls, 4);
    EXPECT_EQ(recorded.host, 0x1234);
    EXPECT_EQ(recorded.caption, u"Probe search");
    EXPECT_NE(recorded.handler, nullptr);
}

TEST_F(Contract, EveryInfoCallGivesANewRecordWithTheSameValues) {
    Get<decltype(&PluginLoad)>("PluginLoad")(1);
    auto info = Get<decltype(&PluginGetInfo)>("PluginGetInfo");
    TPluginInfo* a = info();
    TPluginInfo* b = info();
    ASSERT_NE(a, b);
    EXPECT_EQ(std::u16string(a->Name), std::u16string(b->Name));
    EXPECT_EQ(a->IconHandle, b->IconHandle);
    // The probe's identity asks for an icon, and PluginLoad has loaded it before the info calls.
    EXPECT_NE(a->IconHandle, nullptr);
    EXPECT_EQ(a->Kind, pkDescriptor);
    EXPECT_EQ(a->InfoFlag, 1);
    EXPECT_EQ(std::u16string(a->ExtraVersion), u"0.4.5.0");
    EXPECT_EQ(std::u16string(a->ReleaseDate).size(), 10u);
}

}  // namespace
}  // namespace hx
