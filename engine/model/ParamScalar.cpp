/*
 * Carries the double through coding and copying, after Param has handled the inherited fields in
 * each of the three overrides.
 */
#include "engine/model/ParamScalar.h"

void ParamScalar::encodeWithCoder(QRVNCoder& coder) const
{
    Param::encodeWithCoder(coder);
    coder.encodeDouble(value_, "value");
}

void ParamScalar::decodeWithCoder(QRVNCoder& coder)
{
    Param::decodeWithCoder(coder);
    value_ = coder.decodeDouble("value");
}

void ParamScalar::copyFieldsTo(HZXModelObject& target) const
{
    Param::copyFieldsTo(target);
    static_cast<ParamScalar&>(target).value_ = value_;
}
