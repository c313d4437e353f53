/*
 * Turns mouse events on jacks into cable highlights, normals and cable drags, and passes the
 * resulting connections to the rack. A press picks up or makes a cable with one loose end and
 * installs an application-wide event filter; moves and the release then arrive through eventFilter
 * until endCableDrag removes it. One undo group is opened at the press and carried to the release,
 * so unplugging a cable and plugging it in elsewhere belong to the same step.
 */
#include "engine/ui/HZXOverlayController.h"

#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "engine/ui/HZXControlPortView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

std::shared_ptr<HZXPort> sharedPort(HZXPort& port) {
    return std::static_pointer_cast<HZXPort>(port.shared_from_this());
}

// The jack under a view: the view itself or an ancestor within three levels.
HZXControlPortView* jackAround(QWidget* view) {
    for (int level = 0; view && level <= 3; ++level, view = view->parentWidget()) {
        if (auto* jack = dynamic_cast<HZXControlPortView*>(view)) {
            return jack;
        }
        if (view->isWindow()) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

HZXOverlayController::HZXOverlayController(const std::shared_ptr<HZXRackController>& delegate, HZXOverlayView* view)
    : delegate_(delegate), view_(view), cables_(view), normals_(view) {
    if (view) {
        view->setDelegate(this);
    }
}

HZXOverlayController::~HZXOverlayController() {
    // A drag may still be running. The override cursor belongs to the application, so it would
    // outlive this object if it were not restored here.
    if (holdingMouse_) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    // Another controller may have taken the view over since, and its delegate must stay.
    if (view_ && view_->delegate() == this) {
        view_->setDelegate(nullptr);
    }
}

void HZXOverlayController::createCable(const std::shared_ptr<HZXPortOut>& source, const std::shared_ptr<HZXPortIn>& destination) {
    cables_.createCable(source, destination);
}

void HZXOverlayController::colorAllCables(const QColor& color) {
    cables_.performActionOnAllCables([&](HZXCable& cable) { cable.setColor(color); });
}

void HZXOverlayController::colorCablesConnectedToPort(const std::shared_ptr<HZXPort>& port, const QColor& color) {
    for (const auto& cable : cables_.cablesConnectedToPort(port.get())) {
        cable->setColor(color);
    }
}

void HZXOverlayController::portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) {
    switch (event.type) {
    case 1:
        handleMouseDownForPort(sharedPort(port), event);
        break;
    case 8:
        handleMouseEnteredForPort(sharedPort(port));
        break;
    case 9:
        handleMouseExitedForPort(sharedPort(port));
        break;
    default:
        break;
    }
}

void HZXOverlayController::overlayViewWasHidden() {
    normals_.hideAllNormals();
    cables_.dimAllCables();
}

void HZXOverlayController::handleMouseEnteredForPort(const std::shared_ptr<HZXPort>& port) {
    cables_.hoverCablesConnectedToPort(port.get());
    normals_.handleMouseEnteredForPort(port);
}

void HZXOverlayController::handleMouseExitedForPort(const std::shared_ptr<HZXPort>& port) {
    cables_.unhoverCablesConnectedToPort(port.get());
    normals_.handleMouseExitedForPort(port);
}

void HZXOverlayController::disconnectPort(const std::shared_ptr<HZXPort>& port, const HZXUndoGroupRef& group) {
    // Drawn cables and rack connections are separate records, so both have to be cleared. No drag
    // follows, so the group is registered here at once.
    cables_.removeCablesConnectedToPort(port.get());
    if (auto rack = delegate_.lock()) {
        rack->removeAllConnectionsTo(port, group);
    }
    group->setName(QStringLiteral("Unpatch Cables"));
    HZXPatchChangeManager::registerUndoGroup(group);
}

void HZXOverlayController::handleMouseDownForPort(const std::shared_ptr<HZXPort>& port, const HZXControlPortMouseEvent& event) {
    // A drag in progress keeps its cable and undo group; a second press would overwrite both.
    if (isDragging() || !view_) {
        return;
    }
    HZXUndoGroupRef group = HZXUndoComposite::groupWithName(QStringLiteral("Unpatch Cable"));
    if (event.modifiers.testFlag(Qt::ShiftModifier)) {
        disconnectPort(port, group);
        return;
    }
    std::shared_ptr<HZXCable> cable;
    // An output starts a new cable at each press, so it can feed several inputs. An occupied input
    // gives up its cable, which stays attached at the other end, and a free input starts a new
    // cable from its own side.
    if (port->isOutput()) {
        cable = cables_.createCable(std::static_pointer_cast<HZXPortOut>(port), nullptr);
    } else if ((cable = cables_.cableConnectedToInputPort(port.get()))) {
        if (auto rack = delegate_.lock()) {
            // The connection is dropped at the press, before the target is known. The group is
            // registered only at the release, whether the cable lands on a port or not.
            rack->removeAllConnectionsTo(port, group);
        }
        cable->setDestination(nullptr);
    } else {
        cable = cables_.createCable(nullptr, std::static_pointer_cast<HZXPortIn>(port));
    }
    beginCableDrag(cable);
    dragGroup_ = group;
    QWidget* jack = port->view();
    // The event's location is mapped from the jack's window to the screen, because
    // handleMouseMovement expects a global position.
    const QPointF global = jack && jack->window() ? jack->window()->mapToGlobal(event.location) : event.location;
    // Places the loose end under the pointer now instead of at the first move.
    handleMouseMovement(global);
    normals_.hideAllNormals();
    holdingMouse_ = true;
    // Moves and the release are delivered to widgets, not to this controller, so the filter sits
    // on the application.
    qApp->installEventFilter(this);
}

void HZXOverlayController::beginCableDrag(const std::shared_ptr<HZXCable>& cable) {
    draggingCable_ = cable;
    cables_.beginDragWithCable(cable);
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
}

void HZXOverlayController::handleMouseMovement(QPointF globalPosition) {
    if (!draggingCable_ || !view_) {
        return;
    }
    const QPointF local = view_->mapFromGlobal(globalPosition);
    // std::clamp requires an upper bound no smaller than the lower one. Taking the maximum keeps
    // that true when the view is narrower than two margins.
    const double maxX = std::max(kEdgeMargin, view_->width() - kEdgeMargin);
    const double maxY = std::max(kEdgeMargin, view_->height() - kEdgeMargin);
    draggingCable_->updateDraggingEndToPosition(
        QPointF(std::clamp(local.x(), kEdgeMargin, maxX), std::clamp(local.y(), kEdgeMargin, maxY)));
}

void HZXOverlayController::handleMouseUp(QPointF globalPosition) {
    if (!draggingCable_) {
        return;
    }
    HZXUndoGroupRef group = std::move(dragGroup_);
    auto rack = delegate_.lock();
    if (rack && view_) {
        const QPoint local = view_->mapFromGlobal(globalPosition).toPoint();
        if (HZXControlPortView* jack = jackAround(rack->viewForLocation(local))) {
            if (auto target = std::dynamic_pointer_cast<HZXPort>(jack->delegate())) {
                attemptConnectionToPort(target, group);
            }
        }
    }
    // A successful attempt clears draggingCable_, so a cable still held here landed nowhere. The
    // group then carries what the press unplugged, or nothing if the cable was new.
    if (draggingCable_) {
        HZXPatchChangeManager::registerUndoGroup(group);  // an empty group registers nothing
    }
    endCableDrag();
}

void HZXOverlayController::attemptConnectionToPort(const std::shared_ptr<HZXPort>& target, const HZXUndoGroupRef& group) {
    std::shared_ptr<HZXPort> attached = draggingCable_->connectedPort();
    // This test comes before any removal, so a refused drop leaves the target's existing cable and
    // connections alone.
    if (!attached || !attached->isCompatiblePort(target.get())) {
        return;
    }
    // An input ends up with a single connection: its old cable goes from the overlay here and its
    // old connection from the rack below, both before the new one is made. The rack gets the same
    // group for both changes.
    if (target->isInput()) {
        cables_.removeCablesPluggedIntoInput(target.get(), draggingCable_);
    }
    connectToAppropriateEnd(*draggingCable_, target);
    auto source = draggingCable_->source();
    auto destination = draggingCable_->destination();
    if (auto rack = delegate_.lock()) {
        if (target->isInput()) {
            rack->removeAllConnectionsTo(target, group);
        }
        rack->makeConnectionFrom(source, destination, group);
    }
    // Replaces the name given at the press, since the gesture ended in a connection.
    group->setName(QStringLiteral("Patch Cable"));
    HZXPatchChangeManager::registerUndoGroup(group);
    // Letting go of the cable tells handleMouseUp that the drop succeeded and keeps endCableDrag
    // from removing it.
    draggingCable_.reset();
}

void HZXOverlayController::endCableDrag() {
    if (draggingCable_) {
        cables_.removeCable(draggingCable_);
        draggingCable_.reset();
    }
    cables_.dimAllCables();
    // The flag allows one restore per press. A repeated call would otherwise pop an override
    // cursor that was set elsewhere.
    if (holdingMouse_) {
        holdingMouse_ = false;
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

bool HZXOverlayController::eventFilter(QObject* watched, QEvent* event) {
    // Only what reaches widgets is the gesture's: the window below them must still see the release, or Qt
    // never ends the press's implicit grab and no widget sees the pointer move again.
    if (!holdingMouse_ || !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        handleMouseMovement(static_cast<QMouseEvent*>(event)->globalPosition());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releases of other buttons are swallowed too, but the drag goes on until the left one
        // comes up.
        if (mouse->button() == Qt::LeftButton) {
            handleMouseUp(mouse->globalPosition());
        }
        return true;
    }
    // Keys have no effect during a drag: the press is counted, answered with a beep and goes no
    // further.
    case QEvent::KeyPress:
        ++beeps_;
        QApplication::beep();
        return true;
    // Swallowing these keeps the widgets passed on the way from reacting to clicks, hovering,
    // scrolling or shortcuts while the cable is held.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return true;
    // Other events, such as paints and timers, go through, so the widgets keep redrawing during
    // the drag.
    default:
        return false;
    }
}
