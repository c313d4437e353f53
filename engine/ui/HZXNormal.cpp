/*
 * Waits out the delay, then makes one view per normal on the container, and deletes them on hide.
 * The container is the views' Qt parent and may destroy them first, so they are held through
 * guarded pointers that turn null. Hiding stops the timer before it deletes, or a pending wait
 * would bring the views back.
 */
#include "engine/ui/HZXNormal.h"

#include "engine/model/runtime/ports/HZXPort.h"
#include "engine/ui/HZXControlPortView.h"

#include <algorithm>
#include <cmath>

HZXNormal::HZXNormal(const std::shared_ptr<HZXPort>& port, QWidget* container, std::shared_ptr<QRVNClock> clock)
    : port_(port), container_(container), showTimer_(std::move(clock)) {}

HZXNormal::~HZXNormal() {
    // The timer's callback captures this, so it must not fire once destruction has begun.
    showTimer_.stop();
    hideNormalsInternal();
}

void HZXNormal::hideNormals() {
    stopShowTimer();
    hideNormalsInternal();
}

void HZXNormal::startShowTimer() {
    showTimer_.start(kShowDelay, [this] { showNormalsInternal(); });
}

QPointF HZXNormal::positionForPort(const HZXPort* port) const {
    auto* jack = port ? dynamic_cast<HZXControlPortView*>(port->view()) : nullptr;
    if (!jack || !container_) {
        return QPointF();
    }
    return container_->mapFromGlobal(jack->mapToGlobal(jack->portCenterLocal()));
}

QRectF HZXNormal::calculateNormalViewFrameFrom(QPointF a, QPointF b) {
    // The margin gives a level or upright line some thickness to draw in. Points (10.4, 20) and
    // (50, 20) give x from -2 to 62 and y from 8 to 32.
    const double x0 = std::floor(std::min(a.x(), b.x()));
    const double y0 = std::floor(std::min(a.y(), b.y()));
    return QRectF(QPointF(x0, y0), QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()))).adjusted(-12, -12, 12, 12);
}

void HZXNormal::showNormalsInternal() {
    auto port = port_.lock();
    if (!port || !container_) {
        return;
    }
    for (const auto& normal : port->normals()) {
        auto* view = new HZXNormalView(container_.data());
        view->show();
        view->raise();
        const std::shared_ptr<HZXPort>& output = port->isOutput() ? port : normal;
        const std::shared_ptr<HZXPort>& input = port->isOutput() ? normal : port;
        if (input && input->isConnected()) {
            view->hide();
        }
        const QPointF a = positionForPort(output.get());
        const QPointF b = positionForPort(input.get());
        const QRect frame = calculateNormalViewFrameFrom(a, b).toAlignedRect();
        view->setGeometry(frame);
        // Both points are in container coordinates; subtracting the frame's corner makes them
        // local to the view.
        view->setSource(a - frame.topLeft());
        view->setDestination(b - frame.topLeft());
        normalViews_.emplace_back(view);
    }
}

void HZXNormal::hideNormalsInternal() {
    for (const auto& view : normalViews_) {
        delete view.data();
    }
    normalViews_.clear();
}
