#pragma once
// Receives the engine's MIDI presenter calls and brings them to the interface's stores: mapping additions
// and removals, endpoints coming and going. The engine calls on the thread running it (the main thread
// while it is made, the render queue while it updates); each call's values are already owned copies, and
// every change hops to the main queue (queued, not waited for) before it touches a store, so the stores
// change in the engine's order. A hop that arrives after its store is gone is dropped. The learn-mode
// calls change nothing. Owned by the interface glue; created, used and destroyed on the main thread
// except for the service calls.

#include "engine/model/remote_control/HZXRCMidiMappings.h"
#include "engine/model/remote_control/QRVNRCMidiPresenterReceiver.h"
#include "remote_ui/midi/QRVNRCMidiEndpointsState.h"

#include <memory>

class HZXRCMidiPresenter : public QRVNRCMidiPresenterService {
public:
    static constexpr const char* kUnnamedEndpoint = "Unnamed Endpoint";

    HZXRCMidiPresenter(std::shared_ptr<HZXRCMidiMappings> mappingsState, std::shared_ptr<QRVNRCMidiEndpointsState> endpointsState);
    HZXRCMidiPresenter(const HZXRCMidiPresenter&) = delete;
    HZXRCMidiPresenter& operator=(const HZXRCMidiPresenter&) = delete;

    // All six functions set; the context is this presenter's receiver.
    MidiPresenterReceiverInfo receiverInfo() { return receiver_.receiverInfo(); }

    void learnModeEnabled() override {}
    void learnModeDisabled() override {}
    void mappingsAdded(std::optional<nlohmann::json> mappings) override;
    void mappingsRemoved(std::optional<nlohmann::json> mappingIds) override;
    void endpointAdded(std::optional<std::string> name, std::int32_t endpointId, bool isSource) override;
    void endpointRemoved(std::int32_t endpointId) override;

    const std::shared_ptr<HZXRCMidiMappings>& mappingsState() const { return mappingsState_; }
    const std::shared_ptr<QRVNRCMidiEndpointsState>& endpointsState() const { return endpointsState_; }

private:
    std::shared_ptr<HZXRCMidiMappings> mappingsState_;
    std::shared_ptr<QRVNRCMidiEndpointsState> endpointsState_;
    QRVNRCMidiPresenterReceiver receiver_{this};
};
