/*
 * Turns a patch list's name and uuids into coded objects and back, one key at a time. Encoding
 * takes the id array from codedObjectForKey, the same method that answers single-key lookups, so
 * the array is built in one place. Keys other than "name" and "patchIDs" go down to
 * HZXModelObject.
 */
#include "engine/model/PatchList.h"

#include "foundation/model/QRVNArray.h"

using namespace hzx_model_coding;

void PatchList::encodeWithCoder(QRVNCoder& coder) const
{
    HZXModelObject::encodeWithCoder(coder);
    coder.encodeString(name_, "name");
    coder.encodeObject(codedObjectForKey("patchIDs"), "patchIDs");
}

void PatchList::decodeWithCoder(QRVNCoder& coder)
{
    HZXModelObject::decodeWithCoder(coder);
    decodeField(coder, *this, "name");
    decodeField(coder, *this, "patchIDs");
}

QRVNObjectRef PatchList::codedObjectForKey(const std::string& key) const
{
    if (key == "name")
        return fromString(name_);
    if (key == "patchIDs") {
        auto array = QRVNArray::make();
        for (const auto& id : patchIDs_)
            array->append(QRVNString::make(id));
        return array;
    }
    return HZXModelObject::codedObjectForKey(key);
}

bool PatchList::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "name") {
        name_ = toString(value, key);
    } else if (key == "patchIDs") {
        // Ids collect in a local vector and reach patchIDs_ after the loop, so an exception
        // partway leaves the old list whole. A null array leaves it empty, which clears the list.
        std::vector<std::string> ids;
        if (auto array = toObject<QRVNArray>(value, key, "an array of patch uuids")) {
            for (std::size_t i = 0; i < array->count(); ++i) {
                // The index goes into the key passed on: the third element is "patchIDs.2".
                auto id = toString(array->at(i), key + "." + std::to_string(i));
                if (!id)
                    QRVNCoder::raiseWrongKind(key + "." + std::to_string(i), "a patch uuid", array->at(i));
                ids.push_back(*id);
            }
        }
        patchIDs_ = std::move(ids);
    } else {
        return HZXModelObject::replaceCodedObject(key, value);
    }
    return true;
}

void PatchList::copyFieldsTo(HZXModelObject& target) const
{
    HZXModelObject::copyFieldsTo(target);
    // The cast is unchecked: target must be a PatchList or a subclass, as newInstance() makes.
    auto& list = static_cast<PatchList&>(target);
    list.name_ = name_;
    list.patchIDs_ = patchIDs_;
}
