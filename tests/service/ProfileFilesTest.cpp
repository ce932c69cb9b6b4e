// The generators' file writes: new files only, each written whole or not left at all.
#include "TestFolders.h"
#include "service/ProfileFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileFiles, WritesOnlyNewFiles)
{
    TempFolder temp("vornel-files");
    const std::string path = temp.Root() + "haptic.config";
    ASSERT_TRUE(Vornel::WriteTextFile(path, "first\nline"));
    EXPECT_EQ(ReadFile(path), AsTextFile("first\nline"));

    // A file already there is neither overwritten nor, the write failing, removed.
    EXPECT_FALSE(Vornel::WriteTextFile(path, "second"));
    EXPECT_EQ(ReadFile(path), AsTextFile("first\nline"));

    // A file that cannot be made: its folder does not exist.
    EXPECT_FALSE(Vornel::WriteTextFile(temp.Root() + "missing/x.haps", "x"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "missing"));
}

} // namespace
