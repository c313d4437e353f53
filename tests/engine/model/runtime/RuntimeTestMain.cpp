// Test entry of the runtime tests: a QCoreApplication whose thread is the main queue, marked as such.
#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
