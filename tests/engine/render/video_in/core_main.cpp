// The selection tests run the main queue on the test thread (a core application's event loop).
#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
