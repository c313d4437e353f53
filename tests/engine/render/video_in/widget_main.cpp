// The param-storage tests: a widget application (module controllers make their views) whose
// main queue runs on the test thread.
#include "foundation/utils/QRVNDispatch.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
