/*
 * Translates whole mappings from and to JSON. Reading picks the input and transform classes by key
 * or tag and drops what it does not recognise; writing finds the concrete class again by casts and
 * emits the matching key or tag. A new input or transform kind therefore has to be added in both
 * directions, or it is lost on the way.
 */
#include "remote_ui/midi/QRVNRCMidiMapping.h"

#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiInputNTG.h"
#include "remote_ui/midi/QRVNRCMidiInputPB.h"
#include "remote_ui/rc/QRVNRCDictionary.h"
#include "remote_ui/rc/QRVNRCTransformGateToNumberSimple.h"
#include "remote_ui/rc/QRVNRCTransformNumberRange.h"
#include "remote_ui/rc/QRVNRCTransformNumberToGateThreshold.h"

#include <algorithm>

namespace {

// The kind is the key inside "input_handler", not a tag. Should several keys be present,
// ControlChange wins over PitchBend, and PitchBend over NoteToGate. Null means no usable input.
QRVNRCMidiInputRef readInput(const nlohmann::json& mapping) {
    auto handler = mapping.find("input_handler");
    if (handler == mapping.end() || !handler->is_object())
        return nullptr;
    if (auto it = handler->find("ControlChange"); it != handler->end())
        return QRVNRCMidiInputCC::fromDictionary(*it);
    if (auto it = handler->find("PitchBend"); it != handler->end())
        return QRVNRCMidiInputPB::fromDictionary(*it);
    if (auto it = handler->find("NoteToGate"); it != handler->end())
        return QRVNRCMidiInputNTG::fromDictionary(*it);
    return nullptr;
}

// Null tells the caller to skip the element, be it no object, without a string tag or of an
// unknown tag.
QRVNRCTransformRef readTransform(const nlohmann::json& element) {
    if (!element.is_object())
        return nullptr;
    auto tag = element.find("tag");
    // The type check must come before get_ref, which throws when the value is not a string.
    if (tag == element.end() || !tag->is_string())
        return nullptr;
    const auto& name = tag->get_ref<const std::string&>();
    if (name == "GateToNumberSimple")
        return std::make_shared<QRVNRCTransformGateToNumberSimple>();
    if (name == "NumberToGateThreshold")
        return std::make_shared<QRVNRCTransformNumberToGateThreshold>(QRVNRCTransformNumberToGateThreshold::fromDictionary(element));
    if (name == "NumberRange")
        return std::make_shared<QRVNRCTransformNumberRange>(QRVNRCTransformNumberRange::fromDictionary(element));
    return nullptr;
}

} // namespace

QRVNRCMidiMapping QRVNRCMidiMapping::fromDictionary(const nlohmann::json& dictionary) {
    QRVNRCMidiMapping mapping;
    if (!dictionary.is_object())
        return mapping;
    mapping.mappingId = QRVNRCDictionary::unsignedValue(dictionary, "mapping_id");
    // Limited while still 64 bits wide, because the cast alone would wrap: 70000 becomes 65535
    // here, not 4464.
    mapping.address = static_cast<std::uint16_t>(std::min<std::uint64_t>(QRVNRCDictionary::unsignedValue(dictionary, "address"), 0xffff));
    mapping.input = readInput(dictionary);
    // Kept elements stay in their order and close up over skipped ones: an unknown tag followed by
    // a NumberRange gives a list of one. A missing or non-array "transforms" gives an empty list.
    if (auto transforms = dictionary.find("transforms"); transforms != dictionary.end() && transforms->is_array()) {
        for (const auto& element : *transforms)
            if (auto transform = readTransform(element))
                mapping.transforms.push_back(std::move(transform));
    }
    return mapping;
}

nlohmann::json QRVNRCMidiMapping::intoDictionary() const {
    // Created as an object explicitly, so a mapping without input writes {} and not null. The
    // casts below accept a null input and simply fail.
    nlohmann::json handler = nlohmann::json::object();
    if (dynamic_cast<const QRVNRCMidiInputCC*>(input.get()))
        handler["ControlChange"] = input->intoDictionary();
    else if (dynamic_cast<const QRVNRCMidiInputNTG*>(input.get()))
        handler["NoteToGate"] = input->intoDictionary();
    else if (dynamic_cast<const QRVNRCMidiInputPB*>(input.get()))
        handler["PitchBend"] = input->intoDictionary();

    // An explicit array for the same reason: no transforms are written as [].
    nlohmann::json list = nlohmann::json::array();
    for (const auto& transform : transforms) {
        if (dynamic_cast<const QRVNRCTransformGateToNumberSimple*>(transform.get())) {
            list.push_back({{"tag", "GateToNumberSimple"}});
        } else if (const auto* t = dynamic_cast<const QRVNRCTransformNumberToGateThreshold*>(transform.get())) {
            list.push_back({{"tag", "NumberToGateThreshold"}, {"threshold", t->threshold()}});
        } else if (const auto* r = dynamic_cast<const QRVNRCTransformNumberRange*>(transform.get())) {
            list.push_back({{"tag", "NumberRange"}, {"min_value", r->minValue()}, {"max_value", r->maxValue()}});
        }
    }
    return {{"mapping_id", mappingId}, {"address", address}, {"input_handler", handler}, {"transforms", list}};
}
