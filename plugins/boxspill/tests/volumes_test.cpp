// Names of further volume files and the search for the existing ones.
#include <gtest/gtest.h>

#include "plugins/boxspill/BoxSpillVolumes.h"
#include "plugins/boxspill/archive/tests/test_support.h"

namespace hx {
namespace {

// Only the extension after the last dot of the file name is replaced, by z and at least two
// digits. Dots in folder names are ignored, a name without an extension gets one, and 100 takes
// three digits.
TEST(VolumeFileName, ReplacesOnlyTheLastExtensionOfTheName) {
    EXPECT_EQ(VolumeFileName(u"D:\\In\\arc.zip", 1), u"D:\\In\\arc.z01");
    EXPECT_EQ(VolumeFileName(u"D:\\In\\arc.tar.gz", 12), u"D:\\In\\arc.tar.z12");
    EXPECT_EQ(VolumeFileName(u"D:\\In.d\\arc", 2), u"D:\\In.d\\arc.z02");
    EXPECT_EQ(VolumeFileName(u"C:arc", 100), u"C:arc.z100");
}

// arc.z03 is missing, so arc.z04 is never reached. The given file itself is not listed, plain
// without an extension still finds plain.z01, and a name with no volumes gives an empty list.
TEST(FurtherVolumeFiles, StopsAtTheFirstMissingNumber) {
    const std::u16string dir = test::FreshDir("volumes");
    for (const char16_t* name : {u"\\arc.zip", u"\\arc.z01", u"\\arc.z02", u"\\arc.z04", u"\\plain.z01"})
        test::WriteAll(dir + name, "x");
    EXPECT_EQ(FurtherVolumeFiles(dir + u"\\arc.zip"),
              (std::vector<std::u16string>{dir + u"\\arc.z01", dir + u"\\arc.z02"}));
    EXPECT_EQ(FurtherVolumeFiles(dir + u"\\plain"), (std::vector<std::u16string>{dir + u"\\plain.z01"}));
    EXPECT_TRUE(FurtherVolumeFiles(dir + u"\\other.zip").empty());
}

}  // namespace
}  // namespace hx
