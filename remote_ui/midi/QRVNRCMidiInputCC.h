#pragma once
// A control-change input: channel 1 to 16, controller 0 to 127.

#include "remote_ui/midi/QRVNRCMidiInputHandler.h"

class QRVNRCMidiInputCC : public QRVNRCMidiInputHandler {
public:
    QRVNRCMidiInputCC(std::uint8_t channel, std::uint8_t controller) : channel_(channel), controller_(controller) {}
    // Reads {"channel": 0-based, "controller": n}; out-of-range values are clamped, a missing key reads as 0.
    static std::shared_ptr<QRVNRCMidiInputCC> fromDictionary(const nlohmann::json& dictionary);

    std::uint8_t channel() const { return channel_; }
    std::uint8_t controller() const { return controller_; }

    QString overlayDescription() const override;
    QString shortDescription() const override;
    nlohmann::json intoDictionary() const override;
    std::uint8_t inputType() const override { return QRVNRCMidiInputTypeCC; }
    bool isEqualToInput(const QRVNRCMidiInputHandler* other) const override;

private:
    std::uint8_t channel_;
    std::uint8_t controller_;
};
