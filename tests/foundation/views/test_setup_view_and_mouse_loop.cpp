// Setup view, the modal mouse loop, window key notifications and the Command watcher.
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/views/QRVNModifierFlagWatcher.h"
#include "foundation/views/QRVNMouseLoop.h"
#include "foundation/views/QRVNSetupView.h"
#include "foundation/views/QRVNWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its setup() calls, so a test can tell a setup that never ran (0) from one that ran twice
// (2). The inherited constructors leave construction to the base class.
class Counting : public QRVNSetupView {
public:
    using QRVNSetupView::QRVNSetupView;
    int setups = 0;

protected:
    void setup() override { ++setups; }
};

// A dragged view that records what the loop tells it.
class Dragged : public QRVNSetupView, public QRVNMouseLoopDelegate {
public:
    // The parent may be null. With a parent, the widget tree owns the view, which is why the
    // fixture does not delete it.
    explicit Dragged(QWidget* parent) : QRVNSetupView(parent) {}
    QWidget* mouseLoopView() override { return this; }
    // The loop takes this mask when the delegate is set, so changing ops afterwards has no effect
    // until setDelegate() is called again.
    int implementedMouseLoopOperations() const override { return ops; }
    void mouseLoopDidBegin(QMouseEvent*, QPointF p) override {
        record("begin", p);
        // Ends the loop from inside its own begin callback, before a drag cursor has been pushed.
        // The loop pointer must be set before endOnBegin, endOnDrag or disengageOnDrag is used.
        if (endOnBegin)
            loop->endMouseLoop();
    }
    void mouseLoopDidEnd() override { record("end", {}); }
    void mouseLoopDidReceiveDragEvent(QMouseEvent*, QPointF p) override {
        record("drag", p);
        if (endOnDrag)
            loop->endMouseLoop();
        // Unlike endMouseLoop(), clearing the flag stops the loop without an "end" entry in the
        // log.
        if (disengageOnDrag)
            loop->setMouseLoopEngaged(false);
    }
    void mouseLoopDidReceiveUpEvent(QMouseEvent*, QPointF p) override { record("up", p); }
    void mouseLoopDidReceiveKeyDownEvent(QKeyEvent*, QPointF) override { record("key", {}); }

    // Adds one entry to each of the three lists, so index i in log, points and cursors belongs to
    // the same callback. Events without a location store a default point to keep the lists in
    // step.
    void record(const std::string& what, QPointF p) {
        log.push_back(what);
        points.push_back(p);
        // Samples the application's override cursor at the moment of the callback; -1 means that
        // none is pushed. This is how the tests see when the push and the pop happen relative to
        // begin and end.
        cursors.push_back(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1);
    }
    int ops = AllOperations;
    bool endOnDrag = false;
    bool endOnBegin = false;
    bool disengageOnDrag = false;
    QRVNMouseLoop* loop = nullptr;
    std::vector<std::string> log;
    std::vector<QPointF> points;
    std::vector<int> cursors;
};

// Returns a heap event because postEvent() takes ownership of what it is given. An event passed to
// sendEvent() instead stays with the caller, who must delete it. The buttons argument is the state
// after the event: LeftButton for a press or a move during the drag, NoButton for the release.
QMouseEvent* mouse(QEvent::Type type, QWidget* w, QPointF local, Qt::MouseButtons buttons) {
    return new QMouseEvent(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
}

class MouseLoop : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(100, 100, 200, 200);
        // The window owns the view, and the view's offset of (50, 40) is what the coordinate test
        // subtracts.
        view = new Dragged(&window);
        view->setGeometry(50, 40, 100, 100);
        // The delegate's operations are read here, while ops still holds AllOperations. A test
        // that wants fewer must change ops and call setDelegate() again.
        loop = QRVNMouseLoop::mouseLoopWithDelegate(view);
        view->loop = loop;
        window.show();
    }
    // Runs before the fixture's members are destroyed, so the loop goes before the window and its
    // child view. It must not touch view, which one test has already deleted.
    void TearDown() override { delete loop; }
    // Queues events the nested loop will take, then starts the drag with a press at (10, 10).
    void drag(const std::vector<QEvent*>& queued) {
        // Posting only queues the events. Nothing delivers them until beginMouseLoop() starts
        // taking events, so the order of the list is the order in which the loop meets them.
        for (QEvent* e : queued)
            QCoreApplication::postEvent(view, e);
        // The press is handed straight to the loop instead of being queued. It can live on the
        // stack because beginMouseLoop() returns only after the drag is over.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        loop->beginMouseLoop(&down);
    }
    QWidget window;
    Dragged* view = nullptr;
    QRVNMouseLoop* loop = nullptr;
};

} // namespace

TEST(SetupView, setupRunsOnceWhicheverWayTheViewIsMade) {
    // create() has already run setup() when it returns, so the show() and ensureSetUp() that
    // follow must leave the count at 1.
    Counting* made = QRVNSetupView::create<Counting>();
    EXPECT_EQ(made->setups, 1);
    made->show();
    made->ensureSetUp();
    EXPECT_EQ(made->setups, 1);
    EXPECT_EQ(made->geometry(), QRect(0, 0, 0, 0)) << "a new view has a zero frame";
    delete made;
    // A base constructor cannot reach the override of setup() in a derived class, so plain
    // construction leaves the count at 0 and the first show() does the work.
    Counting loaded;   // as a form loader makes it: constructed, then shown
    EXPECT_EQ(loaded.setups, 0);
    loaded.show();
    EXPECT_EQ(loaded.setups, 1);
}

TEST_F(MouseLoop, upAsFirstEventGivesBeginUpEndAndNoDrag) {
    drag({mouse(QEvent::MouseButtonRelease, view, {12, 14}, Qt::NoButton)});
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin", "up", "end"}));
    // Index 0 is the press that began the loop, so index 1 is the release.
    EXPECT_EQ(view->points[1], QPointF(12, 14));
    EXPECT_FALSE(loop->mouseLoopEngaged());
}

TEST_F(MouseLoop, dragLocationsArriveInTheViewsCoordinates) {
    QWidget* sibling = new QWidget(&window);
    sibling->setGeometry(0, 0, 20, 20);
    // Posted before drag() queues its own events, so this move is the first drag the delegate
    // sees. The point (5, 5) in a sibling at the window's origin is (5, 5) in the window, and the
    // view starts at (50, 40): 5 - 50 = -45 and 5 - 40 = -35.
    QCoreApplication::postEvent(sibling, mouse(QEvent::MouseMove, sibling, {5, 5}, Qt::LeftButton));
    drag({mouse(QEvent::MouseMove, view, {20, 30}, Qt::LeftButton), mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton)});
    ASSERT_EQ(view->log, (std::vector<std::string>{"begin", "drag", "drag", "up", "end"}));
    EXPECT_EQ(view->points[1], QPointF(-45, -35)) << "an event of another widget of the window, in the view's coordinates";
    EXPECT_EQ(view->points[2], QPointF(20, 30));
}

TEST_F(MouseLoop, dragCursorIsPushedAfterBeginAndPoppedBeforeEnd) {
    loop->setCursorWhileDragging(QCursor(Qt::ClosedHandCursor));
    drag({mouse(QEvent::MouseMove, view, {20, 30}, Qt::LeftButton), mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton)});
    // The four entries stand for begin, drag, up and end. The cursor is in place for the drag and
    // the release, and absent for the first and last callbacks.
    EXPECT_EQ(view->cursors, (std::vector<int>{-1, Qt::ClosedHandCursor, Qt::ClosedHandCursor, -1}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "pushes and pops must match";
}

TEST_F(MouseLoop, hiddenCursorComesBack) {
    loop->setHideCursorWhileDragging(true);
    drag({mouse(QEvent::MouseMove, view, {20, 30}, Qt::LeftButton), mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton)});
    // Entry 1 is the drag callback; hiding works by pushing a blank override cursor, which has to
    // be popped like any other.
    EXPECT_EQ(view->cursors[1], Qt::BlankCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MouseLoop, delegateWithOnlyTheDragOperationStillEndsOnUp) {
    view->ops = QRVNMouseLoopDelegate::DragOperation;
    // Setting the same delegate again makes the loop read the reduced mask. The release still ends
    // the drag although the delegate is not told of begin, up or end.
    loop->setDelegate(view);
    drag({mouse(QEvent::MouseMove, view, {20, 30}, Qt::LeftButton), mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton)});
    EXPECT_EQ(view->log, (std::vector<std::string>{"drag"}));
    EXPECT_FALSE(loop->mouseLoopEngaged());
}

TEST_F(MouseLoop, endingDuringADragEndsAfterThatEventWithOneEnd) {
    view->endOnDrag = true;
    // Not queued, so the test keeps ownership and sends it by hand once the loop has returned.
    auto* up = mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton);
    // The first move asks for the end. The second one is there to show that no further drag is
    // reported, and there is no release, so the loop has to stop on that request alone.
    drag({mouse(QEvent::MouseMove, view, {20, 30}, Qt::LeftButton), mouse(QEvent::MouseMove, view, {21, 30}, Qt::LeftButton)});
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin", "drag", "end"}));
    QCoreApplication::sendEvent(view, up);   // after the loop: an ordinary event again
    delete up;
    EXPECT_EQ(view->log.size(), 3u);
    // Lets anything still posted to the view be delivered while the view and the loop exist.
    QCoreApplication::processEvents();
}

TEST_F(MouseLoop, clearingTheEngagedFlagDuringADragEndsTheLoopAfterThatEvent) {
    view->disengageOnDrag = true;
    QTimer rescue;   // ends a loop that failed to stop; gone with the test
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [this] { loop->endMouseLoop(); });
    // The timer fires inside the nested loop, so a loop that ignores the cleared flag gives a
    // failure after 200 ms at the latest and does not hang the run.
    rescue.start(200);
    drag({mouse(QEvent::MouseMove, view, {20, 30}, Qt::LeftButton)});   // must return without a mouse-up
    rescue.stop();
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin", "drag"}));
    EXPECT_FALSE(loop->mouseLoopEngaged());
    QCoreApplication::processEvents();
}

TEST_F(MouseLoop, endingInTheBeginOperationLeavesNoCursorPushed) {
    view->endOnBegin = true;
    // Both cursor options are on, so a push of either kind left behind would show up as an
    // override cursor after the drag.
    loop->setCursorWhileDragging(QCursor(Qt::ClosedHandCursor));
    loop->setHideCursorWhileDragging(true);
    // With nothing queued, the call returns only because the begin callback ended the loop.
    drag({});
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MouseLoop, capabilitiesAreReadWhenTheDelegateIsSet) {
    view->ops = QRVNMouseLoopDelegate::DragOperation;
    loop->setDelegate(view);
    view->ops = QRVNMouseLoopDelegate::AllOperations;   // gains operations later: not called for them
    // The mask read at setDelegate() holds the drag operation alone, and this drag has no move.
    // Begin, up and end are therefore skipped and the log stays empty.
    drag({mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton)});
    EXPECT_TRUE(view->log.empty());
    loop->setDelegate(view);
    EXPECT_TRUE(loop->delegateHasBeginHandler());
}

TEST_F(MouseLoop, keyPressesReachTheDelegateAndOtherInputIsNotDelivered) {
    int siblingPresses = 0;
    struct Sibling : QWidget {
        using QWidget::QWidget;
        // A local struct cannot capture the test's variables, so the counter is passed in as a
        // pointer, which must be set before a press can arrive.
        int* presses = nullptr;
        void mousePressEvent(QMouseEvent*) override { ++*presses; }
    };
    auto* sibling = new Sibling(&window);
    sibling->presses = &siblingPresses;
    // This press is first in the queue. The loop takes it and drops it: it reaches neither the
    // sibling nor the delegate's log.
    QCoreApplication::postEvent(sibling, mouse(QEvent::MouseButtonPress, sibling, {1, 1}, Qt::LeftButton));
    drag({new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"), mouse(QEvent::MouseButtonRelease, view, {25, 35}, Qt::NoButton)});
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin", "key", "up", "end"}));
    EXPECT_EQ(siblingPresses, 0);
}

TEST_F(MouseLoop, keyboardShortcutsDoNotFireDuringTheDragAndTheKeyReachesTheDelegate) {
    int fired = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &window);
    shortcut.setContext(Qt::ApplicationShortcut);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // Proves that the shortcut works at all; otherwise an unchanged count after the drag would
    // mean nothing.
    ASSERT_EQ(fired, 1) << "the shortcut works outside a drag";
    // drag() blocks, so the key has to come from a timer that fires within the nested loop. The
    // release posted after it is what lets drag() return.
    QTimer::singleShot(0, [this] {
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::postEvent(view, mouse(QEvent::MouseButtonRelease, view, {1, 1}, Qt::NoButton));
    });
    drag({});
    EXPECT_EQ(fired, 1) << "no shortcut fires while the loop holds the window's input";
    EXPECT_EQ(view->log, (std::vector<std::string>{"begin", "key", "up", "end"}));
}

TEST_F(MouseLoop, timersKeepRunningDuringTheDrag) {
    bool fired = false;
    // The release that ends the drag is posted by the timer itself, so drag() can return only if
    // timers run in the nested loop.
    QTimer::singleShot(0, [&] {
        fired = true;
        QCoreApplication::postEvent(view, mouse(QEvent::MouseButtonRelease, view, {1, 1}, Qt::NoButton));
    });
    drag({});
    EXPECT_TRUE(fired);
    EXPECT_EQ(view->log.back(), "end");
}

TEST_F(MouseLoop, viewDestroyedDuringTheDragEndsIt) {
    // Deletes the view from inside the loop. From here on the fixture's view pointer dangles, so
    // the test asks only the loop about the result; the window has already dropped the deleted
    // child.
    QTimer::singleShot(0, [this] { delete view; });
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(1, 1), view->mapToGlobal(QPointF(1, 1)), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    loop->beginMouseLoop(&down);   // must return without any further input
    EXPECT_FALSE(loop->mouseLoopEngaged());
}

TEST(MouseLoopWithoutDelegate, logsAndReturns) {
    QRVNMouseLoop loop;
    loop.beginMouseLoop(nullptr);
    EXPECT_FALSE(loop.mouseLoopEngaged());
    {
        Dragged* gone = new Dragged(nullptr);
        loop.setDelegate(gone);
        delete gone;
    }
    loop.beginMouseLoop(nullptr);   // the delegate has gone: nothing is called
    EXPECT_FALSE(loop.mouseLoopEngaged());
}

namespace {
// Records the watcher's two callbacks in order, so one comparison covers both their number and
// their sequence.
class Watching : public QRVNModifierFlagWatcherDelegate {
public:
    void commandKeyPressed(const QKeyEvent&) override { calls.push_back("pressed"); }
    void commandKeyReleased(const QKeyEvent&) override { calls.push_back("released"); }
    std::vector<std::string> calls;
};
} // namespace

TEST(Window, keyPressPostsTheEventAndIsTaken) {
    QRVNWindow window;
    // The observer is registered without a sender, so the test checks the sender itself through
    // the object field.
    std::vector<QRVNNotification> seen;
    auto observation = QRVNNotificationCenter::defaultCenter().addObserver(QRVNEventKeyPressed, nullptr,
                                                                           [&](const QRVNNotification& n) { seen.push_back(n); });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // A new event starts out accepted. Without this line the check below would pass even if the
    // window left the key alone.
    press.ignore();
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_TRUE(press.isAccepted()) << "the window takes the key; nobody else handles it";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].object, &window);
    const QRVNKeyEventPointer carried = QRVNWindow::eventOf(seen[0].userInfo);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->key(), Qt::Key_Space);
}

TEST(Window, commandDownAndUpReachTheWatcherAndShiftDoesNot) {
    QRVNWindow window;
    Watching delegate;
    QRVNModifierFlagWatcher watcher;
    watcher.setDelegate(&delegate);
    std::vector<QString> flagNotes;
    auto observation = QRVNNotificationCenter::defaultCenter().addObserver(
        QRVNEventFlagsChanged, &window, [&](const QRVNNotification& n) { flagNotes.push_back(n.name); });
    // The modifiers are those in force before the key changes: pressing Control carries none, and
    // releasing it carries Control.
    auto send = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers before) {
        QKeyEvent e(type, key, before);
        QCoreApplication::sendEvent(&window, &e);
    };
    send(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    // The window posts a flags note for each of the four events, but the two Shift events leave
    // Command as it was, so the delegate hears of one press and one release.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"pressed", "released"}));
    EXPECT_EQ(flagNotes.size(), 4u);
    EXPECT_FALSE(watcher.commandState());
}

TEST(Window, watcherWithoutDelegateKeepsItsState) {
    QRVNWindow window;
    QRVNModifierFlagWatcher watcher;
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &e);
    // With no delegate set, a press of the Command key does not turn the state on.
    EXPECT_FALSE(watcher.commandState());
}

int main(int argc, char** argv) {
    // Widgets need an application object, so this program has its own main and creates it before
    // the tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
