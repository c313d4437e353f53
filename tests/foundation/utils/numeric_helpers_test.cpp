// Range scaling, interpolation, clamping, wrapping, nearest number, random ranges, rectangles, JSON text and
// colour arithmetic.

#include "foundation/utils/QRVNColor.h"
#include "foundation/utils/QRVNGeometry.h"
#include "foundation/utils/QRVNNumeric.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// NaN compares unequal to everything, itself included, so a NaN result has to be tested with isnan
// instead of an equality check.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// QColor keeps 16 bits per component.
constexpr double colourTolerance = 1.0 / 65535.0;

TEST(NumericHelpers, scalingMapsLinearlyAndExtrapolatesWithoutClamping)
{
    // Halfway through 0..10 lands halfway through 100..200: 100 + 0.5 * 100 = 150.
    EXPECT_DOUBLE_EQ(scaleValueFromRangeToRange(5, 0, 10, 100, 200), 150);
    // A target range may run downwards: 1 + 0.25 * (0 - 1) = 0.75.
    EXPECT_DOUBLE_EQ(scaleValueFromRangeToRange(0.25, 0, 1, 1, 0), 0.75);
    // 20 lies two source spans from the start, giving 100 + 2 * 100 = 300; -10 lies one span
    // before it, giving 0.
    EXPECT_DOUBLE_EQ(scaleValueFromRangeToRange(20, 0, 10, 100, 200), 300);
    EXPECT_DOUBLE_EQ(scaleValueFromRangeToRange(-10, 0, 10, 100, 200), 0);
}

TEST(NumericHelpers, scalingFromAnEmptyRangeGivesInfinityOrNaN)
{
    // The source span is 2 - 2 = 0. An offset of -1 over zero is an infinity, whose sign isinf
    // ignores, while an offset of 0 over zero is NaN.
    EXPECT_TRUE(std::isinf(scaleValueFromRangeToRange(1, 2, 2, 0, 1)));
    EXPECT_TRUE(std::isnan(scaleValueFromRangeToRange(2, 2, 2, 0, 1)));
}

TEST(NumericHelpers, lerpExtrapolatesOutsideTheUnitInterval)
{
    EXPECT_DOUBLE_EQ(lerp(2, 4, 0.5), 3);
    EXPECT_DOUBLE_EQ(lerp(2, 4, 1.5), 5);
    EXPECT_DOUBLE_EQ(lerp(2, 4, -1), 0);
}

TEST(NumericHelpers, clampTakesTheMaximumFirstSoHiWinsOverLoAndNaN)
{
    // The first row fixes the order of the two steps: raising 5 to lo gives 10, then lowering to
    // hi gives 0. The opposite order would end at 10.
    struct Case { double value, lo, hi, expected; };
    const std::vector<Case> cases = {
        {5, 10, 0, 0},   // lo above hi: hi
        {nan, 0, 1, 1},  // NaN: hi
        {-1, 0, 1, 0},
        {2, 0, 1, 1},
        {0.5, 0, 1, 0.5},
    };
    // Exact comparison works here because each expected result is one of the three inputs, not a
    // computed number.
    for (const Case& c : cases)
        EXPECT_EQ(clamp(c.value, c.lo, c.hi), c.expected) << "clamp(" << c.value << ", " << c.lo << ", " << c.hi << ")";
}

TEST(NumericHelpers, wrapFoldsIntoTheHalfOpenIntervalWithBoundsInEitherOrder)
{
    // The upper bound itself folds to the lower one, so 5 in 0..5 gives 0. Otherwise whole spans
    // are added or removed: -7.5 + 10 = 2.5 and 725 - 2 * 360 = 5. Equal bounds leave no span to
    // fold by and answer the bound.
    struct Case { double value, a, b, expected; };
    const std::vector<Case> cases = {
        {7, 0, 5, 2}, {-1, 0, 5, 4}, {5, 0, 5, 0}, {0, 0, 5, 0},
        {7, 5, 0, 2}, {7, 3, 3, 3}, {-7.5, -5, 5, 2.5}, {725, 0, 360, 5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(wrap(c.value, c.a, c.b), c.expected) << "wrap(" << c.value << ", " << c.a << ", " << c.b << ")";
}

TEST(NumericHelpers, nearestNumberPrefersTheFirstOfEquallyNearAndIgnoresNaN)
{
    // Both candidates are 1 away from 2, so position in the list decides; swapping them swaps the
    // answer.
    EXPECT_EQ(QRVNNearestNumberInEnumerable(std::vector<double>{1, 3}, 2), 1);
    EXPECT_EQ(QRVNNearestNumberInEnumerable(std::vector<double>{3, 1}, 2), 3);
    EXPECT_EQ(QRVNNearestNumberInEnumerable(std::vector<double>{}, 2.5), 2.5);
    // With no candidate at a finite distance, the answer is the value asked about, just as for an
    // empty list.
    EXPECT_EQ(QRVNNearestNumberInEnumerable(std::vector<double>{nan, inf}, 2.5), 2.5);
    EXPECT_EQ(QRVNNearestNumberInEnumerable(std::vector<double>{nan, 10, 4}, 2.5), 4);
    EXPECT_EQ(nearestNumberInArray(QVariantList{0.0, 0.25, 0.5, 0.75, 1.0}, 0.6), 0.5);
    EXPECT_EQ(nearestNumberInArray(QVariantList{}, -3.0), -3.0);
}

TEST(NumericHelpers, randomNumberStaysInsideTheRangeInEitherOrder)
{
    EXPECT_EQ(randomNumberInRange(5, 5), 5);
    for (int i = 0; i < 10000; ++i) {
        // The higher bound is passed first here; both ends count as inside the range.
        const double r = randomNumberInRange(10, 0);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 10);
        const double s = randomNumberInRange(-1, 1);
        ASSERT_GE(s, -1);
        ASSERT_LE(s, 1);
    }
}

TEST(GeometryHelpers, rectangleAtOriginAndCentrePoint)
{
    // Half the size is added to the corner: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(QRVNRectCenterPoint(QRectF(10, 20, 100, 50)), QPointF(60, 45));
    EXPECT_EQ(QRVNRectWithSize(QSizeF(30, 40)), QRectF(0, 0, 30, 40));
    EXPECT_LT(QRVNNoIntrinsicMetric(), 0);
}

TEST(JsonText, writesCompactTextForMapsListsAndScalars)
{
    // QVariantMap keeps its keys sorted, which makes the order of the members in the expected text
    // predictable.
    QVariantMap object;
    object["name"] = "pad";
    object["values"] = QVariantList{1, 2.5, QVariant::fromValue(nullptr), true};
    EXPECT_EQ(jsonStringForObject(QVariant(object)), R"({"name":"pad","values":[1,2.5,null,true]})");
    EXPECT_EQ(jsonStringForObject(QVariant(QVariantList{})), "[]");
    EXPECT_EQ(jsonStringForObject(QVariant(QString("a\"b"))), R"("a\"b")");
    EXPECT_EQ(jsonStringForObject(QVariant(QString::fromUtf8("caf\xc3\xa9"))), QString::fromUtf8("\"caf\xc3\xa9\""));
}

TEST(JsonText, answersEmptyForValuesJsonCannotExpress)
{
    EXPECT_TRUE(jsonStringForObject(QVariant()).isEmpty());
    // One NaN inside the list empties the whole text instead of leaving a gap. An empty answer
    // thus differs from the "[]" of an empty list.
    EXPECT_TRUE(jsonStringForObject(QVariant(QVariantList{1, nan})).isEmpty());
    EXPECT_TRUE(jsonStringForObject(QVariant(QSizeF(1, 2))).isEmpty());
}

void expectRgba(const QColor& color, double r, double g, double b, double a)
{
    EXPECT_NEAR(color.redF(), r, colourTolerance);
    EXPECT_NEAR(color.greenF(), g, colourTolerance);
    EXPECT_NEAR(color.blueF(), b, colourTolerance);
    EXPECT_NEAR(color.alphaF(), a, colourTolerance);
}

TEST(ColourArithmetic, lightenAndDarkenClampEachComponentAndKeepAlpha)
{
    expectRgba(QRVNColor::lighten(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.7f), 0.5), 1, 1, 1, 0.7);
    expectRgba(QRVNColor::darken(QColor::fromRgbF(0.2f, 0.9f, 0.4f, 0.3f), 2), 0, 0, 0, 0.3);
    expectRgba(QRVNColor::lighten(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 1.0f), 0.25), 0.35, 0.45, 0.55, 1);
    // A colour in another model is read in RGB.
    const QColor fromHsv = QRVNColor::lighten(QColor::fromHsvF(0.0f, 1.0f, 0.5f), 0.25);
    EXPECT_EQ(fromHsv.spec(), QColor::Rgb);
    // Hue 0 at full saturation and value 0.5 is RGB (0.5, 0, 0); adding 0.25 to each component
    // gives (0.75, 0.25, 0.25).
    expectRgba(fromHsv, 0.75, 0.25, 0.25, 1);
}

TEST(ColourArithmetic, interpolationClampsTheFactor)
{
    const QColor a = QColor::fromRgbF(0.0f, 0.2f, 0.4f, 1.0f);
    const QColor b = QColor::fromRgbF(1.0f, 0.6f, 0.0f, 0.0f);
    expectRgba(QRVNColor::lerpedWithColor(a, b, 3), 1, 0.6, 0, 0);
    expectRgba(QRVNColor::lerpedWithColor(a, b, -1), 0, 0.2, 0.4, 1);
    // A quarter of the way from a to b: green 0.2 + 0.25 * 0.4 = 0.3, blue 0.4 - 0.25 * 0.4 = 0.3.
    // Alpha is interpolated too, from 1 down to 0.75.
    expectRgba(QRVNColor::lerpedWithColor(a, b, 0.25), 0.25, 0.3, 0.3, 0.75);
    expectRgba(QRVNColor::averagedWithColor(a, b), 0.5, 0.4, 0.2, 0.5);
}

TEST(ColourArithmetic, opacityChangesAreBoundedOnOneSideAndKeepTheColourModel)
{
    EXPECT_NEAR(QRVNColor::opacify(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.8f), 0.5).alphaF(), 1.0, colourTolerance);
    EXPECT_NEAR(QRVNColor::transparentize(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.3f), 0.5).alphaF(), 0.0, colourTolerance);
    EXPECT_NEAR(QRVNColor::opacify(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.2f), 0.5).alphaF(), 0.7, colourTolerance);
    const QColor hsv = QColor::fromHsvF(0.5f, 0.5f, 0.5f, 0.5f);
    const QColor moreOpaque = QRVNColor::opacify(hsv, 0.25);
    // Unlike lighten, which answers in RGB, an opacity change leaves an HSV colour in HSV.
    EXPECT_EQ(moreOpaque.spec(), QColor::Hsv);
    EXPECT_NEAR(moreOpaque.hsvHueF(), hsv.hsvHueF(), colourTolerance);
}

TEST(ColourArithmetic, randomColourComponentsStayBelowOneWithFullAlpha)
{
    for (int i = 0; i < 200; ++i) {
        const QColor colour = QRVNColor::randomColor().toHsv();
        ASSERT_LT(colour.hsvSaturationF(), 1.0f);
        ASSERT_LT(colour.valueF(), 1.0f);
        ASSERT_EQ(colour.alphaF(), 1.0f);
    }
}

} // namespace
