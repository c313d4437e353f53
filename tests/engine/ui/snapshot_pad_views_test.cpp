// The snapshot pad's panel with real mouse events and a hand-moved clock: LEDs from the bilinear
// weights, labels and the disabled look with its hint, drags clamped to the pad, the grab offset, the
// Control glide that keeps going while the pointer is held still, reports throttled to 80 a second,
// the Save buttons' slots, the recording flash, and repaints limited to the puck's boxes.
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXSnapshotPadBorderView.h"
#include "engine/ui/HZXSnapshotPadMessageView.h"
#include "engine/ui/HZXSnapshotPadView.h"
#include "engine/ui/HZXSnapshotPadXYPadView.h"
#include "engine/render/renderer/HZXTimer.h"
#include "foundation/utils/QRVNThrottle.h"
#include "tests/engine/ui/UITestSupport.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>


#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Drives a real snapshot pad panel with mouse events and checks what its delegate hears and what
// the LEDs, labels, hint and repaints show. A drag goes from the pad to Recorder, which writes the
// position back through the panel's setters, and these move the puck and relight the LEDs.
// Throttle time comes from a hand-moved clock, so a test advances it before an event whose report
// it expects. Paints, glide ticks and the LED flash need the event loop, which processUntil spins
// until its condition holds or ten seconds have passed.
bool processUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Stands in for the pad controller: records what the panel tells it and pushes each position back at
// once, as the controller does for drags from the view.
struct Recorder : HZXSnapshotPadViewDelegate {
    // Not owned. SetUp fills it in before the recorder becomes the delegate, because
    // padPositionUpdatedFromView uses it unchecked.
    HZXSnapshotPadView* panel = nullptr;
    // Counted separately, so that a drag can be shown to start once and complete once however many
    // positions it reports.
    int started = 0, completed = 0;
    // Holds only the reports that got past the throttle, in order of arrival, not one entry for
    // each mouse event sent.
    std::vector<QPointF> positions;
    std::vector<int> saves;
    void padPositionUpdatesFromViewStarted() override { ++started; }
    void padPositionUpdatedFromView(double x, double y) override {
        positions.emplace_back(x, y);
        // The two axes are set one after the other, so the panel briefly holds the new x with the
        // old y. Tests read the LEDs only after both calls.
        panel->setXValue(x);
        panel->setYValue(y);
    }
    void padPositionUpdatesFromViewComplete() override { ++completed; }
    void writeButtonClicked(int index) override { saves.push_back(index); }
};

// Gives each test a fresh, shown panel of 373 by 307, which starts out disabled, so tests that
// drag call enable first. TearDown deletes the panel before the members go, which keeps the
// recorder and the clock alive for as long as the panel can use them.
class SnapshotPadViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::registerApplicationColours();
        panel = new HZXSnapshotPadView();
        panel->resize(373, 307);
        recorder.panel = panel;
        panel->setDelegate(&recorder);
        // With the hand clock in place, the throttle sees time pass only when a test calls
        // clock.advance, however slowly the test itself runs.
        pad()->throttle().setClock(clock.clock);
        panel->show();
        // The first paint is waited for so that it cannot be counted later as the effect of a
        // test's own change. If it never comes, the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(processUntil([&] { return pad()->paintCount() > 0; }));
    }
    void TearDown() override { delete panel; }
    HZXSnapshotPadXYPadView* pad() { return panel->xyPadView(); }
    void enable() { panel->setDisabled(false); }
    // A point in the pad at normalised (x, y).
    QPointF at(double x, double y) { return {x * pad()->width(), y * pad()->height()}; }

    HZXSnapshotPadView* panel = nullptr;
    Recorder recorder;
    ui_test::HandClock clock;
};

}  // namespace

TEST_F(SnapshotPadViewsTest, theFrameAndPadSitInsideTheModulesView) {
    // The frame keeps 10 points at each side (373 - 353 = 20) and 47 above and below (307 - 213 =
    // 94). The pad lies 5 points inside it on every edge, which gives 343 by 203.
    EXPECT_EQ(panel->borderView()->geometry(), QRect(10, 47, 353, 213));
    EXPECT_EQ(pad()->geometry(), QRect(15, 52, 343, 203));
    EXPECT_TRUE(panel->borderView()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "presses fall through";
    for (int i = 0; i < 4; ++i) {
        // Slots run row by row: the low bit of i picks the column and i < 2 the top row, so 0 is
        // top left, 1 top right, 2 bottom left and 3 bottom right.
        const bool left = (i & 1) == 0;
        const QRect label = panel->labels()[size_t(i)]->geometry();
        // QRect::right() is left + width - 1, so the distance to the panel's right edge needs the
        // extra 1 taken off. The same holds for bottom() below.
        EXPECT_EQ(left ? label.left() : 373 - label.right() - 1, 12) << "corner " << i;
        const QRect button = panel->buttons()[size_t(i)]->geometry();
        EXPECT_EQ(i < 2 ? button.top() : 307 - button.bottom() - 1, 9) << "corner " << i;
        EXPECT_EQ(panel->buttons()[size_t(i)]->index(), std::uint64_t(i));
    }
}

TEST_F(SnapshotPadViewsTest, ledsShowEachSlotsBilinearWeightAndLabelsTheSlotsOnlyWhenEnabled) {
    struct Case {
        double x, y;
        std::array<double, 4> brightness;
    };
    // Turns a bilinear weight into a brightness. It keeps 0 and 1 and lifts what lies between: in
    // the pad's middle each weight is 0.25, and 0.25 * 1.75 = 0.4375.
    const auto mapped = [](double w) { return w * (2 - w); };
    // The weights are (1-x)(1-y), x(1-y), (1-x)y and xy for slots 0 to 3. At (0.25, 0.75) that
    // makes 0.75 * 0.25 = 0.1875, 0.25 * 0.25 = 0.0625, 0.75 * 0.75 = 0.5625 and 0.25 * 0.75 =
    // 0.1875.
    const Case cases[] = {
        {0.5, 0.5, {0.4375, 0.4375, 0.4375, 0.4375}},
        {0, 0, {1, 0, 0, 0}},
        {1, 0, {0, 1, 0, 0}},
        {0, 1, {0, 0, 1, 0}},
        {1, 1, {0, 0, 0, 1}},
        {0.25, 0.75, {mapped(0.1875), mapped(0.0625), mapped(0.5625), mapped(0.1875)}},
    };
    // Disabled comes first and enabled last. The panel is therefore left enabled, which the
    // repeated setDisabled(false) at the end of the test relies on.
    for (const bool disabled : {true, false}) {
        panel->setDisabled(disabled);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(panel->labels()[size_t(i)]->text(), disabled ? QString("-") : QString::number(i + 1));
        }
        for (const auto& c : cases) {
            panel->setXValue(c.x);
            panel->setYValue(c.y);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(panel->leds()[size_t(i)]->brightness(), disabled ? 0.0 : c.brightness[size_t(i)], 1e-12)
                    << (disabled ? "disabled " : "") << "(" << c.x << ", " << c.y << ") slot " << i;
            }
        }
    }
    panel->setXValue(1.5);
    panel->setYValue(-0.5);
    EXPECT_EQ(panel->xValue(), 1.5) << "stored as given";
    EXPECT_EQ(pad()->xValue(), 1.0) << "the pad gets it clamped";
    EXPECT_EQ(pad()->yValue(), 0.0);
    const int labelSets = panel->labelUpdates();
    panel->setDisabled(false);
    EXPECT_EQ(panel->labelUpdates(), labelSets) << "the same disabled value refreshes nothing";
}

TEST_F(SnapshotPadViewsTest, dragsReportClampedPositionsAndKeepTheGrabOffset) {
    enable();
    panel->setXValue(0.5);
    panel->setYValue(0.5);
    // A press 10 points from the puck keeps the offset: the puck does not jump.
    const QPointF press = at(0.5, 0.5) + QPointF(6, 8);
    ui_test::send(pad(), QEvent::MouseButtonPress, press, Qt::LeftButton);
    ASSERT_EQ(recorder.started, 1);
    // The press itself already reports, without waiting for a move, and what it reports is the
    // puck's unchanged position.
    ASSERT_EQ(recorder.positions.size(), 1u);
    EXPECT_NEAR(recorder.positions[0].x(), 0.5, 1e-9);
    EXPECT_NEAR(recorder.positions[0].y(), 0.5, 1e-9);
    EXPECT_TRUE(pad()->isDragging());
    struct Move {
        QPointF by;
        QPointF expected;
    };
    // Each step is measured from the press point, not from the step before. 34.3 of the pad's 343
    // points is 0.1, so x goes from 0.5 to 0.6; the 1000-point steps overshoot and are clamped to
    // the edges.
    const Move moves[] = {
        {{34.3, 0}, {0.6, 0.5}},
        {{-1000, 0}, {0.0, 0.5}},
        {{1000, 1000}, {1.0, 1.0}},
        {{-1000, -1000}, {0.0, 0.0}},
    };
    for (const auto& m : moves) {
        // 0.02 s is longer than the throttle's 1/80 s = 0.0125 s, so every one of these moves is
        // reported.
        clock.advance(0.02);
        ui_test::send(pad(), QEvent::MouseMove, press + m.by, Qt::LeftButton);
        EXPECT_NEAR(recorder.positions.back().x(), m.expected.x(), 1e-9);
        EXPECT_NEAR(recorder.positions.back().y(), m.expected.y(), 1e-9);
    }
    // The last move ended at (0, 0), and the recorder wrote that back to the panel, so the LEDs
    // follow the drag.
    EXPECT_NEAR(panel->leds()[0]->brightness(), 1.0, 1e-12) << "in the top-left corner slot 0 alone is lit";
    EXPECT_NEAR(panel->leds()[3]->brightness(), 0.0, 1e-12);
    ui_test::send(pad(), QEvent::MouseButtonRelease, press, Qt::NoButton);
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(recorder.started, 1);
    EXPECT_FALSE(pad()->timer().isRunning()) << "the glide stops with the release";

    // A press far from the puck takes the puck to the pointer at once.
    clock.advance(0.02);
    ui_test::send(pad(), QEvent::MouseButtonPress, at(0.75, 0.25), Qt::LeftButton);
    EXPECT_NEAR(recorder.positions.back().x(), 0.75, 1e-9);
    EXPECT_NEAR(recorder.positions.back().y(), 0.25, 1e-9);
    ui_test::send(pad(), QEvent::MouseButtonRelease, at(0.75, 0.25), Qt::NoButton);
    EXPECT_EQ(recorder.completed, 2);
}

TEST_F(SnapshotPadViewsTest, reportsPassAtMostEightyASecond) {
    enable();
    ui_test::send(pad(), QEvent::MouseButtonPress, at(0.1, 0.1), Qt::LeftButton);
    ASSERT_EQ(recorder.positions.size(), 1u);
    // The press reports at 0 ms. A further report needs more than 12.5 ms since the last one, so
    // with moves 1 ms apart they fall at 13, 26 and 39 ms; the next would be due at 52 ms, after
    // the loop has ended.
    for (int i = 0; i < 50; ++i) {
        clock.advance(0.001);  // a thousand moves a second
        ui_test::send(pad(), QEvent::MouseMove, at(0.1 + i * 0.01, 0.1), Qt::LeftButton);
    }
    // 50 ms of moves: the first report, then one each time more than 1/80 s had passed.
    EXPECT_EQ(recorder.positions.size(), 1u + 3u);
    ui_test::send(pad(), QEvent::MouseButtonRelease, at(0.5, 0.1), Qt::NoButton);
}

TEST_F(SnapshotPadViewsTest, controlGlidesAndKeepsGlidingWhileThePointerIsHeldStill) {
    enable();
    panel->setXValue(0);
    panel->setYValue(0);
    struct Case {
        Qt::KeyboardModifiers modifiers;
        // The part of the way from puck to pointer that the press covers at once. 1.0 means no
        // glide: the puck goes straight to the pointer.
        double share;
    };
    // The glide follows the key map of the knobs' fine drag: Control is Meta (or Alt), and Qt's Ctrl is Command,
    // which does not glide.
    for (const auto& c : {Case{Qt::MetaModifier, 0.05}, Case{Qt::MetaModifier | Qt::ShiftModifier, 0.01},
                          Case{Qt::AltModifier, 0.05}, Case{Qt::ControlModifier, 1.0},
                          Case{Qt::ControlModifier | Qt::ShiftModifier, 1.0}, Case{Qt::ShiftModifier, 1.0}}) {
        // Starting every case at (0, 0) with the pointer at (1, 1) makes the first reported
        // coordinate equal to the share itself: 0 + 0.05 * (1 - 0) = 0.05.
        panel->setXValue(0);
        panel->setYValue(0);
        clock.advance(0.02);
        ui_test::send(pad(), QEvent::MouseButtonPress, at(1, 1), Qt::LeftButton, c.modifiers);
        ASSERT_FALSE(recorder.positions.empty());
        EXPECT_NEAR(recorder.positions.back().x(), c.share, 1e-9) << "share " << c.share << " with modifiers " << c.modifiers.toInt();
        EXPECT_NEAR(recorder.positions.back().y(), c.share, 1e-9);
        if (c.share < 1) {
            // Held still: the timer keeps the puck moving towards the pointer.
            const size_t before = recorder.positions.size();
            // Two clocks are at work: the event loop lets the glide timer fire, and the hand clock
            // has to move on as well or the throttle would hold the reports back. No mouse event
            // is sent here, so the new positions come from the timer.
            ASSERT_TRUE(processUntil([&] {
                clock.advance(0.02);
                return recorder.positions.size() >= before + 3;
            }));
            const double x = recorder.positions.back().x();
            // Only bounds are checked, because the number of timer ticks behind three reports is
            // not fixed. Each step covers part of what is left, so the puck approaches 1 without
            // getting there.
            EXPECT_GT(x, c.share);
            EXPECT_LT(x, 1.0);
        }
        ui_test::send(pad(), QEvent::MouseButtonRelease, at(1, 1), Qt::NoButton, c.modifiers);
        EXPECT_FALSE(pad()->timer().isRunning());
        const size_t after = recorder.positions.size();
        // Far more than the throttle's interval, so a tick still running after the release would
        // be reported and not merely held back.
        clock.advance(0.1);
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.positions.size(), after) << "no glide after the release";
    }
}

TEST_F(SnapshotPadViewsTest, aDisabledPadIgnoresPressesAndShowsItsHintOnlyWhileHovered) {
    ASSERT_TRUE(panel->disabled());
    ui_test::send(pad(), QEvent::MouseButtonPress, at(0.5, 0.5), Qt::LeftButton);
    ui_test::send(pad(), QEvent::MouseButtonRelease, at(0.5, 0.5), Qt::NoButton);
    EXPECT_EQ(recorder.started, 0);
    EXPECT_TRUE(recorder.positions.empty());
    auto* hint = pad()->messageView();
    EXPECT_FALSE(hint->isVisible());
    // A move with no button down is what counts as hovering here. The press and release above were
    // sent while the pad was disabled and left the hint hidden.
    ui_test::send(pad(), QEvent::MouseMove, at(0.5, 0.5), Qt::NoButton);
    EXPECT_TRUE(hint->isVisible()) << "shown while the pointer is over the pad";
    EXPECT_EQ(hint->label()->text(), "Save a Snapshot before\nusing the XY-Pad");
    // 15 points, one pixel each: both lines fit between the arrows (they were cut at both ends at 20 pixels).
    const QFontMetricsF lines(hint->label()->font());
    EXPECT_EQ(QFontInfo(hint->label()->font()).pixelSize(), 15);
    for (const char* line : {"Save a Snapshot before", "using the XY-Pad"})
        EXPECT_LE(lines.horizontalAdvance(QString::fromLatin1(line)), hint->label()->width()) << line;
    for (auto* arrow : hint->arrowViews()) EXPECT_FALSE(arrow->isVisible()) << "no arrows without saving";
    // isVisible is true only if all the parents are visible too, so the arrows have to be checked
    // while the hint is still up, before the leave.
    panel->setSavingAllowed(true);
    for (auto* arrow : hint->arrowViews()) EXPECT_TRUE(arrow->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pad(), &leave);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(HZXSnapshotPadMessageView::helpPageURL().isEmpty()) << "no guide, no link";
    ui_test::send(pad(), QEvent::MouseMove, at(0.5, 0.5), Qt::NoButton);
    EXPECT_FALSE(hint->helpLink()->isEnabled()) << "a link with nowhere to go is disabled, not silent";
    QApplication::sendEvent(pad(), &leave);
    // The locator is static and shared by all pads, so it is set back to null below; otherwise
    // later tests would find a help page.
    HZXSnapshotPadMessageView::setHelpPageLocator([] { return QUrl("https://help.example/guide#snapshots"); });
    EXPECT_EQ(HZXSnapshotPadMessageView::helpPageURL().toString(), "https://help.example/guide#snapshots");
    ui_test::send(pad(), QEvent::MouseMove, at(0.5, 0.5), Qt::NoButton);
    EXPECT_TRUE(hint->helpLink()->isEnabled());
    HZXSnapshotPadMessageView::setHelpPageLocator(nullptr);
    ui_test::send(pad(), QEvent::MouseMove, at(0.5, 0.5), Qt::NoButton);
    // The move just before brought the hint up again, so it is enabling the pad that hides it
    // here, not a leave.
    enable();
    EXPECT_FALSE(hint->isVisible()) << "an enabled pad shows no hint";
}

TEST_F(SnapshotPadViewsTest, saveButtonsTellTheirSlotAndRecordingFlashesThatLED) {
    for (auto* button : panel->buttons()) EXPECT_FALSE(button->isVisible()) << "hidden until saving is allowed";
    panel->setSavingAllowed(true);
    // Clicked out of order, so a button that reported the order of clicks instead of its own slot
    // would fail.
    for (int i : {3, 0, 2, 1}) {
        auto* button = panel->buttons()[size_t(i)];
        ASSERT_TRUE(button->isVisible());
        const QPointF centre(button->width() / 2.0, button->height() / 2.0);
        ui_test::send(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        ui_test::send(button, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    }
    EXPECT_EQ(recorder.saves, (std::vector<int>{3, 0, 2, 1}));
    // The recorder only notes the saves, so the flash is started here by a direct call.
    panel->flashLEDForRecording(3);
    EXPECT_TRUE(panel->leds()[3]->isFlashing());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(panel->leds()[size_t(i)]->isFlashing());
    EXPECT_EQ(panel->ledRecordColor, HZXTheme::color(kHZXThemeRed));
    EXPECT_DOUBLE_EQ(panel->ledRecordBrightness, 0.9);
    EXPECT_TRUE(processUntil([&] { return !panel->leds()[3]->isFlashing(); })) << "the flash ends after 0.3 s";
}

TEST_F(SnapshotPadViewsTest, aMoveRepaintsOnlyTheOldAndNewPuckBoxes) {
    enable();
    panel->setXValue(0.2);
    panel->setYValue(0.2);
    // Read before events are processed, so the wait below sees the repaint for (0.2, 0.2) through
    // and it cannot mix with the one being measured.
    const int settled = pad()->paintCount();
    ASSERT_TRUE(processUntil([&] { return pad()->paintCount() > settled; }));
    const QRect oldBox = pad()->drawRect().toAlignedRect();
    const int before = pad()->paintCount();
    panel->setXValue(0.8);
    // The box already reflects the new x here, before the repaint has happened. oldBox therefore
    // had to be saved before setXValue.
    const QRect newBox = pad()->drawRect().toAlignedRect();
    ASSERT_TRUE(processUntil([&] { return pad()->paintCount() > before; }));
    const QRegion painted = pad()->lastPaintedRegion();
    EXPECT_TRUE(QRegion(oldBox).united(newBox).contains(painted.boundingRect()) ||
                painted.subtracted(QRegion(oldBox).united(newBox)).isEmpty())
        << "painted " << painted.boundingRect().x() << "," << painted.boundingRect().y() << " "
        << painted.boundingRect().width() << "x" << painted.boundingRect().height();
    const int afterMove = pad()->paintCount();
    panel->setXValue(0.8);
    QCoreApplication::processEvents();
    EXPECT_EQ(pad()->paintCount(), afterMove) << "the same x again repaints nothing";
}
