/*
 * Converts a note input between its dictionary form and its texts, with the note kept as a plain
 * number and split into name and octave only for display.
 */
#include "remote_ui/midi/QRVNRCMidiInputNTG.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"
#include "remote_ui/rc/QRVNRCDictionary.h"

std::shared_ptr<QRVNRCMidiInputNTG> QRVNRCMidiInputNTG::fromDictionary(const nlohmann::json& dictionary) {
    // Notes share the 0 to 127 range of controllers, hence the same clamp.
    return std::make_shared<QRVNRCMidiInputNTG>(
        QRVNRCMidiChannelFromDictionaryValue(QRVNRCDictionary::integerValue(dictionary, "channel")),
        QRVNRCMidiClampCC(QRVNRCDictionary::integerValue(dictionary, "note")));
}

// The position in this list is the editor's note index, so the order must stay chromatic from C.
// The list is built on the first call and then shared.
const QStringList& QRVNRCMidiInputNTG::orderedNoteStrings() {
    static const QStringList names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names;
}

// Note 61 is 5 * 12 + 1, so index 1 and octave 5 give "C#5".
QString QRVNRCMidiInputNTG::stringForNoteNumber(std::uint8_t note) {
    return QStringLiteral("%1%2")
        .arg(orderedNoteStrings().at(QRVNRCMidiNoteIndexFromNoteNumber(note)))
        .arg(QRVNRCMidiOctaveFromNoteNumber(note));
}

QString QRVNRCMidiInputNTG::overlayDescription() const {
    return QStringLiteral("%1/%2").arg(channel_).arg(stringForNoteNumber(note_));
}

QString QRVNRCMidiInputNTG::shortDescription() const {
    return QStringLiteral("Note: %1/%2").arg(channel_).arg(stringForNoteNumber(note_));
}

nlohmann::json QRVNRCMidiInputNTG::intoDictionary() const {
    return {{"channel", std::int32_t(channel_) - 1}, {"note", note_}};
}

bool QRVNRCMidiInputNTG::isEqualToInput(const QRVNRCMidiInputHandler* other) const {
    const auto* ntg = dynamic_cast<const QRVNRCMidiInputNTG*>(other);
    return ntg && ntg->channel_ == channel_ && ntg->note_ == note_;
}
