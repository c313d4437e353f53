// Knobs at several values and sizes, disabled, prerendered, layer-backed and with graduation marks, as one
// sheet checked against reference/ beside this file.
#include "widgets/knob/QRVNKnob.h"
#include "widgets/knob/QRVNKnobDecorationGraduationMarks.h"

#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KnobScreenshots, valuesSizesLooksAndMarks) {
    // The holder is the parent of the knobs and deletes them when the test ends; the rows keep
    // only plain pointers, so it must outlive the rendering.
    QWidget holder;
    std::vector<VexelScreenshots::Row> rows;
    // The knob joins its row before it is set up. That works because the sheet is rendered only at
    // the end, after the settings below have been made.
    auto add = [&](const QString& label, QSize size = QSize(70, 70)) {
        auto* k = new QRVNKnob(&holder);
        k->resize(size);
        rows.push_back({label, k});
        return k;
    };
    for (double v : {0.0, 0.25, 0.5, 1.0})
        add(QString("value %1").arg(v))->setValue(v);
    auto* small = add("radius 12, 0.75", QSize(40, 40));
    small->setRadius(12);
    small->setValue(0.75);
    add("bounds 30 x 60, 0.5", QSize(30, 60))->setValue(0.5);
    auto* disabled = add("disabled, 0.6");
    disabled->setValue(0.6);
    disabled->setPrerenderResolution(64);
    disabled->setEnabled(false);
    auto* pre = add("64 prerendered, 0.3");
    pre->setPrerenderResolution(64);
    pre->setValue(0.3);
    auto* marked = add("14 marks, 0.4");
    marked->addDecoration(QRVNKnobDecorationGraduationMarks::decoration());
    marked->setValue(0.4);
    auto* grey = add("12 grey marks, layer, 0.9");
    // This decoration is kept in a variable so that its divisions and colour can be set before the
    // knob gets it.
    auto marks = QRVNKnobDecorationGraduationMarks::decoration();
    marks->setDivisions(12);
    marks->setColor(QColor(0, 0, 0, 110));
    grey->addDecoration(marks);
    grey->setWantsLayer(true);
    grey->setValue(0.9);
    auto* turns = add("3 turns, 0.5");
    // By the dial angle formula, two more turns at half the range add exactly 360 degrees, so the
    // dial points the same way as at 0.5 with one turn.
    turns->setTurns(3);
    turns->setValue(0.5);
    auto* hits = add("hit areas shown", QSize(90, 90));
    hits->setDisplayHitAreas(true);
    VexelScreenshots::checkSheet("knob", VexelScreenshots::renderSheet(rows), "tests/widgets/knob/reference");
}

} // namespace

int main(int argc, char** argv) {
    // Widgets and fonts need a QApplication, so it comes first. The font is set before the tests
    // run so that the sheet is drawn with it.
    QApplication app(argc, argv);
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
