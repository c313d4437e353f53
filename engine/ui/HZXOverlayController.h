#pragma once
// Patching with the mouse, over the rack controller: pressing an output jack pulls out a new cable,
// pressing an input jack picks up its cable (or pulls a new one), the free end follows the pointer
// (kept 12 points inside the overlay), and releasing over a compatible jack plugs it in; Shift-press
// unplugs every cable of a jack. Each gesture is at most one named undo step ("Patch Cable", "Unpatch
// Cable", "Unpatch Cables"). While a cable is dragged the controller holds the mouse: only moves, the
// release and key presses (which beep) count, nothing else reaches any widget. Hovering a jack
// brightens its cables and shows its normals. It is the rack controller's cable overlay. Main thread.

#include "engine/model/patch/HZXRackCableOverlay.h"
#include "engine/model/runtime/undo/HZXUndoGroup.h"
#include "engine/ui/HZXCablesController.h"
#include "engine/ui/HZXNormalsController.h"
#include "engine/ui/HZXOverlayView.h"
#include "engine/ui/HZXOverlayViewDelegate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class HZXRackController;

class HZXOverlayController : public QObject, public HZXRackCableOverlay, public HZXOverlayViewDelegate {
public:
    static constexpr double kEdgeMargin = 12;

    HZXOverlayController(const std::shared_ptr<HZXRackController>& delegate, HZXOverlayView* view);
    ~HZXOverlayController() override;

    // HZXRackCableOverlay
    void removeAllCables() override { cables_.removeAllCables(); }
    void createCable(const std::shared_ptr<HZXPortOut>& source, const std::shared_ptr<HZXPortIn>& destination) override;
    void colorAllCables(const QColor& color) override;
    void colorCablesConnectedToPort(const std::shared_ptr<HZXPort>& port, const QColor& color) override;
    void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) override;

    // HZXOverlayViewDelegate: hides all normals and dims all cables.
    void overlayViewWasHidden() override;

    std::vector<std::shared_ptr<HZXCable>> cablesConnectedToPort(const HZXPort* port) const {
        return cables_.cablesConnectedToPort(port);
    }
    void performActionOnAllCables(const std::function<void(HZXCable&)>& action) const {
        cables_.performActionOnAllCables(action);
    }
    HZXCablesController& cables() { return cables_; }
    HZXNormalsController& normals() { return normals_; }
    HZXOverlayView* view() const { return view_.data(); }
    bool isDragging() const { return draggingCable_ != nullptr; }
    std::shared_ptr<HZXCable> draggingCable() const { return draggingCable_; }
    // Key presses beep while dragging; tests count them.
    int beeps() const { return beeps_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleMouseDownForPort(const std::shared_ptr<HZXPort>& port, const HZXControlPortMouseEvent& event);
    void handleMouseEnteredForPort(const std::shared_ptr<HZXPort>& port);
    void handleMouseExitedForPort(const std::shared_ptr<HZXPort>& port);
    void handleMouseMovement(QPointF globalPosition);
    void handleMouseUp(QPointF globalPosition);
    void attemptConnectionToPort(const std::shared_ptr<HZXPort>& target, const HZXUndoGroupRef& group);
    void disconnectPort(const std::shared_ptr<HZXPort>& port, const HZXUndoGroupRef& group);
    void beginCableDrag(const std::shared_ptr<HZXCable>& cable);
    void endCableDrag();

    std::weak_ptr<HZXRackController> delegate_;
    QPointer<HZXOverlayView> view_;
    HZXCablesController cables_;
    HZXNormalsController normals_;
    std::shared_ptr<HZXCable> draggingCable_;
    HZXUndoGroupRef dragGroup_;
    bool holdingMouse_ = false;
    int beeps_ = 0;
};
