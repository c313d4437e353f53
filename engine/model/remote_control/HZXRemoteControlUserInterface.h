#pragma once
// What the remote control needs of its user-interface glue: the presenter records it hands to the engine at
// creation, the mode, the collections and overlays of each patch load, and the allowed sources it loads and
// saves. The glue reports a closed popup through HZXRemoteControlUIDelegate. Main thread, except the records'
// functions, which run on the thread running the engine.

#include "engine/model/runtime/rc/HZXRCCollectionInfo.h"
#include "engine/remote/hzx_rc.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HZXRemoteControlEndpoint {
    std::int32_t endpointId = 0;
    std::string name;
    bool isSource = true;
};

class HZXRemoteControlUserInterface {
public:
    virtual ~HZXRemoteControlUserInterface() = default;

    // The records stay valid as long as the glue lives.
    virtual ContextPresenterReceiverInfo contextPresenterReceiverInfo() = 0;
    virtual MidiPresenterReceiverInfo midiPresenterReceiverInfo() = 0;
    virtual void setParentWindow(QWidget* window) = 0;

    virtual void enterRCMode() = 0;
    virtual void leaveRCMode() = 0;
    virtual bool isInRCMode() const = 0;

    virtual void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) = 0;
    virtual void unregisterOverlayViews() = 0;

    // Allows each id in the interface's endpoint store and in the engine.
    virtual void setAllowedMidiSources(const std::vector<std::int32_t>& endpointIds) = 0;
    // The endpoints shown as enabled, in the store's order.
    virtual std::vector<HZXRemoteControlEndpoint> queryAllowedMidiSources() const = 0;
    // Called each time a source is allowed or denied (by the user, or by setAllowedMidiSources), on the main thread.
    virtual void setAllowedMidiSourcesChanged(std::function<void()> changed) { (void)changed; }

    virtual void cleanup() = 0;
};
