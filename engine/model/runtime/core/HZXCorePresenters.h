#pragma once
// What the parameter core's answers are delivered to, through the bridge HZXCore.
//
// HZXCorePresenterService: the two messages of the core's presenter channel, in slot order. The bridge
//   implements it; HZXCorePresenterReceiver forwards the channel's callbacks to it. Render queue.
// HZXCoreParamNumberPresenter: a number parameter that shows the core's values (the scalar parameters).
//   presentSetValueFromCore is called on the render queue; the presenter re-dispatches to the main queue
//   for its views.
// HZXCoreSnapshotPadPresenter: the snapshot pad; called on the main queue.

#include "engine/core/hzx_core.h"

#include <QString>

#include <cstdint>
#include <optional>

class HZXCorePresenterService {
public:
    virtual ~HZXCorePresenterService() = default;
    virtual void presentUpdate(HZXUpdate update) = 0;
    virtual void registerUndo(HZXUndoAction action) = 0;
};

class HZXCoreParamNumberPresenter {
public:
    virtual ~HZXCoreParamNumberPresenter() = default;
    // The name the undo menu shows for this parameter's edits; none for "Parameter".
    virtual std::optional<QString> displayName() const = 0;
    virtual void presentSetValueFromCore(double value) = 0;
};

class HZXCoreSnapshotPadPresenter {
public:
    virtual ~HZXCoreSnapshotPadPresenter() = default;
    virtual void positionUpdatedFromCore(double x, double y) = 0;
    virtual void statusUpdatedFromCore(std::uint8_t status) = 0;
    virtual void flashAllLEDs() = 0;
    virtual void flashLEDForSlot(std::uint8_t slot) = 0;
};
