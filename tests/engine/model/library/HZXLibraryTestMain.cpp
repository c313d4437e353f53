#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The library posts to the main queue (the Qt GUI thread): the tests run on it with an application object.
// The application files folder (patch data folders) goes to a temporary folder, never the user's.
int main(int argc, char** argv) {
  const char* base = std::getenv("VEXEL_TEST_TMP");
  std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(root);
  std::string data = (root / "library-data-XXXXXX").string();
  if (!mkdtemp(data.data())) return 2;
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QGuiApplication application(argc, argv);
  QCoreApplication::setApplicationName("VexelLibraryTest");
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  return result;
}
