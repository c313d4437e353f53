/*
 * Converts a control-change input between its dictionary form and its texts, moving the channel
 * between 0-based and 1-based at the dictionary border.
 */
#include "remote_ui/midi/QRVNRCMidiInputCC.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"
#include "remote_ui/rc/QRVNRCDictionary.h"

std::shared_ptr<QRVNRCMidiInputCC> QRVNRCMidiInputCC::fromDictionary(const nlohmann::json& dictionary) {
    // Channel 0 with controller 74 becomes channel 1, shown as "1/74" on the overlay.
    return std::make_shared<QRVNRCMidiInputCC>(
        QRVNRCMidiChannelFromDictionaryValue(QRVNRCDictionary::integerValue(dictionary, "channel")),
        QRVNRCMidiClampCC(QRVNRCDictionary::integerValue(dictionary, "controller")));
}

QString QRVNRCMidiInputCC::overlayDescription() const {
    return QStringLiteral("%1/%2").arg(channel_).arg(controller_);
}

QString QRVNRCMidiInputCC::shortDescription() const {
    return QStringLiteral("CC: %1/%2").arg(channel_).arg(controller_);
}

nlohmann::json QRVNRCMidiInputCC::intoDictionary() const {
    // Undoes the shift made when reading: channel 16 is written as 15.
    return {{"channel", std::int32_t(channel_) - 1}, {"controller", controller_}};
}

// The cast yields null for a null pointer and for another input kind, so both compare unequal.
bool QRVNRCMidiInputCC::isEqualToInput(const QRVNRCMidiInputHandler* other) const {
    const auto* cc = dynamic_cast<const QRVNRCMidiInputCC*>(other);
    return cc && cc->channel_ == channel_ && cc->controller_ == controller_;
}
