// Rack controller tests: a widget application on an X display (xvfb, QT_QPA_PLATFORM=xcb) for the
// renderer's context; the application files (database, patch data folders) and settings go to a private
// temporary folder.
#include "foundation/utils/QRVNDispatch.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const char* base = std::getenv("VEXEL_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string data = (root / "rack-data-XXXXXX").string();
    if (!mkdtemp(data.data())) return 2;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("VexelRackTest");
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return result;
}
