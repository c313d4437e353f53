// GL tests of the running patch: a widget application (module views are widgets) on an X display
// (xvfb, QT_QPA_PLATFORM=xcb) for the core-profile context. The rack's control views and the
// application's theme colours are in place for every test, as in the running program.
#include "engine/ui/HZXControlViews.h"
#include "engine/ui/HZXFormatters.h"
#include "foundation/utils/QRVNDispatch.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(VexelScreenshots::sheetFont());
    QRVNDispatch::markMainQueue();
    HZXFormatters::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    ui_test::registerApplicationColours();
    HZXControlViews::install();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    HZXControlViews::uninstall();
    return result;
}
