/*
 * Extends the patch list's coding with a pack id, a version and an author. The id and author pass
 * through the keyed object methods; the version is a plain integer that goes straight to and from
 * the coder.
 */
#include "engine/model/PresetPack.h"

#include "engine/model/UrbaCoder.h"

using namespace hzx_model_coding;

void PresetPack::encodeWithCoder(QRVNCoder& coder) const
{
    PatchList::encodeWithCoder(coder);
    coder.encodeString(packID_, "packID");
    coder.encodeInt32(version_, "version");
    coder.encodeObject(author_, "author");
}

void PresetPack::decodeWithCoder(QRVNCoder& coder)
{
    PatchList::decodeWithCoder(coder);
    decodeField(coder, *this, "packID");
    // "version" has no branch in the two keyed methods below, which hand that key to PatchList.
    version_ = coder.decodeInt32("version");
    decodeField(coder, *this, "author");
}

QRVNObjectRef PresetPack::codedObjectForKey(const std::string& key) const
{
    if (key == "packID")
        return fromString(packID_);
    // Hands out the stored author itself, not a copy.
    if (key == "author")
        return author_;
    return PatchList::codedObjectForKey(key);
}

bool PresetPack::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "packID")
        packID_ = toString(value, key);
    else if (key == "author")
        author_ = toObject<Author>(value, key, "an Author");
    else
        return PatchList::replaceCodedObject(key, value);
    return true;
}

void PresetPack::copyFieldsTo(HZXModelObject& target) const
{
    PatchList::copyFieldsTo(target);
    auto& pack = static_cast<PresetPack&>(target);
    pack.packID_ = packID_;
    pack.version_ = version_;
    // Copied in depth, so editing one pack's author leaves the other's alone; a missing author
    // stays null.
    pack.author_ = author_ ? author_->copyAs<Author>() : nullptr;
}

std::shared_ptr<PresetPack> PresetPack::presetPackFromPlist(const std::filesystem::path& file, QRVNError* error)
{
    return std::dynamic_pointer_cast<PresetPack>(UrbaCoder::unarchiveObjectOfClassWithFile(file, "PresetPack", error));
}
