#pragma once
// What receives the engine's MIDI presenter calls once the receiver has copied or parsed their values. Called
// on the thread running the engine (main thread during its creation, render queue during its update); an
// implementation that changes state hops to the main thread first, keeping the order of the calls.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

class QRVNRCMidiPresenterService {
public:
    virtual ~QRVNRCMidiPresenterService() = default;
    virtual void learnModeEnabled() = 0;
    virtual void learnModeDisabled() = 0;
    // {"mappings": [...]}; none when the engine's text did not read as JSON.
    virtual void mappingsAdded(std::optional<nlohmann::json> mappings) = 0;
    // {"mapping_ids": [...]}; none when the engine's text did not read as JSON.
    virtual void mappingsRemoved(std::optional<nlohmann::json> mappingIds) = 0;
    // The name is none when the engine sent none.
    virtual void endpointAdded(std::optional<std::string> name, std::int32_t endpointId, bool isSource) = 0;
    virtual void endpointRemoved(std::int32_t endpointId) = 0;
};
