/*
 * Keeps a name and an identifier that are read and written by key, leaving other keys to the base
 * class. The identifier stays a number object as decoded, and its kind and range are checked only
 * when endpointId() is called.
 */
#include "engine/model/remote_control/QRVNControlMidiEndpointInfo.h"

#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <limits>
#include <mutex>

void QRVNControlMidiEndpointInfo::registerForCoding() {
    static std::once_flag once;
    std::call_once(once, [] { QRVNModelObject::registerModelClass<QRVNControlMidiEndpointInfo>("QRVNControlMidiEndpointInfo"); });
}

QRVNControlMidiEndpointInfo::QRVNControlMidiEndpointInfo() {
    registerForCoding();
    // These strings must match the keys tested in valueForKey and setValueForKey; a key that
    // differs would fall through to the base class.
    modelInfo()->setCodedProperties({"name", "endpointId"});
}

QRVNControlMidiEndpointInfo::QRVNControlMidiEndpointInfo(std::string name, std::int32_t endpointId) : QRVNControlMidiEndpointInfo() {
    name_ = std::move(name);
    endpointId_ = QRVNNumber::integer(endpointId);
}

QRVNControlMidiEndpointInfo::Ref QRVNControlMidiEndpointInfo::infoWithNameAndId(std::string name, std::int32_t endpointId) {
    return std::make_shared<QRVNControlMidiEndpointInfo>(std::move(name), endpointId);
}

std::optional<std::int32_t> QRVNControlMidiEndpointInfo::endpointId() const {
    const auto number = qrvn_cast<QRVNNumber>(endpointId_);
    if (!number || number->kind() != QRVNNumber::Kind::Integer) {
        return std::nullopt;
    }
    const std::int64_t value = number->int64Value();
    // Compared in 64 bits before narrowing: a stored 2147483648 is one above the maximum and gives
    // none instead of a wrapped negative id.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

QRVNObjectRef QRVNControlMidiEndpointInfo::valueForKey(const std::string& key) const {
    if (key == "name") {
        return name_ ? QRVNString::make(*name_) : nullptr;
    }
    if (key == "endpointId") {
        return endpointId_;
    }
    return QRVNModelObject::valueForKey(key);
}

void QRVNControlMidiEndpointInfo::setValueForKey(const std::string& key, const QRVNObjectRef& value) {
    if (key == "name") {
        const auto text = qrvn_cast<QRVNString>(value);
        // A value that is no string clears the name rather than keeping the old one; the
        // identifier below does the same for a value that is no number.
        name_ = text ? std::optional<std::string>(text->value()) : std::nullopt;
    } else if (key == "endpointId") {
        endpointId_ = qrvn_cast<QRVNNumber>(value);
    } else {
        QRVNModelObject::setValueForKey(key, value);
    }
}

void QRVNControlMidiEndpointInfo::copyFieldsTo(QRVNModelObject& target) const {
    // The cast is unchecked, so the target must already be an object of this class.
    auto& info = static_cast<QRVNControlMidiEndpointInfo&>(target);
    info.name_ = name_;
    info.endpointId_ = endpointId_;
}
