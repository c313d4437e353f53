#pragma once
// Shared by the MIDI state and presenter tests: a registered address space with three collections and
// small builders of mappings.
#include "remote_ui/midi/QRVNRCMidiEndpoints.h"
#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiInputNTG.h"
#include "remote_ui/midi/QRVNRCMidiInputPB.h"
#include "remote_ui/midi/QRVNRCMidiMappings.h"
#include "remote_ui/midi/QRVNRCMidiState.h"
#include "remote_ui/rc/QRVNRCState.h"

#include <memory>
#include <string>
#include <vector>

namespace midi_test {

using Log = std::vector<std::string>;

inline QRVNRCMidiMapping cc(std::uint64_t id, std::uint16_t address, std::uint8_t channel, std::uint8_t controller) {
    QRVNRCMidiMapping m;
    m.mappingId = id;
    m.address = address;
    m.input = std::make_shared<QRVNRCMidiInputCC>(channel, controller);
    return m;
}
inline QRVNRCMidiMapping pb(std::uint64_t id, std::uint16_t address, std::uint8_t channel) {
    QRVNRCMidiMapping m;
    m.mappingId = id;
    m.address = address;
    m.input = std::make_shared<QRVNRCMidiInputPB>(channel);
    return m;
}

// "Cutoff" (knob: Set 1, Reset 2, Jump 3), "Pad" (button: Hit 5), "Bare" (a target with no address).
struct Fixture {
    Fixture() {
        auto& space = *rc->addressSpace();
        space.registerCollections({
            {knob, "Cutoff", "/cutoff", {{"Cutoff Set", "/cutoff/set", 0}, {"Cutoff Reset", "/cutoff/reset", 1}, {"Cutoff Jump", "/cutoff/jump", 0}}},
            {pad, "Pad", "/pad", {{"Pad Hit", "/pad/hit", 1}}},
            {bare, "Bare", "/bare", {{"Bare Set", "/bare/set", 0}}},
        });
        space.registerAddress(1, "/cutoff/set");
        space.registerAddress(2, "/cutoff/reset");
        space.registerAddress(3, "/cutoff/jump");
        space.registerAddress(5, "/pad/hit");
    }
    std::shared_ptr<QRVNRCState> rc = QRVNRCState::state();
    QRVNRCCollectionIdRef knob = QRVNRCCollectionId::collectionId();
    QRVNRCCollectionIdRef pad = QRVNRCCollectionId::collectionId();
    QRVNRCCollectionIdRef bare = QRVNRCCollectionId::collectionId();
    std::shared_ptr<QRVNRCMidiMappings> mappings = std::make_shared<QRVNRCMidiMappings>();
    std::shared_ptr<QRVNRCMidiEndpoints> endpoints = std::make_shared<QRVNRCMidiEndpoints>();
    std::shared_ptr<QRVNRCMidiState> state = QRVNRCMidiState::create(rc->addressSpace(), rc->selection(), mappings, endpoints);
};

} // namespace midi_test
