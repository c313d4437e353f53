/*
 * Codes and copies an optional text. Unlike the numeric params, the text is coded as an object, so
 * it also answers to the two by-key methods, which pass other keys on to Param.
 */
#include "engine/model/ParamString.h"

using namespace hzx_model_coding;

void ParamString::encodeWithCoder(QRVNCoder& coder) const
{
    Param::encodeWithCoder(coder);
    coder.encodeString(value_, "value");
}

void ParamString::decodeWithCoder(QRVNCoder& coder)
{
    Param::decodeWithCoder(coder);
    decodeField(coder, *this, "value");
}

QRVNObjectRef ParamString::codedObjectForKey(const std::string& key) const
{
    if (key == "value")
        return fromString(value_);
    return Param::codedObjectForKey(key);
}

bool ParamString::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key != "value")
        return Param::replaceCodedObject(key, value);
    // The text is assigned only once the conversion has returned; if that raises, the old text
    // stays.
    value_ = toString(value, key);
    return true;
}

void ParamString::copyFieldsTo(HZXModelObject& target) const
{
    Param::copyFieldsTo(target);
    static_cast<ParamString&>(target).value_ = value_;
}
