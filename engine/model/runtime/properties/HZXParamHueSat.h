#pragma once
// Joins a hue and a saturation scalar parameter in the parameter core as one two-dimensional parameter
// ("Color"), so that one drag of the colour control is one gesture on both values, and sends that control's
// drags and resets to the core. The two values stay ordinary scalar parameters; their new values come back
// through their own presenters. Made after both parameters hold their ids (render queue); the events are
// sent on the main thread. Without a bridge (or once it has gone) every operation does nothing.

#include "engine/model/runtime/core/HZXCore.h"

#include <QPointF>

#include <cstdint>
#include <memory>

class HZXParamScalar;

// Sent with every event: Command held (any non-zero value).
struct HZXParamHueSatEventMeta {
    std::int8_t command = 0;
};

class HZXParamHueSat {
public:
    HZXParamHueSat(const HZXParamScalar& hue, const HZXParamScalar& saturation, const std::shared_ptr<HZXCore>& core);
    ~HZXParamHueSat();
    HZXParamHueSat(const HZXParamHueSat&) = delete;
    HZXParamHueSat& operator=(const HZXParamHueSat&) = delete;

    void handleDragStartFromUI(HZXParamHueSatEventMeta meta);
    // x is the hue, y the saturation.
    void handleDragMoveFromUI(HZXParamHueSatEventMeta meta, QPointF value);
    void handleDragEndFromUI(HZXParamHueSatEventMeta meta);
    void resetValueFromUI(HZXParamHueSatEventMeta meta);
    // Deletes the pair in the core and gives its id back; once. Afterwards no event is sent.
    void cleanUp();

    std::uint16_t entityId() const { return entityId_; }
    void setEntityId(std::uint16_t entityId) { entityId_ = entityId; }
    std::shared_ptr<HZXCore> core() const { return core_.lock(); }
    void setCore(const std::shared_ptr<HZXCore>& core) { core_ = core; }

private:
    std::shared_ptr<HZXCore> liveCore() const;

    std::uint16_t entityId_ = 0;
    bool holdsEntityId_ = false;
    std::weak_ptr<HZXCore> core_;
};
