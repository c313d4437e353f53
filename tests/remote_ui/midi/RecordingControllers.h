#pragma once
// Controllers of the MIDI views that only write down what they are told, one line per call.
#include "remote_ui/midi/QRVNRCMidiControllers.h"

#include <string>
#include <vector>

namespace midi_test {

struct RecordingFilterController : QRVNRCMidiFilterController {
    std::vector<std::string> calls;
    void midiSourceSelected(std::int32_t id) override { calls.push_back("selected " + std::to_string(id)); }
    void midiSourceDeselected(std::int32_t id) override { calls.push_back("deselected " + std::to_string(id)); }
};

} // namespace midi_test

#include "remote_ui/midi/QRVNRCMidiEditControlView.h"

#include <QObject>

namespace midi_test {

// A QObject, so the rows' weak reference clears when it goes.
struct RecordingEditDelegate : QObject, QRVNRCMidiEditControlViewDelegate {
    int completions = 0;
    void controlViewEditingComplete() override { ++completions; }
};

} // namespace midi_test

namespace midi_test {

struct RecordingEditController : QRVNRCMidiEditController, QRVNRCMidiEditControllerDirect {
    std::vector<std::string> calls;
    std::vector<QRVNRCMidiEditViewUpdate> updates;
    void editingBackButtonPressed() override { calls.push_back("back"); }
    void editingRemoveButtonPressed() override { calls.push_back("remove"); }
    void editingRemoveDuplicatesPressed() override { calls.push_back("remove duplicates"); }
    void editingMappingEdited(const QRVNRCMidiEditViewUpdate& update) override {
        calls.push_back("edited");
        updates.push_back(update);
    }
    void recreateMappingForAddress(std::uint16_t address, std::uint8_t inputType) override {
        calls.push_back("recreate " + std::to_string(address) + " " + std::to_string(inputType));
    }
};

} // namespace midi_test
