#include "foundation/views/QRVNMouseLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QtGlobal>

QRVNMouseLoop::QRVNMouseLoop() { setDelegate(nullptr); }

QRVNMouseLoop::~QRVNMouseLoop() {
    if (engaged_)
        endMouseLoop();
}

QRVNMouseLoop* QRVNMouseLoop::mouseLoopWithDelegate(QRVNMouseLoopDelegate* delegate) {
    auto* loop = new QRVNMouseLoop;
    loop->setDelegate(delegate);
    return loop;
}

void QRVNMouseLoop::setDelegate(QRVNMouseLoopDelegate* delegate) {
    delegate_ = delegate;
    delegateView_ = delegate ? delegate->mouseLoopView() : nullptr;
    operations_ = delegate ? delegate->implementedMouseLoopOperations() : 0;
}

QRVNMouseLoopDelegate* QRVNMouseLoop::delegate() const { return liveDelegate(); }

QRVNMouseLoopDelegate* QRVNMouseLoop::liveDelegate() const { return delegateView_ && delegate_ ? delegate_ : nullptr; }

QPointF QRVNMouseLoop::locationOf(QWidget* receiver, QPointF position) const {
    QWidget* view = delegateView_;
    if (!view || !receiver)
        return position;
    if (receiver == view)
        return position;
    return view->mapFromGlobal(receiver->mapToGlobal(position));
}

void QRVNMouseLoop::beginMouseLoop(QMouseEvent* mouseDown) {
    QRVNMouseLoopDelegate* delegate = liveDelegate();
    if (!delegate) {
        qWarning("QRVNMouseLoop started without a delegate set");
        return;
    }
    engaged_ = true;
    QWidget* view = delegateView_;
    window_ = view->window();
    lastLocation_ = mouseDown ? mouseDown->position() : QPointF();

    if (delegateHasBeginHandler())
        delegate->mouseLoopDidBegin(mouseDown, lastLocation_);
    if (dragCursor_) {
        QGuiApplication::setOverrideCursor(*dragCursor_);
        dragCursorPushed_ = true;
    }
    if (hideCursor_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        cursorHidden_ = true;
    }

    if (!engaged_) {
        // The begin operation ended the drag already: nothing pushed for it may outlive it.
        if (dragCursorPushed_) {
            QGuiApplication::restoreOverrideCursor();
            dragCursorPushed_ = false;
        }
        if (cursorHidden_) {
            QGuiApplication::restoreOverrideCursor();
            cursorHidden_ = false;
        }
        return;
    }
    QEventLoop loop;
    loop_ = &loop;
    // The dragged view going away (its window closed by a timer, say) ends the drag at once.
    const QMetaObject::Connection gone = QObject::connect(view, &QObject::destroyed, this, [this] {
        // The delegate part of the view is already destroyed here: forget it before ending.
        delegate_ = nullptr;
        delegateView_ = nullptr;
        if (engaged_)
            endMouseLoop();
    });
    QCoreApplication::instance()->installEventFilter(this);
    const QPointer<QRVNMouseLoop> self(this);   // the loop's owner may delete it during the drag
    loop.exec();
    QObject::disconnect(gone);
    if (!self)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    loop_ = nullptr;
}

void QRVNMouseLoop::setMouseLoopEngaged(bool engaged) {
    engaged_ = engaged;
    if (!engaged && loop_)
        loop_->quit();
}

void QRVNMouseLoop::endMouseLoop() {
    engaged_ = false;
    if (dragCursorPushed_) {
        QGuiApplication::restoreOverrideCursor();
        dragCursorPushed_ = false;
    }
    if (cursorHidden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorHidden_ = false;
    }
    if (QRVNMouseLoopDelegate* delegate = liveDelegate(); delegate && delegateHasEndHandler())
        delegate->mouseLoopDidEnd();
    if (loop_)
        loop_->quit();
}

namespace {
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

bool QRVNMouseLoop::eventFilter(QObject* watched, QEvent* event) {
    if (!engaged_ || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ShortcutOverride) {
        // No key shortcut fires during the drag: the key press comes to the loop as a key-down instead.
        if (receiver->window() != window_)
            return false;
        event->accept();
        return true;
    }
    if (!isUserInput(event->type()) || receiver->window() != window_)
        return false;
    if (!liveDelegate()) {
        // The dragged view went away during the drag.
        endMouseLoop();
        return true;
    }
    handle(event, receiver);
    return true;   // the loop takes the window's input while it runs; nothing else sees it
}

void QRVNMouseLoop::handle(QEvent* event, QWidget* receiver) {
    QRVNMouseLoopDelegate* delegate = liveDelegate();
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return;
        lastLocation_ = locationOf(receiver, mouse->position());
        if (delegateHasUpHandler())
            delegate->mouseLoopDidReceiveUpEvent(mouse, lastLocation_);
        if (engaged_)
            endMouseLoop();
        return;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return;
        lastLocation_ = locationOf(receiver, mouse->position());
        if (delegateHasDraggedHandler())
            delegate->mouseLoopDidReceiveDragEvent(mouse, lastLocation_);
        return;
    }
    case QEvent::KeyPress:
        // A modifier key going down changes the flags; it is not a key-down of its own.
        if (isModifierKey(static_cast<QKeyEvent*>(event)->key()))
            return;
        if (delegateHasKeyDownHandler())
            delegate->mouseLoopDidReceiveKeyDownEvent(static_cast<QKeyEvent*>(event), lastLocation_);
        return;
    default:
        return;   // other input to the window is ignored for the duration of the drag
    }
}
