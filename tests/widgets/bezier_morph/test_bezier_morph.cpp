// The bezier morph: positions clamp and whole positions answer the frame itself, fractional positions
// interpolate element by element, frames of unequal length pair the shorter one's last element with the
// rest, lines paired with curves become curves; path equality.
#include "widgets/bezier_morph/QRVNBezierMorph.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Kind = QRVNBezierElementKind;

// Builds a path through its public calls from a list of elements. A curve element stores control
// 1, control 2 and end in that order, while curveTo takes the end first, hence the indices 2, 0,
// 1.
QRVNBezierPathRef path(std::initializer_list<QRVNBezierElement> elements) {
    auto p = std::make_shared<QRVNBezierPath>();
    for (const QRVNBezierElement& e : elements) {
        switch (e.kind) {
        case Kind::MoveTo: p->moveTo(e.points[0]); break;
        case Kind::LineTo: p->lineTo(e.points[0]); break;
        case Kind::CurveTo: p->curveTo(e.points[2], e.points[0], e.points[1]); break;
        case Kind::ClosePath: p->closePath(); break;
        }
    }
    return p;
}
// Moves and lines use only the first point; the other two stay at the origin and are not read by
// path().
QRVNBezierElement M(double x, double y) { return {Kind::MoveTo, {QPointF(x, y), {}, {}}}; }
QRVNBezierElement L(double x, double y) { return {Kind::LineTo, {QPointF(x, y), {}, {}}}; }
QRVNBezierElement C(QPointF c1, QPointF c2, QPointF end) { return {Kind::CurveTo, {c1, c2, end}}; }
QRVNBezierElement Z() { return {Kind::ClosePath, {}}; }

// Interpolated coordinates may be off by rounding, so they are compared within 1e-12; the text
// names the point in a failure message.
void expectPoint(QPointF actual, QPointF expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-12) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-12) << what;
}

TEST(BezierMorph, positionsClampAndWholePositionsAnswerTheFrameItself) {
    auto p0 = path({M(0, 0), L(10, 0)}), p1 = path({M(0, 10), L(10, 10)}), p2 = path({M(0, 20), L(10, 30)});
    auto morph = QRVNBezierMorph::morph();
    EXPECT_EQ(morph->interpolateAtPosition(0.5), nullptr) << "no frames, no path";
    morph->setFrames({p0, p1, p2});
    // Compares references, so the very frame object must come back and not an equal copy. Changing
    // such a result would change the frame too.
    EXPECT_EQ(morph->interpolateAtPosition(-3), p0);
    EXPECT_EQ(morph->interpolateAtPosition(7), p2);
    EXPECT_EQ(morph->interpolateAtPosition(1), p1);
    // Position 1.25 lies between frames 1 and 2 with a weight of 0.25: the move's y is 10 + 0.25 *
    // 10 = 12.5, the line's y is 10 + 0.25 * 20 = 15.
    const auto q = morph->interpolateAtPosition(1.25);
    ASSERT_EQ(q->elementCount(), 2u);
    expectPoint(q->elementAt(0).points[0], {0, 12.5}, "a quarter of the way from P1 to P2");
    expectPoint(q->elementAt(1).points[0], {10, 15}, "line end");
    EXPECT_EQ(q->elementAt(1).kind, Kind::LineTo);
}

TEST(BezierMorph, theShorterFrameRepeatsItsLastElement) {
    // Three elements against five: the shorter frame's last line pairs with the longer one's 4th and 5th.
    auto shortFrame = path({M(0, 0), L(10, 0), L(20, 0)});
    auto longFrame = path({M(0, 10), L(10, 10), L(20, 10), L(30, 10), L(40, 10)});
    // Both orders are tried because either the earlier or the later frame may be the shorter one.
    // The result has the longer one's five elements each time.
    for (bool shortFirst : {true, false}) {
        auto morph = QRVNBezierMorph::morph();
        morph->setFrames(shortFirst ? std::vector<QRVNBezierPathRef>{shortFrame, longFrame}
                                    : std::vector<QRVNBezierPathRef>{longFrame, shortFrame});
        const double t = shortFirst ? 0.5 : 0.5;
        const auto q = morph->interpolateAtPosition(t);
        ASSERT_EQ(q->elementCount(), 5u);
        expectPoint(q->elementAt(3).points[0], {25, 5}, "(20, 0) with (30, 10)");
        expectPoint(q->elementAt(4).points[0], {30, 5}, "(20, 0) with (40, 10)");
    }
}

// Lists which kind wins when the two frames differ at one index: a move or a close wins over a
// line, a close also over a curve, and a curve over a line.
TEST(BezierMorph, elementPairsAndTheirKinds) {
    struct Case {
        const char* name;
        QRVNBezierElement before, after;
        Kind kind;
    };
    const QRVNBezierElement curve = C({2, 2}, {4, 4}, {6, 6});
    for (const Case& c : std::vector<Case>{{"move with line gives move", M(0, 0), L(4, 4), Kind::MoveTo},
                                           {"line with move gives move", L(0, 0), M(4, 4), Kind::MoveTo},
                                           {"close with line gives close", Z(), L(4, 4), Kind::ClosePath},
                                           {"curve with close gives close", curve, Z(), Kind::ClosePath},
                                           {"line with line gives line", L(0, 0), L(4, 4), Kind::LineTo},
                                           {"line with curve gives curve", L(0, 0), curve, Kind::CurveTo},
                                           {"curve with curve gives curve", curve, curve, Kind::CurveTo}}) {
        auto morph = QRVNBezierMorph::morph();
        // Both frames start with the same move, so the pair under test sits at index 1 and has a
        // current point before it.
        morph->setFrames({path({M(0, 0), c.before}), path({M(0, 0), c.after})});
        const auto q = morph->interpolateAtPosition(0.5);
        ASSERT_EQ(q->elementCount(), 2u) << c.name;
        EXPECT_EQ(q->elementAt(1).kind, c.kind) << c.name;
    }
}

// A line has no control points, so they are made up before interpolating: control 1 is the point
// where the result path currently ends, control 2 is the line's own end. The curve thus starts out
// as the straight line.
TEST(BezierMorph, aLineBecomesACurveFromTheLastResultPoint) {
    // Frame lo: move (0, 0), line (10, 0). Frame hi: move (0, 10), curve c1 (5, 20), c2 (8, 20), end (10, 10).
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames({path({M(0, 0), L(10, 0)}), path({M(0, 10), C({5, 20}, {8, 20}, {10, 10})})});
    // Two uneven weights are used because at 0.5 a mix with the frames swapped would give the same
    // numbers.
    for (double t : {0.25, 0.75}) {
        const auto q = morph->interpolateAtPosition(t);
        const QRVNBezierElement& e = q->elementAt(1);
        ASSERT_EQ(e.kind, Kind::CurveTo);
        // At 0.25 this is (0, 2.5), a point of the result and of neither frame. Control 1 is then
        // (1.25, 6.875), control 2 (9.5, 5) and the end (10, 2.5).
        const QPointF last(0, 10 * t);   // the interpolated move
        expectPoint(e.points[0], last + (QPointF(5, 20) - last) * t, "control 1 moves from the last point to the curve's");
        expectPoint(e.points[1], QPointF(10, 0) + (QPointF(8, 20) - QPointF(10, 0)) * t, "control 2 from the line's end");
        expectPoint(e.points[2], QPointF(10, 10 * t), "end");
    }
}

TEST(BezierMorph, closedFramesStayClosedAndDrawAsPainterPaths) {
    auto a = path({M(0, 0), L(10, 0), L(10, 10), Z()}), b = path({M(0, 0), L(20, 0), L(20, 20), Z()});
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames({a, b});
    const auto q = morph->interpolateAtPosition(0.5);
    ASSERT_EQ(q->elementCount(), 4u);
    EXPECT_EQ(q->elementAt(3).kind, Kind::ClosePath);
    const QPainterPath painterPath = q->toPainterPath();
    // Halfway between sides of 10 and 20 the triangle measures 15.
    EXPECT_EQ(painterPath.boundingRect(), QRectF(0, 0, 15, 15));
    // The last line ended at x = 15, so a final element at x = 0 shows that closing led back to
    // the starting point.
    EXPECT_EQ(painterPath.elementAt(painterPath.elementCount() - 1).x, 0) << "closed back to the start";
}

// Entries that are not paths are dropped without an error and the rest keep their order, so a
// frame's index can be lower than its index in the list passed in. Null references are dropped in
// the same way.
TEST(BezierMorph, setFramesKeepsOnlyPaths) {
    auto a = path({M(0, 0)}), b = path({M(1, 1)});
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames(QVariantList{QVariant::fromValue(a), QString("not a path"), QVariant::fromValue(b), 3});
    ASSERT_EQ(morph->frames().size(), 2u);
    EXPECT_EQ(morph->frames()[0], a);
    EXPECT_EQ(morph->frames()[1], b);
    morph->setFrames(std::vector<QRVNBezierPathRef>{a, nullptr});
    EXPECT_EQ(morph->frames().size(), 1u);
}

// Repeating the last element needs at least one element. With an empty frame there is nothing to
// repeat, so the result is empty and does not take over the other frame's two elements.
TEST(BezierMorph, anEmptyFrameGivesAnEmptyPathInsteadOfReadingPastItsEnd) {
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames({path({}), path({M(0, 0), L(1, 1)})});
    EXPECT_EQ(morph->interpolateAtPosition(0.5)->elementCount(), 0u);
}

// The paths are built separately, so equality has to come from their contents. Each unequal pair
// differs in just one respect: a coordinate, the count or the kind.
TEST(BezierPath, equalityIsElementByElement) {
    auto a = path({M(0, 0), L(1, 2), C({1, 1}, {2, 2}, {3, 3}), Z()});
    auto b = path({M(0, 0), L(1, 2), C({1, 1}, {2, 2}, {3, 3}), Z()});
    EXPECT_TRUE(a->isEqualToBezierPath(*b));
    auto c = path({M(0, 0), L(1, 2), C({1, 1}, {2, 2.5}, {3, 3}), Z()});
    EXPECT_FALSE(a->isEqualToBezierPath(*c)) << "a curve's second control point";
    EXPECT_TRUE(QRVNBezierPath() == QRVNBezierPath()) << "empty paths are equal";
    EXPECT_FALSE(*a == *path({M(0, 0), L(1, 2)})) << "counts differ";
    EXPECT_FALSE(*path({M(0, 0)}) == *path({L(0, 0)})) << "kinds differ";
    // Comparing coordinates by value means that a path holding such a point is not even equal to
    // itself.
    auto nan = path({M(std::nan(""), 0)});
    EXPECT_FALSE(*nan == *nan) << "not-a-number is never equal";
}

// The array is rewritten in place: the line's end moves from the first slot to the third and also
// serves as control 2, while the given last point (1, 2) becomes control 1. With the controls on
// the two ends, the curve stays on the straight segment.
TEST(BezierPath, convertLinePointToCurveDrawsTheSameSegment) {
    std::array<QPointF, 3> points{QPointF(10, 5), QPointF(), QPointF()};
    convertLinePointToCurve(points, 1, 2);
    EXPECT_EQ(points[0], QPointF(1, 2));
    EXPECT_EQ(points[1], QPointF(10, 5));
    EXPECT_EQ(points[2], QPointF(10, 5));
    EXPECT_EQ(lerpPoints({0, 0}, {10, 20}, 0.25), QPointF(2.5, 5));
}

} // namespace
