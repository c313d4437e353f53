/*
 * Codes and copies the optional name, the one coded field added here to HZXModelObject. Subclasses
 * call these methods before handling their own fields, and pass down keys they don't know.
 */
#include "engine/model/Property.h"

using namespace hzx_model_coding;

void Property::encodeWithCoder(QRVNCoder& coder) const
{
    HZXModelObject::encodeWithCoder(coder);
    coder.encodeString(name_, "name");
}

void Property::decodeWithCoder(QRVNCoder& coder)
{
    HZXModelObject::decodeWithCoder(coder);
    decodeField(coder, *this, "name");
}

QRVNObjectRef Property::codedObjectForKey(const std::string& key) const
{
    if (key == "name")
        return fromString(name_);
    return HZXModelObject::codedObjectForKey(key);
}

bool Property::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    // Other keys return the base's answer, so the result tells whether some level took the key.
    if (key != "name")
        return HZXModelObject::replaceCodedObject(key, value);
    name_ = toString(value, key);
    return true;
}

void Property::copyFieldsTo(HZXModelObject& target) const
{
    HZXModelObject::copyFieldsTo(target);
    static_cast<Property&>(target).name_ = name_;
}
