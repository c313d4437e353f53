#pragma once
// A modal drag. A view calls beginMouseLoop from its mouse-press handling; the loop then takes, one by one,
// the left-button releases, left-button drags and key presses of the view's window, hands them to the
// delegate with their locations in the view's coordinates, and returns when the mouse goes up or someone
// calls endMouseLoop. It runs a nested Qt event loop: timers, painting and queued work go on meanwhile
// (the render thread is never involved), while other mouse and key input to the window is ignored and no key
// shortcut fires; a modifier key alone is not a key press. Optionally a drag cursor is pushed or the cursor hidden for the duration (the application's
// override-cursor stack). Made once per view and reused for every drag. GUI thread.

#include "foundation/views/QRVNMouseLoopDelegate.h"
#include "foundation/views/QRVNWeakDelegate.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QPointF>

#include <optional>

class QEventLoop;
class QMouseEvent;
class QWidget;

class QRVNMouseLoop : public QObject {
public:
    QRVNMouseLoop();
    ~QRVNMouseLoop() override;
    // A new loop whose delegate is then set.
    static QRVNMouseLoop* mouseLoopWithDelegate(QRVNMouseLoopDelegate* delegate);

    // Stores the delegate weakly and reads which optional operations it has (not refreshed later).
    void setDelegate(QRVNMouseLoopDelegate* delegate);
    QRVNMouseLoopDelegate* delegate() const;

    // Runs the loop for the mouse-press event; returns when it has ended.
    void beginMouseLoop(QMouseEvent* mouseDown);
    // Ends the loop after the event being handled: pops the drag cursor, shows the cursor again, then tells
    // the delegate mouseLoopDidEnd.
    void endMouseLoop();

    bool mouseLoopEngaged() const { return engaged_; }
    // Clearing it during a drag ends the loop after the event being handled (without the cursor and end
    // steps of endMouseLoop).
    void setMouseLoopEngaged(bool engaged);
    bool hideCursorWhileDragging() const { return hideCursor_; }
    void setHideCursorWhileDragging(bool hide) { hideCursor_ = hide; }
    const std::optional<QCursor>& cursorWhileDragging() const { return dragCursor_; }
    void setCursorWhileDragging(std::optional<QCursor> cursor) { dragCursor_ = std::move(cursor); }
    // A slot for a cursor to restore; the loop itself neither sets nor reads it.
    const std::optional<QCursor>& previousCursor() const { return previousCursor_; }
    void setPreviousCursor(std::optional<QCursor> cursor) { previousCursor_ = std::move(cursor); }

    bool delegateHasBeginHandler() const { return has(QRVNMouseLoopDelegate::BeginOperation); }
    bool delegateHasEndHandler() const { return has(QRVNMouseLoopDelegate::EndOperation); }
    bool delegateHasDraggedHandler() const { return has(QRVNMouseLoopDelegate::DragOperation); }
    bool delegateHasUpHandler() const { return has(QRVNMouseLoopDelegate::UpOperation); }
    bool delegateHasKeyDownHandler() const { return has(QRVNMouseLoopDelegate::KeyDownOperation); }
    bool delegateHasOtherHandler() const { return has(QRVNMouseLoopDelegate::OtherOperation); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool has(int operation) const { return (operations_ & operation) != 0; }
    QRVNMouseLoopDelegate* liveDelegate() const;
    QPointF locationOf(QWidget* receiver, QPointF position) const;
    void handle(QEvent* event, QWidget* receiver);

    QRVNMouseLoopDelegate* delegate_ = nullptr;
    QPointer<QWidget> delegateView_;
    int operations_ = 0;
    bool engaged_ = false;
    bool hideCursor_ = false;
    bool dragCursorPushed_ = false;
    bool cursorHidden_ = false;
    std::optional<QCursor> dragCursor_;
    std::optional<QCursor> previousCursor_;
    QPointer<QWidget> window_;
    QEventLoop* loop_ = nullptr;
    QPointF lastLocation_;
};
