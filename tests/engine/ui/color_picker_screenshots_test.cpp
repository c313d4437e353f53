// The colour picker's swatch at rest and under the pointer, and its popup's field with the bubble (also
// across the wrapping edge), as one sheet checked against reference/ beside this file.
#include "engine/ui/HZXColorPicker.h"
#include "engine/ui/HZXHueSatView.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPalette>
#include <gtest/gtest.h>

#include <vector>

namespace {

QWidget* panel(QWidget& holder, QSize size) {
    auto* p = new QWidget(&holder);
    p->resize(size);
    // A child widget paints no background of its own by default; with auto fill on, the palette's
    // Window colour set below puts the theme's panel colour behind the swatch.
    p->setAutoFillBackground(true);
    QPalette shades = p->palette();
    shades.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
    p->setPalette(shades);
    return p;
}

TEST(ColorPickerScreenshots, swatchesAndThePopupField) {
    ui_test::registerApplicationColours();
    // Owns the panels: rows keeps bare pointers to them, so the holder has to live until the sheet
    // is rendered.
    QWidget holder;
    std::vector<VexelScreenshots::Row> rows;
    auto swatchRow = [&](const QString& label, double hue, double sat, bool hover) {
        QWidget* p = panel(holder, QSize(80, 70));
        auto* picker = QRVNSetupView::create<HZXColorPicker>(p);
        picker->setGeometry(10, 5, 60, 60);
        picker->setCurrentHue(hue, sat);
        if (hover) {
            QEnterEvent enter(QPointF(30, 15), QPointF(30, 15), QPointF(30, 15));
            QApplication::sendEvent(picker, &enter);
        }
        rows.push_back({label, p});
    };
    swatchRow("red, full saturation", 0.0, 1.0, false);
    swatchRow("blue, half, hovered", 0.66, 0.5, true);
    swatchRow("white", 0.3, 0.0, false);

    std::vector<VexelScreenshots::ImageRow> imageRows;
    auto fieldRow = [&](const QString& label, double hue, double sat) {
        HZXHueSatView field;
        field.resize(HZXColorPicker::kPopupWidth, HZXColorPicker::kPopupHeight);
        field.setCurrentHue(hue, sat);
        // The field is destroyed when this lambda returns, so its picture is kept, not a pointer
        // to it as with the panels.
        QImage image(field.size(), QImage::Format_ARGB32);
        field.render(&image);
        imageRows.push_back({label, image});
    };
    fieldRow("field 0.4, 0.6", 0.4, 0.6);
    // Hue 0.99 puts the bubble at 198 of 200 points, close enough to the edge to be drawn a second
    // time on the other side.
    fieldRow("field, wraps", 0.99, 0.9);

    VexelScreenshots::checkSheet("color_picker", VexelScreenshots::renderSheet(rows), "tests/engine/ui/reference");
    VexelScreenshots::checkSheet("color_picker_popup", VexelScreenshots::renderSheet(imageRows),
                                 "tests/engine/ui/reference");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before a widget exists, so the swatch titles are drawn in the sheets' own font and not
    // the system's.
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
