// The monotonic clock and the throttle's drop rule, driven by a hand-set tick source.

#include "foundation/utils/QRVNClock.h"
#include "foundation/utils/QRVNThrottle.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A tick source the test moves by hand; one tick is one nanosecond.
struct ManualTicks {
    // Starts at one second, so a reading taken at creation can be told from zero.
    std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1'000'000'000);

    std::shared_ptr<QRVNClock> clock() const
    {
        // Copying the shared pointer lets the clock follow later changes to the count without
        // depending on this struct's lifetime.
        auto ticks = now;
        return std::make_shared<QRVNClock>([ticks] { return *ticks; }, 1.0);
    }
    void advanceSeconds(double seconds) { *now += static_cast<std::uint64_t>(std::llround(seconds * 1e9)); }
};

struct PadView {
    std::vector<double> received;
    void showPosition(double x) { received.push_back(x); }
};

// Target that the test deletes by hand, with no shared pointer to tell the throttle that it has
// gone.
class PadObject : public QObject {
public:
    int received = 0;
};

// A Qt message handler is a plain function and cannot capture, so it finds the test's list through
// this pointer; while it is null, messages are ignored.
QStringList* capturedLog = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLog)
        capturedLog->append(message);
}

TEST(Clock, intervalReturnsTheTimeBetweenReadingsAndKeepsTheLastReading)
{
    ManualTicks ticks;
    auto clock = ticks.clock();
    EXPECT_DOUBLE_EQ(clock->timeAtPreviousInterval(), 1.0) << "previousTime starts at the creation time";
    ticks.advanceSeconds(0.5);
    EXPECT_DOUBLE_EQ(clock->interval(), 0.5);
    ticks.advanceSeconds(0.25);
    // Each call measures from the previous call, so this is 0.25 and not 0.75 since creation. The
    // stored reading is then 1 + 0.5 + 0.25 = 1.75 s.
    EXPECT_DOUBLE_EQ(clock->interval(), 0.25);
    EXPECT_DOUBLE_EQ(clock->timeAtPreviousInterval(), 1.75);
    EXPECT_DOUBLE_EQ(clock->timeInNanos(), 1.75e9);
}

TEST(Clock, hostClockIsMonotonicAndInSeconds)
{
    QRVNClock clock;
    EXPECT_GT(clock.nanosPerTick(), 0.0);
    const double before = clock.time();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double elapsed = clock.interval();
    // The lower bound sits a little under the 5 ms sleep; the upper one leaves room for a busy
    // machine yet would catch a result in milliseconds or nanoseconds.
    EXPECT_GE(elapsed, 0.004);
    EXPECT_LT(elapsed, 5.0);
    EXPECT_GE(clock.timeAtPreviousInterval(), before);
}

class ThrottleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        throttle_ = QRVNThrottle::throttleWithTarget(view_);
        // Set before the first message, so that the spacing is measured on hand-moved time alone.
        throttle_->setClock(ticks_.clock());
    }

    // Answers whether the message was delivered; a dropped one never reaches the view.
    bool send(double x)
    {
        return throttle_->send<PadView>([x](PadView& view) { view.showPosition(x); });
    }

    ManualTicks ticks_;
    // The fixture holds the only strong reference, which the weak-target test relies on when it
    // resets it.
    std::shared_ptr<PadView> view_ = std::make_shared<PadView>();
    std::shared_ptr<QRVNThrottle> throttle_;
};

TEST_F(ThrottleTest, freshThrottleDeliversTheFirstMessageAtOnce)
{
    EXPECT_EQ(throttle_->frequency(), 0.0);
    // The clock has not moved since the throttle got it, so a new throttle must not count its own
    // creation as a previous message.
    EXPECT_TRUE(send(1));
    EXPECT_EQ(view_->received, std::vector<double>{1});
}

TEST_F(ThrottleTest, atEightyPerSecondABurstIsThinnedAndTheRestIsLostNotDelayed)
{
    throttle_->setFrequency(80);
    EXPECT_DOUBLE_EQ(throttle_->interval(), 0.0125);
    std::vector<double> deliveredAt;
    // 1000 messages at 1 ms steps span one second. The gap must exceed 12.5 ms, so one in 13
    // passes, at 0, 13, ... 988 ms: 77 in all, well within the bounds below.
    for (int i = 0; i < 1000; ++i) {
        if (send(i))
            deliveredAt.push_back(throttle_->clock()->time());
        ticks_.advanceSeconds(0.001);
    }
    EXPECT_LE(deliveredAt.size(), 81u);
    EXPECT_GE(deliveredAt.size(), 70u);
    for (std::size_t i = 1; i < deliveredAt.size(); ++i)
        EXPECT_GT(deliveredAt[i] - deliveredAt[i - 1], 0.0125);
    // Nothing dropped arrives later.
    const std::size_t delivered = view_->received.size();
    ticks_.advanceSeconds(1.0);
    EXPECT_EQ(view_->received.size(), delivered);
}

TEST_F(ThrottleTest, messageExactlyOneIntervalLaterIsDropped)
{
    throttle_->setFrequency(8); // an interval of 0.125 s, exact in binary
    EXPECT_TRUE(send(1));
    ticks_.advanceSeconds(0.125);
    EXPECT_FALSE(send(2)) << "the spacing must be strictly more than the interval";
    ticks_.advanceSeconds(0.001);
    EXPECT_TRUE(send(3));
}

TEST_F(ThrottleTest, withoutLimitOnlyAMessageAtTheSameClockTimeIsDropped)
{
    EXPECT_TRUE(send(1));
    EXPECT_FALSE(send(2));
    // With a zero interval the gap still has to be greater than 0, so a single nanosecond tick is
    // enough.
    ticks_.advanceSeconds(1e-9);
    EXPECT_TRUE(send(3));
}

TEST_F(ThrottleTest, previousTimeInTheFutureLetsAMessageThroughOnceFarEnoughAway)
{
    throttle_->setFrequency(10);
    // The gap is measured without regard to direction. At 10 per second, 0.05 s ahead is nearer
    // than 0.1 s and is dropped, while 0.5 s ahead passes; a signed difference would block both.
    throttle_->setPreviousTime(throttle_->clock()->time() + 0.05);
    EXPECT_FALSE(send(1));
    throttle_->setPreviousTime(throttle_->clock()->time() + 0.5);
    EXPECT_TRUE(send(2));
}

TEST_F(ThrottleTest, negativeOrNaNFrequencyIsRefusedWithALogLineAndZeroRemovesTheLimit)
{
    QStringList log;
    capturedLog = &log;
    // The list is connected before the handler goes in, and the old handler is restored before the
    // pointer is cleared, so no message is written to a list that has ended.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    throttle_->setFrequency(10);
    throttle_->setFrequency(-1);
    throttle_->setFrequency(std::numeric_limits<double>::quiet_NaN());
    qInstallMessageHandler(previous);
    capturedLog = nullptr;

    // Both refused values leave the earlier setting whole, frequency and interval alike.
    EXPECT_EQ(throttle_->frequency(), 10);
    EXPECT_DOUBLE_EQ(throttle_->interval(), 0.1);
    EXPECT_EQ(log, QStringList({"QRVNThrottle: Frequency cannot be set to less than zero.",
                                "QRVNThrottle: Frequency cannot be set to less than zero."}));

    throttle_->setFrequency(0);
    EXPECT_EQ(throttle_->frequency(), 0);
    // Zero frequency means an interval of 0, not the infinity that 1 / 0 would give.
    EXPECT_EQ(throttle_->interval(), 0);
}

TEST_F(ThrottleTest, setIntervalLeavesTheFrequency)
{
    throttle_->setFrequency(10);
    throttle_->setInterval(1.0);
    // The two may disagree afterwards: a frequency of 10 alone would mean 0.1 s, but the interval
    // stays at 1 s.
    EXPECT_EQ(throttle_->frequency(), 10);
    EXPECT_EQ(throttle_->interval(), 1.0);
}

TEST_F(ThrottleTest, targetIsHeldWeaklyAndAGoneTargetDropsTheMessage)
{
    std::weak_ptr<PadView> watch = view_;
    view_.reset();
    EXPECT_TRUE(watch.expired()) << "the throttle must not keep its target alive";
    EXPECT_FALSE(throttle_->hasTarget());
    EXPECT_FALSE(send(1));
}

TEST(ThrottleQObject, qobjectTargetIsGuardedAndDroppedWhenDeleted)
{
    auto* pad = new PadObject;
    auto throttle = QRVNThrottle::throttleWithTarget(pad);
    EXPECT_TRUE(throttle->send<PadObject>([](PadObject& target) { ++target.received; }));
    EXPECT_EQ(pad->received, 1);
    // Deletes the target behind the throttle's back; the next send must notice this instead of
    // using the old pointer.
    delete pad;
    EXPECT_FALSE(throttle->hasTarget());
    EXPECT_FALSE(throttle->send<PadObject>([](PadObject& target) { ++target.received; }));
}

TEST(ThrottleDeathTest, messageForATargetOfAnotherTypeFailsLoudly)
{
    auto view = std::make_shared<PadView>();
    auto throttle = QRVNThrottle::throttleWithTarget(view);
    // The type named in send must match the stored target, which is a PadView here; a mismatch
    // ends the program instead of passing a wrongly typed object to the call.
    EXPECT_DEATH(throttle->send<PadObject>([](PadObject&) {}), "whose target is of another type");
}

} // namespace
