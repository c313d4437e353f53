/*
 * Codes an output port's connected input uuids as one set object under "outputIDs". The object is
 * built in codedObjectForKey for encoding and lookup, and unpacked in replaceCodedObject.
 */
#include "engine/model/PortOut.h"

#include "foundation/model/QRVNSet.h"

using namespace hzx_model_coding;

void PortOut::encodeWithCoder(QRVNCoder& coder) const
{
    Port::encodeWithCoder(coder);
    coder.encodeObject(codedObjectForKey("outputIDs"), "outputIDs");
}

void PortOut::decodeWithCoder(QRVNCoder& coder)
{
    Port::decodeWithCoder(coder);
    decodeField(coder, *this, "outputIDs");
}

QRVNObjectRef PortOut::codedObjectForKey(const std::string& key) const
{
    if (key == "outputIDs") {
        auto set = std::make_shared<QRVNSet>(true);
        // std::set iterates in sorted order, so equal sets are added in the same order.
        for (const auto& id : outputIDs_)
            set->add(QRVNString::make(id));
        return set;
    }
    return Port::codedObjectForKey(key);
}

bool PortOut::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key != "outputIDs")
        return Port::replaceCodedObject(key, value);
    // Filled apart and moved in at the end, so an exception on a bad member leaves outputIDs_ as
    // it was. A null value empties the set.
    std::set<std::string> ids;
    if (auto set = toObject<QRVNSet>(value, key, "a set of input uuids")) {
        for (const auto& member : set->members()) {
            // Members have no position, so errors carry the plain key, without an index.
            auto id = toString(member, key);
            if (!id)
                QRVNCoder::raiseWrongKind(key, "a set of input uuids", member);
            ids.insert(*id);
        }
    }
    outputIDs_ = std::move(ids);
    return true;
}

void PortOut::copyFieldsTo(HZXModelObject& target) const
{
    Port::copyFieldsTo(target);
    static_cast<PortOut&>(target).outputIDs_ = outputIDs_;
}
