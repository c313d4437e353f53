/*
 * Ties a cable's two ports to the place and look of its view. Whatever moves an end stores it in
 * container coordinates and then goes through sourceOrDestinationUpdated, which fits the view's
 * frame around both ends and passes them on relative to that frame. The container or the view may
 * be gone before the cable, so their pointers are checked before use.
 */
#include "engine/ui/HZXCable.h"

#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/ui/HZXCableView.h"
#include "engine/ui/HZXControlPortView.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kCableMargin = 12;
}

HZXCable::HZXCable(QWidget* container) : container_(container), sourcePos_(container), destPos_(container) {
    auto* view = new HZXCableView(container);
    view_ = view;
    view->show();
    view->raise();
}

HZXCable::~HZXCable() {
    // The view is a child of the container, which may have deleted it already; view_ then reads
    // null and the delete does nothing.
    delete view_.data();
}

void HZXCable::setSource(const std::shared_ptr<HZXPortOut>& source) {
    source_ = source;
    // The source end keeps its last position until it is dragged.
    if (!source) {
        setColor(std::nullopt);
        return;
    }
    sourcePos_.value = portCenter(*source);
    sourceOrDestinationUpdated();
}

void HZXCable::setDestination(const std::shared_ptr<HZXPortIn>& destination) {
    destination_ = destination;
    if (!destination) {
        return;
    }
    destPos_.value = portCenter(*destination);
    sourceOrDestinationUpdated();
}

void HZXCable::setHovered(bool hovered) {
    hovered_ = hovered;
    updateDim();
}

void HZXCable::setDragged(bool dragged) {
    dragged_ = dragged;
    updateDim();
}

void HZXCable::setColor(const std::optional<QColor>& color) {
    color_ = color;
    if (view_) {
        view_->setColor(color);
    }
}

std::shared_ptr<HZXPort> HZXCable::connectedPort() const {
    auto s = source();
    auto d = destination();
    if (s && !d) return s;
    if (d && !s) return d;
    return nullptr;
}

bool HZXCable::isConnectedTo(const HZXPort* port) const {
    // The null test is needed because a missing end would otherwise equal a null port.
    return port && (static_cast<const HZXPort*>(source().get()) == port || static_cast<const HZXPort*>(destination().get()) == port);
}

void HZXCable::updateDraggingEndToPosition(QPointF point) {
    if (isConnectedToSource()) {
        destPos_.value = point;
    } else {
        sourcePos_.value = point;
    }
    sourceOrDestinationUpdated();
}

void HZXCable::bringToFront() {
    if (view_) {
        view_->raise();
    }
}

std::string HZXCable::description() const {
    auto s = source();
    auto d = destination();
    return (s ? s->name().toStdString() : std::string("(null)")) + " => " + (d ? d->name().toStdString() : std::string("(null)"));
}

void HZXCable::updateDim() {
    if (view_) {
        // With two separate flags, unhovering a cable in mid-drag leaves it bright.
        view_->setDimmed(!hovered_ && !dragged_);
    }
}

QPointF HZXCable::portCenter(const HZXPort& port) const {
    auto* jack = dynamic_cast<HZXControlPortView*>(port.view());
    if (!jack || !container_) {
        return QPointF();
    }
    // Goes through global coordinates, so the socket's view and the container may sit in different
    // branches of the widget tree.
    return container_->mapFromGlobal(jack->mapToGlobal(jack->portCenterLocal()));
}

QRectF HZXCable::calculateCableViewFrameFrom(QPointF a, QPointF b) const {
    const double hang = view_ ? view_->hangLengthFor(QLineF(a, b)) : 0.0;
    const double x0 = std::floor(std::min(a.x(), b.x()));
    const double y0 = std::floor(std::min(a.y(), b.y()));
    // Ends (10, 20) and (110, 40) with a hang of 30 span (10, 20) to (110, 70), and with the
    // margin (-2, 8) to (122, 82).
    const QRectF frame(QPointF(x0, y0), QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()) + hang));
    return frame.adjusted(-kCableMargin, -kCableMargin, kCableMargin, kCableMargin);
}

void HZXCable::updateFrameSize() {
    if (!view_) {
        return;
    }
    const QRect frame = calculateCableViewFrameFrom(sourcePos_.value, destPos_.value).toAlignedRect();
    if (view_->geometry() != frame) {
        view_->setGeometry(frame);
    }
}

void HZXCable::sourceOrDestinationUpdated() {
    // The frame goes first because the ends are converted with the view's new position. A cable
    // shifted as a whole by whole points keeps its local ends, so its view moves without being
    // drawn anew.
    updateFrameSize();
    if (!view_) {
        return;
    }
    const QPointF origin = view_->pos();
    view_->setSourcePosAndDestPos(sourcePos_.value - origin, destPos_.value - origin);
}

void connectToAppropriateEnd(HZXCable& cable, const std::shared_ptr<HZXPort>& port) {
    if (!port) {
        return;
    }
    if (port->isInput()) {
        // The casts are unchecked and rely on isInput() telling the port's real type.
        cable.setDestination(std::static_pointer_cast<HZXPortIn>(port));
    } else {
        cable.setSource(std::static_pointer_cast<HZXPortOut>(port));
    }
}
