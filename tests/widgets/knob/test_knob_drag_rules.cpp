// The knob's drag rules as one table of drags, without a widget: each case sets the rules up, anchors a
// drag at y = 0 and feeds drag events (height above the anchor, Shift, Control), the value each event
// gives going back in as the knob's value, as the knob does. A drag's first event compares its modifiers
// with the previous event's, so a drag made with a modifier held starts with an event at the press
// location (as a real drag's first pixel does), where it re-anchors.
#include "widgets/knob/QRVNKnobDragRules.h"
#include "widgets/knob/QRVNKnobGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// One drag event and the value expected from it. The heights are positions, not increments: 60
// followed by 150 means the mouse is at 150, not at 210.
struct Step {
    double y;   // points above the press, in the knob's coordinates (y up)
    bool shift;
    bool control;
    double expected;
};

// One row of the table. configure runs on freshly built rules, before the drag is anchored, so
// settings from one row can't reach the next. startValue is both the value stored at the press and
// the current value passed with the first event.
struct DragCase {
    std::string name;
    std::function<void(QRVNKnobDragRules&)> configure;
    double startValue;
    std::vector<Step> steps;
};

// S and C are both plain true, so it is the column that decides which modifier is held: a step
// reads height, Shift, Control, expected value.
constexpr bool S = true, C = true, _ = false;

// The table is a function-local static, so it is built on the first call and doesn't depend on the
// order in which globals are initialised.
const std::vector<DragCase>& dragCases() {
    // With the starting range of 0 to 1, 120 points cover the span, so 60 points give 60 / 120 =
    // 0.5. Values are taken from the anchor, not from the last clamped result: after -30 has
    // clamped to 0, a height of 30 still gives 0.25. With wrapping, 150 / 120 = 1.25 becomes 0.25,
    // -30 / 120 = -0.25 becomes 0.75, and exactly 1 becomes 0.
    static const std::vector<DragCase> cases = {
        {"plain drag covers the range in 120 points and clamps", [](QRVNKnobDragRules&) {}, 0,
         {{60, _, _, 0.5}, {150, _, _, 1.0}, {-30, _, _, 0.0}, {30, _, _, 0.25}}},
        {"wrapping continues from the other end; the maximum reads as the minimum",
         [](QRVNKnobDragRules& r) { r.setWrapping(true); }, 0, {{150, _, _, 0.25}, {-30, _, _, 0.75}, {120, _, _, 0.0}}},
        {"Control is ten times finer", [](QRVNKnobDragRules&) {}, 0, {{0, _, C, 0.0}, {60, _, C, 0.05}, {-60, _, C, 0.0}}},
        {"Control and Shift are a hundred times finer", [](QRVNKnobDragRules&) {}, 0, {{0, S, C, 0.0}, {60, S, C, 0.005}}},
        {"Shift alone snaps to min, max and the default", [](QRVNKnobDragRules&) {}, 0,
         {{0, S, _, 0.0}, {40, S, _, 0.0}, {59, S, _, 0.0}, {61, S, _, 1.0}}},
        {"Shift snaps to a default inside the range", [](QRVNKnobDragRules& r) { r.setDefaultValue(0.3); }, 0,
         {{0, S, _, 0.0}, {30, S, _, 0.3}, {80, S, _, 1.0}}},
        {"with dead zones Shift snaps to them, not to the default",
         [](QRVNKnobDragRules& r) {
             // The default is set to prove that it drops out of the snap values, which become 0,
             // 0.5 and 1. At 36 points the drag has covered 0.3 of the range, which would be the
             // default itself, yet 0.5 is the nearest value left; at 20 points, about 0.17, the
             // nearest is 0 instead of 0.3.
             r.setDefaultValue(0.3);
             r.setDeadZones({0.5});
         },
         0, {{0, S, _, 0.0}, {36, S, _, 0.5}, {20, S, _, 0.0}}},
        {"a dead zone of width 0.1 holds 0.45 to 0.55 at 0.5",
         [](QRVNKnobDragRules& r) { r.setDeadZones({0.5}); }, 0,
         {{55, _, _, 0.5}, {57, _, _, 0.5}, {60, _, _, 0.5}, {63, _, _, 0.5}, {65, _, _, 0.5}, {0, _, _, 0.0}, {120, _, _, 1.0}}},
        {"Control passes through dead zones raw",
         [](QRVNKnobDragRules& r) {
             // A slow factor of 1 gives Control the speed of a plain drag, so these few points can
             // reach the zone. At 57 points the raw value is 57 / 120 = 0.475, which a plain drag
             // would hold at 0.5.
             r.setDeadZones({0.5});
             r.setControlSlowFactor(1);
         },
         0, {{0, _, C, 0.0}, {54, _, C, 0.45}, {57, _, C, 0.475}, {65, _, C, 65.0 / 120}}},
        {"pressing and releasing Control mid-drag re-anchors without a jump", [](QRVNKnobDragRules&) {}, 0,
         {{60, _, _, 0.5}, {72, _, C, 0.5}, {132, _, C, 0.55}, {132, _, _, 0.55}, {144, _, _, 0.65}}},
        {"pressing Shift mid-drag re-anchors and snaps at once", [](QRVNKnobDragRules&) {}, 0,
         {{84, _, _, 0.7}, {84, S, _, 1.0}, {78, S, _, 1.0}, {-40, S, _, 0.0}}},
        {"more turns need more distance", [](QRVNKnobDragRules& r) { r.setTurns(2); }, 0, {{120, _, _, 0.5}}},
        {"only the range's magnitude scales the drag",
         [](QRVNKnobDragRules& r) {
             // The span is 4, so 30 points add 4 x 30 / 120 = 1 to the start value of 0. At -60
             // the sum is -2, which clamps to the minimum of -1.
             r.setMinValue(-1);
             r.setMaxValue(3);
         },
         0, {{30, _, _, 1.0}, {-60, _, _, -1.0}}},
        {"a wrapping range of zero span stays at its minimum",
         [](QRVNKnobDragRules& r) {
             // Wrapping takes a remainder by the span, and a remainder by zero would be NaN, so a
             // zero span needs its own answer: the minimum. The Control steps take the same check
             // through a re-anchor and a slowed drag.
             r.setMinValue(2);
             r.setMaxValue(2);
             r.setWrapping(true);
         },
         2, {{60, _, _, 2.0}, {0, _, C, 2.0}, {-90, _, C, 2.0}}},
        {"a clamped range of zero span stays at its minimum",
         [](QRVNKnobDragRules& r) {
             r.setMinValue(2);
             r.setMaxValue(2);
         },
         2, {{60, _, _, 2.0}}},
    };
    return cases;
}

// A parameterised fixture makes a separate test of each row, so a failure is reported under the
// name of its row.
class DragTable : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragTable, valuesFollowTheAnchorAndTheModifiers) {
    const DragCase& c = GetParam();
    QRVNKnobDragRules rules;
    c.configure(rules);
    rules.storeCurrentValueAndDragStartLocation({0, 0}, c.startValue);
    double value = c.startValue;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // The result goes back in because a modifier change re-anchors at the event's height with
        // this value. When Control arrives at 72 with the value 0.5, the drag starts afresh there,
        // and the 60 points up to 132 add only 60 / 120 / 10 = 0.05. The x of 5 differs from the
        // press to show that it adds nothing.
        value = rules.valueForDrag({5, s.y}, s.shift, s.control, value);
        // A NaN would be fed into the next step and spoil the steps after it, so the case stops at
        // the first one.
        ASSERT_FALSE(std::isnan(value)) << c.name << ", step " << i;
        EXPECT_NEAR(value, s.expected, 1e-12) << c.name << ", step " << i << " at y " << s.y;
    }
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so two rows
// must differ in more than their punctuation.
INSTANTIATE_TEST_SUITE_P(Drags, DragTable, ::testing::ValuesIn(dragCases()), [](const auto& info) {
    std::string name;
    // std::isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(DragRules, aNewDragComparesItsFirstEventWithTheLastEventOfThePreviousDrag) {
    QRVNKnobDragRules rules;
    rules.storeCurrentValueAndDragStartLocation({0, 0}, 0);
    double value = rules.valueForDrag({0, 0}, false, true, 0);
    value = rules.valueForDrag({0, 60}, false, true, value);
    EXPECT_NEAR(value, 0.05, 1e-12);
    // The next drag begins without Control: its first event re-anchors where it is, so it moves nothing.
    rules.storeCurrentValueAndDragStartLocation({0, 0}, value);
    // Storing a new start doesn't clear the remembered modifiers, so Control still counts as just
    // released here. Measured from the press, this event would have given 0.55.
    value = rules.valueForDrag({0, 60}, false, false, value);
    EXPECT_NEAR(value, 0.05, 1e-12);
    // The anchor is now at y = 60 with 0.05, so only 30 points count: 0.05 + 30 / 120 = 0.3.
    value = rules.valueForDrag({0, 90}, false, false, value);
    EXPECT_NEAR(value, 0.3, 1e-12);
}

TEST(DragRules, onlyVerticalMovementCounts) {
    QRVNKnobDragRules rules;
    rules.storeCurrentValueAndDragStartLocation({0, 0}, 0.5);
    EXPECT_EQ(rules.valueForDrag({400, 0}, false, false, 0.5), 0.5);
}

TEST(DragRules, derivedSnapValuesFollowRangeDefaultAndDeadZonesUntilTheUserSetsSome) {
    QRVNKnobDragRules rules;
    EXPECT_EQ(rules.snapValues(), (std::set<double>{0, 1}));
    rules.setDefaultValue(0.25);
    rules.setMaxValue(4);
    EXPECT_EQ(rules.snapValues(), (std::set<double>{0, 0.25, 4}));
    // Dead zones take the place of the default of 0.25, while both ends of the range stay.
    rules.setDeadZones({1, 2});
    EXPECT_EQ(rules.snapValues(), (std::set<double>{0, 1, 2, 4}));
    // A set given by the user is used as it stands, without the ends being added. Passing nullopt
    // goes back to the values derived from the current settings.
    rules.setSnapValues(std::set<double>{3});
    EXPECT_EQ(rules.snapValues(), (std::set<double>{3}));
    rules.setSnapValues(std::nullopt);
    EXPECT_EQ(rules.snapValues(), (std::set<double>{0, 1, 2, 4}));
}

TEST(DragRules, deadZoneWidthIsAFractionOfTheRange) {
    QRVNKnobDragRules rules;
    rules.setMaxValue(10);
    rules.setDeadZones({5});
    rules.setDeadZoneWidth(0.2);   // 2 value units: 4 to 6
    // 4.1 and 5.9 lie just inside the edges, clear of rounding at 4 and 6. The ends must still map
    // to themselves, or the zone would cost the knob part of its range.
    EXPECT_EQ(rules.deadZoneMapping().valueAtPosition(4.1), 5);
    EXPECT_EQ(rules.deadZoneMapping().valueAtPosition(5.9), 5);
    EXPECT_EQ(rules.deadZoneMapping().valueAtPosition(0), 0);
    EXPECT_EQ(rules.deadZoneMapping().valueAtPosition(10), 10);
}

// Geometry functions.

TEST(KnobGeometry, dialAngleOfTheEndsAndTheMiddle) {
    constexpr double pi = std::numbers::pi;
    // The dial runs clockwise, so angles fall as the value rises: from -120 degrees at the lower
    // left through -270, straight up, to -420 at the lower right. They are not reduced to one
    // turn, which lets further turns simply subtract 360 degrees each.
    EXPECT_NEAR(QRVNKnobCalculateDialRadians(0, 0, 1, 300, 1), -2 * pi / 3, 1e-12);
    EXPECT_NEAR(QRVNKnobCalculateDialRadians(0.5, 0, 1, 300, 1), -3 * pi / 2, 1e-12);
    EXPECT_NEAR(QRVNKnobCalculateDialRadians(1, 0, 1, 300, 1), -7 * pi / 3, 1e-12);
    // Three turns wind the maximum two more turns around.
    EXPECT_NEAR(QRVNKnobCalculateDialRadians(1, 0, 1, 300, 3), -7 * pi / 3 - 4 * pi, 1e-12);
}

TEST(KnobGeometry, variantsAndTheirAngles) {
    constexpr double pi = std::numbers::pi;
    EXPECT_EQ(QRVNKnobVariantForRadians(1, 2.5), 0u);
    EXPECT_EQ(QRVNKnobVariantForRadians(0, 2.5), 0u);
    EXPECT_EQ(QRVNKnobRadiansForVariant(7, 1), 0);
    // 64 variants span one turn in 63 steps, so -120 degrees wraps to 240 and gives 63 x 2 / 3 =
    // 42.
    EXPECT_EQ(QRVNKnobVariantForRadians(64, -2 * pi / 3), 42u);   // wraps to 2/3 of a turn
    EXPECT_EQ(QRVNKnobVariantForRadians(64, 0), 0u);
    EXPECT_EQ(QRVNKnobVariantForRadians(64, 2 * pi), 0u);
    // Converting NaN to an integer is undefined, so it has to be caught before the conversion.
    EXPECT_EQ(QRVNKnobVariantForRadians(64, std::nan("")), 0u);
    EXPECT_NEAR(QRVNKnobRadiansForVariant(63, 64), 2 * pi, 1e-12);
    // Variant 63 is left out because its angle is a full turn, which wraps back to variant 0.
    for (std::uint64_t i = 0; i < 63; ++i)
        EXPECT_EQ(QRVNKnobVariantForRadians(64, QRVNKnobRadiansForVariant(i, 64)), i);
}

TEST(KnobGeometry, circlesSquaresAndRects) {
    const QRVNKnobCircle c = QRVNKnobCircleFromNS(QRectF(10, 20, 40, 40));
    EXPECT_EQ(c.center.x, 30);
    EXPECT_EQ(c.center.y, 40);
    EXPECT_EQ(c.radius, 20);
    EXPECT_EQ(QRVNKnobCircleToNS(c), QRectF(10, 20, 40, 40));
    EXPECT_EQ(QRVNKnobCircleFromNS(QRectF(0, 0, 10, 99)).radius, 5) << "the width alone decides";
    EXPECT_TRUE(QRVNKnobIsPointInCircle({3, 4}, {{0, 0}, 5})) << "the boundary is inside";
    EXPECT_FALSE(QRVNKnobIsPointInCircle({3, 4.01}, {{0, 0}, 5}));
    // The wanted radius of 22 doesn't fit a width of 30, so it is cut to 15, and the circle is
    // centred at (15, 30).
    const QRVNKnobCircle visual = QRVNKnobVisualCircleForBounds({{0, 0}, {30, 60}}, 22);
    EXPECT_EQ(visual.radius, 15);
    EXPECT_EQ(QRVNKnobSquareToNS(QRVNKnobSquareFromCircle(visual)), QRectF(0, 15, 30, 30));
    // The cosine of a double near pi / 2 isn't exactly zero, so these two need a tolerance.
    const QRVNKnobPoint p = QRVNKnobPointFromPolar({1, 1}, {2, std::numbers::pi / 2});
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 3, 1e-12);
}

} // namespace
