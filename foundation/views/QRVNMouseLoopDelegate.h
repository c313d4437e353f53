#pragma once
// What a view dragged through a QRVNMouseLoop offers. mouseLoopView() is required: the loop reads the
// events of that view's window and hands their locations over in that view's coordinates. The other
// operations are optional: implementedMouseLoopOperations() says which ones the delegate has (all of them
// unless it says otherwise); the loop reads it once, when the delegate is set.

#include <QPointF>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

class QRVNMouseLoopDelegate {
public:
    enum Operation {
        BeginOperation = 1 << 0,
        EndOperation = 1 << 1,
        DragOperation = 1 << 2,
        UpOperation = 1 << 3,
        KeyDownOperation = 1 << 4,
        OtherOperation = 1 << 5,
        AllOperations = 0x3F,
    };

    virtual ~QRVNMouseLoopDelegate() = default;

    virtual QWidget* mouseLoopView() = 0;
    virtual int implementedMouseLoopOperations() const { return AllOperations; }

    virtual void mouseLoopDidBegin(QMouseEvent* event, QPointF location) { (void)event, (void)location; }
    virtual void mouseLoopDidEnd() {}
    virtual void mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) { (void)event, (void)location; }
    virtual void mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) { (void)event, (void)location; }
    virtual void mouseLoopDidReceiveKeyDownEvent(QKeyEvent* event, QPointF location) { (void)event, (void)location; }
    virtual void mouseLoopDidReceiveOtherEvent(QEvent* event, QPointF location) { (void)event, (void)location; }
};
