/*
 * Gives model objects a uuid, copying and keyed coding for derived classes to extend. A uuid is
 * made only when uuid() finds none; encoding and copying pass on uuid_ as it stands.
 */
#include "engine/model/HZXModelObject.h"

#include <QUuid>

const std::string& HZXModelObject::uuid() const
{
    if (!uuid_)
        uuid_ = generateNewID();
    return *uuid_;
}

std::string HZXModelObject::generateNewID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::shared_ptr<HZXModelObject> HZXModelObject::copy() const
{
    // Both calls are virtual: a class that adds fields must override newInstance to get its own
    // type and copyFieldsTo to carry them over.
    auto object = newInstance();
    copyFieldsTo(*object);
    return object;
}

void HZXModelObject::copyFieldsTo(HZXModelObject& target) const
{
    target.uuid_ = uuid_;
    target.hzxModelVersion_ = hzxModelVersion_;
}

void HZXModelObject::encodeWithCoder(QRVNCoder& coder) const
{
    coder.encodeString(uuid_, "uuid");
    // Writes the constant, not hzxModelVersion_: an object decoded as version 0 is stored as 2
    // while its field still reads 0.
    coder.encodeInt32(kCurrentModelVersion, "hzxModelVersion");
}

void HZXModelObject::decodeWithCoder(QRVNCoder& coder)
{
    hzx_model_coding::decodeField(coder, *this, "uuid");
    hzxModelVersion_ = coder.containsValue("hzxModelVersion") ? coder.decodeInt32("hzxModelVersion") : 0;
}

QRVNObjectRef HZXModelObject::codedObjectForKey(const std::string& key) const
{
    if (key == "uuid")
        return hzx_model_coding::fromString(uuid_);
    return nullptr;
}

bool HZXModelObject::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "uuid") {
        uuid_ = hzx_model_coding::toString(value, key);
        return true;
    }
    return false;
}
