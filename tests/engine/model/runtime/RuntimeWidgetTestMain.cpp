// Test entry of the runtime tests that build views: a QApplication (offscreen) whose thread is the main
// queue, marked as such.
#include "foundation/utils/QRVNDispatch.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
