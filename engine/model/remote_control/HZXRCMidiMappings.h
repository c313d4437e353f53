#pragma once
// The mapping store the MIDI interface works on. What the user creates or deletes goes to the engine and
// nowhere else; the store changes only when the engine reports the change back (mappingAdded,
// mappingRemoved, from the MIDI presenter), so it always shows what the engine holds. GUI thread.

#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "remote_ui/midi/QRVNRCMidiMappings.h"

class HZXRCMidiMappings : public QRVNRCMidiMappingsState {
public:
    // The configuration sender outlives this object.
    explicit HZXRCMidiMappings(HZXRCConfigSenderWrapper& configDelegate) : configDelegate_(configDelegate) {}

    void createMapping(const QRVNRCMidiMapping& mapping) override;
    void deleteMapping(std::uint64_t mappingId) override { configDelegate_.removeMidiMapping(mappingId); }

    void mappingAdded(const QRVNRCMidiMapping& mapping) { inner_.createMapping(mapping); }
    void mappingRemoved(std::uint64_t mappingId) { inner_.deleteMapping(mappingId); }

    void addListener(QRVNRCWeakRef<QRVNRCMidiMappingsListener> listener) override { inner_.addListener(std::move(listener)); }
    QRVNRCMidiMappingRef queryMappingForAddress(std::uint16_t address) const override {
        return inner_.queryMappingForAddress(address);
    }
    bool queryMappingIsDuplicateForAddress(std::uint16_t address) const override {
        return inner_.queryMappingIsDuplicateForAddress(address);
    }
    std::optional<std::set<std::uint64_t>> queryMappingDuplicatesForAddress(std::uint16_t address) const override {
        return inner_.queryMappingDuplicatesForAddress(address);
    }

    const QRVNRCMidiMappings& inner() const { return inner_; }

private:
    QRVNRCMidiMappings inner_;
    HZXRCConfigSenderWrapper& configDelegate_;
};
