// LEDs at several brightnesses, with a gutter and rim, prerendered and scaled, and mid-flash, as one sheet
// checked against reference/ beside this file.
#include "widgets/led/QRVNLEDView.h"

#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(LEDScreenshots, brightnessesRingsPrerenderedAndFlash) {
    // Owns the LEDs through Qt's parent link, so they are deleted with it when the test ends; the
    // rows hold plain pointers and free nothing.
    QWidget holder;
    std::vector<VexelScreenshots::Row> rows;
    // Returns the LED so that the caller can go on to set its brightness or colours after it has
    // its parent and size.
    auto add = [&](const QString& label, QRVNLEDView* led, QSize size = QSize(30, 30)) {
        led->setParent(&holder);
        led->resize(size);
        rows.push_back({label, led});
        return led;
    };
    for (double b : {0.0, 0.25, 0.5, 0.75, 1.0})
        add(QString("red, %1").arg(b), QRVNLEDView::LEDWithColor(Qt::red))->setBrightness(b);
    auto* ringed = add("gutter and rim, 0.85", QRVNLEDView::LEDWithColor(QColor(240, 240, 255)));
    ringed->setGutterColor(QColor(40, 40, 40));
    ringed->setRimColor(QColor(90, 90, 90));
    ringed->setBrightness(0.85);
    auto* green = add("green, 16 steps, 0.6", QRVNLEDView::LEDWithColor(QColor(40, 220, 60), 16), QSize(40, 40));
    green->setBrightness(0.6);
    for (double b : {0.2, 1.0}) {
        auto* big = add(QString("bulb 14, glow 10, %1").arg(b), QRVNLEDView::LEDWithColor(QColor(255, 150, 0)), QSize(40, 40));
        big->setBulbWidth(14);
        big->setMaxGlowWidth(10);
        big->setBrightness(b);
    }
    auto* flashing = add("mid-flash (white)", QRVNLEDView::LEDWithColor(Qt::red));
    flashing->setBrightness(0.3);
    // Started last, with no wait before the sheet is rendered, so the picture catches the flash
    // over the resting brightness of 0.3 rather than after it.
    flashing->flashForTime(60, 1, Qt::white);
    VexelScreenshots::checkSheet("led", VexelScreenshots::renderSheet(rows), "tests/widgets/led/reference");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Needs the application object, and comes before any test runs so that widgets made there
    // start from the sheet's font, not the platform's default.
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
