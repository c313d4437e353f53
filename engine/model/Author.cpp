/*
 * Moves an author's two optional strings between the fields and a keyed coder, on top of what
 * HZXModelObject codes for itself. Writing goes straight to the coder, while reading goes through
 * decodeField, which hands each complete value to replaceCodedObject.
 */
#include "engine/model/Author.h"

using namespace hzx_model_coding;

void Author::encodeWithCoder(QRVNCoder& coder) const
{
    HZXModelObject::encodeWithCoder(coder);
    coder.encodeString(name_, "name");
    coder.encodeString(websiteLink_, "websiteLink");
}

void Author::decodeWithCoder(QRVNCoder& coder)
{
    HZXModelObject::decodeWithCoder(coder);
    decodeField(coder, *this, "name");
    decodeField(coder, *this, "websiteLink");
}

QRVNObjectRef Author::codedObjectForKey(const std::string& key) const
{
    if (key == "name")
        return fromString(name_);
    if (key == "websiteLink")
        return fromString(websiteLink_);
    return HZXModelObject::codedObjectForKey(key);
}

bool Author::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    // toString raises on a value of the wrong kind before the assignment happens, so the field
    // then keeps its old value.
    if (key == "name")
        name_ = toString(value, key);
    else if (key == "websiteLink")
        websiteLink_ = toString(value, key);
    else
        return HZXModelObject::replaceCodedObject(key, value);
    return true;
}

void Author::copyFieldsTo(HZXModelObject& target) const
{
    HZXModelObject::copyFieldsTo(target);
    // The cast is unchecked: target must be an Author, as newInstance() makes.
    auto& author = static_cast<Author&>(target);
    author.name_ = name_;
    author.websiteLink_ = websiteLink_;
}
