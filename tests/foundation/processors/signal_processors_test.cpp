// The edge detector and the slew limiter stepped over frame sequences.

#include "foundation/processors/QRVNProcessorEdgeDetector.h"
#include "foundation/processors/QRVNProcessorSlew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One step of a sequence: the input to feed and the three flags expected right after it.
struct EdgeFrame {
    double input;
    bool rising, falling, gate;
};

TEST(EdgeDetector, flagsLastOneStepAndTheThresholdAppliesToTheChangeWithinAStep)
{
    struct Case {
        std::string name;
        double threshold;
        std::vector<EdgeFrame> frames;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each change is measured from the input just before. Drifting 0, 0.3, 0.6, 0.9 never changes
    // by more than 0.5 in one step, so no edge appears although the total is 0.9. The comparison
    // is strict, and 0.5 and 1.0 are exact in binary, so the equal-to-threshold row has no
    // rounding in it. A NaN change compares false both ways, which leaves the gate as the last
    // edge set it.
    const std::vector<Case> cases = {
        {"threshold 0: up, hold, down", 0, {{0, false, false, false}, {1, true, false, true}, {1, false, false, true},
                                            {0, false, true, false}}},
        {"slow drift never makes an edge", 0.5, {{0, false, false, false}, {0.3, false, false, false},
                                                 {0.6, false, false, false}, {0.9, false, false, false}}},
        {"a jump past the threshold rises", 0.5, {{0, false, false, false}, {1, true, false, true}}},
        {"a change of exactly the threshold does not count", 0.5, {{0, false, false, false}, {0.5, false, false, false},
                                                                   {1.0, false, false, false}}},
        {"falling edge after a rise clears the gate", 0.1, {{1, true, false, true}, {0.5, false, true, false},
                                                            {0.5, false, false, false}}},
        {"NaN makes no edge", 0, {{1, true, false, true}, {nan, false, false, true}}},
    };
    for (const Case& c : cases) {
        // A new detector per case starts with a previous input of 0, so a first frame of 1 already
        // counts as a rise.
        QRVNProcessorEdgeDetector detector;
        detector.setThreshold(c.threshold);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const EdgeFrame& frame = c.frames[i];
            detector.updateForInput(frame.input);
            EXPECT_EQ(detector.risingEdge(), frame.rising) << c.name << ", frame " << i;
            EXPECT_EQ(detector.fallingEdge(), frame.falling) << c.name << ", frame " << i;
            EXPECT_EQ(detector.gate(), frame.gate) << c.name << ", frame " << i;
        }
    }
}

TEST(EdgeDetector, smallChangesStillMoveThePreviousInputAndNaNBecomesIt)
{
    QRVNProcessorEdgeDetector detector;
    detector.setThreshold(0.5);
    detector.updateForInput(0.3);
    EXPECT_EQ(detector.previousInput(), 0.3);
    // The NaN is stored like any other input, so the change measured at the following step is NaN
    // as well.
    detector.updateForInput(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(detector.previousInput()));
    EXPECT_FALSE(detector.risingEdge());
}

TEST(SlewLimiter, followsAtBoundedSpeedAndSnapsWhenTheStepWouldPassTheTarget)
{
    struct Case {
        std::string name;
        double start, input, riseSpeed, fallSpeed, dt;
        std::vector<double> outputs;
    };
    // A step is speed times dt: 2 * 0.1 moves the value by 0.2. Towards 1.05 the fifth step
    // reaches 1.0, and the remaining 0.05 is less than a step, so the sixth lands on the target. A
    // speed of 0 means no limit in that direction, not standing still.
    const std::vector<Case> cases = {
        {"rise at 2 per unit", 0, 1, 2, 1, 0.1, {0.2, 0.4, 0.6, 0.8, 1.0, 1.0}},
        {"rise towards 1.05 snaps on the sixth step", 0, 1.05, 2, 1, 0.1, {0.2, 0.4, 0.6, 0.8, 1.0, 1.05}},
        {"fall at 1 per unit", 1, 0, 1, 1, 0.25, {0.75, 0.5, 0.25, 0.0}},
        {"fall speed 0 jumps down", 1, -3, 1, 0, 0.01, {-3, -3}},
        {"rise speed 0 jumps up", -1, 4, 0, 1, 0.01, {4}},
    };
    for (const Case& c : cases) {
        QRVNProcessorSlew slew;
        slew.setValue(c.start);
        slew.setInput(c.input);
        slew.setRiseSpeed(c.riseSpeed);
        slew.setFallSpeed(c.fallSpeed);
        // The limiter carries its value from step to step, so rounding adds up and the comparison
        // needs a small tolerance.
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_NEAR(slew.updateForTimeElapsed(c.dt), c.outputs[i], 1e-12) << c.name << ", step " << i;
    }
}

TEST(SlewLimiter, updateForTimeStepsOverTheTimeSinceThePreviousStamp)
{
    QRVNProcessorSlew slew;
    slew.setInput(10);
    // No speed is set, so moving 0.5 in 0.5 time units shows a default rise speed of 1 and a first
    // step counted from time 0.
    EXPECT_DOUBLE_EQ(slew.updateForTime(0.5), 0.5);
    EXPECT_DOUBLE_EQ(slew.elapsedTime(), 0.5);
    // Only 0.75 - 0.5 = 0.25 has elapsed, so the value goes from 0.5 to 0.75.
    EXPECT_DOUBLE_EQ(slew.updateForTime(0.75), 0.75);
    EXPECT_DOUBLE_EQ(slew.elapsedTime(), 0.25);
    EXPECT_EQ(slew.previousTime(), 0.75);
}

TEST(SlewLimiter, setValueJumpsAndOutputFollowsAtTheNextStep)
{
    QRVNProcessorSlew slew;
    slew.setInput(5);
    slew.setValue(5);
    EXPECT_TRUE(slew.valueIsMet());
    // setValue changes the current value only; the output keeps its old 0 until a step runs.
    EXPECT_EQ(slew.output(), 0);
    EXPECT_EQ(slew.updateForTimeElapsed(0.1), 5);
    // The input is still 5, so going back to 0 also makes the value unmet again.
    slew.resetValue();
    EXPECT_EQ(slew.currentValue(), 0);
    EXPECT_FALSE(slew.valueIsMet());
}

TEST(Processor, baseStepDoesNothingAndDerivedStepsDispatchVirtually)
{
    auto base = QRVNProcessor::processor();
    base->update();
    std::shared_ptr<QRVNProcessor> edge = QRVNProcessorEdgeDetector::processor();
    static_cast<QRVNProcessorEdgeDetector&>(*edge).setInput(1);
    // update() takes no argument and works on the input stored by setInput. The call goes through
    // a base pointer, so the rise from 0 to 1 is seen only if the step is virtual.
    edge->update();
    EXPECT_TRUE(static_cast<QRVNProcessorEdgeDetector&>(*edge).risingEdge());
}

} // namespace
