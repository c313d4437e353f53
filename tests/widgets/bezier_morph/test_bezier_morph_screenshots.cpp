// A waveform morphed from a sine-like curve through a square-ish wave to a closed triangle, stroked at
// fractional positions, as one sheet checked against reference/ beside this file.
#include "widgets/bezier_morph/QRVNBezierMorph.h"

#include "tests/support/VexelScreenshots.h"

#include <QGuiApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each path is drawn with the same 2-pixel dark pen on the same 140 by 50 white canvas, so two
// images differ by their path alone. The paths in this file keep to x from 10 to 130 and y from 5
// to 45, which leaves room for the stroke width and the round caps.
QImage stroke(const QRVNBezierPath& path) {
    QImage image(140, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.toPainterPath());
    return image;
}

TEST(BezierMorphScreenshots, aWaveformAtFractionalPositions) {
    auto sine = std::make_shared<QRVNBezierPath>();
    sine->moveTo({10, 25});
    // The end point comes first and the two control points after it, unlike QPainterPath::cubicTo.
    // This arch runs from {10, 25} to {40, 25} and is pulled towards y = 5.
    sine->curveTo({40, 25}, {20, 5}, {30, 5});
    sine->curveTo({70, 25}, {50, 45}, {60, 45});
    sine->curveTo({100, 25}, {80, 5}, {90, 5});
    sine->curveTo({130, 25}, {110, 45}, {120, 45});
    auto square = std::make_shared<QRVNBezierPath>();
    square->moveTo({10, 40});
    square->lineTo({10, 10});
    square->lineTo({70, 10});
    square->lineTo({70, 40});
    square->lineTo({130, 40});
    auto triangle = std::make_shared<QRVNBezierPath>();
    triangle->moveTo({10, 45});
    triangle->lineTo({70, 5});
    triangle->lineTo({130, 45});
    triangle->closePath();
    auto morph = QRVNBezierMorph::morph();
    // The frames are built differently: four curves, four lines, then two lines and a close.
    // Blending therefore has to work between paths of unlike elements.
    morph->setFrames({sine, square, triangle});
    std::vector<VexelScreenshots::ImageRow> rows;
    // Three frames give positions 0 to 2. 0.25 lies between sine and square, 1.5 halfway between
    // square and triangle, and whole numbers name a frame itself.
    for (double x : {0.0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0})
        rows.push_back({QString("position %1").arg(x), stroke(*morph->interpolateAtPosition(x))});
    VexelScreenshots::checkSheet("bezier-morph", VexelScreenshots::renderSheet(rows), "tests/widgets/bezier_morph/reference");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
