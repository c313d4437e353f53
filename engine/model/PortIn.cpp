/*
 * Adds an input port's two link uuids to the coding and copying of its bases. Port has no coding
 * overrides, so the calls to it end up in Property. A new coded field needs a line in each of the
 * five methods here, or it is lost when saved, loaded or copied.
 */
#include "engine/model/PortIn.h"

using namespace hzx_model_coding;

void PortIn::encodeWithCoder(QRVNCoder& coder) const
{
    Port::encodeWithCoder(coder);
    coder.encodeString(inputID_, "inputID");
    coder.encodeString(normalID_, "normalID");
}

void PortIn::decodeWithCoder(QRVNCoder& coder)
{
    Port::decodeWithCoder(coder);
    decodeField(coder, *this, "inputID");
    decodeField(coder, *this, "normalID");
}

QRVNObjectRef PortIn::codedObjectForKey(const std::string& key) const
{
    if (key == "inputID")
        return fromString(inputID_);
    if (key == "normalID")
        return fromString(normalID_);
    return Port::codedObjectForKey(key);
}

bool PortIn::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "inputID")
        inputID_ = toString(value, key);
    else if (key == "normalID")
        normalID_ = toString(value, key);
    else
        return Port::replaceCodedObject(key, value);
    return true;
}

void PortIn::copyFieldsTo(HZXModelObject& target) const
{
    Port::copyFieldsTo(target);
    // Uuids are copied unchanged, so the copy names the same outputs as the original.
    auto& port = static_cast<PortIn&>(target);
    port.inputID_ = inputID_;
    port.normalID_ = normalID_;
}
