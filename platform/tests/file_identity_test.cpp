/*
 * Checks that IdentityOfFile matches IdentityOfOpenFile for a file reached by its plain name, by
 * names with . and .. segments and by a hard link. A copy and the folder must give a different
 * identity, and a missing or empty path gives none. Everything happens in a new folder under
 * TempPath, which is removed at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/file_identity.h"
#include "platform/fileinfo.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "platform/tests/std_path.h"
#include "platform/text.h"

namespace hx {
namespace {

TEST(FileIdentity, EveryNameOfAFileGivesItsIdentityAndOtherFilesDiffer) {
    // A random number in the folder name keeps repeated or parallel runs from sharing a folder.
    const std::u16string folder = TempPath() + u"hx_identity_" + Ascii(std::to_string(std::random_device{}()));
    ASSERT_TRUE(CreateFolder(folder));
    ASSERT_TRUE(CreateFolder(folder + u"\\sub"));
    const std::u16string name = folder + u"\\file.bin", link = folder + u"\\link.bin", copy = folder + u"\\copy.bin";
    {
        TFileStream f(name, FileMode::fmCreate);
        f.WriteBuffer("data", 4);
    }
    std::filesystem::create_hard_link(test::StdPath(name), test::StdPath(link));
    ASSERT_TRUE(CopyFileTo(name, copy, true));

    TFileStream open(name, FileMode::fmOpenRead);
    const auto identity = IdentityOfOpenFile(open);
    ASSERT_TRUE(identity.has_value());
    for (const std::u16string& same : {name, folder + u"\\.\\file.bin", folder + u"\\sub\\..\\file.bin", link})
        EXPECT_EQ(IdentityOfFile(same), identity) << ToUtf8(same);
    for (const std::u16string& other : {copy, folder})
        EXPECT_NE(IdentityOfFile(other), identity) << ToUtf8(other);
    EXPECT_FALSE(IdentityOfFile(folder + u"\\missing.bin").has_value());
    EXPECT_FALSE(IdentityOfFile(u"").has_value());

    std::error_code ignored;
    std::filesystem::remove_all(test::StdPath(folder), ignored);
}

}  // namespace
}  // namespace hx
