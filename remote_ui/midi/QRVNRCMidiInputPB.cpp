/*
 * Converts a pitch-bend input between its dictionary form and its texts; the channel is its whole
 * state, so there is no second value to read, write or compare.
 */
#include "remote_ui/midi/QRVNRCMidiInputPB.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"
#include "remote_ui/rc/QRVNRCDictionary.h"

std::shared_ptr<QRVNRCMidiInputPB> QRVNRCMidiInputPB::fromDictionary(const nlohmann::json& dictionary) {
    return std::make_shared<QRVNRCMidiInputPB>(
        QRVNRCMidiChannelFromDictionaryValue(QRVNRCDictionary::integerValue(dictionary, "channel")));
}

QString QRVNRCMidiInputPB::overlayDescription() const {
    return QStringLiteral("PB/%1").arg(channel_);
}

QString QRVNRCMidiInputPB::shortDescription() const {
    return QStringLiteral("Pitch Bend: %1").arg(channel_);
}

nlohmann::json QRVNRCMidiInputPB::intoDictionary() const {
    // Back to the 0-based form: channel 1 is written as 0.
    return {{"channel", std::int32_t(channel_) - 1}};
}

// Two pitch bends on one channel are equal; null or another input kind fails the cast and is not.
bool QRVNRCMidiInputPB::isEqualToInput(const QRVNRCMidiInputHandler* other) const {
    const auto* pb = dynamic_cast<const QRVNRCMidiInputPB*>(other);
    return pb && pb->channel_ == channel_;
}
