// The clock-read one-shot timer: it fires on its clock's time, not on real time, once, and can be stopped,
// restarted and handed another clock.

#include "foundation/utils/QRVNOneShotTimer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Nanosecond counter moved by hand. The count is shared with every clock made from it, so
// advancing it here moves the time the timer reads.
struct ManualTicks {
    std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(5'000'000'000);
    std::shared_ptr<QRVNClock> clock() const {
        // The closure copies the shared pointer instead of capturing this, so the clock stays
        // valid even if it outlives the struct.
        auto ticks = now;
        return std::make_shared<QRVNClock>([ticks] { return *ticks; }, 1.0);
    }
    // Rounding keeps a product such as 1.499 * 1e9 from being cut to one tick too few.
    void advanceSeconds(double seconds) { *now += static_cast<std::uint64_t>(std::llround(seconds * 1e9)); }
};

} // namespace

TEST(OneShotTimer, firesOnceWhenItsClockReachesTheDeadline) {
    ManualTicks ticks;
    QRVNOneShotTimer timer(ticks.clock());
    int fired = 0;
    timer.start(1.5, [&] { ++fired; });
    EXPECT_TRUE(timer.isActive());
    EXPECT_FALSE(timer.fireIfDue());
    ticks.advanceSeconds(1.499);
    EXPECT_FALSE(timer.fireIfDue()) << "a millisecond early must not fire";
    // 1.499 s and 0.001 s add up to exactly 1.5 s in whole ticks, so the deadline itself already
    // counts as due.
    ticks.advanceSeconds(0.001);
    EXPECT_TRUE(timer.fireIfDue());
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
    ticks.advanceSeconds(10);
    EXPECT_FALSE(timer.fireIfDue()) << "a one-shot timer fires once";
    EXPECT_EQ(fired, 1);
}

TEST(OneShotTimer, stopAndRestartReplaceTheDeadlineAndAction) {
    ManualTicks ticks;
    QRVNOneShotTimer timer(ticks.clock());
    int first = 0, second = 0;
    timer.start(1.0, [&] { ++first; });
    ticks.advanceSeconds(0.8);
    timer.start(1.0, [&] { ++second; });   // restarted 0.8 s in: due at 1.8 s
    ticks.advanceSeconds(0.5);
    // At 1.3 s the first deadline of 1.0 s has passed, so a timer that had kept it would fire
    // here.
    EXPECT_FALSE(timer.fireIfDue());
    ticks.advanceSeconds(0.5);
    EXPECT_TRUE(timer.fireIfDue());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    timer.start(0.1, [&] { ++first; });
    timer.stop();
    ticks.advanceSeconds(1);
    EXPECT_FALSE(timer.fireIfDue()) << "a stopped timer drops its action";
    EXPECT_EQ(first, 0);
}

TEST(OneShotTimer, actionMayStartTheTimerAgain) {
    ManualTicks ticks;
    QRVNOneShotTimer timer(ticks.clock());
    int fired = 0;
    // The action captures itself by reference so that it can hand itself back to start; it must
    // outlive the timer's use of it.
    std::function<void()> again = [&] {
        // The restart happens while fireIfDue is still running the old action, so finishing that
        // call must not clear the new deadline.
        if (++fired < 3)
            timer.start(1.0, again);
    };
    timer.start(1.0, again);
    // Five rounds for three firings: the last two find the timer inactive.
    for (int i = 0; i < 5; ++i) {
        ticks.advanceSeconds(1.0);
        timer.fireIfDue();
    }
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST(OneShotTimer, negativeOrNotANumberDelayIsDueAtOnce) {
    ManualTicks ticks;
    QRVNOneShotTimer timer(ticks.clock());
    int fired = 0;
    timer.start(-3, [&] { ++fired; });
    EXPECT_TRUE(timer.fireIfDue());
    // Ordered comparisons with NaN are false, so a NaN deadline could otherwise never be reached.
    timer.start(std::nan(""), [&] { ++fired; });
    EXPECT_TRUE(timer.fireIfDue());
    EXPECT_EQ(fired, 2);
}

TEST(OneShotTimer, hostClockTimerFiresFromTheEventLoop) {
    // Real time, but waited for as a condition with a generous deadline.
    QRVNOneShotTimer timer;
    bool fired = false;
    timer.start(0.01, [&] { fired = true; });
    // 30e9 nanoseconds divided by the nanoseconds per tick gives a 30 s limit in host ticks.
    const auto limit = QRVNClock::hostTicks() + static_cast<std::uint64_t>(30e9 / QRVNClock::hostNanosPerTick());
    while (!fired && QRVNClock::hostTicks() < limit)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_TRUE(fired);
}

int main(int argc, char** argv) {
    // The application object must exist before the tests run, since the host-clock test turns the
    // event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
