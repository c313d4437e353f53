/*
 * Positions, drags and saves leave here as events to the core, and what the core answers comes
 * back through the presenter methods, which touch the view alone. The parameter models sit outside
 * that loop: they are read when the pad is built and in copyInfoToCore, and take over the core's
 * state in copyInfoFromCore, so between these calls they can lag behind what the view shows. A pad
 * works without a core or a view; the calls meant for the absent side are then skipped.
 */
#include "engine/model/patch/HZXSnapshotPad.h"

#include "engine/core/hzx_core_events.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/model/runtime/rc/HZXRCAction.h"

namespace model_access = hzx_model_access;

// Built in two steps because init takes weak_from_this for the remote-control actions: that
// pointer is empty until a shared_ptr owns the pad, so in the constructor the actions would
// capture nothing and never fire.
std::shared_ptr<HZXSnapshotPad> HZXSnapshotPad::create(const std::shared_ptr<HZXModuleController>& delegate,
                                                       std::shared_ptr<HZXCore> core,
                                                       std::shared_ptr<HZXSnapshotPadDisplay> view) {
    std::shared_ptr<HZXSnapshotPad> pad(new HZXSnapshotPad());
    pad->init(delegate, std::move(core), std::move(view));
    return pad;
}

// The raw pointer identifies the pad, since shared_from_this cannot be used once destruction has
// begun. It is sent even for a pad that never became the presenter.
HZXSnapshotPad::~HZXSnapshotPad() {
    if (core_) core_->removeSnapshotPadPresenter(this);
}

std::shared_ptr<HZXParamChoice> HZXSnapshotPad::createSnapshotStatus(const std::shared_ptr<HZXModuleController>& delegate) {
    auto status = HZXParam::paramWithName<HZXParamChoice>(QStringLiteral("snapshotStatus"), delegate);
    status->setIsInternal(true);
    if (delegate) delegate->addParam(status);
    if (auto node = status->controlNode()) {
        if (auto increment = node->childWithName(QStringLiteral("increment"))) increment->removeFromParent();
    }
    return status;
}

// Gives the parameter a range of 0 to 1 and redirects its "set" node to the core, so a remote
// value travels as an event and is not written to the model here. Reads delegate() and
// weak_from_this, so delegate_ must be set first; adding the parameter to the module is left to
// init.
std::shared_ptr<HZXParamScalar> HZXSnapshotPad::makePosition(const QString& name, const QString& displayName,
                                                             const QString& setName, bool inverted) {
    auto param = HZXParam::paramWithName<HZXParamScalar>(name, delegate());
    param->setDisplayName(displayName);
    param->setIsInternal(true);
    auto options = std::make_shared<HZXControlKnobViewOptions>();
    options->minValue = 0.0;
    options->setDefaultValue(0.0);
    options->maxValue = 1.0;
    param->setViewOptions(options);
    if (auto node = param->controlNode()) {
        if (auto reset = node->childWithName(QStringLiteral("reset"))) reset->removeFromParent();
        if (auto set = node->childWithName(QStringLiteral("set"))) {
            set->setDisplayName(setName);
            // Weak, because the pad owns the parameter whose node holds this action; a shared
            // pointer would close a cycle and the pad would never be destroyed.
            std::weak_ptr<HZXSnapshotPad> weakSelf = weak_from_this();
            set->setAction(HZXRCActionNumber::actionWithBlock([weakSelf, inverted](double value) {
                auto self = weakSelf.lock();
                if (!self) return;
                // The flag picks the axis as well as the direction: true goes to y, false to x. A
                // remote value of 0.25 arrives as y = 0.75 on the inverted axis, but as x = 0.25
                // on the other.
                if (inverted) {
                    // A remote control at its maximum puts the pad at y = 0.
                    self->padPositionYUpdatedFromRemoteControl(1.0 - value);
                } else {
                    self->padPositionXUpdatedFromRemoteControl(value);
                }
            }));
        }
    }
    return param;
}

void HZXSnapshotPad::init(const std::shared_ptr<HZXModuleController>& delegate, std::shared_ptr<HZXCore> core,
                          std::shared_ptr<HZXSnapshotPadDisplay> view) {
    // Set before the parameters are made, since makePosition reads the module back through
    // delegate().
    delegate_ = delegate;
    core_ = std::move(core);
    snapshotStatus_ = createSnapshotStatus(delegate);
    xParam_ = makePosition(QStringLiteral("x"), QStringLiteral("X Position"), QStringLiteral("Set X"), false);
    yParam_ = makePosition(QStringLiteral("y"), QStringLiteral("Y Position"), QStringLiteral("Set Y"), true);
    // The status has already added itself in createSnapshotStatus, so the module receives status,
    // x, y in that order.
    if (delegate) {
        delegate->addParam(xParam_);
        delegate->addParam(yParam_);
    }
    std::weak_ptr<HZXSnapshotPad> weakSelf = weak_from_this();
    // Slots count from 0 towards the core and from 1 in the names: slot 0 becomes "saveSnapshot1",
    // slot 3 "saveSnapshot4".
    for (std::uint8_t slot = 0; slot < 4; ++slot) {
        auto node = HZXRCLegacyNodeAdapter::node();
        node->setName(QStringLiteral("saveSnapshot%1").arg(slot + 1));
        node->setDisplayName(QStringLiteral("Save Snapshot %1").arg(slot + 1));
        node->setAction(HZXRCActionGate::actionWithBlock([weakSelf, slot](bool on) {
            auto self = weakSelf.lock();
            // A gate reports both on and off; acting on the on value alone gives one save for a
            // press and its release.
            if (self && on) self->saveSnapshotToSlotFromRemoteControl(slot);
        }));
        saveSnapshotNodes_[slot] = node;
    }
    view_ = std::move(view);
    auto xModel = model_access::as<ParamScalar>(xParam_->modelObject());
    auto yModel = model_access::as<ParamScalar>(yParam_->modelObject());
    // Only the view is brought in line with the models here; the core learns of them in
    // copyInfoToCore.
    updateViewPosition(xModel ? xModel->value() : 0.0, yModel ? yModel->value() : 0.0);
    updateEnablednessDuringInit(hasSavedSnapshots());
}

void HZXSnapshotPad::copyInfoToCore() {
    if (!core_) return;
    // The core has one pad for the whole rack: while a load builds this pad's patch beside the running one,
    // the running patch's pad keeps it (its blending, its presenter), and this one takes it in the swap.
    auto owner = delegate();
    // The pad holds back only when a patch is found and it is not the working one; with no module
    // or no patch it goes ahead.
    if (auto patch = owner ? owner->delegate() : nullptr; patch && !patch->isWorkingPatch()) return;
    core_->setSnapshotPadPresenter(shared_from_this());
    auto status = model_access::as<ParamChoice>(snapshotStatus_->modelObject());
    auto xModel = model_access::as<ParamScalar>(xParam_->modelObject());
    auto yModel = model_access::as<ParamScalar>(yParam_->modelObject());
    // The status is reduced to 0 or 1 on its way in: a stored 3 is sent as 1. A missing position
    // model counts as 0.
    core_->setSnapshotStatusAndPadPosition(status && status->value() != 0 ? 1 : 0,
                                          HZXPoint{xModel ? xModel->value() : 0.0, yModel ? yModel->value() : 0.0});
}

// Takes whatever the core's single pad holds, with no test for the working patch, so it belongs to
// the pad whose state the core currently carries.
void HZXSnapshotPad::copyInfoFromCore() {
    if (!core_) return;
    const HZXPoint position = core_->getSnapshotPadPosition();
    if (auto xModel = model_access::as<ParamScalar>(xParam_->modelObject())) xModel->setValue(position.x);
    if (auto yModel = model_access::as<ParamScalar>(yParam_->modelObject())) yModel->setValue(position.y);
    // Written at once, here on the render queue, and not undoable: the save that follows reads it, and a
    // save is no edit of the user's.
    snapshotStatus_->setValueImmediately(core_->getSnapshotStatus());
}

// Reads the parameter and not the core, so a snapshot saved since the last copyInfoFromCore may
// not show here yet.
bool HZXSnapshotPad::hasSavedSnapshots() const {
    return snapshotStatus_->value() != 0;
}

void HZXSnapshotPad::updateViewPosition(double x, double y) {
    if (!view_) return;
    view_->setXValue(x);
    view_->setYValue(y);
}

void HZXSnapshotPad::updateEnablednessDuringInit(bool enabled) {
    if (view_) view_->setDisabled(!enabled);
}

// Sends no event back, so an update from the core cannot echo between the two sides.
void HZXSnapshotPad::positionUpdatedFromCore(double x, double y) {
    updateViewPosition(x, y);
}

// Changes the look only; snapshotStatus_ keeps its value until copyInfoFromCore.
void HZXSnapshotPad::statusUpdatedFromCore(std::uint8_t status) {
    if (view_) view_->setDisabled(status == 0);
}

void HZXSnapshotPad::flashAllLEDs() {
    for (std::uint8_t slot = 0; slot < 4; ++slot) flashLEDForSlot(slot);
}

void HZXSnapshotPad::flashLEDForSlot(std::uint8_t slot) {
    if (view_) view_->flashLEDForRecording(slot);
}

// Opens a drag: one start, then a move for each pointer change, then
// padPositionUpdatesFromViewComplete to close it.
void HZXSnapshotPad::padPositionUpdatesFromViewStarted() {
    HZXUIEvent event;
    if (core_) core_->sendUIEvent(*hzx_core_ui_event_snapshot_pad_drag_started(&event));
}

void HZXSnapshotPad::padPositionUpdatedFromView(double x, double y) {
    HZXUIEvent event;
    if (core_) core_->sendUIEvent(*hzx_core_ui_event_snapshot_pad_drag_moved(&event, x, y));
    updateViewPosition(x, y);  // the view follows the pointer at once
}

void HZXSnapshotPad::padPositionUpdatesFromViewComplete() {
    HZXUIEvent event;
    if (core_) core_->sendUIEvent(*hzx_core_ui_event_snapshot_pad_drag_ended(&event));
}

void HZXSnapshotPad::saveSnapshotToSlotFromUI(std::uint8_t slot) {
    HZXUIEvent event;
    if (core_) core_->sendUIEvent(*hzx_core_ui_event_save_snapshot(&event, slot));
}

// Unlike a view drag, this leaves the view alone, because it runs on the render queue; the handle
// moves when the core calls positionUpdatedFromCore.
void HZXSnapshotPad::padPositionXUpdatedFromRemoteControl(double value) {
    HZXRCEvent event;
    if (core_) core_->sendRCEvent(*hzx_core_rc_event_snapshot_interpolate_x(&event, value));
}

// Expects a pad coordinate: the flip of the remote value has already been done in the action set
// up by makePosition.
void HZXSnapshotPad::padPositionYUpdatedFromRemoteControl(double value) {
    HZXRCEvent event;
    if (core_) core_->sendRCEvent(*hzx_core_rc_event_snapshot_interpolate_y(&event, value));
}

void HZXSnapshotPad::saveSnapshotToSlotFromRemoteControl(std::uint8_t slot) {
    HZXRCEvent event;
    if (core_) core_->sendRCEvent(*hzx_core_rc_event_save_snapshot(&event, slot));
}
