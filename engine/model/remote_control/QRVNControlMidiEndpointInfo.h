#pragma once
// One allowed MIDI source as the allowed-sources file stores it: the source's name when it was saved and its
// identifier (a signed 32-bit number). Stored through the model record with the coded properties "name" and
// "endpointId", in this order. Immutable once made (decoding fills it in once). Any thread, one at a time.

#include "foundation/model/QRVNModelObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QRVNControlMidiEndpointInfo : public QRVNModelObject {
public:
    using Ref = std::shared_ptr<QRVNControlMidiEndpointInfo>;

    QRVNControlMidiEndpointInfo();
    QRVNControlMidiEndpointInfo(std::string name, std::int32_t endpointId);
    static Ref infoWithNameAndId(std::string name, std::int32_t endpointId);

    const std::optional<std::string>& name() const { return name_; }
    // None when the stored record holds no whole number in the signed 32-bit range.
    std::optional<std::int32_t> endpointId() const;

    std::string className() const override { return "QRVNControlMidiEndpointInfo"; }
    QRVNObjectRef valueForKey(const std::string& key) const override;
    void setValueForKey(const std::string& key, const QRVNObjectRef& value) override;

    // Makes the class known to the archive reader; every constructor calls it. Any thread, any number of times.
    static void registerForCoding();

protected:
    void copyFieldsTo(QRVNModelObject& target) const override;

private:
    std::optional<std::string> name_;
    QRVNObjectRef endpointId_;
};
