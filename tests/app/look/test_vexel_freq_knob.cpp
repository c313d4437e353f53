// The oscillator's frequency knob with real mouse events: the inner knob and the ring share one value at
// their two rates, presses route by the two hit circles, the ring's delegate hears the ring with the
// inner knob's Command flag, a double click on the inner knob resets both and reports one reset, and the
// ring passes its settings on to the inner knob.
#include "app/look/VexelFreqKnob.h"
#include "app/look/VexelTheme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Log : QRVNKnobDelegate {
    struct Entry {
        std::string what;
        QRVNKnob* knob;
        double value;
        bool command;
    };
    std::vector<Entry> entries;
    void dragStartedForKnob(QRVNKnob* k) override { note("started", k); }
    void dragMovedForKnob(QRVNKnob* k) override { note("moved", k); }
    void dragEndedForKnob(QRVNKnob* k) override { note("ended", k); }
    void valueResetForKnob(QRVNKnob* k) override { note("reset", k); }
    void note(const char* what, QRVNKnob* k) { entries.push_back({what, k, k->value(), k->commandKeyHeld()}); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.what);
        return out;
    }
};

// Sends a mouse event to the widget under `at` (knob coordinates), as the window system would; Qt passes
// an ignored press on to the parent.
void send(QWidget* top, QWidget* to, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const QPointF local = to->mapFrom(top, at);
    QMouseEvent event(type, local, to->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(to, &event);
}

class FreqKnobTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder.resize(200, 160);
        knob = new VexelFreqKnob(&holder);
        knob->setGeometry(10, 10, 150, 110);  // as the control view places it in a 150 by 135 frame
        knob->setDelegate(&log);
        knob->setMinValue(0);
        knob->setMaxValue(7);
        knob->setPointsPerRotation(240);
        knob->setDefaultValue(1.166);
        knob->setValue(0);
        holder.show();
    }
    QPointF centre() const { return QRectF(knob->rect()).center(); }
    // Presses at `at`, moves up by each of `ups` with the modifiers, releases.
    void drag(QPointF at, std::vector<double> ups, Qt::KeyboardModifiers modifiers = {}, QEvent::Type press = QEvent::MouseButtonPress) {
        QWidget* under = knob->childAt(at.toPoint());
        QWidget* to = under ? under : knob;
        QTimer::singleShot(0, knob, [this, at, ups, modifiers] {
            // The loop follows the knob that took the press.
            QWidget* active = knob->inner()->isDragging() ? static_cast<QWidget*>(knob->inner()) : knob;
            for (double up : ups) send(knob, active, QEvent::MouseMove, at - QPointF(0, up), Qt::LeftButton, modifiers);
            send(knob, active, QEvent::MouseButtonRelease, at - QPointF(0, ups.empty() ? 0 : ups.back()), Qt::NoButton, modifiers);
        });
        send(knob, to, press, at, Qt::LeftButton, modifiers);
    }
    QWidget holder;
    VexelFreqKnob* knob = nullptr;
    Log log;
};

TEST_F(FreqKnobTest, builtAsARingAroundAnInnerKnobWithoutMarks) {
    EXPECT_DOUBLE_EQ(knob->radius(), 48.4);
    ASSERT_TRUE(knob->inner());
    EXPECT_EQ(knob->inner()->parentWidget(), knob);
    EXPECT_DOUBLE_EQ(knob->inner()->radius(), 30.8);
    EXPECT_DOUBLE_EQ(knob->inner()->hitPadding(), 3);
    EXPECT_DOUBLE_EQ(knob->inner()->turns(), 7);
    EXPECT_DOUBLE_EQ(knob->turns(), 1);
    EXPECT_EQ(knob->inner()->size(), QSize(80, 80));
    EXPECT_EQ(knob->inner()->geometry().center(), knob->rect().center());
    EXPECT_TRUE(knob->decorations().empty());
    EXPECT_TRUE(knob->inner()->decorations().empty());
    // Settings pass on; turns and dead zones stay the inner knob's own.
    knob->setSnapValues(std::set<double>{1, 2});
    knob->setPrerenderResolution(140);
    knob->setTurns(2);
    knob->setDeadZones({3.5});
    EXPECT_DOUBLE_EQ(knob->inner()->maxValue(), 7);
    EXPECT_DOUBLE_EQ(knob->inner()->defaultValue(), 1.166);
    EXPECT_EQ(knob->inner()->snapValues(), (std::set<double>{1, 2}));
    EXPECT_EQ(knob->inner()->prerenderResolution(), 140u);
    EXPECT_DOUBLE_EQ(knob->inner()->turns(), 7);
    EXPECT_TRUE(knob->inner()->deadZones().empty());
    knob->setValue(3.25);
    EXPECT_DOUBLE_EQ(knob->inner()->value(), 3.25);
}

TEST_F(FreqKnobTest, theCentreMovesOneRotationIn240PointsAndTheRingTheWholeRange) {
    // The centre: the inner knob, one seventh of the range for 240 points.
    drag(centre(), {120, 240});
    EXPECT_NEAR(knob->value(), 1.0, 1e-9);
    EXPECT_NEAR(knob->inner()->value(), 1.0, 1e-9);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"started", "moved", "moved", "ended"}));
    for (const auto& e : log.entries) EXPECT_EQ(e.knob, knob) << e.what << ": the delegate sees the ring";
    EXPECT_NEAR(log.entries[1].value, 0.5, 1e-9) << "the ring holds the new value when its delegate hears it";

    // Inside the inner knob's square but outside its hit circle: the ring, the whole range in 240 points.
    knob->setValue(0);
    log.entries.clear();
    const QPointF corner = QPointF(knob->inner()->geometry().topLeft()) + QPointF(2, 2);
    drag(corner, {120});
    EXPECT_NEAR(knob->value(), 3.5, 1e-9);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.front().knob, knob);
    // The inner knob follows once the value comes back through setValue (as from the parameter).
    knob->setValue(knob->value());
    EXPECT_NEAR(knob->inner()->value(), 3.5, 1e-9);
}

TEST_F(FreqKnobTest, commandOnTheInnerKnobReachesTheRingsDelegate) {
    drag(centre(), {24, 48}, Qt::ControlModifier);
    ASSERT_EQ(log.names(), (std::vector<std::string>{"started", "moved", "moved", "ended"}));
    for (const auto& e : log.entries) {
        EXPECT_EQ(e.knob, knob);
        EXPECT_TRUE(e.command) << e.what;
    }
    log.entries.clear();
    drag(centre(), {24});
    for (const auto& e : log.entries) EXPECT_FALSE(e.command) << e.what;
}

TEST_F(FreqKnobTest, aDoubleClickOnTheInnerKnobResetsBothAndReportsOneReset) {
    knob->setValue(5);
    drag(centre(), {});
    log.entries.clear();
    drag(centre(), {}, {}, QEvent::MouseButtonDblClick);
    EXPECT_DOUBLE_EQ(knob->value(), 1.166);
    EXPECT_DOUBLE_EQ(knob->inner()->value(), 1.166);
    int resets = 0;
    for (const auto& e : log.entries) {
        if (e.what != "reset") continue;
        ++resets;
        EXPECT_EQ(e.knob, knob);
        EXPECT_DOUBLE_EQ(e.value, 1.166);
    }
    EXPECT_EQ(resets, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    VexelTheme::setup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
