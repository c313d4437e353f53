// Buttons driven by real Qt mouse events: states and clicks, delegates and actions, toggles, images,
// titles and layout, themes, the popup-menu button and the segmented and choice buttons with their binding.
#include "foundation/bindings/WQObservable.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNChoiceButton.h"
#include "widgets/button/QRVNPopupMenuButton.h"
#include "widgets/button/QRVNSegmentedButton.h"
#include "widgets/button/QRVNToggleButton.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Receives button actions; records what it saw.
class Receiver : public QObject {
    Q_OBJECT
public:
    // May point to a delegate's log, so that actions and delegate calls land in one list and their
    // order can be compared. It is not owned, and null means that only the calls are counted.
    std::vector<std::string>* log = nullptr;
    std::vector<bool> selectedSeen;
    int calls = 0;
    // Q_INVOKABLE makes the method reachable by name through Qt's meta-object system, which is how
    // the string "pressed" given to setAction can lead here.
    Q_INVOKABLE void pressed(QObject* sender) {
        ++calls;
        if (log)
            log->push_back("action");
        // Takes down the selected flag as it is while the action runs, so a test can tell whether
        // a toggle flipped before or after. A sender of another type adds to the call count alone.
        if (auto* b = dynamic_cast<QRVNButtonSimple*>(sender))
            selectedSeen.push_back(b->selected());
    }
};

// A widget along the responder chain that answers the action.
class ActionHost : public QWidget {
    Q_OBJECT
public:
    // Counts actions that reached this widget through the parents of a button without a target.
    int calls = 0;
    Q_INVOKABLE void pressed(QObject*) { ++calls; }
};

namespace {

// Delegate that writes clicks and releases as words. Other mouse events are left out, so a press
// or a move does not clutter the expected order.
class Recorder : public QRVNButtonDelegate {
public:
    void buttonClicked(QRVNButtonSimple*) override { log.push_back("clicked"); }
    void buttonReceivedMouseEvent(QRVNButtonSimple*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease)
            log.push_back("up");
    }
    std::vector<std::string> log;
};

// Provides one shown window to put buttons in and helpers that send them events. Widgets handed to
// place() become children of that window and are deleted with it, so tests delete a button
// themselves only when its removal matters.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        window.show();
    }
    template <class T>
    T* place(T* widget, QRect geometry) {
        // setParent hides a widget, so show() has to follow it.
        widget->setParent(&window);
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }
    // Sends the enter event straight to the widget instead of moving the real pointer, so the
    // result does not depend on where the pointer happens to be.
    static void enter(QWidget* w) {
        QApplication::setActiveWindow(w->window());  // hover looks only in the active window
        // The event needs the same point three times: in the widget, in its window and on the
        // screen.
        QEnterEvent e(QPointF(1, 1), w->mapTo(w->window(), QPointF(1, 1)), w->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(w, &e);
    }
    // The counterpart of enter(). It does not change which window is active.
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    // A full press and release at the same point. The default of 5, 5 lies inside the buttons that
    // these tests click.
    static void click(QWidget* w, QPoint at = QPoint(5, 5)) {
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }
    QWidget window;
};

// Samples the middle pixel. For the 8 by 8 mask that is 4, 4, inside the painted square; for a 4
// by 4 image it is 2, 2.
QColor centreOf(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// A red 4 by 4 square in the middle of a transparent 8 by 8 image. The red shows whether a tint
// really replaced the colour, and the clear border shows whether transparency survived.
QImage squareMask() {
    QImage mask(8, 8, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.fillRect(2, 2, 4, 4, Qt::red);
    return mask;
}

} // namespace

using Simple = Fixture;

// Parts of the button are made on demand: the content view is there from the start, while the text
// field and the image view stay null until there is something to show.
TEST_F(Simple, newButtonHasTheBaseThemeAnEmptyTitleAndNoSubviews) {
    auto* b = QRVNButtonSimple::button();
    ASSERT_TRUE(b->theme());
    EXPECT_TRUE(b->theme()->drawsBackground);
    EXPECT_EQ(b->theme()->backgroundColor, QRVNButtonTheme::grey(0.5));
    EXPECT_EQ(b->title(), QString(""));
    EXPECT_EQ(b->textField(), nullptr);
    EXPECT_EQ(b->imageView(), nullptr);
    EXPECT_NE(b->contentView(), nullptr);
    // The button was not placed in the window, so the test owns it.
    delete b;
}

// Uses the constructor instead of the button() factory. The first setTitle has to find the content
// view ready, or the new text field would have no parent and would be a window.
TEST_F(Simple, buttonConstructedDirectlyBuildsItselfBeforeItsFirstTitle) {
    QRVNButtonSimple direct;
    direct.setTitle(QString("Direct"));
    ASSERT_NE(direct.textField(), nullptr);
    EXPECT_EQ(direct.textField()->parentWidget(), direct.contentView()) << "the title must not become a window of its own";
    EXPECT_TRUE(direct.isSetUp());
}

// The same path as the state machine test, but with coordinates: the button is 80 by 30, so 200, 5
// is outside and 6, 6 is inside. Here the widget itself decides what counts as inside.
TEST_F(Simple, pressDragOutAndBackReleaseInsideClicksOnceInRealEvents) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    Receiver receiver;
    b->setTarget(&receiver);
    b->setAction("pressed");
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->state(), QRVNButtonStateActive);
    QTest::mouseMove(b, QPoint(200, 5));
    EXPECT_EQ(b->state(), QRVNButtonStateNormal);
    QTest::mouseMove(b, QPoint(6, 6));
    EXPECT_EQ(b->state(), QRVNButtonStateActive);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(b->state(), QRVNButtonStateHover);
    // A second press on the same button, so this also shows that the first one left nothing
    // behind.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(300, 5));
    EXPECT_EQ(receiver.calls, 1) << "a release outside is no click";
    EXPECT_EQ(b->state(), QRVNButtonStateNormal);
    EXPECT_FALSE(b->isDragging());
}

// One release yields "up" twice, once before the click and once after the action. A delegate that
// acts on each release event must expect both.
TEST_F(Simple, clickReportsUpClickedActionThenUpAgain) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    Recorder delegate;
    Receiver receiver;
    // Both recorders write into the delegate's list, which is what makes the order between
    // "clicked" and "action" visible.
    receiver.log = &delegate.log;
    b->setDelegate(&delegate);
    b->setTarget(&receiver);
    b->setAction("pressed");
    click(b);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"up", "clicked", "action", "up"}));
}

// The button gets an action but no target. The click looks through its ancestors for one that can
// perform "pressed" and finds the direct parent.
TEST_F(Simple, actionWithoutTargetTravelsUpTheParents) {
    auto* host = place(new ActionHost, QRect(0, 0, 200, 100));
    auto* b = QRVNButtonSimple::button();
    b->setParent(host);
    b->setGeometry(10, 10, 80, 30);
    b->show();
    b->setAction("pressed");
    click(b);
    EXPECT_EQ(host->calls, 1) << "with no target the first ancestor that has the action performs it";
    b->setAction("nobodyHasThis");
    click(b);   // nobody along the chain has it: nothing happens
    EXPECT_EQ(host->calls, 1);
}

// The widget follows the state machine's rule: a press begun while enabled runs to its click. The
// later full click starts while disabled and changes nothing.
TEST_F(Simple, disabledDuringPressStillClicks) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    Receiver receiver;
    b->setTarget(&receiver);
    b->setAction("pressed");
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    b->setDisabled(true);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(receiver.calls, 1);
    click(b);
    EXPECT_EQ(receiver.calls, 1) << "a disabled button that was not pressed ignores the release";
}

// A button that is hidden or loses its parent may never get the release event. The press must end
// by itself, or the button would come back still active and dragging.
TEST_F(Simple, hidingOrRemovingAPressedButtonEndsThePress) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    b->hide();
    EXPECT_EQ(b->state(), QRVNButtonStateNormal);
    EXPECT_FALSE(b->isDragging());
    b->show();
    // Called directly with no event, which starts a press without involving the mouse handling of
    // the test library.
    b->mouseDown(nullptr);
    ASSERT_TRUE(b->isDragging());
    b->setParent(nullptr);
    EXPECT_FALSE(b->isDragging());
    // After setParent(nullptr) the window no longer owns the button.
    delete b;
}

// Checks two ways in: performKeyEquivalent, which answers true when the press takes the key, and a
// QShortcut elsewhere in the window, which must not fire while the button is held.
TEST_F(Simple, shortcutDuringAPressIsSwallowed) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(b->performKeyEquivalent(&key)) << "without a press the shortcut goes on";
    b->mouseDown(nullptr);
    EXPECT_TRUE(b->performKeyEquivalent(&key));
    int fired = 0;
    QShortcut shortcut(QKeySequence("Ctrl+S"), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    // The event is sent straight to the shortcut, so neither keyboard focus nor window activation
    // decides whether it fires.
    QShortcutEvent trigger(QKeySequence("Ctrl+S"), false);
    QCoreApplication::sendEvent(&shortcut, &trigger);
    EXPECT_EQ(fired, 0) << "a shortcut during a press is swallowed";
    // Ends the press without a click. The same event now gets through, which proves that the press
    // was what blocked it.
    b->resetDragging();
    QCoreApplication::sendEvent(&shortcut, &trigger);
    EXPECT_EQ(fired, 1);
}

// Qt keeps override cursors on a stack, so each push needs one pop. A push too many would leave
// the hand cursor in the whole application.
TEST_F(Simple, hoverCursorPushesAndPopsStayMatched) {
    auto* b = place(QRVNButtonSimple::buttonWithTheme(QRVNButtonTheme::linkTheme()), QRect(10, 10, 80, 30));
    enter(b);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // A click in the middle of a hover changes the state several times. None of those changes may
    // push a second cursor.
    click(b);
    leave(b);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "enter, press, release, leave must leave the cursor stack as it was";
    enter(b);
    // No leave event arrives before the deletion here, so the button has to take its cursor back
    // while it is being destroyed.
    delete b;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a button going away gives its cursor back";
}

// An absent title differs from an empty one: it takes the field and the gap beside the image out
// of the width. The field object stays, so a later title can use it again.
TEST_F(Simple, titleNoneHidesTheFieldAndLeavesSpacingOut) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 120, 30));
    b->setImage(squareMask());
    b->setTitle(QString("Go"));
    const int both = b->sizeHint().width();
    b->setTitle(std::nullopt);
    ASSERT_NE(b->textField(), nullptr);
    EXPECT_FALSE(b->isTitleVisible());
    // Padding of 6 on both sides plus the 8-pixel image makes 20.
    EXPECT_EQ(b->sizeHint().width(), 6 + 6 + 8) << "padding and image only";
    // With a title the width has to exceed 26, that is padding, image and the 6-pixel gap, by the
    // width of the text.
    EXPECT_GT(both, 6 + 6 + 8 + 6);
}

// Follows one mask through normal, hover, disabled, disabled with selected, and selected. The mask
// is red, so black, white and grey can only come from tinting.
TEST_F(Simple, monochromeImageIsTintedPerState) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    b->setImageMonochrome(squareMask());
    auto shown = [&] { return centreOf(b->imageView()->image()); };
    EXPECT_EQ(shown(), QColor(Qt::black));
    enter(b);
    EXPECT_EQ(shown(), QColor(Qt::white));
    leave(b);
    b->setDisabled(true);
    // Mid grey: 128 of 255. Only the red channel is read, which is enough to tell it from black
    // and white.
    EXPECT_EQ(shown().red(), 128);
    b->setSelected(true);
    EXPECT_EQ(shown().red(), 128) << "disabled wins over selected";
    b->setDisabled(false);
    EXPECT_EQ(shown(), QColor(Qt::black)) << "selected shows the active version";
    // The corner lies outside the painted square and must stay transparent, or the tint would show
    // as a filled box.
    EXPECT_EQ(b->imageView()->image().pixelColor(0, 0).alpha(), 0) << "tinting keeps the coverage";
}

// A plain image is shown untinted in each state. Setting a second one has to replace it for hover
// and disabled too, otherwise the red one would come back on a state change.
TEST_F(Simple, plainImageSetTwiceShowsTheSecondInEveryState) {
    auto* b = place(QRVNButtonSimple::button(), QRect(10, 10, 80, 30));
    QImage first(4, 4, QImage::Format_ARGB32), second(4, 4, QImage::Format_ARGB32);
    first.fill(Qt::red);
    second.fill(Qt::green);
    b->setImage(first);
    b->setImage(second);
    EXPECT_EQ(centreOf(b->imageView()->image()), QColor(Qt::green));
    enter(b);
    EXPECT_EQ(centreOf(b->imageView()->image()), QColor(Qt::green));
    b->setDisabled(true);
    EXPECT_EQ(centreOf(b->imageView()->image()), QColor(Qt::green));
}

// The theme sets an underline for hover alone. Leaving must take away both the underline and the
// white text, so the field has to be restyled in both directions.
TEST_F(Simple, hoverUnderlineAndColourComeAndGo) {
    auto theme = QRVNButtonTheme::theme();
    theme->textUnderlineHover = QRVNUnderlineSingle;
    auto* b = place(QRVNButtonSimple::buttonWithTheme(theme), QRect(10, 10, 80, 30));
    b->setTitle(QString("Link"));
    enter(b);
    EXPECT_EQ(b->textField()->underlineStyle(), 1);
    EXPECT_EQ(b->textField()->textColor(), QColor(Qt::white));
    leave(b);
    EXPECT_EQ(b->textField()->underlineStyle(), 0);
    EXPECT_EQ(b->textField()->textColor(), QColor(Qt::black));
}

// Hover depends on two things, the pointer over the button and an active window. Losing either one
// has to remove the look.
TEST_F(Simple, hoverLooksOnlyInTheActiveWindow) {
    auto theme = QRVNButtonTheme::theme();
    theme->textUnderlineHover = QRVNUnderlineSingle;
    auto* b = place(QRVNButtonSimple::buttonWithTheme(theme), QRect(10, 10, 80, 30));
    b->setTitle(QString("Link"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // Built by hand because enter() would activate the button's window first and so hide the case
    // under test.
    QEnterEvent e(QPointF(1, 1), b->mapTo(b->window(), QPointF(1, 1)), b->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(b, &e);
    EXPECT_EQ(b->textField()->underlineStyle(), 0) << "a pointer over a window behind another lights nothing";
    enter(b);
    EXPECT_EQ(b->textField()->underlineStyle(), 1);
    // No leave event is sent here. The activation change alone must clear the underline, although
    // the pointer has not moved.
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(b->textField()->underlineStyle(), 0) << "the hover look goes with the window's activation";
}

// The receiver notes true for the first click and false for the second, so an action handler can
// read selected() and get the new value.
TEST_F(Simple, toggleFlipsBeforeTheActionSeesIt) {
    auto* b = place(QRVNToggleButton::button<QRVNToggleButton>(), QRect(10, 10, 80, 30));
    Receiver receiver;
    b->setTarget(&receiver);
    b->setAction("pressed");
    click(b);
    EXPECT_TRUE(b->selected());
    click(b);
    EXPECT_FALSE(b->selected());
    EXPECT_EQ(receiver.selectedSeen, (std::vector<bool>{true, false}));
}

// Runs both positions with the same content and measures the gap between the neighbouring edges.
// Left plus width is used for the far edge, because QRect::right() lies one pixel short of it.
TEST_F(Simple, imagePositionPlacesTitleAndImage) {
    for (std::uint64_t position : {QRVNImageLeft, QRVNImageRight}) {
        auto theme = QRVNButtonTheme::theme();
        theme->imagePosition = position;
        auto* b = place(QRVNButtonSimple::buttonWithTheme(theme), QRect(10, 10, 200, 30));
        b->setTitle(QString("Title"));
        b->setImage(squareMask());
        const QRect title = b->textField()->geometry();
        const QRect image = b->imageView()->geometry();
        if (position == QRVNImageRight)
            EXPECT_GE(image.left() - (title.left() + title.width()), 6) << "title left of the image, spacing apart";
        else
            EXPECT_GE(title.left() - (image.left() + image.width()), 6) << "image left of the title, spacing apart";
        // Deleted before the next round, so that the two buttons do not lie over each other in the
        // window.
        delete b;
    }
}

// Centred content is as wide as the title and sits around x = 100 in a 200-pixel button.
// Left-aligned content starts at the padding of 6 and spans 200 - 12 = 188 pixels, whatever the
// title needs.
TEST_F(Simple, centredContentHugsItsContentOtherwiseItSpans) {
    auto* centred = place(QRVNButtonSimple::button(), QRect(0, 0, 200, 30));
    centred->setTitle(QString("Mid"));
    const QRect c = centred->contentView()->geometry();
    EXPECT_EQ(c.width(), centred->textField()->sizeHint().width());
    EXPECT_NEAR(c.center().x(), 100, 1);
    auto left = QRVNButtonTheme::theme();
    left->contentAlignment = QRVNAlignLeft;
    auto* spanning = place(QRVNButtonSimple::buttonWithTheme(left), QRect(0, 40, 200, 30));
    spanning->setTitle(QString("Mid"));
    EXPECT_EQ(spanning->contentView()->geometry().left(), 6);
    EXPECT_EQ(spanning->contentView()->geometry().width(), 200 - 12);
}

namespace {
// Gives a theme the facts it asks of a button, with no widget behind them. The default is an
// enabled, unselected button of 40 by 20 with segment position 0, and tests change the fields
// directly between calls.
struct FakeHost : QRVNButtonThemeHost {
    QRectF bounds{0, 0, 40, 20};
    std::int64_t state = 0, position = 0;
    bool disabled = false, selected = false;
    QRectF themeBounds() const override { return bounds; }
    std::int64_t themeState() const override { return state; }
    bool themeDisabled() const override { return disabled; }
    bool themeSelected() const override { return selected; }
    std::int64_t themeSegmentedPosition() const override { return position; }
};
} // namespace

// Steps through the flags in order of rank. Disabled and selected together give a colour of their
// own, and each flag alone gives the theme's disabled or active colour.
TEST(Themes, backgroundColourRules) {
    auto t = QRVNButtonTheme::theme();
    FakeHost h;
    h.disabled = true;
    h.selected = true;
    const QColor mixed = t->currentBackgroundColorForHost(&h);
    // The mix goes three quarters of the way from 0.8 to 0.95: 0.8 + 0.15 * 0.75 = 0.9125. The
    // tolerance allows for the rounding of stored colour channels.
    EXPECT_NEAR(mixed.redF(), 0.8 + (0.95 - 0.8) * 0.75, 1e-3);
    EXPECT_NE(mixed, t->backgroundColorDisabled);
    EXPECT_NE(mixed, t->backgroundColorActive);
    h.selected = false;
    EXPECT_EQ(t->currentBackgroundColorForHost(&h), t->backgroundColorDisabled);
    h.disabled = false;
    h.selected = true;
    EXPECT_EQ(t->currentBackgroundColorForHost(&h), t->backgroundColorActive);
    EXPECT_EQ(t->currentBorderColorForHost(&h), t->borderColorActive);
    // A null host is a valid argument and must not be read.
    EXPECT_EQ(t->currentBackgroundColorForHost(nullptr), t->backgroundColor) << "no host reads as normal";
}

// Adjacent segments share one line between them. A middle segment draws the one on its left and
// leaves the right to its neighbour, so the line is not drawn double.
TEST(Themes, baseMiddleSegmentDrawsLeftInSegmentColourAndNoRightLine) {
    auto t = QRVNButtonTheme::theme();
    t->borderColor = Qt::red;
    t->segmentedBorderColor = Qt::blue;
    FakeHost h;
    h.position = QRVNSegmentMiddle;
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    t->drawBorderForHost(&h, p);
    // Ends painting before the pixels are read.
    p.end();
    // The four samples sit halfway along the edges of the 40 by 20 image: left, top, bottom and
    // right. The right one must still be the white fill.
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 19), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(39, 10), QColor(Qt::white));
}

// The layers lie inside one another, the gutter inset by 1 and the border by 2. Each inset takes
// its amount from all four sides, so 2 turns 40 by 20 into 36 by 16.
TEST(Themes, roundedDefaultsInsetTheLayers) {
    auto t = QRVNButtonRoundedTheme::theme<QRVNButtonRoundedTheme>();
    FakeHost h;
    EXPECT_EQ(t->gutterInset(), 1);
    EXPECT_EQ(t->borderInset(), 2);
    EXPECT_EQ(t->pathForButton(&h, 0, false).boundingRect(), QRectF(0, 0, 40, 20));
    EXPECT_EQ(t->pathForButton(&h, t->gutterInset(), false).boundingRect(), QRectF(1, 1, 38, 18));
    EXPECT_EQ(t->pathForButton(&h, t->borderInset(), false).boundingRect(), QRectF(2, 2, 36, 16));
    // The extra half puts a stroked line of width 1 on pixel centres. An inset of 2.5 leaves 35 by
    // 15.
    EXPECT_EQ(t->pathForButton(&h, t->borderInset() + 0.5, true).boundingRect(), QRectF(2.5, 2.5, 35, 15));
    EXPECT_EQ(t->backgroundColorActive, QRVNButtonTheme::grey(1));
    EXPECT_EQ(t->borderColorHover, QRVNButtonTheme::grey(0.7));
    EXPECT_EQ(t->segmentedBorderColor, QRVNButtonTheme::grey(0.6)) << "taken from the base defaults";
    h.position = QRVNSegmentFirst;
    // A first segment is inset on the left, top and bottom but not on the right: it starts at 2
    // and runs to 40, so the width is 38 instead of 36.
    EXPECT_EQ(t->pathForButton(&h, 2, false).boundingRect(), QRectF(2, 2, 38, 16)) << "a first segment runs into its neighbour";
}

// Themes are made through the base class with the wanted type as a template argument, and copies
// must keep that type together with its extra fields.
TEST(Themes, classOperationsAndCopiesKeepTheirKind) {
    auto invisible = QRVNButtonTheme::invisibleTheme<QRVNButtonRoundedTheme>();
    EXPECT_FALSE(invisible->drawsBorders || invisible->drawsGutter || invisible->drawsBackground || invisible->drawsRim);
    EXPECT_EQ(invisible->cornerRadius, 5);
    auto link = QRVNButtonTheme::linkTheme();
    auto linkCopy = link->copy();
    ASSERT_TRUE(linkCopy->hoverCursor);
    EXPECT_EQ(linkCopy->hoverCursor->shape(), Qt::PointingHandCursor);
    auto rounded = QRVNButtonTheme::theme<QRVNButtonRoundedTheme>();
    rounded->cornerRadius = 9;
    // The dynamic cast fails if copy() cut the theme down to its base, which would also lose the
    // corner radius of 9.
    auto roundedCopy = std::dynamic_pointer_cast<QRVNButtonRoundedTheme>(rounded->copy());
    ASSERT_TRUE(roundedCopy);
    EXPECT_EQ(roundedCopy->cornerRadius, 9);
    auto dotted = QRVNButtonTheme::dottedLinkTheme();
    EXPECT_EQ(dotted->textUnderline, 257);
    EXPECT_EQ(dotted->textUnderlineHover, 1);
}

namespace {
// Logs tags, not titles, in the order the button reports them, with + for selected and - for
// deselected.
class PopupDelegate : public QRVNPopupMenuButtonDelegate {
public:
    void itemSelectedWithTag(const QVariant& tag) override { log.push_back("+" + tag.toString().toStdString()); }
    void itemDeselectedWithTag(const QVariant& tag) override { log.push_back("-" + tag.toString().toStdString()); }
    std::vector<std::string> log;
};
// Fetches the menu entry at call time. The menu is rebuilt when the selection changes, so a
// QAction kept from earlier may be gone; at() also requires that the index exists.
QAction* entry(QRVNPopupMenuButton* b, int i) { return b->popupMenu()->actions().at(i); }
} // namespace

using Popup = Fixture;

// With deselection off, "b" is selected when it arrives as the first item. "a" then sorts ahead of
// it, but the tick stays with "b", now at index 1: selection belongs to the item, not to its
// place.
TEST_F(Popup, firstItemIsSelectedWithoutDeselectionAndItemsSort) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    EXPECT_FALSE(b->isTitleVisible()) << "no items: only the arrow shows";
    b->addItemWithTitle("b", "tb");
    EXPECT_EQ(b->title(), QString("b"));
    b->addItemWithTitle("a", "ta");
    EXPECT_EQ(b->items().at(0)->title, "a");
    EXPECT_EQ(entry(b, 0)->text(), "a");
    EXPECT_TRUE(entry(b, 1)->isChecked());
    b->setAllowsMultipleSelection(true);
    b->selectItemWithTag("ta");
    // The title lists the selected items in sorted order, although "b" was selected first.
    EXPECT_EQ(b->title(), QString("a, b"));
    // Allowed now, so that the last selected item can go as well and the title falls back to
    // "None".
    b->setAllowsDeselection(true);
    b->deselectItemWithTag("ta");
    b->deselectItemWithTag("tb");
    EXPECT_EQ(b->title(), QString("None"));
    EXPECT_EQ(b->toolTip(), "None");
    // Neither call adds an item: the first has an empty title and an invalid tag, the second a
    // null title.
    b->addItemWithTitle("", QVariant());
    b->addItemWithTitle(QString(), "x");
    EXPECT_EQ(b->items().size(), 2) << "items need a title and a tag";
}

// Choosing "b" in the menu replaces "a". The delegate hears of the loss before the gain, and the
// action runs once for the whole change, not once per item.
TEST_F(Popup, singleSelectionChoiceReportsDeselectThenSelect) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    PopupDelegate popupDelegate;
    Receiver receiver;
    b->setPopupMenuButtonDelegate(&popupDelegate);
    b->setTarget(&receiver);
    b->setAction("pressed");
    b->addItemWithTitle("a", "ta");
    b->addItemWithTitle("b", "tb");
    entry(b, 1)->trigger();
    EXPECT_EQ(popupDelegate.log, (std::vector<std::string>{"-ta", "+tb"}));
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(b->selectedTags(), QList<QVariant>{"tb"});
    // entry() is called again because the first choice rebuilt the menu.
    entry(b, 1)->trigger();   // the only selected item, no deselection: no plan, no notification
    EXPECT_EQ(popupDelegate.log.size(), 2u);
    EXPECT_EQ(receiver.calls, 1);
}

// Uses the open menu and its keyboard handling instead of trigger(), since the rebuild then
// happens while the menu is still working on the chosen entry.
TEST_F(Popup, choosingInTheOpenMenuSelectsTheEntryAndRebuildsTheMenu) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    PopupDelegate popupDelegate;
    b->setPopupMenuButtonDelegate(&popupDelegate);
    b->addItemWithTitle("a", "ta");
    b->addItemWithTitle("b", "tb");
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QMenu* menu = b->popupMenu();
    ASSERT_TRUE(menu->isVisible());
    menu->setActiveAction(entry(b, 1));
    QTest::keyClick(menu, Qt::Key_Return);   // the menu's own activation: the entry goes while it is being handled
    // Lets work that was put off until the menu had finished run before the results are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(popupDelegate.log, (std::vector<std::string>{"-ta", "+tb"}));
    EXPECT_EQ(b->title(), QString("b"));
    EXPECT_TRUE(entry(b, 1)->isChecked());
    EXPECT_FALSE(entry(b, 0)->isChecked());
}

// Both items are selected from code, which stays silent. Choosing the ticked "a" then takes it
// out, and as "b" stays selected there is nothing further to report.
TEST_F(Popup, multipleWithDeselectionReportsOnlyTheDeselection) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    PopupDelegate popupDelegate;
    b->setPopupMenuButtonDelegate(&popupDelegate);
    b->setAllowsDeselection(true);
    b->setAllowsMultipleSelection(true);
    b->addItemWithTitle("a", "ta");
    b->addItemWithTitle("b", "tb");
    b->selectItemWithTag("ta");
    b->selectItemWithTag("tb");
    EXPECT_TRUE(popupDelegate.log.empty()) << "programmatic selection tells nobody";
    entry(b, 0)->trigger();
    EXPECT_EQ(popupDelegate.log, (std::vector<std::string>{"-ta"}));
}

// "a" was selected on being added and "b" joined it, so the first choice may remove "a". The
// second would leave nothing selected and is refused.
TEST_F(Popup, lastSelectedItemStaysWithoutDeselection) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    b->setAllowsMultipleSelection(true);
    b->addItemWithTitle("a", "ta");
    b->addItemWithTitle("b", "tb");
    b->selectItemWithTag("tb");
    entry(b, 0)->trigger();
    EXPECT_EQ(b->selectedTitles(), QStringList{"b"});
    entry(b, 1)->trigger();
    EXPECT_EQ(b->selectedTitles(), QStringList{"b"});
}

// "c" is selected because it was added first, then "a" and "b" join it. Turning multiple selection
// off keeps "a", the first in sorted order and not the first that was selected.
TEST_F(Popup, turningMultipleOffKeepsTheFirstSelected) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    b->setAllowsMultipleSelection(true);
    for (const char* t : {"c", "a", "b"})
        b->addItemWithTitle(t, QString("t") + t);
    b->selectItemWithTag("ta");
    b->selectItemWithTag("tb");
    b->setAllowsMultipleSelection(false);
    EXPECT_EQ(b->selectedTitles(), QStringList{"a"});
    // A tag that no item has must not clear the current selection on its way to finding nothing.
    b->selectItemWithTag("nothing");
    EXPECT_EQ(b->selectedTitles(), QStringList{"a"});
}

// Tries three presses: without items, disabled with an item, and enabled with an item. The last
// alone opens the menu.
TEST_F(Popup, iconOnlyKeepsTheTooltipAndPressesOpenTheMenuOnlyWhenEnabledWithItems) {
    auto* b = place(QRVNButtonSimple::button<QRVNPopupMenuButton>(), QRect(10, 10, 120, 30));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    // The menu pointer may still be null while there are no items, so it is tested before use.
    EXPECT_FALSE(b->popupMenu() && b->popupMenu()->isVisible()) << "no items: the press is ignored";
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    b->addItemWithTitle("a", "ta");
    b->setShowsOnlyIcon(true);
    EXPECT_FALSE(b->isTitleVisible());
    EXPECT_EQ(b->toolTip(), "a");
    b->setDisabled(true);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b->popupMenu()->isVisible());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    b->setDisabled(false);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->popupMenu()->isVisible());
    EXPECT_NE(b->state(), QRVNButtonStateActive) << "the menu tracks the press, not the button";
    // The menu would otherwise stay open and keep catching the mouse after the test.
    b->popupMenu()->hide();
}

namespace {
// The other end of a binding, with one key named "value". Writes through the key are counted,
// which lets a test see whether the button or the test itself changed the value.
class Model : public WQObservable {
public:
    Model() {
        // The setter also announces the change, so a value pushed by a button comes back to it as
        // a notification. The button must take that quietly and not push again.
        registerKey("value", [this] { return QVariant(value); }, [this](const QVariant& v) {
            value = v.toDouble();
            ++sets;
            didChangeValueForKey("value");
        });
    }
    // Changes the value from the model's side. It leaves sets alone but notifies observers in the
    // same way.
    void set(double v) {
        value = v;
        didChangeValueForKey("value");
    }
    double value = 0;
    int sets = 0;
};

// Serves both container kinds with one log. The overloads are told apart by the type of the
// sender, and the choice button has no report for a deselection.
class SegmentDelegate : public QRVNSegmentedButtonDelegate, public QRVNChoiceButtonDelegate {
public:
    void buttonSelectedIndex(QRVNSegmentedButton*, std::uint64_t i) override { log.push_back("+" + std::to_string(i)); }
    void buttonDeselectedIndex(QRVNSegmentedButton*, std::uint64_t i) override { log.push_back("-" + std::to_string(i)); }
    void buttonSelectedIndex(QRVNChoiceButton*, std::uint64_t i) override { log.push_back("choice" + std::to_string(i)); }
    std::vector<std::string> log;
};
} // namespace

using Containers = Fixture;

// Covers both directions of the binding on one button: a click changes the model and tells
// everybody, a change in the model moves the selection and tells nobody.
TEST_F(Containers, segmentedClicksFollowTheRulesAndPushTheBinding) {
    auto* s = place(QRVNButtonContainer::buttonWithTitles<QRVNSegmentedButton>({"One", "Two", "Three"}), QRect(10, 10, 300, 30));
    SegmentDelegate delegate;
    Receiver receiver;
    Model model;
    s->setDelegate(&delegate);
    s->setTarget(&receiver);
    s->setAction("pressed");
    s->bind("selectedIndex", &model, "value");
    std::vector<std::int64_t> positions;
    for (auto* c : s->children())
        positions.push_back(c->segmentedPosition());
    EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(s->children()[0]->selected()) << "binding shows the model's value at once";
    // Binding reads the model without writing to it. A write here would overwrite the model's
    // value with the button's own.
    EXPECT_EQ(model.sets, 0);
    click(s->children()[2]);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"-0", "+2"}));
    EXPECT_EQ(model.value, 2);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(s->selectedIndexes(), (std::set<std::uint64_t>{2}));
    // Cleared so that the next check sees the model's change alone.
    delegate.log.clear();
    model.set(1);   // the model's direction: silent
    EXPECT_TRUE(s->children()[1]->selected());
    EXPECT_FALSE(s->children()[2]->selected());
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_EQ(receiver.calls, 1);
    // With three children, 7 is out of range and is ignored, so segment 1 stays selected although
    // the model now holds 7.
    model.set(7);   // names no child
    EXPECT_TRUE(s->children()[1]->selected());
    EXPECT_EQ(s->children()[0]->geometry().left(), 0);
    // The segments fill the 300 pixels exactly. QRect::right() is left plus width minus 1, hence
    // 299.
    EXPECT_EQ(s->children()[2]->geometry().right(), 299);
}

// The container keeps its 300 pixels while a child needs more room, so no resize event would
// trigger a new layout. The longer title has to widen its own segment at the others' expense.
TEST_F(Containers, segmentsFollowAChildsNewSizeWithoutAResize) {
    auto* s = place(QRVNButtonContainer::buttonWithTitles<QRVNSegmentedButton>({"A", "B"}), QRect(10, 10, 300, 30));
    const int before = s->children()[0]->width();
    s->children()[0]->setTitle("A much longer title than before");
    // Layout requests are posted events in Qt, so they have to be handled before the widths are
    // read.
    QCoreApplication::processEvents();
    EXPECT_GT(s->children()[0]->width(), before + 50) << "the segments are placed again when a child's size changes";
    EXPECT_EQ(s->children()[1]->geometry().right(), 299);
    auto wide = QRVNButtonTheme::theme();
    QFont big = s->font();
    // A font sized in pixels reports a point size of -1, and doubling that would be useless, so 20
    // is used instead.
    big.setPointSize(big.pointSize() > 0 ? big.pointSize() * 2 : 20);
    wide->font = big;
    const int first = s->children()[0]->width();
    s->setSharedTheme(wide);
    QCoreApplication::processEvents();
    EXPECT_NE(s->children()[0]->width(), first) << "a new shared theme places the segments again";
}

// Two tooltips for three segments: the list is applied from the front, and a segment beyond its
// end keeps the text it had.
TEST_F(Containers, tooltipsAndSharedTheme) {
    auto* s = place(QRVNButtonContainer::buttonWithTitles<QRVNSegmentedButton>({"A", "B", "C"}), QRect(10, 10, 300, 30));
    s->children()[2]->setToolTip("kept");
    s->setTooltips({"first", "second"});
    EXPECT_EQ(s->children()[0]->toolTip(), "first");
    EXPECT_EQ(s->children()[2]->toolTip(), "kept");
    auto theme = QRVNButtonTheme::theme();
    s->setSharedTheme(theme);
    for (auto* c : s->children())
        EXPECT_EQ(c->theme(), theme);
    // A shared theme also applies to children added after it was set, not just to those present at
    // the time.
    auto* later = s->addButtonWithTitle("D");
    EXPECT_EQ(later->theme(), theme);
}

// The choice button follows a press in an event loop of its own and decides at the release: inside
// moves on by one child, outside leaves everything as it was.
TEST_F(Containers, choiceClickInsideAdvancesCyclicallyAndOutsideChangesNothing) {
    auto* c = place(QRVNButtonContainer::buttonWithTitles<QRVNChoiceButton>({"Sine", "Square", "Saw"}), QRect(10, 10, 100, 30));
    SegmentDelegate delegate;
    Receiver receiver;
    Model model;
    // Starts at the last of three children, so the first click also tests the step from 2 round to
    // 0.
    model.value = 2;
    c->setDelegate(&delegate);
    c->setTarget(&receiver);
    c->setAction("pressed");
    c->bind("selectedIndex", &model, "value");
    ASSERT_EQ(c->selectedIndex(), 2u);
    EXPECT_TRUE(c->children()[2]->isVisible());
    auto releaseAt = [&](QPoint at) {
        // Queued before the press, because mousePress does not return until a release arrives. The
        // timer fires inside the button's own loop and supplies it.
        QTimer::singleShot(0, [c, at] { QTest::mouseRelease(c, Qt::LeftButton, {}, at); });
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));   // returns when the loop has ended
    };
    releaseAt(QPoint(6, 6));
    EXPECT_EQ(c->selectedIndex(), 0u);
    EXPECT_TRUE(c->children()[0]->isVisible());
    EXPECT_FALSE(c->children()[2]->isVisible());
    EXPECT_EQ(model.value, 0);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"choice0"}));
    EXPECT_FALSE(c->children()[0]->selected()) << "the visible child keeps its unselected look";
    // x = 500 is well outside the 100-pixel button. The index and the call count stay, and the
    // child must give up its pressed look.
    releaseAt(QPoint(500, 6));
    EXPECT_EQ(c->selectedIndex(), 0u);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(c->children()[0]->state(), QRVNButtonStateNormal);
}

// A deletion asked for while the press loop runs must wait until that loop has ended, since the
// loop still uses the button.
TEST_F(Containers, choiceDeletedLaterDuringItsPressGoesAfterThePress) {
    auto* c = place(QRVNButtonContainer::buttonWithTitles<QRVNChoiceButton>({"A", "B"}), QRect(10, 10, 100, 30));
    // Turns null when the button is destroyed, which makes it safe for the second timer to ask and
    // gives the test its final answer.
    QPointer<QRVNChoiceButton> guard(c);
    QTimer::singleShot(0, [c] { c->deleteLater(); });
    // Comes after the deletion request, so the release reaches a button that is already waiting to
    // be deleted.
    QTimer::singleShot(5, [guard] {
        if (guard)
            QTest::mouseRelease(guard, Qt::LeftButton, {}, QPoint(5, 5));
    });
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    // Deferred deletions are delivered explicitly here, because processEvents() alone need not
    // handle them outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// Two cases that must leave the index alone: a disabled button with children and an enabled one
// without any. The releases are queued first, so that a press which did start a loop would still
// come to an end.
TEST_F(Containers, disabledOrEmptyChoiceIgnoresPresses) {
    auto* c = place(QRVNButtonContainer::buttonWithTitles<QRVNChoiceButton>({"A", "B"}), QRect(10, 10, 100, 30));
    c->setDisabled(true);
    QTimer::singleShot(0, [c] {
        QTest::keyClick(c, Qt::Key_X);   // beeps during the press
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(5, 5));
    });
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(c->selectedIndex(), 0u);
    auto* empty = place(QRVNButtonContainer::button<QRVNChoiceButton>(), QRect(10, 50, 100, 30));
    QTimer::singleShot(0, [empty] { QTest::mouseRelease(empty, Qt::LeftButton, {}, QPoint(5, 5)); });
    QTest::mousePress(empty, Qt::LeftButton, {}, QPoint(5, 5));
    // A direct click with no event and no children. Stepping to the next child must not divide by
    // the child count of 0.
    empty->handleClick(nullptr);
    // No index is valid without children, so 3 is ignored and the index remains 0.
    empty->setSelectedIndex(3);
    EXPECT_EQ(empty->selectedIndex(), 0u);
    EXPECT_EQ(empty->sizeHint(), QSize(0, 0));
}

int main(int argc, char** argv) {
    // Widgets need a QApplication, and it has to exist before the first fixture creates its
    // window.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_buttons.moc"
