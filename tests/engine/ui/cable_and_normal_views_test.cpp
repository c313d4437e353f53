// The cable view's hang geometry, plugs, dimming and colours, and the normal view's line and arrow heads,
// checked on the numbers and on the repaints that really happen.
#include "engine/model/HZXGlobalSettings.h"
#include "engine/ui/HZXCableView.h"
#include "engine/ui/HZXNormalView.h"
#include "tests/engine/ui/UITestSupport.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class CableViews : public ::testing::Test {
protected:
    void SetUp() override { ui_test::registerApplicationColours(); }
};

TEST_F(CableViews, hangGeometryTable) {
    HZXCableView view;
    view.setHangDistanceBase(50);
    struct Case {
        QLineF line;
        double hang;
        const char* what;
    };
    // The sag worked out by hand: both ends move inwards by up to 60 points and down by a tenth of
    // the base, and the distance left, over 200, times the base is the sag. For the 700-point line
    // that is 580 / 200 * 50 = 145, which the upper limit cuts to 100; for the 20-point one, 14.29
    // / 200 * 50 = 3.57 stands.
    const auto expectedHang = [](double b, QLineF l) {
        const double d = std::min(60.0, std::fabs(l.x1() - l.x2()) / 7);
        // The sign turns the inset towards the other end, so a cable drawn right to left shortens
        // as well; at equal x the inset is 0 and the sign has no effect.
        const double s = l.x1() < l.x2() ? 1 : -1;
        const QPointF p1 = l.p1() + QPointF(s * d, b / 10), p2 = l.p2() + QPointF(-s * d, b / 10);
        const double v = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
        // Half the width is the second limit, so the steep cable's 75 becomes 10 and the vertical
        // one's sag becomes 0. The upper limit can reach 0 but not go below it, which std::clamp
        // needs.
        return std::clamp(v / 200 * b, 0.0, std::min(2 * b, std::fabs(l.x1() - l.x2()) / 2));
    };
    const Case cases[] = {
        {QLineF(100, 10, 100, 300), 0, "ends at the same x: no sag"},
        {QLineF(0, 0, 700, 0), expectedHang(50, QLineF(0, 0, 700, 0)), "a long cable"},
        {QLineF(0, 0, 20, 300), 10, "a steep one sags at most half its width"},
        {QLineF(0, 0, 20, 0), expectedHang(50, QLineF(0, 0, 20, 0)), "a short one"},
        {QLineF(300, 50, 100, 80), expectedHang(50, QLineF(300, 50, 100, 80)), "right to left"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(view.hangLengthFor(c.line), c.hang, 1e-9) << c.what;
        const QPointF middle = (c.line.p1() + c.line.p2()) / 2 + QPointF(0, c.hang);
        EXPECT_NEAR(view.centerPoint(c.line).y(), middle.y(), 1e-9) << c.what;
    }
    EXPECT_EQ(view.hangLengthFor(QLineF(0, 0, 700, 0)), 100.0) << "capped at twice the base";
    EXPECT_EQ(HZXCableViewControlPointsVector(50, QLineF(0, 0, 700, 0)), QPointF(700 - 120, 0))
        << "a 700-point cable pulls 60 at each end, not 100";
    const QPainterPath straight = view.cablePath(QLineF(100, 10, 100, 300));
    EXPECT_EQ(straight.elementCount(), 2) << "a straight line";
    const QPainterPath curve = view.cablePath(QLineF(0, 0, 300, 0));
    EXPECT_EQ(curve.elementCount(), 7) << "two cubic curves";
    EXPECT_GT(curve.boundingRect().bottom(), 10) << "and it hangs";
}

TEST_F(CableViews, dimmingAndColours) {
    HZXCableView view;
    EXPECT_TRUE(view.isDimmed()) << "a new cable is dim";
    EXPECT_GE(view.hangDistanceBase(), 40);
    EXPECT_LE(view.hangDistanceBase(), 70);
    EXPECT_EQ(view.cableBodyWidth(), 9);
    EXPECT_EQ(view.cableBodyAlpha(), 0.6);
    view.setColor(QColor(Qt::red));
    EXPECT_NEAR(view.cableCoreColor().alphaF(), 0.6, 1e-3) << "the colour's alpha lowered by 0.4";
    view.setDimmed(false);
    EXPECT_EQ(view.cableBodyWidth(), 10);
    EXPECT_EQ(view.cableBodyAlpha(), 1.0);
    EXPECT_EQ(view.cableCoreColor(), QColor(Qt::red));
    view.setColor(std::nullopt);
    EXPECT_EQ(view.cableCoreColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f)) << "grey without a colour";

    // The mode is global and matters while a view is constructed: a and b are made under 2, plain
    // further down under 1. It is set back before the first assertion that could end the test
    // early.
    HZXGlobalSettings::setCableColoring(2);
    HZXCableView a, b;
    HZXGlobalSettings::setCableColoring(1);
    ASSERT_TRUE(a.color() && b.color());
    EXPECT_NE(*a.color(), *b.color()) << "each view its own colour";
    for (const QColor& c : {*a.color(), *b.color()}) {
        EXPECT_GE(c.hsvSaturationF(), 0.5 - 1e-3);
        EXPECT_LE(c.hsvSaturationF(), 0.996 + 1e-3);
        EXPECT_GE(c.valueF(), 0.5 - 1e-3);
        EXPECT_LE(c.valueF(), 0.996 + 1e-3);
    }
    HZXCableView plain;
    EXPECT_FALSE(plain.color()) << "other colouring modes pick none";
    // Hue takes 320 modulo 256 over 256, so 64 / 256 = 0.25, while saturation and value add their
    // number / 256 to 0.5. There 127 gives 0.996 and 0 gives 0.5, the bounds checked on a and b.
    const QColor fixed = HZXCableView::randomCableColor(256 + 64, 127, 0);
    EXPECT_NEAR(fixed.hsvHueF(), 0.25, 1e-3);
    EXPECT_NEAR(fixed.hsvSaturationF(), 0.5 + 127 / 256.0, 1e-3);
    EXPECT_NEAR(fixed.valueF(), 0.5, 1e-3);
}

TEST_F(CableViews, repaintsOnlyWhenSomethingChanged) {
    QWidget overlay;
    overlay.resize(300, 200);
    auto* view = new HZXCableView(&overlay);
    view->setGeometry(0, 0, 300, 200);
    view->setSourcePosAndDestPos(QPointF(20, 20), QPointF(250, 40));
    overlay.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();  // the first exposure
    // Counted after the first exposure, whose own paint would otherwise pass for a repaint caused
    // by the setters below.
    const int before = view->paintCount();
    view->setSourcePosAndDestPos(QPointF(20, 20), QPointF(250, 40));
    view->setDimmed(true);
    view->setColor(std::nullopt);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(view->paintCount(), before) << "the same ends, dimming and colour cause no redraw";
    view->setDimmed(false);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_GT(view->paintCount(), before);

    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image);
    EXPECT_GT(image.pixelColor(20, 20).alpha(), 200) << "a plug on the source end";
    EXPECT_GT(image.pixelColor(250, 40).alpha(), 200) << "and on the destination end";
    EXPECT_EQ(image.pixelColor(150, 5).alpha(), 0) << "nothing above the cable";
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(CableViews, plugsAndCableCastBlurredShadows) {
    QWidget overlay;
    overlay.resize(300, 200);
    auto* view = new HZXCableView(&overlay);
    view->setGeometry(0, 0, 300, 200);
    // The base is fixed so the lowest point is known: the ends are 220 points apart and drawn in
    // by 31.4 each, so 157.1 / 200 * 50 gives a sag of 39.3 and the cable bottoms out near (150,
    // 99.3), well clear of the image's edge.
    view->setHangDistanceBase(50);
    view->setDimmed(false);
    const QPointF source(40, 60), dest(260, 60);
    view->setSourcePosAndDestPos(source, dest);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image);
    const auto alpha = [&](QPointF p) { return image.pixelColor(p.toPoint()).alpha(); };
    // A shadow without blur ends at the shape's edge, moved by the offset: a plug's 10 points left of its
    // centre, the cable's 10 below its lowest point. A blurred one fades out over a few points beyond.
    EXPECT_GT(alpha(source + QPointF(-13, 2)), 0) << "the plug's shadow fades out beside it";
    // 18 points out is 8 past the unblurred edge, while the 13 above is 3 past it: together they
    // bracket the blur's reach without fixing its exact profile.
    EXPECT_EQ(alpha(source + QPointF(-18, 2)), 0) << "and ends within the blur";
    const QPointF lowest = view->centerPoint(QLineF(source, dest));
    EXPECT_GT(alpha(lowest + QPointF(0, 13)), 0) << "the cable's shadow fades out below it";
    EXPECT_LT(alpha(lowest + QPointF(0, 13)), alpha(lowest + QPointF(0, 11)));
    EXPECT_EQ(alpha(lowest + QPointF(0, 22)), 0) << "and ends within the blur";
}

TEST(NormalViews, lineStopsShortOfBothSocketsWithHeadsPointingToTheInput) {
    // Radians with y growing downwards: a line going down the screen has the angle +90 degrees,
    // where QLineF::angle() would answer 270.
    EXPECT_NEAR(angleForLine(QLineF(0, 0, 0, 10)), M_PI / 2, 1e-12);
    EXPECT_EQ(extendLine(QLineF(0, 0, 100, 0), -30), QPointF(70, 0));
    EXPECT_EQ(extendLine(QLineF(0, 0, 100, 0), 10), QPointF(110, 0));
    HZXNormalView view;
    view.resize(200, 40);
    view.setSource(QPointF(12, 20));
    view.setDestination(QPointF(188, 20));
    // The line starts 30 points after the source, 12 + 30 = 42, and ends 25 before the
    // destination, 188 - 25 = 163.
    EXPECT_EQ(view.drawnLine(), QLineF(QPointF(42, 20), QPointF(163, 20)));
    const QPainterPath head = HZXNormalView::arrowHeadPathForPoint(QPointF(50, 50), 0);
    // At angle 0 the head points to +x, reaching 2.8 points either side of the given point, so
    // (52, 50) is still inside, just before the tip at 52.8.
    EXPECT_EQ(head.boundingRect(), QRectF(47.2, 46, 5.6, 8));
    EXPECT_TRUE(head.contains(QPointF(52, 50))) << "the tip lies ahead of the point";

    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_GT(image.pixelColor(163, 20).alpha(), 200) << "a white head at the input end";
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0) << "nothing within 30 points of the output";
    int on = 0, off = 0;
    // The span keeps clear of the heads near 42 and 163, so both counters come from the line
    // itself: visible pixels are dashes, empty ones gaps.
    for (int x = 70; x < 140; ++x) (image.pixelColor(x, 20).alpha() > 0 ? on : off)++;
    EXPECT_GT(on, 0);
    EXPECT_GT(off, 0) << "the line is dashed";
}

}  // namespace
