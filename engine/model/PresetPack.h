#pragma once
// A factory or imported preset pack: a patch list with a pack id, a version and an author.
// Record: PatchList keys, then "packID", "version" (32-bit integer), "author".

#include "engine/model/Author.h"
#include "engine/model/PatchList.h"

#include "foundation/model/QRVNError.h"

#include <filesystem>

class PresetPack : public PatchList {
public:
    static std::shared_ptr<PresetPack> make() { return std::make_shared<PresetPack>(); }

    const std::optional<std::string>& packID() const { return packID_; }
    void setPackID(std::optional<std::string> id) { packID_ = std::move(id); }
    std::int32_t version() const { return version_; }
    void setVersion(std::int32_t version) { version_ = version; }
    const std::shared_ptr<Author>& author() const { return author_; }
    // Stores a copy of the author.
    void setAuthor(const std::shared_ptr<Author>& author) { author_ = author ? author->copyAs<Author>() : nullptr; }

    // Reads a preset-pack file ("presets.plist"); nothing (with the error filled) when the file cannot be read,
    // is not an archive, or its root is not a PresetPack.
    static std::shared_ptr<PresetPack> presetPackFromPlist(const std::filesystem::path& file, QRVNError* error = nullptr);

    std::string className() const override { return "PresetPack"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::optional<std::string> packID_;
    std::int32_t version_ = 0;
    std::shared_ptr<Author> author_;
};
