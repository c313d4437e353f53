#pragma once
// Owns the engine's configuration sender and turns the interface's requests into its flat calls: selection,
// MIDI learn, mapping removal, re-creation and addition, and the allowed sources. Every request is dropped
// while there is no handle (before the engine exists, after freeInner). Main thread.

#include "engine/remote/hzx_rc.h"

#include <nlohmann/json.hpp>

#include <cstdint>

class HZXRCConfigSenderWrapper {
public:
    HZXRCConfigSenderWrapper() = default;
    ~HZXRCConfigSenderWrapper();
    HZXRCConfigSenderWrapper(const HZXRCConfigSenderWrapper&) = delete;
    HZXRCConfigSenderWrapper& operator=(const HZXRCConfigSenderWrapper&) = delete;

    // Frees the handle held and takes the new one over.
    void setConfigSender(HZXRCConfigSender* sender);
    // Frees the handle; later requests are dropped.
    void freeInner();
    bool hasInner() const { return inner_ != nullptr; }

    void setSelectedAddress(std::uint16_t address);
    void clearSelectedAddress();
    void enableMidiLearn();
    void disableMidiLearn();
    void removeMidiMapping(std::uint64_t mappingId);
    void removeAllMidiMappings();
    // Input type 0 none, 1 control change, 2 note to gate, 3 pitch bend.
    void recreateMappingForAddress(std::uint16_t address, std::uint8_t inputType);
    // One mapping in its dictionary form, sent as compact JSON; false (nothing sent) without a handle or when
    // the dictionary cannot be written as JSON.
    bool addMidiMapping(const nlohmann::json& mapping);
    void allowSource(std::int32_t endpointId);
    void denySource(std::int32_t endpointId);

private:
    HZXRCConfigSender* inner_ = nullptr;
};
