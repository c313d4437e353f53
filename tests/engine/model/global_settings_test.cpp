// Global settings: defaults, the application files folder fixed by its first request, and relative files.
// Runs in its own process: the folder, once fixed, stays for the rest of the process.

#include "ArchiveTestSupport.h"

#include "engine/model/HZXGlobalSettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace model_test;

TEST(GlobalSettings, defaultsHoldUntilSet)
{
    EXPECT_EQ(HZXGlobalSettings::appName(), "HZXKit Synth");
    EXPECT_EQ(HZXGlobalSettings::patchExtension(), "synthPatch");
    EXPECT_EQ(HZXGlobalSettings::patchUTI(), "com.Quorvane.Synth.patch");
    EXPECT_EQ(HZXGlobalSettings::cableColoring(), 0);
    EXPECT_TRUE(HZXGlobalSettings::defaultPatchPreviewImage().isNull());
}

TEST(GlobalSettings, firstFolderRequestFixesTheDefaultName)
{
    const auto folder = HZXGlobalSettings::applicationFilesDirectory();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->filename(), "com.Quorvane.HZXKit Synth");
    HZXGlobalSettings::setAppName("Vexel");
    EXPECT_EQ(HZXGlobalSettings::appName(), "Vexel");
    EXPECT_EQ(*HZXGlobalSettings::applicationFilesDirectory(), *folder) << "setting the name afterwards does not move the folder";
}

TEST(GlobalSettings, previewLocationIsMadeOnceAndKept)
{
    const auto first = HZXGlobalSettings::patchPreviewLocation();
    EXPECT_EQ(first, HZXGlobalSettings::patchPreviewLocation());
    EXPECT_EQ(first->name().value_or(""), "mainOut");
    EXPECT_EQ(first->extension().value_or(""), "jpg");
}

TEST(GlobalSettings, relativeFileAppendsNameAndExtension)
{
    HZXRelativeFile file("mainOut", "jpg");
    EXPECT_EQ(file.URLByAppendingToURL(std::filesystem::path("/a/b")).value(), std::filesystem::path("/a/b/mainOut.jpg"));
    HZXRelativeFile noExtension("mainOut", std::nullopt);
    EXPECT_FALSE(noExtension.URLByAppendingToURL(std::filesystem::path("/a/b")));
    EXPECT_FALSE(file.URLByAppendingToURL(std::nullopt));
}

int main(int argc, char** argv)
{
    const auto home = makeTempDir("xdg-settings");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return rc;
}
