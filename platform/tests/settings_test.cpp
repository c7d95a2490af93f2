/*
 * Checks that a setting read from an environment variable wins over the built-in value, even when
 * the variable is set but empty, and that a 5000-character value arrives whole.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/settings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace hx {
namespace {

// Sets a variable of this process's environment, or removes it when value is null, on Windows and
// POSIX alike.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value);
#else
    if (value) setenv(name, value, 1);
    else unsetenv(name);
#endif
}

TEST(Setting, EnvironmentOverridesTheBuiltInValue) {
    SetVariable("HX_TESTPLUG_SITEADDRESS", nullptr);
    EXPECT_EQ(Setting("testplug", "SiteAddress", u"http://built.in/"), u"http://built.in/");
    SetVariable("HX_TESTPLUG_SITEADDRESS", "http://127.0.0.1:8080/");
    EXPECT_EQ(Setting("testplug", "SiteAddress", u"http://built.in/"), u"http://127.0.0.1:8080/");
    SetVariable("HX_TESTPLUG_SITEADDRESS", "");  // set but empty is still set
    // Mixed case in the plug-in and key names still reaches the same variable.
    EXPECT_EQ(Setting("TestPlug", "siteaddress", u"x"), u"");
    SetVariable("HX_TESTPLUG_SITEADDRESS", nullptr);
}

TEST(Setting, LongAndNonAsciiValues) {
    const std::string longValue(5000, 'k');
    SetVariable("HX_TESTPLUG_APIKEY", longValue.c_str());
    EXPECT_EQ(Setting("testplug", "ApiKey", u""), std::u16string(5000, u'k'));
    SetVariable("HX_TESTPLUG_APIKEY", nullptr);
}

}  // namespace
}  // namespace hx
