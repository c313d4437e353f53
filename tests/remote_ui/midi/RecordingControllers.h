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
