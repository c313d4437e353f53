// GL tests need a GUI application on an X display (xvfb, QT_QPA_PLATFORM=xcb).
#include "foundation/utils/QRVNDispatch.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
