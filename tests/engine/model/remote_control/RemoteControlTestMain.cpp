// Test entry (a QApplication, offscreen): the application files folder goes to a fresh temporary folder before anything asks for it (it is
// fixed by the first request for the rest of the process).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    const char* base = std::getenv("VEXEL_TEST_TMP");
    std::filesystem::create_directories(base ? base : "/tmp");
    std::string pattern = std::string(base ? base : "/tmp") + "/remote-control-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        return 2;
    }
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(pattern);
    return result;
}
