// The LED: when it asks for a repaint (only when its prerendered step changes), flashes and their restore
// on a clock the test moves by hand, the intrinsic size, clamping, and live against prerendered drawing.
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Counts repaint requests by overriding the virtual call, then passes them on so that the LED
// behaves as usual. Requests made while the base class is being constructed can't reach this
// override and aren't counted.
class CountingLED : public QRVNLEDView {
public:
    using QRVNLEDView::QRVNLEDView;
    int requests = 0;
    void setNeedsDisplay() override {
        ++requests;
        QRVNLEDView::setNeedsDisplay();
    }
};

// A clock whose time the test sets, in seconds.
struct HandClock {
    // The clock's function holds its own reference to the count, so a copy of this struct moves
    // the same time, and an LED may keep the clock after the struct is gone.
    std::shared_ptr<std::uint64_t> nanos = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<QRVNClock> clock = std::make_shared<QRVNClock>([n = nanos] { return *n; }, 1.0);
    // Rounding matters: cutting off the fraction could leave the time a nanosecond short of the
    // moment a flash ends.
    void set(double seconds) { *nanos = static_cast<std::uint64_t>(std::llround(seconds * 1e9)); }
};

TEST(LED, aPrerenderedLEDAsksForARepaintOnlyWhenItsStepChanges) {
    CountingLED led(Qt::red, 16);
    led.resize(20, 20);
    led.setBrightness(0.5);
    // The LED compares a new brightness with the step it last drew, so it must have drawn once
    // before requests can be left out.
    led.grab();   // draws step 8 (round(15 x 0.5) = round(7.5))
    ASSERT_EQ(led.previouslyDrawnVariant(), 8u);
    led.requests = 0;
    led.setBrightness(0.52);   // round(7.8) = 8
    EXPECT_EQ(led.requests, 0);
    led.setBrightness(0.6);   // 9
    EXPECT_EQ(led.requests, 1);
    // Nothing has been drawn since the change, so this is the step waiting to be drawn; the last
    // drawn one is still 8.
    EXPECT_EQ(led.variantToDraw(), 9u);

    CountingLED live(Qt::red, 0);
    live.setBrightness(0.5);
    live.setBrightness(0.52);
    EXPECT_EQ(live.requests, 2) << "a live LED repaints on every change";
    live.setBrightness(0.52);
    EXPECT_EQ(live.requests, 2) << "but not for the same value";
}

TEST(LED, variantsAndTheirBrightness) {
    QRVNLEDView led(Qt::red, 16);
    struct Case {
        double brightness;
        std::uint64_t variant;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {0.5, 8}, {0.52, 8}, {0.6, 9}, {1, 15}, {1.5, 15}, {-0.5, 0}})
        EXPECT_EQ(led.variantForBrightness(c.brightness), c.variant) << c.brightness;
    // 16 variants make 15 steps, so variant 3 stands for 3 / 15 = 0.2. With a single variant there
    // are no steps to divide by, and both directions give 0.
    EXPECT_DOUBLE_EQ(led.brightnessForVariant(3), 0.2);
    QRVNLEDView one(Qt::red, 1);
    EXPECT_EQ(one.variantForBrightness(1), 0u);
    EXPECT_EQ(one.brightnessForVariant(0), 0);
}

TEST(LED, aFlashShowsItsColourThenRestoresAndAFlashDuringAFlashOnlyMovesTheEnd) {
    HandClock time;
    QRVNLEDView led;
    // The clock has to be in place before the flash begins, since the end of the flash is worked
    // out from it.
    led.setClock(time.clock);
    led.setBrightness(0.3);
    led.flashForTime(0.2, 1, Qt::white);
    EXPECT_TRUE(led.isFlashing());
    EXPECT_EQ(led.color(), QColor(Qt::white));
    EXPECT_EQ(led.brightness(), 1);
    EXPECT_TRUE(led.flashTimer().isActive());
    time.set(0.1);
    // The new end is 0.1 + 0.2 = 0.3 s. Saving the current look again here would store white as
    // the colour to return to, so only the end may change.
    led.flashForTime(0.2, 0.5, Qt::blue);
    EXPECT_EQ(led.color(), QColor(Qt::white)) << "the second flash's colour is ignored";
    EXPECT_EQ(led.brightness(), 1);
    time.set(0.25);
    // The test calls the handler itself, as no event loop runs here to deliver the timer. At 0.25
    // s it is early and must start the timer again, or the flash would never end.
    led.flashTimerFired();
    EXPECT_TRUE(led.isFlashing()) << "the end moved to 0.3 s";
    EXPECT_TRUE(led.flashTimer().isActive()) << "and the timer waits for the rest";
    // Reaching the end exactly counts as over.
    time.set(0.3);
    led.flashTimerFired();
    EXPECT_FALSE(led.isFlashing());
    EXPECT_EQ(led.color(), QColor(Qt::red)) << "back to the colour from before the first flash";
    EXPECT_EQ(led.brightness(), 0.3);
    EXPECT_FALSE(led.flashTimer().isActive());
}

TEST(LED, valuesSetDuringAFlashAreWhatItReturnsTo) {
    HandClock time;
    QRVNLEDView led;
    led.setClock(time.clock);
    led.setBrightness(0.3);
    led.flashForTime(0.2, 1, Qt::white);
    // During a flash the setters change the stored values that will be restored, while the getters
    // go on reporting what is shown.
    led.setBrightness(0.8);
    led.setColor(Qt::green);
    EXPECT_EQ(led.brightness(), 1) << "the flash is unchanged";
    EXPECT_EQ(led.color(), QColor(Qt::white));
    time.set(0.2);
    led.flashTimerFired();
    EXPECT_EQ(led.brightness(), 0.8);
    EXPECT_EQ(led.color(), QColor(Qt::green));
}

TEST(LED, theFlashTimerEndsAFlashOnItsOwn) {
    QRVNLEDView led;
    led.flashForTime(0.01, 1, Qt::white);
    // qWaitFor runs the event loop, which the real timer needs, and returns as soon as the flash
    // is over; the ten seconds are only a limit for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !led.isFlashing(); }, 10000));
    EXPECT_EQ(led.color(), QColor(Qt::red));
    EXPECT_EQ(led.brightness(), 0);
}

TEST(LED, intrinsicSize) {
    QRVNLEDView led;
    EXPECT_NEAR(led.intrinsicContentSize().width(), 17.6, 1e-12);
    led.setRimColor(Qt::black);
    led.setRimWidth(10);
    EXPECT_NEAR(led.intrinsicContentSize().width(), 17.6, 1e-12) << "a rim without a gutter counts for nothing";
    led.setGutterColor(Qt::gray);
    led.setGutterWidth(5);
    // The bulb of 8, then the gutter of 5 and the rim of 10, each counted on both sides.
    EXPECT_NEAR(led.intrinsicContentSize().width(), 8 + 10 + 20, 1e-12);
    // An invalid colour takes the rim away, whatever its width, and leaves 8 + 2 x 5 = 18.
    led.setRimColor(QColor());
    EXPECT_NEAR(led.intrinsicContentSize().width(), 18, 1e-12);
    EXPECT_EQ(led.sizeHint(), QSize(18, 18));
}

TEST(LED, theCacheHoldsOneSetPerColourAndIsEmptiedWhenStale) {
    QRVNLEDView led(Qt::red, 4);
    led.resize(20, 20);
    led.setBrightness(1);
    led.grab();
    led.setColor(Qt::green);
    led.grab();
    EXPECT_EQ(led.cachedColorCount(), 2u);
    auto red = led.cachedImagesForColor(Qt::red);
    ASSERT_NE(red, nullptr);
    led.setColor(Qt::red);
    led.grab();
    EXPECT_EQ(led.cachedImagesForColor(Qt::red), red) << "a colour shown before is drawn from its set";
    // The bulb's width is part of the images, so the sets for both colours are out of date. They
    // are replaced at the next drawing, which builds only red again; that is why the count falls
    // to 1.
    led.setBulbWidth(10);
    EXPECT_TRUE(led.needsRedraw());
    led.grab();
    EXPECT_EQ(led.cachedColorCount(), 1u);
    EXPECT_NE(led.cachedImagesForColor(Qt::red), red);
    auto before = led.cachedImagesForColor(Qt::red);
    led.grab();
    EXPECT_EQ(led.cachedImagesForColor(Qt::red), before) << "drawing again at the same size keeps the cache";
    led.resize(30, 30);
    led.grab();   // a hidden widget hears of its new size when it is drawn
    EXPECT_NE(led.cachedImagesForColor(Qt::red), before) << "a new view size empties the cache";
}

QImage drawn(QRVNLEDView& led, double brightness) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would make two equal drawings compare as different.
    image.fill(Qt::transparent);
    QPainter p(&image);
    led.drawLEDInRect(p, image.rect(), brightness);
    return image;
}

TEST(LED, brightnessOutsideZeroToOneDrawsLikeTheNearestEnd) {
    QRVNLEDView led;
    EXPECT_EQ(drawn(led, 1.5), drawn(led, 1));
    EXPECT_EQ(drawn(led, -0.5), drawn(led, 0));
    // Without this check, an LED that ignored its brightness would pass the two above.
    EXPECT_NE(drawn(led, 1), drawn(led, 0));
    QRVNLEDView pre(Qt::red, 8);
    pre.resize(18, 18);
    pre.setBrightness(1.5);
    const QImage a = pre.grab().toImage();
    pre.setBrightness(1);
    EXPECT_EQ(pre.grab().toImage(), a);
}

TEST(LED, liveItDrawsAtItsOwnSizePrerenderedItScales) {
    auto litAt = [](const QImage& image, int x, int y) {
        const QColor c(image.pixel(x, y));
        // Grey has equal red and green, so its difference is 0, whatever its lightness.
        return c.red() - c.green() > 120;   // the bulb's red, not the grey behind or the faint glow
    };
    QRVNLEDView live(Qt::red, 0);
    live.resize(60, 60);
    live.setBrightness(1);
    const QImage a = live.grab().toImage();
    EXPECT_TRUE(litAt(a, 30, 30));
    // This point is 14 below the centre, well outside the bulb's radius of 4.
    EXPECT_FALSE(litAt(a, 30, 44)) << "an 8-point bulb in the middle";
    QRVNLEDView pre(Qt::red, 4);
    pre.resize(60, 60);
    pre.setBrightness(1);
    const QImage b = pre.grab().toImage();
    EXPECT_TRUE(litAt(b, 30, 30));
    // 8 x 60 / 17.6 is about 27, a radius of over 13, so a point 10 below the centre is lit here;
    // drawn live it would lie outside the bulb.
    EXPECT_TRUE(litAt(b, 30, 40)) << "the 17.6-point image scaled to 60 points: a bulb of 27";
}

} // namespace

int main(int argc, char** argv) {
    // The tests build widgets, which Qt allows only once a QApplication exists.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
