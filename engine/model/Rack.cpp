/*
 * Codes the rack's working patch as a nested object and its source patch as a mere uuid. Loading,
 * setting and lookup share the patch pointer; copying the rack duplicates the patch.
 */
#include "engine/model/Rack.h"

using namespace hzx_model_coding;

void Rack::encodeWithCoder(QRVNCoder& coder) const
{
    HZXModelObject::encodeWithCoder(coder);
    coder.encodeObject(workingPatch_, "workingPatch");
    coder.encodeString(originalPatchID_, "originalPatchID");
}

void Rack::decodeWithCoder(QRVNCoder& coder)
{
    HZXModelObject::decodeWithCoder(coder);
    decodeField(coder, *this, "workingPatch");
    decodeField(coder, *this, "originalPatchID");
}

QRVNObjectRef Rack::codedObjectForKey(const std::string& key) const
{
    // This is the live patch: changes made through it show in the rack.
    if (key == "workingPatch")
        return workingPatch_;
    if (key == "originalPatchID")
        return fromString(originalPatchID_);
    return HZXModelObject::codedObjectForKey(key);
}

bool Rack::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "workingPatch")
        workingPatch_ = toObject<Patch>(value, key, "a Patch");
    else if (key == "originalPatchID")
        originalPatchID_ = toString(value, key);
    else
        return HZXModelObject::replaceCodedObject(key, value);
    return true;
}

void Rack::copyFieldsTo(HZXModelObject& target) const
{
    HZXModelObject::copyFieldsTo(target);
    auto& rack = static_cast<Rack&>(target);
    // The copied rack gets its own patch, so edits there don't reach this one; null stays null.
    // The uuid below is kept, so both racks name the same library patch.
    rack.workingPatch_ = workingPatch_ ? workingPatch_->copyAs<Patch>() : nullptr;
    rack.originalPatchID_ = originalPatchID_;
}
