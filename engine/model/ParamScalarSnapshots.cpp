/*
 * Codes and copies four snapshot values beside the current value, which ParamScalar handles under
 * its own key.
 */
#include "engine/model/ParamScalarSnapshots.h"

namespace {
// The position is the index into values_, so reordering these keys would load stored snapshots
// into other slots.
constexpr const char* kSlotKeys[4] = {"value0", "value1", "value2", "value3"};
}

void ParamScalarSnapshots::encodeWithCoder(QRVNCoder& coder) const
{
    ParamScalar::encodeWithCoder(coder);
    for (std::size_t i = 0; i < 4; ++i)
        coder.encodeDouble(values_[i], kSlotKeys[i]);
}

void ParamScalarSnapshots::decodeWithCoder(QRVNCoder& coder)
{
    ParamScalar::decodeWithCoder(coder);
    for (std::size_t i = 0; i < 4; ++i)
        values_[i] = coder.decodeDouble(kSlotKeys[i]);
}

void ParamScalarSnapshots::copyFieldsTo(HZXModelObject& target) const
{
    ParamScalar::copyFieldsTo(target);
    static_cast<ParamScalarSnapshots&>(target).values_ = values_;
}
