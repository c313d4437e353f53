/*
 * Runs the browser tests in one Qt application whose home, settings, desktop and temporary paths
 * point into a fresh folder. The environment is set before the application is built, so that code
 * started later finds the redirected paths. The folder is removed after the run and the test
 * result becomes the exit code.
 */
#include "foundation/views/QRVNWebView.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Every file the browser touches (settings, patch data, the Desktop, temporary folders) lies in a folder of
// the test's own; dates read in UTC.
int main(int argc, char** argv) {
    const char* base = std::getenv("VEXEL_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string home = (root / "browser-home-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer. On failure
    // the program ends before any path is redirected.
    if (!mkdtemp(home.data())) return 2;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home + "/Desktop").c_str(), 1);
    setenv("TMPDIR", (home + "/tmp").c_str(), 1);
    setenv("TZ", "UTC", 1);
    std::filesystem::create_directories(home + "/Desktop");
    std::filesystem::create_directories(home + "/tmp");
    // A platform chosen by the caller wins; otherwise no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QRVNWebView::prepareApplication();
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("VexelTest");
    QCoreApplication::setApplicationName("VexelBrowserTest");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // With an error code remove_all does not throw for file system errors, so a failed clean-up
    // leaves the test result unchanged.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
