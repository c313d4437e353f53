// Window chrome and the stack view driven by real Qt mouse events: the stack's layout passes, the title
// bar's title, buttons and window drag, the window buttons' shared hover and their actions, and the
// scroll view's bars fading on a hand-moved clock.

#include "foundation/views/QRVNLinearLayoutView.h"
#include "foundation/views/QRVNScrollView.h"
#include "foundation/views/QRVNTitleBarView.h"
#include "foundation/views/QRVNWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Upper limit for the qWaitFor calls below. They return as soon as their condition holds, so the
// full 30 seconds pass only when a test is about to fail.
constexpr int kDeadlineMs = 30000;

// The tick count sits behind a shared pointer, so a clock handed out earlier sees every later
// advance, and its callback stays valid even after this struct is gone.
struct ManualTicks {
    std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1'000'000'000);
    std::shared_ptr<QRVNClock> clock() const {
        // A local copy lets the lambda capture the shared pointer by value instead of `this`.
        auto ticks = now;
        return std::make_shared<QRVNClock>([ticks] { return *ticks; }, 1.0);
    }
    // One second is 1e9 ticks. Rounding rather than truncating keeps sums exact: 1.4 s and then
    // 0.1 s add 1,400,000,000 and 100,000,000 ticks, which lands precisely on a limit of 1.5 s.
    void advanceSeconds(double seconds) { *now += static_cast<std::uint64_t>(std::llround(seconds * 1e9)); }
};

// The widget has no parent yet, so the caller has to put it into a stack or delete it.
QWidget* fixedHeight(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

} // namespace

// ---- Stack view -------------------------------------------------------------------------------------

class Stack : public ::testing::Test {
protected:
    void SetUp() override {
        stack = QRVNSetupView::create<QRVNLinearLayoutView>(&window);
        // The expected geometry in the tests starts from this width: with 5 of padding on each
        // side, children are 190 wide.
        stack->setGeometry(0, 0, 200, 300);
        window.resize(300, 400);
        window.show();
    }
    QWidget window;
    QRVNLinearLayoutView* stack = nullptr;
};

TEST_F(Stack, paddingAndSpacingPlaceChildrenAndSetTheLeastHeight) {
    // The first and third values pad vertically and the second and fourth horizontally, as the
    // child positions below show.
    stack->setPadding({10, 5, 10, 5});
    stack->setSpacing(4);
    QWidget* a = fixedHeight(20);
    QWidget* b = fixedHeight(30);
    stack->addView(a);
    stack->addView(b);
    EXPECT_TRUE(stack->needsLayout()) << "changes wait for a layout pass";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stack->needsLayout(); }, kDeadlineMs)) << "the pass runs from the event loop";
    EXPECT_EQ(a->geometry(), QRect(5, 10, 190, 20));
    // The second child starts at 10 of padding + 20 for the first child + 4 of spacing = 34.
    EXPECT_EQ(b->geometry(), QRect(5, 34, 190, 30));
    // 10 + 20 + 4 + 30 + 10 = 74: both paddings, both children and the one gap between them.
    EXPECT_EQ(stack->minimumHeight(), 74);
    stack->resize(200, 40);
    EXPECT_EQ(stack->height(), 74) << "the stack is never shorter than its children";
    // The width is checked with no wait in between, so the resize itself has to lay out the
    // children; a pass left to the event loop would come too late. 120 - 5 - 5 = 110.
    stack->resize(120, 300);
    EXPECT_EQ(a->width(), 110) << "children follow the stack's width";
}

TEST_F(Stack, addAtIndexRemoveAndNone) {
    QWidget* a = fixedHeight(10);
    QWidget* b = fixedHeight(10);
    QWidget* c = fixedHeight(10);
    stack->addView(a);
    stack->addView(b);
    stack->addView(c, 99);
    EXPECT_EQ(stack->childViews(), (QList<QWidget*>{a, b, c})) << "an index past the end appends";
    QWidget* first = fixedHeight(5);
    stack->addView(first, 0);
    EXPECT_EQ(stack->childViews().first(), first);
    stack->addView(nullptr);
    EXPECT_EQ(stack->childViews().size(), 4) << "adding none does nothing";
    QWidget stranger;
    stack->removeView(&stranger);
    stack->removeView(nullptr);
    EXPECT_EQ(stack->childViews().size(), 4) << "removing a view that is not a child does nothing";
    stack->removeView(b);
    // A removed view comes back without a parent, so the test owns it again and deletes it below.
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(stack->childViews(), (QList<QWidget*>{first, a, c}));
    delete b;
    // Runs the pending pass now instead of waiting for the event loop, so the positions can be
    // checked on the next line.
    stack->layoutIfNeeded();
    // No padding or spacing is set in this test, so heights simply add up: `first` takes 0 to 5,
    // `a` 5 to 15, and `c` follows at 15.
    EXPECT_EQ(a->y(), 5);
    EXPECT_EQ(c->y(), 15);
    delete a;   // deleted elsewhere: it leaves the stack
    stack->layoutIfNeeded();
    EXPECT_EQ(stack->childViews(), (QList<QWidget*>{first, c}));
    // With `a` gone, `c` moves up from 15 to directly below `first`.
    EXPECT_EQ(c->y(), 5);
    stack->removeAllViews();
    EXPECT_TRUE(stack->childViews().isEmpty());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    // Removing all views released these two as well, so nothing else would delete them.
    delete first;
    delete c;
    stack->layoutIfNeeded();
    // The least height must shrink again when the children go, not keep its largest value.
    EXPECT_EQ(stack->minimumHeight(), 0);
}

TEST_F(Stack, childWithAGrowingSizeHintIsLaidOutAgain) {
    auto* label = new QLabel("one line");
    QWidget* below = fixedHeight(10);
    stack->addView(label);
    stack->addView(below);
    stack->layoutIfNeeded();
    const int before = below->y();
    EXPECT_EQ(before, label->sizeHint().height());
    // Only the label is touched. The stack has to learn of the new size hint through the event
    // loop, so the test waits instead of calling layoutIfNeeded.
    label->setText("one line\nand another\nand a third");
    ASSERT_TRUE(QTest::qWaitFor([&] { return below->y() > before; }, kDeadlineMs));
    EXPECT_EQ(below->y(), label->sizeHint().height());
}

// ---- Title bar ----------------------------------------------------------------------------------------

class TitleBar : public ::testing::Test {
protected:
    void SetUp() override {
        window = QRVNSetupView::create<QRVNWindow>();
        // Without a frame, the window's position and size are not mixed up with decorations drawn
        // by the system.
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->setGeometry(100, 100, 600, 200);
        bar = QRVNSetupView::create<QRVNTitleBarView>(window.data());
        // The bar spans the whole window, so its centre is at x = 300 and y = 11, the numbers the
        // tests below use.
        bar->setGeometry(0, 0, 600, 22);
        window->show();
        // The mouse tests need a window that is really on screen. A failed assertion here makes
        // gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    }
    // The QPointer is null if the window was already destroyed, and deleting null does nothing.
    void TearDown() override { delete window.data(); }
    QRVNTrafficLightView* lights() const { return bar->trafficLightView(); }

    QPointer<QRVNWindow> window;
    QRVNTitleBarView* bar = nullptr;
};

TEST_F(TitleBar, longTitleIsTruncatedInTheMiddleAndCentred) {
    // 6 + 8 x 21 + 3 = 177 characters, far too wide for the 400 pixels the field may take.
    const QString longTitle = "Begin " + QString("very long patch name ").repeated(8) + "End";
    bar->setTitle(longTitle);
    QRVNTitleBarViewTextField* field = bar->textField();
    EXPECT_LE(field->width(), 400) << "at most the bar's width less 200";
    EXPECT_EQ(field->x() + field->width() / 2, 300) << "centred on the bar whatever the buttons";
    // The tolerance of 1 allows for the half pixel that an odd field height leaves when centred in
    // 22.
    EXPECT_NEAR(field->y() + field->height() / 2.0, 11, 1);
    const QString shown = field->displayedText();
    EXPECT_TRUE(shown.startsWith("Begin")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("End")) << shown.toStdString();
    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << "truncated in the middle";

    bar->setTitle(QString("Rack"));
    EXPECT_EQ(field->width(), field->sizeHint().width()) << "a short title keeps its own width";
    EXPECT_EQ(field->displayedText(), "Rack");
    EXPECT_NEAR(field->x() + field->width() / 2.0, 300, 1);
    bar->setTitle(std::nullopt);
    EXPECT_EQ(bar->title(), std::nullopt);
    EXPECT_EQ(field->stringValue(), "Rack") << "none keeps the text shown before";
}

TEST_F(TitleBar, buttonsSitAtTheLeftAndRebuildWhenAFlagChanges) {
    EXPECT_EQ(lights()->geometry(), QRect(0, 0, 70, 22));
    EXPECT_EQ(lights()->buttonLeftPadding(), 7);
    EXPECT_EQ(lights()->buttonSpacing(), 6);
    EXPECT_EQ(lights()->closeButton()->x(), 7);
    // QRect::right() is the last column inside the button, so + 1 gives the first column after it,
    // and the spacing of 6 is added to that.
    EXPECT_EQ(lights()->minButton()->x(), lights()->closeButton()->geometry().right() + 1 + 6);
    EXPECT_EQ(lights()->zoomButton()->x(), lights()->minButton()->geometry().right() + 1 + 6);
    // A braced list in a range-for needs one element type, hence the casts to QWidget.
    for (QWidget* b : {static_cast<QWidget*>(lights()->closeButton()), static_cast<QWidget*>(lights()->minButton()),
                       static_cast<QWidget*>(lights()->zoomButton())})
        EXPECT_EQ(b->y() + b->height() / 2, 11) << "centred vertically";

    // Each QPointer turns null when its button is destroyed, so the test can see the rebuild
    // without touching a dead button.
    QPointer<QRVNWindowButton> oldClose = lights()->closeButton(), oldMin = lights()->minButton(), oldZoom = lights()->zoomButton();
    bar->setZoomEnabled(false);
    // No events are processed since the flag changed, so the old buttons have to be deleted at
    // once; deleteLater would leave them alive here.
    EXPECT_TRUE(!oldClose && !oldMin && !oldZoom) << "all three buttons are rebuilt";
    EXPECT_TRUE(lights()->closeButton()->isEnabled());
    EXPECT_TRUE(lights()->minButton()->isEnabled());
    EXPECT_FALSE(lights()->zoomButton()->isEnabled());
    // 7 + 14 + 6 + 14 + 6 = 47 with buttons 14 wide: the rebuilt buttons keep the old places.
    EXPECT_EQ(lights()->zoomButton()->x(), 47);
    QPointer<QRVNWindowButton> kept = lights()->closeButton();
    bar->setZoomEnabled(false);
    EXPECT_TRUE(kept) << "an unchanged flag rebuilds nothing";
}

TEST_F(TitleBar, pressingTheBarDragsTheWindow) {
    bar->setTitle(QString("Remote Control"));
    const QPoint start = window->pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 10));   // on the title: it lets the press through
    if (bar->lastPressUsedSystemMove()) {
        // Releases the button before skipping, so that no press is left open for the tests that
        // follow.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(300, 10));
        GTEST_SKIP() << "the windowing system moves the window itself here";
    }
    QTest::mouseMove(bar, QPoint(320, 25));
    // The window moves by the pointer's path since the press: 320 - 300 = 20 across and 25 - 10 =
    // 15 down.
    EXPECT_EQ(window->pos(), start + QPoint(20, 15));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(320, 25));
    const QPoint after = window->pos();
    QTest::mouseMove(bar, QPoint(10, 10));
    EXPECT_EQ(window->pos(), after) << "the drag ends with the release";
}

TEST_F(TitleBar, hoverShowsAllThreeSymbolsAndMinimisingClearsIt) {
    // Parks the pointer over the empty part of the window, well below the 22 high bar, so the test
    // starts without hover wherever the pointer was before.
    QTest::mouseMove(window.data(), QPoint(300, 100));
    ASSERT_FALSE(lights()->hovering());
    QTest::mouseMove(lights()->minButton(), QPoint(7, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lights()->hovering(); }, kDeadlineMs)) << "entering a button enters the group";
    EXPECT_TRUE(lights()->closeButton()->showsSymbol());
    EXPECT_TRUE(lights()->minButton()->showsSymbol());
    EXPECT_TRUE(lights()->zoomButton()->showsSymbol());
    // x = 66 is past the zoom button, which ends at 47 + 14 = 61, but still inside the group's
    // width of 70.
    QTest::mouseMove(lights(), QPoint(66, 3));   // between the buttons, still over the group
    EXPECT_TRUE(lights()->hovering());
    QTest::mouseMove(window.data(), QPoint(300, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lights()->hovering(); }, kDeadlineMs));
    EXPECT_FALSE(lights()->zoomButton()->showsSymbol());

    QTest::mouseMove(lights()->closeButton(), QPoint(7, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lights()->hovering(); }, kDeadlineMs));
    // The flag change replaces all three buttons under a resting pointer. No new mouse move is
    // sent, so the new close button has to take its symbol from the group's hover.
    bar->setMinEnabled(false);
    EXPECT_FALSE(lights()->minButton()->showsSymbol()) << "a disabled button shows no symbol";
    EXPECT_TRUE(lights()->closeButton()->showsSymbol());
    window->showMinimized();
    // Checked without a wait or a mouse move: the group has to drop its hover as the window is
    // minimised.
    EXPECT_FALSE(lights()->hovering()) << "the pointer is no longer over a minimised window's buttons";
}

TEST_F(TitleBar, buttonsActOnTheirWindow) {
    QTest::mouseClick(lights()->zoomButton(), Qt::LeftButton, {}, QPoint(7, 7));
    // Window state changes may pass through the windowing system, so the test waits for them
    // instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, kDeadlineMs));
    QTest::mouseClick(lights()->zoomButton(), Qt::LeftButton, {}, QPoint(7, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isMaximized(); }, kDeadlineMs)) << "zoom again restores";
    QTest::mouseClick(lights()->minButton(), Qt::LeftButton, {}, QPoint(7, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, kDeadlineMs));
    window->showNormal();
    // The window has to be back on screen before the next click can reach a button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QTest::mouseClick(lights()->closeButton(), Qt::LeftButton, {}, QPoint(7, 7));
    // Closing only hides the window; the same object is shown again below.
    EXPECT_FALSE(window->isVisible());
    bar->setCloseEnabled(false);
    window->show();
    // The button is fetched again because changing the flag has replaced it.
    QTest::mouseClick(lights()->closeButton(), Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_TRUE(window->isVisible()) << "a disabled close button does nothing";
}

// ---- Scroll view --------------------------------------------------------------------------------------

class Scrolling : public ::testing::Test {
protected:
    void SetUp() override {
        view = new QRVNScrollView(&window);
        // The clock is swapped before anything scrolls, so fade times are measured on the
        // hand-moved ticks from the start and real time spent waiting does not count.
        view->setClock(ticks.clock());
        view->setGeometry(0, 0, 200, 100);
        auto* content = new QWidget;
        // Larger than the 200 x 100 view in both directions, so both bars have a range of 200: 400
        // - 200 across and 300 - 100 down.
        content->resize(400, 300);
        view->setWidget(content);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QRVNScroller* bar() const { return view->verticalScroller(); }
    // The fade timer's wake-up, as if the clock's time had come.
    void advance(double seconds) {
        // The clock has to move before the timers are asked, or they would still judge by the old
        // time. Each bar has its own timer, so both are asked.
        ticks.advanceSeconds(seconds);
        bar()->timer().fireIfDue();
        view->horizontalScroller()->timer().fireIfDue();
    }
    ManualTicks ticks;
    QWidget window;
    QRVNScrollView* view = nullptr;
};

TEST_F(Scrolling, contentRunsUnderTheBarsWhichFloatOverIt) {
    EXPECT_EQ(view->viewport()->geometry(), view->rect());
    // The bars are 15 thick and leave the corner where they meet free: 200 - 15 = 185 and 100 - 15
    // = 85.
    EXPECT_EQ(bar()->geometry(), QRect(185, 0, 15, 85));
    EXPECT_EQ(view->horizontalScroller()->geometry(), QRect(0, 85, 185, 15));
    EXPECT_TRUE(bar()->isVisible());
    view->widget()->resize(200, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar()->isVisible(); }, kDeadlineMs)) << "nothing to scroll: no bar";
    EXPECT_FALSE(view->horizontalScroller()->isVisible());
}

TEST_F(Scrolling, barsAreHiddenUntilScrolledThenFadeAfterOneAndAHalfSeconds) {
    // This is separate from the widget's visibility: the bar counts as visible right after
    // creation, as the test above checks, yet draws no knob.
    EXPECT_TRUE(bar()->disappear()) << "hidden after creation";
    EXPECT_EQ(bar()->drawnKnobRect(), std::nullopt);
    view->verticalScrollBar()->setValue(50);
    EXPECT_EQ(bar()->value(), 50) << "the bar follows the area";
    EXPECT_FALSE(bar()->disappear());
    EXPECT_EQ(bar()->knobColor(), bar()->scrollerColorFaded());
    advance(1.4);
    EXPECT_FALSE(bar()->disappear());
    view->verticalScrollBar()->setValue(60);   // scrolling again starts the time over
    advance(1.4);
    EXPECT_FALSE(bar()->disappear());
    // 1.4 + 0.1 = 1.5 s since the second scroll. Measured from the first one, the bar would have
    // gone during the advance before this.
    advance(0.1);
    EXPECT_TRUE(bar()->disappear());
    EXPECT_TRUE(view->horizontalScroller()->disappear()) << "the other bar never scrolled";
}

TEST_F(Scrolling, pointerOverTheBarShowsItFullUntilItLeaves) {
    // Starts over the content, so that the next move really enters the bar.
    QTest::mouseMove(view->viewport(), QPoint(50, 50));
    QTest::mouseMove(bar(), QPoint(7, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->hovering(); }, kDeadlineMs));
    EXPECT_FALSE(bar()->disappear());
    EXPECT_EQ(bar()->knobColor(), bar()->scrollerColor());
    EXPECT_FALSE(bar()->timer().isActive()) << "no timer while the pointer is over the bar";
    advance(10);
    EXPECT_FALSE(bar()->disappear());
    QTest::mouseMove(view->viewport(), QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar()->hovering(); }, kDeadlineMs));
    EXPECT_FALSE(bar()->disappear());
    EXPECT_EQ(bar()->knobColor(), bar()->scrollerColorFaded());
    // Leaving starts a full 1.5 s, whatever time passed during the hover: 1.49 is still too early,
    // and 0.01 more reaches it.
    advance(1.49);
    EXPECT_FALSE(bar()->disappear());
    advance(0.01);
    EXPECT_TRUE(bar()->disappear());
}

TEST_F(Scrolling, draggingTheKnobScrollsAndAPressBesideItPages) {
    const QRectF knob = *bar()->knobRect();
    EXPECT_EQ(knob.top(), 0);
    // 100 of 300 rows are visible, so the knob takes a third of the 85 high track, about 28.
    EXPECT_NEAR(knob.height(), 85.0 * 100 / 300, 1) << "the knob shows the visible share";
    QTest::mousePress(bar(), Qt::LeftButton, {}, QPoint(7, 10));
    // The press at y = 10 is on the knob. Half of the free track of about 57 is about 28 pixels,
    // which should scroll half of the range of 200. One pixel is worth about 3.5 steps, so
    // rounding to whole pixels can miss by nearly 2.
    QTest::mouseMove(bar(), QPoint(7, 10 + static_cast<int>(std::lround((85 - knob.height()) / 2))));
    EXPECT_NEAR(view->verticalScrollBar()->value(), 100, 2) << "half the free track is half the range";
    QTest::mouseRelease(bar(), Qt::LeftButton, {}, QPoint(7, 40));
    // Brings the knob back to the top, so that the press at y = 80 is below it.
    view->verticalScrollBar()->setValue(0);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(7, 80));
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->pageStep()) << "a press below the knob pages down";
}

TEST_F(Scrolling, colourInsetsAndCornerRadius) {
    const QColor before = bar()->scrollerColor();
    EXPECT_EQ(before, QColor::fromRgbF(1, 1, 1, 0.5));
    EXPECT_NEAR(bar()->scrollerColorFaded().alphaF(), 0.2, 0.01);
    view->setScrollerColor(QColor());
    EXPECT_EQ(bar()->scrollerColor(), before) << "none leaves the old colours";
    view->setScrollerColor(QColor(255, 0, 0));
    EXPECT_EQ(view->scrollerColor(), QColor(255, 0, 0));
    EXPECT_EQ(view->horizontalScroller()->scrollerColor(), QColor(255, 0, 0));
    // Fading takes 0.3 off the alpha rather than scaling it: 0.5 became 0.2 above, and 1.0 becomes
    // 0.7 here, where a factor of 0.4 would give 0.4.
    EXPECT_NEAR(bar()->scrollerColorFaded().alphaF(), 0.7, 0.01);
    EXPECT_EQ(bar()->scrollerColorFaded().red(), 255);
    EXPECT_EQ(bar()->scrollerInsets(), (QRVNEdgeInsets{1, 4, 1, 3}));
    EXPECT_EQ(bar()->cornerRadius(), 4);
    view->verticalScrollBar()->setValue(0);
    // A hidden bar has no drawn knob, and only a real change of value shows it. Going from 0 to 1
    // makes sure there is one.
    view->verticalScrollBar()->setValue(1);
    const QRectF knob = *bar()->knobRect();
    // The insets run top, left, bottom, right: the knob moves in by 4 and 1, and loses 4 + 3 = 7
    // of its width and 1 + 1 = 2 of its height.
    EXPECT_EQ(*bar()->drawnKnobRect(), QRectF(knob.x() + 4, knob.y() + 1, knob.width() - 7, knob.height() - 2));
    EXPECT_EQ(QRVNScroller::scrollerWidth(), 15);
}

int main(int argc, char** argv) {
    // Widgets need the application object to exist first. It also takes Qt's own options out of
    // argc and argv before gtest reads them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result becomes the exit code, non-zero if a test failed.
    return RUN_ALL_TESTS();
}
