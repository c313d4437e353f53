#pragma once
// The model side of the snapshot XY pad: owns the pad's parameters (position "x" and "y", the internal
// choice "snapshotStatus"), the four remote-control save nodes and the pad's view; turns view gestures and
// remote-control messages into core events, and is the core's snapshot-pad presenter, so the core's blend
// position, status and save confirmations reach the view. The blend and the status rules are the core's.
//
// Threads: view gestures and presenter calls on the main thread; remote-control actions on the render
// queue; copyInfoToCore / copyInfoFromCore on the render queue. All of them only send events into the
// core's queues or touch the pad's own models.
#include "engine/model/patch/HZXModuleController.h"
#include "engine/model/patch/HZXSnapshotPadDisplay.h"
#include "engine/model/runtime/core/HZXCorePresenters.h"

#include <array>
#include <memory>

class HZXParamChoice;
class HZXParamScalar;

class HZXSnapshotPad : public HZXCoreSnapshotPadPresenter, public std::enable_shared_from_this<HZXSnapshotPad> {
public:
    // initWithDelegate:andCore: (the owning module, which is asked to addParam; the core).
    static std::shared_ptr<HZXSnapshotPad> create(const std::shared_ptr<HZXModuleController>& delegate,
                                                  std::shared_ptr<HZXCore> core,
                                                  std::shared_ptr<HZXSnapshotPadDisplay> view = nullptr);
    ~HZXSnapshotPad() override;

    // The internal "snapshotStatus" choice, added to the delegate, without its "increment" node.
    static std::shared_ptr<HZXParamChoice> createSnapshotStatus(const std::shared_ptr<HZXModuleController>& delegate);

    // The pad as the core's presenter, its position and status into the core (render queue); nothing while
    // its patch is not the working patch yet (the module calls again when its patch joins).
    void copyInfoToCore();
    // The core's position and status into the models, at once and with no undo step (render queue).
    void copyInfoFromCore();
    bool hasSavedSnapshots() const;
    void updateViewPosition(double x, double y);
    void updateEnablednessDuringInit(bool enabled);

    // The core's presenter (main queue).
    void positionUpdatedFromCore(double x, double y) override;
    void statusUpdatedFromCore(std::uint8_t status) override;
    void flashAllLEDs() override;
    void flashLEDForSlot(std::uint8_t slot) override;

    // The view's delegate (main thread).
    void padPositionUpdatesFromViewStarted();
    void padPositionUpdatedFromView(double x, double y);
    void padPositionUpdatesFromViewComplete();
    void writeButtonClicked(int index) { saveSnapshotToSlotFromUI(static_cast<std::uint8_t>(index)); }
    void saveSnapshotToSlotFromUI(std::uint8_t slot);

    // Remote control (render queue).
    void padPositionXUpdatedFromRemoteControl(double value);
    void padPositionYUpdatedFromRemoteControl(double value);
    void saveSnapshotToSlotFromRemoteControl(std::uint8_t slot);

    const std::shared_ptr<HZXSnapshotPadDisplay>& view() const { return view_; }
    const std::shared_ptr<HZXParamScalar>& xParam() const { return xParam_; }
    const std::shared_ptr<HZXParamScalar>& yParam() const { return yParam_; }
    const std::shared_ptr<HZXParamChoice>& snapshotStatus() const { return snapshotStatus_; }
    const std::array<HZXRCLegacyNodeAdapter::Ref, 4>& saveSnapshotNodes() const { return saveSnapshotNodes_; }
    const std::shared_ptr<HZXCore>& core() const { return core_; }
    std::shared_ptr<HZXModuleController> delegate() const { return delegate_.lock(); }

private:
    HZXSnapshotPad() = default;
    void init(const std::shared_ptr<HZXModuleController>& delegate, std::shared_ptr<HZXCore> core,
              std::shared_ptr<HZXSnapshotPadDisplay> view);
    std::shared_ptr<HZXParamScalar> makePosition(const QString& name, const QString& displayName,
                                                 const QString& setName, bool inverted);

    std::shared_ptr<HZXSnapshotPadDisplay> view_;
    std::shared_ptr<HZXParamScalar> xParam_;
    std::shared_ptr<HZXParamScalar> yParam_;
    std::shared_ptr<HZXParamChoice> snapshotStatus_;
    std::array<HZXRCLegacyNodeAdapter::Ref, 4> saveSnapshotNodes_;
    std::shared_ptr<HZXCore> core_;
    std::weak_ptr<HZXModuleController> delegate_;
};
