/*
 * Translates between mappings and the flat records the editor works on. The editor knows at most
 * one translation and one destination range, so the two directions rely on a fixed layout of the
 * transform list: translation first, range last. Changing that order on one side alone would make
 * the editor misread the mappings it has made itself.
 */
#include "remote_ui/midi/QRVNRCMidiMappingConversions.h"

#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiInputNTG.h"
#include "remote_ui/midi/QRVNRCMidiInputPB.h"
#include "remote_ui/midi/QRVNRCMidiValues.h"
#include "remote_ui/rc/QRVNRCTransformGateToNumberSimple.h"
#include "remote_ui/rc/QRVNRCTransformNumberRange.h"
#include "remote_ui/rc/QRVNRCTransformNumberToGateThreshold.h"

// Returns nothing when the input type yields no input, so a returned mapping always has one.
// Channel and controller are passed on as they stand, without a clamp here.
std::optional<QRVNRCMidiMapping> QRVNRCMidiMappingFromEditViewUpdate(const QRVNRCMidiEditViewUpdate& update) {
    QRVNRCMidiMapping mapping;
    mapping.mappingId = 0;
    mapping.address = update.address;
    const auto& in = update.input;
    switch (in.inputType) {
    case QRVNRCMidiInputTypeCC:
        mapping.input = std::make_shared<QRVNRCMidiInputCC>(in.channel, in.controller);
        break;
    case QRVNRCMidiInputTypeNTG:
        // The editor holds a note in two parts: index 1 in octave 5 is joined to note 61.
        mapping.input = std::make_shared<QRVNRCMidiInputNTG>(in.channel, QRVNRCMidiNoteNumberFromComponents(in.noteIndex, in.octave));
        break;
    case QRVNRCMidiInputTypePB:
        mapping.input = std::make_shared<QRVNRCMidiInputPB>(in.channel);
        break;
    default:
        return std::nullopt;   // type 0, or a tag the picker does not offer: no mapping
    }
    // With no transforms in the update the mapping is still valid, just with an empty list.
    if (update.transforms) {
        // The translation goes in ahead of the range. Gate to number with a range of 0.25 to 0.75
        // gives GateToNumberSimple, then NumberRange(0.25, 0.75). The record carries no threshold,
        // so number to gate uses the transform's default.
        if (update.transforms->translationTransform == QRVNRCMidiTranslationNumberToGate)
            mapping.transforms.push_back(std::make_shared<QRVNRCTransformNumberToGateThreshold>());
        else if (update.transforms->translationTransform == QRVNRCMidiTranslationGateToNumber)
            mapping.transforms.push_back(std::make_shared<QRVNRCTransformGateToNumberSimple>());
        if (const auto& dest = update.transforms->destinationTransform)
            mapping.transforms.push_back(std::make_shared<QRVNRCTransformNumberRange>(dest->minValue, dest->maxValue));
    }
    return mapping;
}

// A null mapping, or one without input, gives the default record: type 0 on channel 1. Fields that
// do not belong to the input's kind keep their defaults too.
QRVNRCMidiEditViewModelInput QRVNRCMidiEditViewModelInputFromMapping(const QRVNRCMidiMapping* mapping) {
    auto record = QRVNRCMidiEditViewModelInput::defaultViewModel();
    if (!mapping || !mapping->input)
        return record;
    record.inputType = mapping->input->inputType();
    if (const auto* pb = dynamic_cast<const QRVNRCMidiInputPB*>(mapping->input.get())) {
        record.channel = pb->channel();
    } else if (const auto* ntg = dynamic_cast<const QRVNRCMidiInputNTG*>(mapping->input.get())) {
        record.channel = ntg->channel();
        // The reverse of the joining above: note 61 splits into index 1 and octave 5.
        record.noteIndex = QRVNRCMidiNoteIndexFromNoteNumber(ntg->note());
        record.octave = QRVNRCMidiOctaveFromNoteNumber(ntg->note());
    } else if (const auto* cc = dynamic_cast<const QRVNRCMidiInputCC*>(mapping->input.get())) {
        record.channel = cc->channel();
        record.controller = cc->controller();
    }
    return record;
}

// Looks only at the two ends of the list; transforms in between do not show in the record.
QRVNRCMidiEditViewModelTransforms QRVNRCMidiEditViewModelTransformFromMapping(const QRVNRCMidiMapping* mapping) {
    auto record = QRVNRCMidiEditViewModelTransforms::defaultViewModel();
    if (!mapping || mapping->transforms.empty())
        return record;
    // Taking the front is allowed only because the empty list has already returned.
    const auto* first = mapping->transforms.front().get();
    if (dynamic_cast<const QRVNRCTransformNumberToGateThreshold*>(first))
        record.translationTransform = QRVNRCMidiTranslationNumberToGate;
    else if (dynamic_cast<const QRVNRCTransformGateToNumberSimple*>(first))
        record.translationTransform = QRVNRCMidiTranslationGateToNumber;
    // In a list of one, front and back are the same element: a lone NumberRange gives translation
    // none plus a range, and a lone translation gives no range.
    if (const auto* range = dynamic_cast<const QRVNRCTransformNumberRange*>(mapping->transforms.back().get()))
        record.destinationTransform = QRVNRCMidiEditViewModelTransformDest{range->minValue(), range->maxValue()};
    return record;
}
