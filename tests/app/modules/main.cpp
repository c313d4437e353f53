// GL tests of the running patch: a widget application (module views are widgets) on an X display
// (xvfb, QT_QPA_PLATFORM=xcb) for the core-profile context.
#include "foundation/utils/QRVNDispatch.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
