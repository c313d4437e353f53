/*
 * Codes and copies the choice's index; each override runs Param's part first, then adds value_ as
 * a plain integer.
 */
#include "engine/model/ParamChoice.h"

void ParamChoice::encodeWithCoder(QRVNCoder& coder) const
{
    Param::encodeWithCoder(coder);
    coder.encodeInt32(value_, "value");
}

void ParamChoice::decodeWithCoder(QRVNCoder& coder)
{
    Param::decodeWithCoder(coder);
    value_ = coder.decodeInt32("value");
}

void ParamChoice::copyFieldsTo(HZXModelObject& target) const
{
    Param::copyFieldsTo(target);
    static_cast<ParamChoice&>(target).value_ = value_;
}
