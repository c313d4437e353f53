// Easing codes, segment lookup order and dead zones of the value-mapping curves.

#include "foundation/mapping/QRVNMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// An expected segment: its two end points and its easing code, written in the argument order of
// the segment's constructor.
struct Piece {
    double startX, startY, endX, endY;
    std::uint64_t function;
};

// Compares the pieces one by one in their stored order. The order is part of the result, because
// the first segment containing a position decides its value.
void expectPieces(const QRVNMapping& mapping, const std::vector<Piece>& expected, const std::string& what)
{
    const auto& segments = mapping.segments();
    // The size must match before the loop indexes into the segments. A failure here returns from
    // this helper only, so the calling test goes on.
    ASSERT_EQ(segments.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& s = *segments[i];
        const Piece& e = expected[i];
        // Edges such as 0.5 - 0.1 are not exact in binary, so the coordinates are compared with a
        // small tolerance.
        EXPECT_NEAR(s.startX(), e.startX, 1e-12) << what << ", piece " << i;
        EXPECT_NEAR(s.startY(), e.startY, 1e-12) << what << ", piece " << i;
        EXPECT_NEAR(s.endX(), e.endX, 1e-12) << what << ", piece " << i;
        EXPECT_NEAR(s.endY(), e.endY, 1e-12) << what << ", piece " << i;
        EXPECT_EQ(s.function(), e.function) << what << ", piece " << i;
    }
}

// Every easing code over a segment from (0, 2) to (1, 4), at t = 0, 0.5 and 1. Codes outside 1..10 are linear.
TEST(MappingCurves, easingCodesGiveTheirValuesAndMeetBothEnds)
{
    struct Case { std::uint64_t code; double atStart, atMiddle, atEnd; };
    // This is the rise from 2 to 4, which scales each easing factor. Quad out at the middle has
    // the factor 1 - 0.5 * 0.5 = 0.75 and so gives 3.5.
    const double c = 2.0;
    const std::vector<Case> cases = {
        {QRVNMappingFunctionLinear, 2, 3, 4},
        {QRVNMappingFunctionConstant, 2, 2, 2},
        {QRVNMappingFunctionQuadIn, 2, 2 + c * 0.25, 4},
        {QRVNMappingFunctionQuadOut, 2, 2 + c * 0.75, 4},
        {QRVNMappingFunctionCubicIn, 2, 2 + c * 0.125, 4},
        {QRVNMappingFunctionCubicOut, 2, 2 + c * 0.875, 4},
        {QRVNMappingFunctionQuartIn, 2, 2 + c * 0.0625, 4},
        {QRVNMappingFunctionQuartOut, 2, 2 + c * 0.9375, 4},
        {QRVNMappingFunctionExpoIn, 2, 2 + c * std::pow(2.0, -5.0), 4},
        {QRVNMappingFunctionExpoOut, 2, 2 + c * (1 - std::pow(2.0, -5.0)), 4},
        {0, 2, 3, 4},
        {11, 2, 3, 4},
        {42, 2, 3, 4},
    };
    for (const Case& k : cases) {
        const QRVNMappingSegment segment(0, 2, 1, 4, k.code);
        // Exact at both ends: codes 9 and 10 must not miss an end by c * 2^-10.
        EXPECT_EQ(segment.valueAtPosition(0), k.atStart) << "code " << k.code << " at t = 0";
        // The middle goes through powers and products, so it is compared with a tolerance of a few
        // units in the last place, unlike the two ends.
        EXPECT_DOUBLE_EQ(segment.valueAtPosition(0.5), k.atMiddle) << "code " << k.code << " at t = 0.5";
        EXPECT_EQ(segment.valueAtPosition(1), k.atEnd) << "code " << k.code << " at t = 1";
    }
}

TEST(MappingCurves, segmentAnswersZeroOutsideButTheMappingAnswersItsDefault)
{
    const QRVNMappingSegment segment(0, 10, 1, 20, QRVNMappingFunctionQuadOut);
    // The rise is 10 and quad out gives 0.75 at the middle: 10 + 7.5.
    EXPECT_DOUBLE_EQ(segment.valueAtPosition(0.5), 17.5);
    // A single segment knows no default and answers 0 outside its range.
    EXPECT_EQ(segment.valueAtPosition(1.5), 0);

    auto mapping = QRVNMapping::mappingWithStartX(0, 10, 1, 20, QRVNMappingFunctionQuadOut);
    mapping->setDefaultValue(-3);
    EXPECT_EQ(mapping->valueAtPosition(1.5), -3);
    // A mapping without segments answers its default everywhere, and that is 0 until it is set.
    EXPECT_EQ(QRVNMapping::mapping()->valueAtPosition(0.5), 0);
    // Quart out at the middle is 1 - 0.0625 = 0.9375, times the rise of 2.
    EXPECT_DOUBLE_EQ(QRVNMapping::mappingWithStartX(0, 0, 1, 2, QRVNMappingFunctionQuartOut)->valueAtPosition(0.5), 1.875);
}

TEST(MappingCurves, firstAddedSegmentDecidesASharedBoundary)
{
    QRVNMapping mapping;
    mapping.addSegmentWithStartX(0, 0, 1, 5, QRVNMappingFunctionLinear);
    mapping.addSegmentWithStartX(1, 7, 2, 9, QRVNMappingFunctionLinear);
    // Both segments contain x = 1, since both ends belong to a segment. The one added first gives
    // 5; the other would give 7.
    EXPECT_EQ(mapping.valueAtPosition(1), 5);
    EXPECT_EQ(mapping.valueAtPosition(1.5), 8);
}

TEST(MappingCurves, reversedSegmentCoversNothing)
{
    // The start lies behind the end, so no x can be at or after 1 and at or before 0, not even the
    // end points.
    const QRVNMappingSegment reversed(1, 0, 0, 1, QRVNMappingFunctionLinear);
    for (double x : {0.0, 0.5, 1.0})
        EXPECT_FALSE(reversed.containsPosition(x)) << x;
}

TEST(MappingCurves, segmentsBetweenAndRemovalGoByIdentity)
{
    QRVNMapping mapping;
    mapping.addSegmentWithStartX(0, 0, 0.5, 1, QRVNMappingFunctionLinear);
    mapping.addSegmentWithStartX(0.5, 1, 1, 0, QRVNMappingFunctionLinear);
    // The copy has equal values but is another object, which the removal below must tell apart.
    auto copy = QRVNMappingSegment::segmentFromSegment(*mapping.segments()[0]);
    // Only segments lying wholly within the range are returned: the second one runs on to 1 and so
    // is left out at 0.6.
    EXPECT_EQ(mapping.segmentsBetween(0, 0.6).size(), 1u);
    EXPECT_EQ(mapping.segmentsBetween(0, 1).size(), 2u);
    mapping.removeSegment(copy);
    EXPECT_EQ(mapping.segments().size(), 2u) << "an equal copy is not the segment";
    mapping.removeSegment(mapping.segments()[0]);
    EXPECT_EQ(mapping.segments().size(), 1u);
    // 0.25 lay in the removed segment, and the one left begins at 0.5, so no segment is found.
    EXPECT_EQ(mapping.segmentForPosition(0.25), nullptr);
}

// The batch dead-zone operation on the linear segment (0, 0)-(1, 1): the resulting pieces in order.
TEST(MappingCurves, batchDeadZonesBuildPlateausJoinedByRamps)
{
    constexpr auto L = QRVNMappingFunctionLinear;
    constexpr auto K = QRVNMappingFunctionConstant;
    struct Case {
        std::string name;
        std::vector<double> positions;
        double width;
        std::vector<Piece> pieces;
    };
    // A zone at 0.5 of width 0.2 becomes a constant piece from 0.4 to 0.6 at the curve's old value
    // 0.5, and the ramps are stretched to meet it. Where an edge falls outside the curve, as at
    // -0.1, there is no ramp on that side. Positions may come in any order; the pieces come out
    // sorted.
    const std::vector<Case> cases = {
        {"one zone", {0.5}, 0.2, {{0, 0, 0.4, 0.5, L}, {0.4, 0.5, 0.6, 0.5, K}, {0.6, 0.5, 1, 1, L}}},
        {"two zones",
         {0.25, 0.75},
         0.1,
         {{0, 0, 0.2, 0.25, L}, {0.2, 0.25, 0.3, 0.25, K}, {0.3, 0.25, 0.7, 0.75, L}, {0.7, 0.75, 0.8, 0.75, K},
          {0.8, 0.75, 1, 1, L}}},
        {"two zones given in reverse order",
         {0.75, 0.25},
         0.1,
         {{0, 0, 0.2, 0.25, L}, {0.2, 0.25, 0.3, 0.25, K}, {0.3, 0.25, 0.7, 0.75, L}, {0.7, 0.75, 0.8, 0.75, K},
          {0.8, 0.75, 1, 1, L}}},
        {"lower edge below every segment", {0.0}, 0.2, {{-0.1, 0, 0.1, 0, K}, {0.1, 0, 1, 1, L}}},
        {"upper edge beyond every segment", {1.0}, 0.2, {{0, 0, 0.9, 1, L}, {0.9, 1, 1.1, 1, K}}},
        {"no positions", {}, 0.2, {{0, 0, 1, 1, L}}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new mapping, since the operation changes the one it is called
        // on.
        auto mapping = QRVNMapping::mappingWithFunction(L);
        mapping->addDeadZonesAtPositions(c.positions, c.width);
        expectPieces(*mapping, c.pieces, c.name);
    }
}

TEST(MappingCurves, batchDeadZoneFlattensAroundItsCentreAndKeepsTheRampEasing)
{
    auto mapping = QRVNMapping::mappingWithFunction(QRVNMappingFunctionLinear);
    mapping->addDeadZonesAtPositions(std::vector<double>{0.5}, 0.2);
    EXPECT_DOUBLE_EQ(mapping->valueAtPosition(0.45), 0.5);
    // The second ramp runs from (0.6, 0.5) to (1, 1); 0.8 is its middle, so the value is 0.75 and
    // no longer 0.8.
    EXPECT_DOUBLE_EQ(mapping->valueAtPosition(0.8), 0.75);

    auto eased = QRVNMapping::mappingWithFunction(QRVNMappingFunctionQuadIn);
    eased->addDeadZonesAtPositions(QVariantList{0.5}, 0.2);
    ASSERT_EQ(eased->segments().size(), 3u);
    EXPECT_EQ(eased->segments()[0]->function(), QRVNMappingFunctionQuadIn);
    // Quad in gives 0.5 * 0.5 = 0.25 at the centre. The edges at 0.4 and 0.6 would give 0.16 and
    // 0.36.
    EXPECT_DOUBLE_EQ(eased->segments()[1]->startY(), 0.25) << "the plateau sits at the curve's value at its centre";
    EXPECT_EQ(eased->segments()[2]->function(), QRVNMappingFunctionQuadIn);
}

TEST(MappingCurves, absentOrEmptyPositionListLeavesTheMappingUnchanged)
{
    auto mapping = QRVNMapping::mappingWithFunction(QRVNMappingFunctionLinear);
    // This keeps the list of segment pointers, so the comparison below also fails if equal
    // segments were built anew.
    const auto before = mapping->segments();
    mapping->addDeadZonesAtPositions(std::optional<QVariantList>{}, 0.2);
    mapping->addDeadZonesAtPositions(std::optional<QVariantList>{QVariantList{}}, 0.2);
    EXPECT_EQ(mapping->segments(), before);
}

TEST(MappingCurves, singleDeadZoneKeepsNeighbourEndsAndUsesALinearPlateau)
{
    auto mapping = QRVNMapping::mappingWithFunction(QRVNMappingFunctionLinear);
    // Unlike the batch operation, this one appends the plateau behind both neighbours and gives it
    // the linear code; with equal ends it is flat all the same.
    mapping->addDeadZoneAtPosition(0.5, 0.2);
    constexpr auto L = QRVNMappingFunctionLinear;
    // Both neighbour copies come from the one segment: a ramp ending at the plateau, a tail starting there.
    expectPieces(*mapping, {{0, 0, 0.4, 0.5, L}, {0.6, 0.5, 1, 1, L}, {0.4, 0.5, 0.6, 0.5, L}}, "single zone");
    EXPECT_DOUBLE_EQ(mapping->valueAtPosition(0.5), 0.5);
    // The first ramp now climbs to 0.5 over a width of 0.4, so its middle at 0.2 gives 0.25.
    EXPECT_DOUBLE_EQ(mapping->valueAtPosition(0.2), 0.25);
}

TEST(MappingCurves, singlePointSegmentAnswersItsStartValueWithEveryCode)
{
    // The range covers the codes 1 to 10 and one unknown code on either side. With equal start and
    // end, the relative position would be 0 divided by 0, so the start value has to be answered
    // before any easing.
    for (std::uint64_t code = 0; code <= 11; ++code) {
        const QRVNMappingSegment point(0.5, 3, 0.5, 7, code);
        EXPECT_EQ(point.valueAtPosition(0.5), 3) << "code " << code;
    }
}

// A dead zone whose lower edge falls exactly on a segment's start leaves a single-point copy of that segment
// in front of the plateau; the curve there must stay a number.
TEST(MappingCurves, singleDeadZoneAtASegmentStartKeepsTheCurveFinite)
{
    auto mapping = QRVNMapping::mappingWithFunction(QRVNMappingFunctionQuadIn);
    // The zone runs from 0 to 0.5 at the height 0.25 * 0.25 = 0.0625, so its lower edge is the
    // start of the segment.
    mapping->addDeadZoneAtPosition(0.25, 0.5);
    for (double x : {0.0, 0.25, 0.5, 0.75, 1.0})
        EXPECT_TRUE(std::isfinite(mapping->valueAtPosition(x))) << "x = " << x;
    // The single-point copy stands before the plateau and decides x = 0 with its start value. Just
    // beyond it, at 0.1, the plateau answers 0.0625.
    EXPECT_EQ(mapping->valueAtPosition(0.0), 0.0);
    EXPECT_DOUBLE_EQ(mapping->valueAtPosition(0.1), 0.0625);
}

TEST(MappingCurves, batchDeadZonesLeaveOutNotANumberPositions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto mapping = QRVNMapping::mappingWithFunction(QRVNMappingFunctionLinear);
    // Every comparison with NaN is false, so a NaN left in the list would upset both sorting and
    // edge tests. The valid zone must come out as if it stood alone.
    mapping->addDeadZonesAtPositions(std::vector<double>{0.5, nan}, 0.2);
    constexpr auto L = QRVNMappingFunctionLinear;
    constexpr auto K = QRVNMappingFunctionConstant;
    expectPieces(*mapping, {{0, 0, 0.4, 0.5, L}, {0.4, 0.5, 0.6, 0.5, K}, {0.6, 0.5, 1, 1, L}}, "NaN last");

    auto onlyNaN = QRVNMapping::mappingWithFunction(L);
    // Once the NaN is dropped no position is left, and the mapping keeps its single segment, as
    // with an empty list.
    onlyNaN->addDeadZonesAtPositions(QVariantList{nan}, 0.2);
    expectPieces(*onlyNaN, {{0, 0, 1, 1, L}}, "only NaN");
}

} // namespace
