/*
 * Each action on the colour control becomes one event record, filled in by the core's C functions
 * and sent under the pair's own id. liveCore() stands before every event and before the clean-up,
 * and gives a core only while the id is held and the core still exists.
 */
#include "engine/model/runtime/properties/HZXParamHueSat.h"

#include "engine/core/hzx_core.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"

namespace {
// Any non-zero value counts as held: 1 and -1 both give 1.
std::uint8_t commandFlag(HZXParamHueSatEventMeta meta) {
    return meta.command != 0 ? 1 : 0;
}
}  // namespace

HZXParamHueSat::HZXParamHueSat(const HZXParamScalar& hue, const HZXParamScalar& saturation,
                               const std::shared_ptr<HZXCore>& core)
    : core_(core) {
    if (!core) {
        return;
    }
    entityId_ = core->createEntityId();
    holdsEntityId_ = true;
    core->createParamVec2(entityId_, hue.entityId(), saturation.entityId(), QStringLiteral("Color"));
}

HZXParamHueSat::~HZXParamHueSat() = default;

std::shared_ptr<HZXCore> HZXParamHueSat::liveCore() const {
    return holdsEntityId_ ? core_.lock() : nullptr;
}

void HZXParamHueSat::handleDragStartFromUI(HZXParamHueSatEventMeta meta) {
    if (auto bridge = liveCore()) {
        HZXUIEvent event{};
        bridge->sendUIEvent(*hzx_core_ui_event_drag_started(&event, entityId_, commandFlag(meta)));
    }
}

void HZXParamHueSat::handleDragMoveFromUI(HZXParamHueSatEventMeta meta, QPointF value) {
    if (auto bridge = liveCore()) {
        HZXUIEvent event{};
        bridge->sendUIEvent(
            *hzx_core_ui_event_drag_moved_vec2(&event, entityId_, commandFlag(meta) != 0, value.x(), value.y()));
    }
}

void HZXParamHueSat::handleDragEndFromUI(HZXParamHueSatEventMeta meta) {
    if (auto bridge = liveCore()) {
        HZXUIEvent event{};
        bridge->sendUIEvent(*hzx_core_ui_event_drag_ended(&event, entityId_, commandFlag(meta)));
    }
}

void HZXParamHueSat::resetValueFromUI(HZXParamHueSatEventMeta meta) {
    if (auto bridge = liveCore()) {
        HZXUIEvent event{};
        bridge->sendUIEvent(*hzx_core_ui_event_reset(&event, entityId_, commandFlag(meta)));
    }
}

void HZXParamHueSat::cleanUp() {
    std::shared_ptr<HZXCore> bridge = liveCore();
    // Cleared after liveCore() has been asked, since that call needs the flag, and before the
    // early return, so a second clean-up finds no core and cannot release the id again.
    holdsEntityId_ = false;
    if (!bridge) {
        return;
    }
    // The pair goes first, so its id is not given back while the core still holds a parameter
    // under it.
    bridge->deleteParamVec2(entityId_);
    bridge->releaseEntityId(entityId_);
}
