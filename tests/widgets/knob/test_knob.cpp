// The knob as a widget: real mouse events through the application (so the mouse loop sees them), the
// delegate's and the action's order, the hit circle, the setters' rules, drawing (live, prerendered,
// layer contents, disabled), hidden knobs and graduation marks.
#include "widgets/knob/QRVNKnob.h"
#include "widgets/knob/QRVNKnobDecorationGraduationMarks.h"
#include "widgets/knob/QRVNKnobDrawStrategyLegacy.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Logs what reaches it, with the knob's value at each call.
class Log : public QObject, public QRVNKnobDelegate {
    Q_OBJECT
public:
    std::vector<std::string> entries;
    std::vector<double> values;
    // Filled together with the entries and values, one element per call. Tests that clear just the
    // entries can no longer match the three vectors by index afterwards.
    std::vector<bool> command;
    // The mask the knob asks for before calling the delegate. Tests narrow it to leave operations
    // out; the action is not covered by it, since that goes to the target.
    int operations = AllOperations;
    int implementedKnobDelegateOperations() const override { return operations; }
    void dragStartedForKnob(QRVNKnob* k) override { note("started", k); }
    void dragMovedForKnob(QRVNKnob* k) override { note("moved", k); }
    void dragEndedForKnob(QRVNKnob* k) override { note("ended", k); }
    void valueResetForKnob(QRVNKnob* k) override { note("reset", k); }
    // Has to be invokable because the knob finds it by the name given to setAction. The cast is
    // unchecked, so this object may serve as target for knobs alone.
    Q_INVOKABLE void turned(QObject* sender) { note("action", static_cast<QRVNKnob*>(sender)); }

private:
    void note(const char* what, QRVNKnob* k) {
        entries.emplace_back(what);
        values.push_back(k->value());
        command.push_back(k->commandKeyHeld());
    }
};

// A parent that records the presses the knob passes on.
class Behind : public QWidget {
public:
    // Qt offers a mouse press that a child ignores to its parent, so this count tells a press the
    // knob let through from one it swallowed.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Counts how often the knob draws itself whole.
class CountingKnob : public QRVNKnob {
public:
    using QRVNKnob::QRVNKnob;
    // Counts renderings, not paint events: a prerendered knob can be painted from a kept image
    // without reaching the override below.
    int draws = 0;
    void drawEverythingInRect(QPainter& painter, QRectF rect, double radians) override {
        ++draws;
        QRVNKnob::drawEverythingInRect(painter, rect, radians);
    }
};

// Delivery is synchronous. A press that starts a drag therefore returns only when the drag has
// ended, and whatever should happen during the drag has to be queued before the press is sent.
void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
    // Qt reports no causing button for a move. The buttons still held go in the separate set,
    // which is empty for a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// One step of a drag. The distance is measured from the press, not from the previous step, so
// {30}, {60} moves 30 points twice.
struct Move {
    double up;   // points above the press
    Qt::KeyboardModifiers modifiers = {};
};

class Knobs : public ::testing::Test {
protected:
    void SetUp() override {
        behind_.resize(300, 300);
        behind_.show();
    }
    template <class T = QRVNKnob>
    T* knob(QRect frame = QRect(10, 10, 100, 100)) {
        // The parent owns the knob and deletes it when the fixture goes, so tests need not delete
        // it themselves.
        auto* k = new T(&behind_);
        k->setGeometry(frame);
        k->show();
        k->setDelegate(&log_);
        k->setTarget(&log_);
        k->setAction("turned");
        return k;
    }
    // Presses at `at` (knob coordinates of the widget, y down), moves as told, releases; returns when the
    // drag is over. `press` is MouseButtonPress or MouseButtonDblClick.
    static void drag(QRVNKnob* k, QPointF at, std::vector<Move> moves, Qt::KeyboardModifiers releaseModifiers = {},
                     QEvent::Type press = QEvent::MouseButtonPress, Qt::KeyboardModifiers pressModifiers = {}) {
        // Queued first, because the press below blocks in the knob's mouse loop and this timer
        // fires inside that loop. Queued after the press it would come too late, and the loop
        // would wait for a release that is never sent. With the knob as context, the timer is
        // dropped if the knob dies first.
        QTimer::singleShot(0, k, [k, at, moves, releaseModifiers] {
            for (const Move& m : moves)
                send(k, QEvent::MouseMove, at - QPointF(0, m.up), Qt::LeftButton, m.modifiers);
            // Releasing where the last move ended keeps the release from adding any travel of its
            // own.
            const QPointF end = moves.empty() ? at : at - QPointF(0, moves.back().up);
            send(k, QEvent::MouseButtonRelease, end, Qt::NoButton, releaseModifiers);
        });
        send(k, press, at, Qt::LeftButton, pressModifiers);
    }
    static QPointF centre(QRVNKnob* k) { return QRectF(k->rect()).center(); }

    Behind behind_;
    Log log_;
};

using Strings = std::vector<std::string>;

std::shared_ptr<QRVNKnobDrawStrategyLegacy> legacy(QRVNKnob* k) {
    return std::dynamic_pointer_cast<QRVNKnobDrawStrategyLegacy>(k->drawStrategy());
}

// One count per variant, in index order, so that a single comparison shows both which variants
// were rendered and that no others were.
std::vector<int> renders(const QRVNImageSet& set) {
    std::vector<int> counts;
    for (const auto& image : set.images())
        counts.push_back(image->renderCount());
    return counts;
}

TEST_F(Knobs, aDragUpRaisesTheValueAndTellsTheDelegateAndTheTarget) {
    QRVNKnob* k = knob();
    // A full sweep takes 120 points, so 30 points give 0.25 and 60 give 0.5. The 150 points would
    // give 1.25, which is clamped to 1. The action goes out before the delegate hears of the move,
    // and both see the new value.
    drag(k, centre(k), {{30}, {60}, {150}});
    EXPECT_EQ(k->value(), 1.0);
    EXPECT_EQ(log_.entries, (Strings{"started", "action", "moved", "action", "moved", "action", "moved", "ended"}));
    EXPECT_EQ(log_.values, (std::vector<double>{0, 0.25, 0.25, 0.5, 0.5, 1, 1, 1}));
    EXPECT_FALSE(k->isDragging());
}

TEST_F(Knobs, modifiersFromRealEventsReachTheRules) {
    QRVNKnob* k = knob();
    // The first move with a modifier held re-anchors (the previous event had none), as at the press.
    drag(k, centre(k), {{0, Qt::MetaModifier}, {60, Qt::MetaModifier}});
    EXPECT_NEAR(k->value(), 0.05, 1e-12) << "Control (Meta) is ten times finer";
    k->setValue(0);
    // Each of the two modifiers divides the travel by ten: 60 / 120 / 100 = 0.005.
    drag(k, centre(k), {{0, Qt::MetaModifier | Qt::ShiftModifier}, {60, Qt::MetaModifier | Qt::ShiftModifier}});
    EXPECT_NEAR(k->value(), 0.005, 1e-12);
    k->setValue(0);
    // At 70 points an unsnapped drag would stand at about 0.58, so reaching 1 must come from the
    // snapping.
    drag(k, centre(k), {{0, Qt::ShiftModifier}, {40, Qt::ShiftModifier}, {70, Qt::ShiftModifier}});
    EXPECT_EQ(k->value(), 1.0) << "Shift snaps";
    k->setValue(0);
    // The first 30 points give 0.25. The repeated 30 with Control held moves nothing but sets a
    // new anchor, and the 60 points from there count a tenth: 0.25 + 0.05 = 0.3. Without the new
    // anchor, the finer rate would apply to the whole travel and the value would jump back.
    drag(k, centre(k), {{0}, {30}, {30, Qt::MetaModifier}, {90, Qt::MetaModifier}});
    EXPECT_NEAR(k->value(), 0.3, 1e-12) << "pressing Control mid-drag continues from the current value";
    k->setValue(0);
    drag(k, centre(k), {{0, Qt::AltModifier}, {60, Qt::AltModifier}});
    EXPECT_NEAR(k->value(), 0.05, 1e-12) << "Alt is Control too, for desktops that move windows on Meta-drags";
}

TEST_F(Knobs, theCommandFlagFollowsTheLastEvent) {
    QRVNKnob* k = knob();
    // Qt::ControlModifier is what sets the command flag here, while Qt::MetaModifier is the key
    // for fine drags. The modifier is absent at the press, present on the first move, absent on
    // the second and present again at the release, so a flag kept from an earlier event would be
    // noticed.
    drag(k, centre(k), {{10, Qt::ControlModifier}, {20}}, Qt::ControlModifier, QEvent::MouseButtonPress, {});
    EXPECT_EQ(log_.command, (std::vector<bool>{false, true, true, false, false, true}))
        << "start, action and move of the first event, then of the second, then the end after the Ctrl release";
    EXPECT_TRUE(k->commandKeyHeld());
}

TEST_F(Knobs, aDoubleClickResetsBetweenStartAndEnd) {
    QRVNKnob* k = knob();
    k->setDefaultValue(0.25);
    k->setValue(0.75);
    drag(k, centre(k), {});   // first click
    ASSERT_EQ(log_.entries, (Strings{"started", "ended"}));
    log_.entries.clear();
    // The value goes from 0.75 to the default 0.25 during the press, so the action comes first and
    // the reset notice after it, both within the drag.
    drag(k, centre(k), {}, {}, QEvent::MouseButtonDblClick);
    EXPECT_EQ(log_.entries, (Strings{"started", "action", "reset", "ended"}));
    EXPECT_EQ(k->value(), 0.25);
    EXPECT_TRUE(k->wasReset());
    // At the default already: no action, but the delegate still hears the reset.
    log_.entries.clear();
    drag(k, centre(k), {}, {}, QEvent::MouseButtonDblClick);
    EXPECT_EQ(log_.entries, (Strings{"started", "reset", "ended"}));
}

TEST_F(Knobs, aKeyPressDuringADragLeavesItGoingOn) {
    QRVNKnob* k = knob();
    QTimer::singleShot(0, k, [k] {
        send(k, QEvent::MouseMove, centre(k) - QPointF(0, 30), Qt::LeftButton);
        // The key goes in between two moves. The final value of 0.5 proves that the second move
        // still counted, since the first one alone would give 0.25.
        QTest::keyClick(k, Qt::Key_X);
        send(k, QEvent::MouseMove, centre(k) - QPointF(0, 60), Qt::LeftButton);
        send(k, QEvent::MouseButtonRelease, centre(k) - QPointF(0, 60), Qt::NoButton);
    });
    send(k, QEvent::MouseButtonPress, centre(k), Qt::LeftButton);
    EXPECT_EQ(k->value(), 0.5);
    EXPECT_EQ(log_.entries.back(), "ended");
}

TEST_F(Knobs, aKnobDestroyedMidDragEndsTheDragSafely) {
    // The rack may rebuild its views while a knob is held (a patch loaded from a MIDI-mapped button).
    QPointer<QRVNKnob> later(knob());
    // Here the deletion is only requested while the drag runs. The release follows in the same
    // callback, so the drag can end properly and the delegate still hears of it.
    QTimer::singleShot(0, later, [k = later.data()] {
        send(k, QEvent::MouseMove, centre(k) - QPointF(0, 30), Qt::LeftButton);
        k->deleteLater();
        send(k, QEvent::MouseButtonRelease, centre(k) - QPointF(0, 30), Qt::NoButton);
    });
    send(later, QEvent::MouseButtonPress, centre(later), Qt::LeftButton);
    // The test body runs outside any event loop, so a pending deferred deletion has to be
    // delivered by hand before the pointer can be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(later.isNull());
    EXPECT_EQ(log_.entries.back(), "ended");

    log_.entries.clear();
    QPointer<QRVNKnob> now(knob());
    // The parent is the context this time, since the callback itself destroys the knob. Capturing
    // the local pointer by reference works because the press below does not return before the
    // callback has run.
    QTimer::singleShot(0, &behind_, [&now] {
        send(now, QEvent::MouseMove, centre(now) - QPointF(0, 30), Qt::LeftButton);
        delete now.data();
    });
    send(now, QEvent::MouseButtonPress, centre(now), Qt::LeftButton);   // returns once the knob is gone
    EXPECT_TRUE(now.isNull());
    EXPECT_EQ(log_.entries, (Strings{"started", "action", "moved"})) << "a destroyed knob tells nobody";
}

TEST_F(Knobs, aKnobOfZeroSpanDrawsAndWrapsWithoutNotANumber) {
    auto* k = knob<CountingKnob>();
    k->setMinValue(3);
    // Minimum and maximum are equal, so any division by the span yields not-a-number. Dragging
    // both ways with wrapping on must still leave the value at 3.
    k->setMaxValue(3);
    k->setWrapping(true);
    k->setValue(3);
    drag(k, centre(k), {{40}, {-80}});
    EXPECT_EQ(k->value(), 3.0);
    k->grab();   // the dial angle of a zero span is not a number: drawn without a dot, not a crash
    k->setPrerenderResolution(16);
    k->grab();
    EXPECT_EQ(renders(*legacy(k)->knobImages())[0], 1) << "and prerendered, the first variant";
}

TEST_F(Knobs, aDelegateWithoutSomeOperationsIsNotCalledForThem) {
    QRVNKnob* k = knob();
    // Neither the start nor the move is in the mask, so only the end reaches the delegate. The
    // action still arrives, through the target.
    log_.operations = QRVNKnobDelegate::DragEndedOperation;
    drag(k, centre(k), {{60}});
    EXPECT_EQ(log_.entries, (Strings{"action", "ended"}));
    k->setDelegate(nullptr);
    k->setTarget(nullptr);
    // Starts from the 0.5 that the first drag left: 60 points down take it to 0. The value must
    // follow even when there is nobody to tell.
    drag(k, centre(k), {{-60}});
    EXPECT_EQ(k->value(), 0.0);
}

TEST_F(Knobs, settersAndWhetherTheySendTheAction) {
    QRVNKnob* k = knob();
    k->setValue(5);
    EXPECT_EQ(k->value(), 1.0) << "setValue clamps";
    EXPECT_TRUE(log_.entries.empty()) << "and sends nothing";
    // This setter sends the action and takes the value as it is, which makes it the way to bring a
    // knob outside its range in the steps below.
    k->setValueInternal(5);
    EXPECT_EQ(k->value(), 5.0) << "the internal setter does not clamp";
    EXPECT_EQ(log_.entries, (Strings{"action"}));
    k->setValueInternal(5);
    EXPECT_EQ(log_.entries.size(), 1u) << "an equal value changes nothing";
    // The second argument marks the change as a reset. The value moves from 5 to 0.5, so this is
    // the second action sent in the test.
    k->setValueInternal(0.5, true);
    ASSERT_TRUE(k->wasReset());
    k->setValue(0.25);
    EXPECT_TRUE(k->wasReset()) << "setValue keeps the reset flag";
    k->setDefaultValue(0.25);
    k->resetValue();
    EXPECT_EQ(log_.entries.size(), 2u) << "a reset to the value it has sends nothing";
    // Not-a-number is unequal to any value, so this counts as a change and sends the third action.
    // The plain setter after it clamps without sending.
    k->setValueInternal(std::nan(""));
    EXPECT_TRUE(std::isnan(k->value()));
    k->setValue(std::nan(""));
    EXPECT_EQ(log_.entries.size(), 3u);
    EXPECT_EQ(k->value(), 1.0) << "not-a-number clamps to the maximum and counts as a change";
    // The plus sign turns each captureless lambda into a plain function pointer. Without it every
    // lambda would have a type of its own and the braced list could not be looped over.
    for (auto setter : {+[](QRVNKnob* x) { x->setMinValue(-1); }, +[](QRVNKnob* x) { x->setMaxValue(2); },
                        +[](QRVNKnob* x) { x->setDeadZones({0.5}); }, +[](QRVNKnob* x) { x->setTurns(3); },
                        +[](QRVNKnob* x) { x->setWrapping(true); }, +[](QRVNKnob* x) { x->setPrerenderResolution(8); }})
        setter(k);
    EXPECT_EQ(log_.entries.size(), 3u) << "no range or shaping setter sends the action";
}

TEST_F(Knobs, aTargetWithoutTheActionIsSkipped) {
    QRVNKnob* k = knob();
    // First a name that the target does not have, then an empty one. The value changes both times,
    // so an action would be due if it could be delivered.
    k->setAction("noSuchOperation");
    k->setValueInternal(0.5);
    k->setAction("");
    k->setValueInternal(0.6);
    EXPECT_TRUE(log_.entries.empty());
}

TEST_F(Knobs, theHitCircle) {
    QRVNKnob* k = knob();
    const QPointF c = centre(k);
    drag(k, c + QPointF(31, 0), {});
    EXPECT_EQ(log_.entries, (Strings{"started", "ended"})) << "31 points from the centre hits";
    EXPECT_EQ(behind_.presses, 0);
    log_.entries.clear();
    // Sent directly rather than through the drag helper: a press that misses starts no mouse loop,
    // so it returns at once and the release can simply follow.
    send(k, QEvent::MouseButtonPress, c + QPointF(0, 33), Qt::LeftButton);
    send(k, QEvent::MouseButtonRelease, c + QPointF(0, 33), Qt::NoButton);
    EXPECT_TRUE(log_.entries.empty()) << "33 points away misses";
    EXPECT_EQ(behind_.presses, 1) << "and the press goes on to the view behind";
    // The hit radius is the knob's 22 plus the padding of 10, so 32 points from the centre at 50
    // is exactly on the circle, at 82 on the right and 18 on the left.
    EXPECT_TRUE(k->isPointInKnobCircle({50 + 32, 50})) << "the hit circle's boundary counts";
    EXPECT_FALSE(k->isPointInKnobCircle({100, 50})) << "the upper edge of the bounds is outside";
    EXPECT_TRUE(k->isPointInKnobCircle({18, 50})) << "the lower edge is inside";

    QRVNKnob* narrow = knob(QRect(150, 10, 30, 60));
    // Half the width of 30 is less than the default radius of 22, so the circle shrinks to 15
    // around the centre (15, 30). With the padding of 10 the hit circle has radius 25, which
    // reaches beyond the widget on both sides.
    EXPECT_EQ(narrow->knobVisualRect(), QRectF(0, 15, 30, 30)) << "the visual circle of radius 15";
    EXPECT_EQ(narrow->hitAreaCircleRect(), QRectF(-10, 5, 50, 50));
    EXPECT_EQ(narrow->sizeHint(), QSize(30, 30));
}

TEST_F(Knobs, aDisabledKnobSwallowsClicksInItsCircleOnly) {
    QRVNKnob* k = knob();
    k->setEnabled(false);
    const QPointF c = centre(k);
    send(k, QEvent::MouseButtonPress, c, Qt::LeftButton);
    send(k, QEvent::MouseButtonRelease, c, Qt::NoButton);
    EXPECT_TRUE(log_.entries.empty());
    EXPECT_EQ(behind_.presses, 0) << "swallowed";
    // This corner is about 68 points from the centre, far outside the hit radius of 32.
    send(k, QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    send(k, QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    EXPECT_EQ(behind_.presses, 1) << "outside the circle the press goes on";
}

TEST_F(Knobs, disablingMidDragEndsIt) {
    QRVNKnob* k = knob();
    QTimer::singleShot(0, k, [k] {
        send(k, QEvent::MouseMove, centre(k) - QPointF(0, 30), Qt::LeftButton);
        // Disabling ends the drag at once, with the value at 0.25. The move to 90 points that
        // follows would give 0.75 if the drag were still on, and the late release must not produce
        // a second end.
        k->setEnabled(false);
        send(k, QEvent::MouseMove, centre(k) - QPointF(0, 90), Qt::LeftButton);
        send(k, QEvent::MouseButtonRelease, centre(k) - QPointF(0, 90), Qt::NoButton);
    });
    send(k, QEvent::MouseButtonPress, centre(k), Qt::LeftButton);
    EXPECT_EQ(log_.entries, (Strings{"started", "action", "moved", "ended"}));
    EXPECT_EQ(k->value(), 0.25);
    EXPECT_FALSE(k->mouseLoop()->mouseLoopEngaged());
}

TEST_F(Knobs, dialAngle) {
    QRVNKnob* k = knob();
    // Angles run clockwise as negative numbers. The minimum sits at -120 degrees, and half of the
    // 300 degrees of travel leads to -270, straight up.
    EXPECT_NEAR(k->dialRadians(), -2 * std::numbers::pi / 3, 1e-12);
    k->setValue(0.5);
    EXPECT_NEAR(k->dialRadians(), -3 * std::numbers::pi / 2, 1e-12);
}

TEST_F(Knobs, defaultsAfterSetup) {
    QRVNKnob* k = knob();
    EXPECT_EQ(k->radius(), 22);
    EXPECT_EQ(k->travelAngle(), 300);
    EXPECT_EQ(k->pointsPerRotation(), 120);
    EXPECT_EQ(k->controlSlowFactor(), 10);
    EXPECT_EQ(k->hitPadding(), 10);
    EXPECT_EQ(k->deadZoneWidth(), 0.1);
    EXPECT_EQ(k->turns(), 1);
    EXPECT_EQ(k->prerenderResolution(), 0u);
    // True from the start, because no images have been prerendered yet.
    EXPECT_TRUE(k->needsRedraw());
    EXPECT_TRUE(k->decorations().empty());
    EXPECT_NE(std::dynamic_pointer_cast<QRVNKnobDrawStrategyLegacy>(k->drawStrategy()), nullptr);
    EXPECT_EQ(k->mouseLoop()->cursorWhileDragging()->shape(), Qt::ClosedHandCursor);
}

// Drawing.

TEST_F(Knobs, liveWithoutAResolutionOnEveryDraw) {
    auto* k = knob<CountingKnob>();
    // Grabbing paints the widget synchronously into a pixmap, so the counts can be checked without
    // waiting for the event loop.
    k->grab();
    k->grab();
    EXPECT_EQ(k->draws, 2);
    EXPECT_EQ(legacy(k)->knobImages(), nullptr);
}

TEST_F(Knobs, prerenderedVariantsArePickedByAngleRebuiltWhenStaleAndUnusedWhenDisabled) {
    auto* k = knob<CountingKnob>();
    k->setPrerenderResolution(64);
    k->grab();
    auto images = legacy(k)->knobImages();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->count(), 64u);
    EXPECT_FALSE(k->needsRedraw());
    std::vector<int> expected(64, 0);
    expected[42] = 1;   // the minimum's angle, 2/3 of a turn
    EXPECT_EQ(renders(*images), expected);
    k->grab();
    EXPECT_EQ(renders(*images), expected) << "a variant once drawn is reused";
    k->setValue(1);
    k->grab();
    expected[QRVNKnobVariantForRadians(64, k->dialRadians())] = 1;   // -420 degrees: 5/6 of a turn
    // Makes sure the two values fall on different variants. Otherwise the expected counts would
    // have a single one in them and the check after it would prove little.
    ASSERT_NE(QRVNKnobVariantForRadians(64, k->dialRadians()), 42u);
    EXPECT_EQ(renders(*images), expected);
    // Three paints but two renderings: the second paint reused variant 42.
    EXPECT_EQ(k->draws, 2);

    k->setEnabled(false);
    k->grab();
    EXPECT_EQ(renders(*images), expected) << "a disabled knob draws live";
    EXPECT_EQ(k->draws, 3);
    k->setEnabled(true);

    k->setMaxValue(2);
    EXPECT_TRUE(k->needsRedraw());
    k->grab();
    // The local pointer keeps the old set alive, so a rebuilt set cannot land at the same address
    // and be mistaken for it.
    EXPECT_NE(legacy(k)->knobImages(), images) << "stale images are rebuilt on the next draw";
    for (auto stale : {+[](QRVNKnob* x) { x->setTravelAngle(270); }, +[](QRVNKnob* x) { x->setRadius(20); },
                       +[](QRVNKnob* x) { x->setPrerenderResolution(32); }, +[](QRVNKnob* x) { x->removeAllDecorations(); },
                       +[](QRVNKnob* x) { x->setMinValue(-1); }}) {
        // Clears the flag left by the previous setter, so that each round tests its own setter
        // alone.
        k->grab();
        ASSERT_FALSE(k->needsRedraw());
        stale(k);
        EXPECT_TRUE(k->needsRedraw());
    }
    k->grab();
    k->addDecoration(QRVNKnobDecorationGraduationMarks::decoration());
    EXPECT_FALSE(k->needsRedraw()) << "adding a decoration keeps the images";
}

TEST_F(Knobs, aPrerenderedKnobLooksLikeALiveOne) {
    QRVNKnob* live = knob();
    QRVNKnob* pre = knob(QRect(120, 10, 100, 100));
    pre->setPrerenderResolution(61);   // variant 20 is exactly the minimum's angle
    const QImage a = live->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = pre->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Both grabs must match in size and format before pixels are compared by position. A
    // difference of up to 8 grey levels is let through, as drawing by way of an image may round or
    // smooth edges differently.
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 8)
                ++differing;
    EXPECT_LT(differing, 10);
}

TEST_F(Knobs, aLayerBackedKnobGetsItsLayerContents) {
    auto* k = knob<CountingKnob>();
    k->setWantsLayer(true);
    EXPECT_TRUE(k->wantsUpdateLayer());
    k->grab();
    ASSERT_NE(k->layerContents(), nullptr);
    EXPECT_EQ(k->draws, 1);
    k->setPrerenderResolution(64);
    k->grab();
    // Pointer equality: the layer is given the variant's image itself. Index 42 again, as the
    // value is still at the minimum.
    EXPECT_EQ(k->layerContents(), (*legacy(k)->knobImages())[42]) << "prerendered: the variant's image";
}

TEST_F(Knobs, aHiddenKnobDrawsOnceWhenShown) {
    // The knob itself is never hidden, only its parent is, so the knob has to notice that an
    // ancestor keeps it from being seen.
    QWidget holder(&behind_);
    holder.setGeometry(0, 0, 200, 200);
    holder.hide();
    auto* k = new CountingKnob(&holder);
    k->setGeometry(0, 0, 60, 60);
    // Ten changes that would each ask for a redraw if the knob were visible. They should collapse
    // into one remembered request.
    for (int i = 1; i <= 10; ++i)
        k->setValue(i / 10.0);
    EXPECT_TRUE(k->needsDisplayWhenUnhidden());
    QCoreApplication::processEvents();
    EXPECT_EQ(k->draws, 0);
    holder.show();
    // When the paint arrives is up to the platform, so wait for it. The extra round of event
    // processing afterwards gives a surplus second paint the chance to show itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return k->draws > 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(k->draws, 1);
    EXPECT_FALSE(k->needsDisplayWhenUnhidden());
}

TEST_F(Knobs, graduationMarksAreDrawnOnceAndKept) {
    auto* k = knob();
    auto marks = QRVNKnobDecorationGraduationMarks::decoration();
    marks->setDivisions(1);
    marks->setColor(Qt::red);
    k->addDecoration(marks);
    const QImage first = k->grab().toImage();
    ASSERT_NE(marks->cache(), nullptr);
    EXPECT_EQ(marks->cache()->renderCount(), 1);
    // Two ticks: at the minimum's angle (-120 degrees, lower left) and the maximum's (lower right).
    auto redAt = [&](const QImage& image, double degrees) {
        // Samples 3.75 points outside the knob's radius of 22, where the marks lie. Image rows
        // grow downwards, so the sine is subtracted: -120 degrees gives column 37, row 72.
        const double a = degrees * std::numbers::pi / 180, r = 22 + 3.75;
        const QColor c = image.pixelColor(static_cast<int>(50 + r * std::cos(a)), static_cast<int>(50 - r * std::sin(a)));
        return c.red() - c.green() > 40;   // antialiased red over the grey behind
    };
    EXPECT_TRUE(redAt(first, -120));
    EXPECT_TRUE(redAt(first, -420));
    EXPECT_FALSE(redAt(first, -270)) << "no tick at the top with one division";
    k->setValue(0.7);
    // Changing the divisions does not drop the cached image by itself. The count stays at 1 here,
    // and the new tick at the top appears only after the cache has been cleared.
    marks->setDivisions(2);
    k->grab();
    EXPECT_EQ(marks->cache()->renderCount(), 1) << "the dial moves, the marks are not drawn again";
    marks->setCache(nullptr);
    EXPECT_TRUE(redAt(k->grab().toImage(), -270)) << "a cleared cache is drawn anew";
    marks->setDivisions(0);
    marks->setCache(nullptr);
    EXPECT_FALSE(redAt(k->grab().toImage(), -120)) << "no divisions, no marks";
}

TEST_F(Knobs, decorationsInOrder) {
    auto* k = knob();
    auto a = QRVNKnobDecorationGraduationMarks::decoration(), b = QRVNKnobDecorationGraduationMarks::decoration(),
         c = QRVNKnobDecorationGraduationMarks::decoration();
    k->addDecoration(a);
    k->addDecorationOnBottom(b);
    // The index counts from the bottom. At this point the list is b, a, so inserting at 1 puts c
    // between them.
    k->addDecoration(c, 1);
    using List = std::vector<std::shared_ptr<QRVNKnobDecoration>>;
    EXPECT_EQ(k->decorations(), (List{b, c, a}));
    k->removeAllDecorations();
    EXPECT_TRUE(k->decorations().empty());
}

} // namespace

int main(int argc, char** argv) {
    // Widgets need the application object, so it is created before any test runs and outlives them
    // all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_knob.moc"
