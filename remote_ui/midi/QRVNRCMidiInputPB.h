#pragma once
// The pitch bend of a channel (1 to 16).

#include "remote_ui/midi/QRVNRCMidiInputHandler.h"

class QRVNRCMidiInputPB : public QRVNRCMidiInputHandler {
public:
    explicit QRVNRCMidiInputPB(std::uint8_t channel) : channel_(channel) {}
    // Reads {"channel": 0-based}; out-of-range values are clamped, a missing key reads as 0.
    static std::shared_ptr<QRVNRCMidiInputPB> fromDictionary(const nlohmann::json& dictionary);

    std::uint8_t channel() const { return channel_; }

    QString overlayDescription() const override;
    QString shortDescription() const override;
    nlohmann::json intoDictionary() const override;
    std::uint8_t inputType() const override { return QRVNRCMidiInputTypePB; }
    bool isEqualToInput(const QRVNRCMidiInputHandler* other) const override;

private:
    std::uint8_t channel_;
};
