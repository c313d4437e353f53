// Knob views with their caption and their value label, arrows and module borders, as one sheet checked
// against reference/ beside this file.
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXControlKnobViewImpl.h"
#include "engine/ui/HZXFormatters.h"
#include "engine/ui/HZXModuleBordersView.h"
#include "engine/ui/HZXPanelLabelSmall.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/VexelScreenshots.h"
#include "widgets/knob/QRVNKnob.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A dark panel behind each row, as on a module.
QWidget* panel(QWidget& holder, QSize size) {
    // The holder owns the panel through the Qt parent link, so nobody deletes the returned pointer
    // and it stays valid as long as the holder lives.
    auto* p = new QWidget(&holder);
    p->resize(size);
    // A child widget leaves its background unpainted by default, so without this the Window colour
    // set below would not show.
    p->setAutoFillBackground(true);
    QPalette shades = p->palette();
    shades.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
    p->setPalette(shades);
    return p;
}

TEST(ControlViewScreenshots, knobViewsCaptionsValueLabelsArrowsAndBorders) {
    ui_test::registerApplicationColours();
    HZXFormatters::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Declared before the rows, which keep bare panel pointers, so the panels outlive the list.
    QWidget holder;
    std::vector<VexelScreenshots::Row> rows;

    // Options come in by value, so a call cannot alter the set the next row reuses. The view
    // measures 80 by 84, so at (10, 3) it ends at x 90 and y 87, inside the 100 by 90 panel.
    auto knobRow = [&](const QString& label, HZXControlKnobViewOptions options, double value, bool showValue) {
        QWidget* p = panel(holder, QSize(100, 90));
        auto* view = new HZXControlKnobViewImpl(options, p);
        view->move(10, 3);
        view->setValue(value);
        if (showValue) {
            view->showValueLabel();
            view->updateValueLabel();
        }
        rows.push_back({label, p});
    };
    HZXControlKnobViewOptions rate;
    rate.label = QStringLiteral("Rate");
    rate.type = HZXScalarTypeFrequency;
    rate.minValue = 0;
    rate.maxValue = 20000;
    knobRow("caption at rest", rate, 5000, false);
    knobRow("value label", rate, 1500, true);
    HZXControlKnobViewOptions mix;
    mix.label = QStringLiteral("Mix");
    mix.type = HZXScalarTypePercent;
    // Without a title the value label is up at rest, so this row passes false and still shows its
    // value. No range is given, so 0 to 1 applies and 0.75 is a value inside it.
    mix.showsTitleLabel = false;
    knobRow("percent, no title", mix, 0.75, false);

    QWidget* arrows = panel(holder, QSize(200, 60));
    auto* right = HZXArrowView::arrowLeftToRight();
    right->setParent(arrows);
    right->setGeometry(10, 20, 40, 20);
    auto* down = HZXArrowView::arrowTopToBottom();
    down->setParent(arrows);
    down->setGeometry(60, 10, 20, 40);
    auto* bend = new HZXArrowView(HZXArrowAttachmentPoint::point(0, 0, 0), HZXArrowAttachmentPoint::point(0, 1, 1), arrows);
    bend->setGeometry(90, 10, 50, 40);
    auto* corner = new HZXArrowView(HZXArrowAttachmentPoint::point(0, 0, 2), HZXArrowAttachmentPoint::point(1, 2, 1), arrows);
    corner->setGeometry(150, 10, 40, 40);
    rows.push_back({"arrows", arrows});

    QWidget* bordered = panel(holder, QSize(200, 60));
    auto* border = QRVNSetupView::create<HZXModuleBordersView>();
    border->setParent(bordered);
    border->setGeometry(10, 10, 80, 40);
    auto* caption = HZXPanelLabelSmall::labelWithText(QStringLiteral("OSCILLATOR"));
    caption->setParent(border);
    // Relative to the border view, not the panel: 16 high from y 12 leaves 12 above and 12 below
    // in the 40 high box.
    caption->setGeometry(0, 12, 80, 16);
    auto* noBottom = QRVNSetupView::create<HZXModuleBordersView>();
    noBottom->setParent(bordered);
    noBottom->setGeometry(110, 10, 80, 40);
    noBottom->borders()->setShouldDrawBorderAndGutterBottom(false);
    noBottom->borders()->cornerRadii.topLeft = 4;
    rows.push_back({"borders", bordered});

    VexelScreenshots::checkSheet("control_views", VexelScreenshots::renderSheet(rows), "tests/engine/ui/reference");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget exists, hence a main of its own
    // here.
    QApplication app(argc, argv);
    // Set before the tests run, because widgets take the application font when they are made.
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
