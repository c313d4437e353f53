#pragma once
// A note used as a gate: channel 1 to 16, MIDI note 0 to 127, named by note and octave ("C#5" is 61).

#include "remote_ui/midi/QRVNRCMidiInputHandler.h"

#include <QStringList>

class QRVNRCMidiInputNTG : public QRVNRCMidiInputHandler {
public:
    QRVNRCMidiInputNTG(std::uint8_t channel, std::uint8_t note) : channel_(channel), note_(note) {}
    // Reads {"channel": 0-based, "note": n}; out-of-range values are clamped, a missing key reads as 0.
    static std::shared_ptr<QRVNRCMidiInputNTG> fromDictionary(const nlohmann::json& dictionary);

    // "C", "C#", ... "B".
    static const QStringList& orderedNoteStrings();
    // The note name and octave of min(note, 127): 0 is C0, 60 C5, 127 G10.
    static QString stringForNoteNumber(std::uint8_t note);

    std::uint8_t channel() const { return channel_; }
    std::uint8_t note() const { return note_; }

    QString overlayDescription() const override;
    QString shortDescription() const override;
    nlohmann::json intoDictionary() const override;
    std::uint8_t inputType() const override { return QRVNRCMidiInputTypeNTG; }
    bool isEqualToInput(const QRVNRCMidiInputHandler* other) const override;

private:
    std::uint8_t channel_;
    std::uint8_t note_;
};
