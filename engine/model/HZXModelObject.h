#pragma once
// Base of every patch model object: a uuid (made on first request) and the model format version, with keyed
// coding and copying. Record keys: "uuid" (only when a uuid was ever made), "hzxModelVersion" (always 2).
// Model objects compare by identity; a copy keeps the uuid, so a caller that needs a distinct object gives the
// copy a new one (generateNewID).
// Thread: no locks; the working patch's model is changed on the render queue and the main thread in turn.

#include "engine/model/HZXModelCoding.h"

#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HZXModelObject : public QRVNObject {
public:
    // The model version every object is written with.
    static constexpr std::int32_t kCurrentModelVersion = 2;

    HZXModelObject() = default;

    // The uuid; made with generateNewID and kept when there is none yet.
    const std::string& uuid() const;
    const std::optional<std::string>& storedUuid() const { return uuid_; }
    void setUuid(std::optional<std::string> uuid) { uuid_ = std::move(uuid); }
    // A new random UUID: 36 characters, upper-case hexadecimal groups 8-4-4-4-12.
    static std::string generateNewID();

    // 2 for a new object; what the record held (0 when absent) for a decoded one.
    std::int32_t hzxModelVersion() const { return hzxModelVersion_; }
    void setHzxModelVersion(std::int32_t version) { hzxModelVersion_ = version; }

    // A new object of the same class (its plain constructor ran) with this object's fields copied.
    std::shared_ptr<HZXModelObject> copy() const;
    template <class T> std::shared_ptr<T> copyAs() const { return std::static_pointer_cast<T>(copy()); }

    void encodeWithCoder(QRVNCoder& coder) const override;
    // Reads this class's keys (after its base class's); the decoding constructors of the class registry call it.
    virtual void decodeWithCoder(QRVNCoder& coder);

    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;
    // Called by the archiver on the root once the whole archive is read and every alias is in place; raises
    // when the graph breaks a rule no single record can check (one object standing in two places).
    virtual void checkDecodedGraph() const {}

protected:
    virtual std::shared_ptr<HZXModelObject> newInstance() const = 0;
    // Sets this class's fields on a fresh copy (after the base class's).
    virtual void copyFieldsTo(HZXModelObject& target) const;

private:
    mutable std::optional<std::string> uuid_;
    std::int32_t hzxModelVersion_ = kCurrentModelVersion;
};
