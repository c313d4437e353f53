// The colour picker with real mouse events: relative drags (hue wraps, saturation clamps), the quick popup
// past the drag threshold, click against double click, the full popup closing when it loses activation,
// the field image's pixels and the wrapped bubble; and the adapter driving a real hue/saturation pair.
#include "engine/ui/HZXColorPicker.h"
#include "engine/ui/HZXColorPickerController.h"
#include "engine/ui/HZXColorPickerParamAdapter.h"
#include "engine/ui/HZXColorPickerPopupWindow.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXHueSatView.h"
#include "engine/model/runtime/properties/HZXParamHueSat.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"
#include "tests/engine/ui/UITestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ui_test;

// Waits (events running) until the condition holds or a generous deadline passes.
bool waitFor(const std::function<bool()>& condition, int deadlineMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    // The condition comes first, so one that already holds returns without running events; false
    // means the deadline passed with it still unmet.
    while (!condition()) {
        if (timer.elapsed() > deadlineMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
    // Qt names the button that caused an event apart from those still down: a move has no cause
    // but the left button held, a release has the left as cause and none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// Presses (a double-click event for the second press of a double click), moves by the offsets (x right,
// y down as on the screen), releases at the last point; returns when the press's mouse loop is over.
void gesture(QWidget* w, QPointF at, std::vector<QPointF> moves, bool doubleClickPress = false,
             std::function<void()> midway = {}, Qt::KeyboardModifiers modifiers = {}) {
    // Queued before the press is sent, because the press runs its own mouse loop and does not
    // return until the release: what is queued here is delivered inside that loop. The lambda
    // copies its values, and the offsets count from the press point, not from the previous move.
    QTimer::singleShot(0, w, [=] {
        for (QPointF m : moves) sendMouse(w, QEvent::MouseMove, at + m, modifiers);
        if (midway) midway();
        // Without moves there is no last offset to read, so a plain click releases where it
        // pressed.
        sendMouse(w, QEvent::MouseButtonRelease, moves.empty() ? at : at + moves.back(), modifiers);
    });
    sendMouse(w, doubleClickPress ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, modifiers);
}

class RecordingController : public HZXColorPickerController {
public:
    void dragStartedForColorPicker(HZXColorPicker&) override { calls.push_back("start"); }
    void dragMovedForColorPicker(HZXColorPicker& p) override {
        calls.push_back("move");
        command = p.commandKeyHeld();
    }
    void dragEndedForColorPicker(HZXColorPicker&) override { calls.push_back("end"); }
    void valueResetForColorPicker(HZXColorPicker&) override { calls.push_back("reset"); }
    std::vector<std::string> calls;
    bool command = false;
};

class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerApplicationColours();
        window_.resize(300, 200);
        picker_ = QRVNSetupView::create<HZXColorPicker>(&window_);
        picker_->setGeometry(20, 20, 60, 60);
        picker_->setController(&controller_);
        window_.show();
    }
    QPointF swatchCentre() const { return picker_->swatchRect().center(); }

    QWidget window_;
    HZXColorPicker* picker_ = nullptr;
    RecordingController controller_;
};

TEST_F(ColorPickerTest, startsAtTheDefaultsWithItsTitleAndTwoFixedSizePopups) {
    EXPECT_EQ(picker_->hue(), 0.0);
    EXPECT_EQ(picker_->saturation(), 1.0);
    EXPECT_EQ(picker_->titleLabel()->text(), "Color");
    // The title takes the bottom 20 of the 60 points; the swatch above it is centred across, 15.5
    // + 29 + 15.5 = 60.
    EXPECT_EQ(picker_->titleLabel()->geometry(), QRect(0, 40, 60, 20));
    EXPECT_EQ(picker_->swatchRect(), QRectF(15.5, 3, 29, 29));
    for (HZXColorPickerPopupWindow* popup : {picker_->quickEditWindow(), picker_->fullEditWindow()}) {
        EXPECT_EQ(popup->size(), QSize(200, 150));
        EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(popup->windowType(), Qt::Tool);
        EXPECT_FALSE(popup->isVisible());
    }
    EXPECT_EQ(picker_->quickHueSatView()->size(), QSize(200, 150));
}

TEST_F(ColorPickerTest, dragsMoveHueAndSaturationRelativeToThePressWithHueWrappingAndSaturationClamped) {
    struct Case {
        double hue, sat;
        QPointF move;  // screen offsets: y down
        double wantHue, wantSat;
    };
    const std::vector<Case> cases = {
        {0.0, 0.5, {100, 0}, 0.5, 0.5},     // one popup width is a turn: 100 points is half
        {0.1, 0.5, {-40, 0}, 0.9, 0.5},     // left past 0 wraps to the top
        {0.2, 0.2, {0, -75}, 0.2, 0.7},     // up raises the saturation: half the 150-point height
        {0.2, 0.8, {0, -75}, 0.2, 1.0},     // clamped at 1
        {0.2, 0.3, {0, 150}, 0.2, 0.0},     // clamped at 0
        {0.9, 0.5, {40, 0}, 0.1, 0.5},      // right past 1 wraps to the bottom
        {0.0, 0.5, {-200, 0}, 1.0, 0.5},    // exactly one turn to the left lands on 1, not 0
    };
    for (const Case& c : cases) {
        picker_->setCurrentHue(c.hue, c.sat);
        controller_.calls.clear();
        // Half the way first, then the whole: both moves count from the press. If they added up,
        // the first row would end at 0 + 50 / 200 + 100 / 200 = 0.75 instead of 0.5.
        gesture(picker_, swatchCentre(), {c.move * 0.5, c.move});
        EXPECT_NEAR(picker_->hue(), c.wantHue, 1e-9) << c.hue << " moved " << c.move.x();
        EXPECT_NEAR(picker_->saturation(), c.wantSat, 1e-9) << c.sat << " moved " << c.move.y();
        EXPECT_EQ(controller_.calls, (std::vector<std::string>{"start", "move", "move", "end"}));
        EXPECT_FALSE(picker_->quickEditWindow()->isVisible()) << "released drags hide the quick popup";
        EXPECT_FALSE(picker_->singleClickPending()) << "a drag is no click";
    }
}

TEST_F(ColorPickerTest, commandKeyStateOfTheLastEventGoesWithTheGesture) {
    // The controller notes the key on moves, so the gesture needs one; the second gesture, without
    // the modifier, has to turn the flag off again.
    gesture(picker_, swatchCentre(), {{20, 0}}, false, {}, Qt::ControlModifier);
    EXPECT_TRUE(controller_.command);
    gesture(picker_, swatchCentre(), {{20, 0}});
    EXPECT_FALSE(controller_.command);
}

TEST_F(ColorPickerTest, quickPopupOpensPastFivePointsCentredOnThePointerThenAndStaysUntilRelease) {
    HZXColorPickerPopupWindow* quick = picker_->quickEditWindow();
    const QPointF at = swatchCentre();
    // Starts as true so that a midway callback that failed to run would fail the check too;
    // visibleBeforeRelease starts as false for the same reason.
    bool shownAtFour = true;
    gesture(picker_, at, {{3, 0}, {4, 0}}, false, [&] { shownAtFour = quick->isVisible(); });
    EXPECT_FALSE(shownAtFour);

    QPoint openedAt, afterMore;
    bool visibleBeforeRelease = false;
    const QPoint pointer = picker_->mapToGlobal(at + QPointF(6, 0)).toPoint();
    // Written out instead of using gesture, because the popup's place is read between two moves.
    // It is queued before the press for the same reason as there, and the captured references stay
    // valid since the press returns after the release.
    QTimer::singleShot(0, picker_, [&] {
        sendMouse(picker_, QEvent::MouseMove, at + QPointF(6, 0));
        openedAt = quick->geometry().center();
        sendMouse(picker_, QEvent::MouseMove, at + QPointF(30, -10));
        afterMore = quick->geometry().center();
        visibleBeforeRelease = quick->isVisible();
        sendMouse(picker_, QEvent::MouseButtonRelease, at + QPointF(30, -10));
    });
    sendMouse(picker_, QEvent::MouseButtonPress, at);
    EXPECT_TRUE(visibleBeforeRelease);
    // The 200 by 150 popup is centred on the pointer as it was at the move of 6 points, not at the
    // press, so half its size comes off.
    EXPECT_EQ(quick->pos(), pointer - QPoint(100, 75));
    EXPECT_EQ(afterMore, openedAt) << "once open, the popup stays where it opened";
    EXPECT_FALSE(quick->isVisible());
    EXPECT_FALSE(picker_->fullEditWindow()->isVisible());
}

TEST_F(ColorPickerTest, singleClickOpensTheFullPopupOnlyAfterTheDoubleClickInterval) {
    const QPointF at = swatchCentre();
    QElapsedTimer since;
    // Started before the click, so the measured time covers the whole wait; the extra 1 below
    // allows for millisecond rounding.
    since.start();
    gesture(picker_, at, {});
    // A click still reports a start and an end, with no move between them. The full popup has to
    // wait because a second press could still turn the click into a double click.
    EXPECT_EQ(controller_.calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_TRUE(picker_->singleClickPending());
    EXPECT_FALSE(picker_->fullEditWindow()->isVisible());
    ASSERT_TRUE(waitFor([&] { return picker_->fullEditWindow()->isVisible(); }));
    EXPECT_GE(since.elapsed() + 1, QApplication::doubleClickInterval());
    const QPoint pointer = picker_->mapToGlobal(at).toPoint();
    EXPECT_EQ(picker_->fullEditWindow()->pos(), pointer - QPoint(100, 75));
    EXPECT_EQ(picker_->hue(), 0.0);
    EXPECT_EQ(picker_->saturation(), 1.0);
}

TEST_F(ColorPickerTest, doubleClickRestoresTheDefaultsAndCancelsTheSingleClick) {
    picker_->setDefaultHue(0.3);
    picker_->setDefaultSat(0.6);
    picker_->setCurrentHue(0.8, 0.1);
    const QPointF at = swatchCentre();
    gesture(picker_, at, {});
    EXPECT_TRUE(picker_->singleClickPending());
    // The second press arrives as a double-click event while the first click is still pending. It
    // runs through the same start and end, with the reset between them, and restores 0.3 and 0.6
    // over the 0.8 and 0.1 set above.
    gesture(picker_, at, {}, true);
    EXPECT_FALSE(picker_->singleClickPending());
    EXPECT_EQ(picker_->hue(), 0.3);
    EXPECT_EQ(picker_->saturation(), 0.6);
    EXPECT_EQ(controller_.calls, (std::vector<std::string>{"start", "end", "start", "reset", "end"}));
    EXPECT_FALSE(picker_->fullEditWindow()->isVisible());
}

TEST_F(ColorPickerTest, draggingInTheFullPopupMovesTheBubbleWithThePointerAndAKeyPressBeeps) {
    picker_->setCurrentHue(0.25, 0.5);
    HZXHueSatView* field = picker_->fullHueSatView();
    picker_->fullEditWindow()->showAtPoint(QPoint(400, 400));
    ASSERT_TRUE(waitFor([&] { return picker_->fullEditWindow()->isVisible(); }));
    const QPointF bubble = field->bubbleCentres().front();
    // Hue 0.25 of 200 points is x = 50, and saturation 0.5 of 150 is y = 75.
    EXPECT_EQ(bubble, QPointF(50, 75));
    // The press away from the bubble does not make it jump; the bubble follows the movement.
    gesture(field, QPointF(150, 100), {{20, -30}}, false, [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &key);
    });
    // 20 points of 200 add 0.1 to the hue and 30 of 150 add 0.2 to the saturation. Had the bubble
    // jumped to the press at x = 150, the hue would have ended at 170 / 200 = 0.85.
    EXPECT_NEAR(picker_->hue(), 0.35, 1e-9);
    EXPECT_NEAR(picker_->saturation(), 0.7, 1e-9);
    EXPECT_EQ(field->bubbleCentres().front(), QPointF(70, 45));
    EXPECT_EQ(picker_->quickHueSatView()->hue(), picker_->hue()) << "both fields follow";
    EXPECT_EQ(field->beeps(), 1);
    EXPECT_EQ(controller_.calls, (std::vector<std::string>{"start", "move", "end"}));
}

TEST_F(ColorPickerTest, fullPopupClosesWhenItLosesActivation) {
    picker_->fullEditWindow()->showAtPoint(QPoint(400, 400));
    ASSERT_TRUE(waitFor([&] { return picker_->fullEditWindow()->isVisible(); }));
    // Sent straight to the popup, so the test does not depend on the window system changing the
    // active window.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(picker_->fullEditWindow(), &deactivate);
    EXPECT_FALSE(picker_->fullEditWindow()->isVisible());
}

TEST_F(ColorPickerTest, popupsHideWhenTheApplicationIsDeactivated) {
    picker_->fullEditWindow()->showAtPoint(QPoint(400, 400));
    picker_->quickEditWindow()->showAtPoint(QPoint(700, 400));
    ASSERT_TRUE(waitFor([&] { return picker_->quickEditWindow()->isVisible(); }));
    // What the platform tells the application when another application becomes active.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(picker_->fullEditWindow()->isVisible());
    EXPECT_FALSE(picker_->quickEditWindow()->isVisible());
}

TEST_F(ColorPickerTest, sameValuesRedrawNothingAndParameterValuesAreClamped) {
    picker_->setCurrentHue(0.4, 0.4);
    // Counted after the first call, which may itself redraw; the same pair again must add nothing.
    const int updates = picker_->swatchUpdates();
    picker_->setCurrentHue(0.4, 0.4);
    EXPECT_EQ(picker_->swatchUpdates(), updates);
    // Values set directly are clamped, unlike a drag's hue: 1.7 becomes 1, where wrapping would
    // give 0.7.
    picker_->setHue(1.7);
    picker_->setSaturation(-0.2);
    EXPECT_EQ(picker_->hue(), 1.0);
    EXPECT_EQ(picker_->saturation(), 0.0);
}

TEST_F(ColorPickerTest, hoverGlowsOnlyInTheActiveWindowAndHidingClearsIt) {
    QWidget other;
    other.show();
    // Hover is judged against the active window, so the same enter event is refused here and
    // accepted once the picker's window is active.
    QApplication::setActiveWindow(&other);
    QEnterEvent enter(QPointF(30, 10), QPointF(30, 10), picker_->mapToGlobal(QPointF(30, 10)));
    QApplication::sendEvent(picker_, &enter);
    EXPECT_FALSE(picker_->hovering()) << "another window is active";
    QApplication::setActiveWindow(picker_->window());
    QApplication::sendEvent(picker_, &enter);
    EXPECT_TRUE(picker_->hovering());
    // No leave event is sent; the loss of activation alone ends the hover, and the test sends a
    // fresh enter to bring it back.
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(picker_->hovering()) << "its window no longer active, the glow goes";
    QApplication::setActiveWindow(picker_->window());
    QApplication::sendEvent(picker_, &enter);
    EXPECT_TRUE(picker_->hovering());
    picker_->hide();
    EXPECT_FALSE(picker_->hovering());
}

TEST(HueSatField, imageHasHueAlongXAndSaturationUpwardsAtFullValue) {
    const QImage& image = HZXHueSatView::fieldImage();
    ASSERT_EQ(image.size(), QSize(200, 200));
    struct Case {
        int x, yUp;
    };
    for (Case c : std::vector<Case>{{0, 0}, {0, 199}, {100, 100}, {50, 150}, {199, 20}, {133, 199}}) {
        // Image rows count from the top, so the height is turned over: yUp 0 is row 199. Dividing
        // by 200 leaves the last column at hue 0.995, not at a second pure red.
        const QColor pixel = image.pixelColor(c.x, 199 - c.yUp);
        const QColor want = QColor::fromHsvF(float(c.x / 200.0), float(c.yUp / 200.0), 1.0f);
        EXPECT_NEAR(pixel.red(), want.red(), 1) << c.x << "," << c.yUp;
        EXPECT_NEAR(pixel.green(), want.green(), 1) << c.x << "," << c.yUp;
        EXPECT_NEAR(pixel.blue(), want.blue(), 1) << c.x << "," << c.yUp;
    }
    EXPECT_EQ(image.pixelColor(0, 199), QColor(255, 255, 255)) << "no saturation at the bottom";
    EXPECT_EQ(&HZXHueSatView::fieldImage(), &image) << "drawn once";
}

TEST(HueSatField, bubbleIsDrawnAgainAcrossTheEdgeTheHueWrapsOver) {
    HZXHueSatView field;
    field.resize(200, 150);
    struct Case {
        double hue;
        std::vector<double> xs;
    };
    for (const Case& c : std::vector<Case>{{0.99, {198, -2}}, {0.02, {4, 204}}, {0.5, {100}}}) {
        field.setCurrentHue(c.hue, 1.0);
        std::vector<double> xs;
        for (QPointF p : field.bubbleCentres()) {
            xs.push_back(p.x());
            EXPECT_NEAR(p.y(), 0, 1e-9) << "full saturation is the top edge";
        }
        // Ends the test if the counts differ, since the loop below indexes both lists. The order
        // counts too: the bubble's own place comes first, then the copy one width of 200 away, as
        // in 198 and -2.
        ASSERT_EQ(xs.size(), c.xs.size()) << c.hue;
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.hue;
    }
    field.setCurrentHue(0.5, 0.5);
    QImage shot(200, 150, QImage::Format_ARGB32);
    field.render(&shot);
    // The bubble at (100, 75) is filled with its own colour over the field of the same colour.
    EXPECT_EQ(shot.pixel(100, 75), field.currentColor().rgb());
    // Its rim, 6.5 above the centre, is black at 0.6 over the field.
    field.setCurrentHue(0.0, 0.0);
    // The bubble now sits at the bottom edge, so this second picture shows the bare field at the
    // pixel where the first one has the rim.
    QImage under(200, 150, QImage::Format_ARGB32);
    field.render(&under);
    // The one-point line covers most of that pixel: it darkens the field by 0.6 times that cover.
    const QColor rim = shot.pixelColor(100, 68), ground = under.pixelColor(100, 68);
    // Each pair is the drawn channel and the bare one; inside the loop, field means that number
    // and not the view.
    for (const auto& [drawn, field] : {std::pair{rim.red(), ground.red()}, std::pair{rim.green(), ground.green()},
                                       std::pair{rim.blue(), ground.blue()}}) {
        // A channel this bright keeps the ratio below meaningful: red is the lowest here, around
        // 115, and full cover at alpha 0.6 would leave 46 of it, a darkening of 0.6.
        ASSERT_GT(field, 100);
        const double darkening = 1.0 - double(drawn) / field;
        EXPECT_GT(darkening, 0.6 * 0.75) << "a rim of alpha 0.6";
        EXPECT_LT(darkening, 0.6 * 1.03) << "a rim of alpha 0.6, not darker";
    }
}

class ColorPickerAdapterTest : public ::testing::Test {
protected:
    std::shared_ptr<HZXParamScalarSnapshots> makeKnob(const QString& name, double value) {
        auto param = HZXParam::paramWithName<HZXParamScalarSnapshots>(name, rack.module);
        // The limits and the default are set before the model object is attached, and the value
        // before registering with the core, where the test below reads it back.
        auto options = param->viewOptions();
        options->minValue = 0.0;
        options->maxValue = 1.0;
        options->defaultValue = 0.0;
        param->attachNewModelObject();
        hzx_model_access::setValue(*hzx_model_access::as<HZXModelParamScalar>(param->modelObject()), value);
        rack.registerWithCore(param);
        return param;
    }
    RackHarness rack;
};

TEST_F(ColorPickerAdapterTest, oneDragIsOneColorStepAndPresentedValuesMoveThePicker) {
    auto hue = makeKnob("hue", 0.2);
    auto sat = makeKnob("saturation", 0.4);
    QWidget window;
    window.resize(200, 200);
    auto* picker = QRVNSetupView::create<HZXColorPicker>(&window);
    picker->setGeometry(10, 10, 60, 60);
    window.show();
    // Creating the adapter makes it the picker's controller and gives the picker the knobs'
    // present values.
    auto* adapter = new HZXColorPickerParamAdapter(picker, hue, sat);
    EXPECT_EQ(picker->controller(), adapter);
    EXPECT_DOUBLE_EQ(picker->hue(), 0.2);
    EXPECT_DOUBLE_EQ(picker->saturation(), 0.4);

    // Without the pair a gesture changes only the picker.
    gesture(picker, picker->swatchRect().center(), {{20, 0}});
    rack.frame();
    // The picker has moved to hue 0.3 by now, 0.2 + 20 / 200, but the core still holds 0.2.
    EXPECT_DOUBLE_EQ(rack.coreValue(hue->entityId()), 0.2);

    std::shared_ptr<HZXParamHueSat> pair;
    // The pair is built on the render queue; the call is synchronous, so pair is set when it
    // returns.
    rack.render->dispatchSyncToQueue([&] { pair = std::make_shared<HZXParamHueSat>(*hue, *sat, rack.core); });
    adapter->setHueSatParam(pair);
    // Brings back 0.2 and 0.4 after the first gesture, so the last move ends at 0.2 + 40 / 200 =
    // 0.4 and 0.4 + 30 / 150 = 0.6.
    picker->setCurrentHue(0.2, 0.4);
    gesture(picker, picker->swatchRect().center(), {{20, 0}, {40, -30}});
    rack.frame();
    EXPECT_NEAR(rack.coreValue(hue->entityId()), 0.4, 1e-9);
    EXPECT_NEAR(rack.coreValue(sat->entityId()), 0.6, 1e-9);
    EXPECT_EQ(rack.undo().undoCount(), 1);
    EXPECT_EQ(rack.undo().undoActionName(), "Edit Color");

    // No gesture here: the change comes from the parameters, and the picker follows through the
    // adapter.
    hue->setValueImmediatelyDuringCreateInitPatch(0.75);
    sat->setValueImmediatelyDuringCreateInitPatch(0.25);
    EXPECT_DOUBLE_EQ(picker->hue(), 0.75);
    EXPECT_DOUBLE_EQ(picker->saturation(), 0.25);
    // Cleaned up on the queue it was built on, while the rack is still there.
    rack.render->dispatchSyncToQueue([&] { pair->cleanUp(); });
}

}  // namespace
