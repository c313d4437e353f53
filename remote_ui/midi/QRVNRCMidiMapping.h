#pragma once
// One MIDI mapping as the user interface sees it: the engine's id, the control address, the input and the
// transforms the engine applies in order. The dictionary form is the engine's mapping JSON object:
//   "mapping_id"    u64 (0 for a mapping made in the editor; the engine reports its own id back)
//   "address"       u16
//   "input_handler" {"ControlChange": {"channel": 0-based, "controller": u8}}
//                 | {"NoteToGate": {"channel": 0-based, "note": u8}} | {"PitchBend": {"channel": 0-based}}
//   "transforms"    [{"tag": "GateToNumberSimple"} | {"tag": "NumberToGateThreshold", "threshold": double}
//                    | {"tag": "NumberRange", "min_value": double, "max_value": double}, ...]
// Reading never fails: missing keys read as 0, out-of-range channels, controllers and notes are clamped,
// an unknown input kind leaves no input, a transform of an unknown tag is left out. GUI thread.

#include "remote_ui/midi/QRVNRCMidiInputHandler.h"
#include "remote_ui/rc/QRVNRCTransform.h"

#include <memory>
#include <vector>

class QRVNRCMidiMapping {
public:
    static QRVNRCMidiMapping fromDictionary(const nlohmann::json& dictionary);
    // A mapping without input writes an empty "input_handler" (the engine refuses it); transforms of
    // another kind are left out.
    nlohmann::json intoDictionary() const;

    std::uint64_t mappingId = 0;
    std::uint16_t address = 0;
    QRVNRCMidiInputRef input;
    std::vector<QRVNRCTransformRef> transforms;
};

using QRVNRCMidiMappingRef = std::shared_ptr<const QRVNRCMidiMapping>;
