#pragma once
// One patch: its modules, canvas size, dates, author, version and preset pack. Record: HZXModelObject keys,
// then "patchVersion", "author", "name", "canvasHeight", "canvasWidth", "dateCreated", "dateModified",
// "dateOpened", "modules" (array), "presetPackID", "saveVideoSourcesWithPatch" (boolean). Reading takes width
// before height and replaces a canvas with either side below 1 by 640 x 480.
// A patch made by the constructor or by copying caches ports by uuid and modules by name; a decoded patch has
// no caches and always scans.
// The file operations (data folder, preview, package) are in PatchPackage.cpp.
// Thread: no locks (see HZXModelObject); the file operations run on the main thread.

#include "engine/model/Author.h"
#include "engine/model/Module.h"

#include "foundation/model/QRVNError.h"

#include <QImage>

#include <filesystem>
#include <unordered_map>
#include <vector>

class Patch : public HZXModelObject {
public:
    using PortCache = std::unordered_map<std::string, std::shared_ptr<Port>>;
    using ModuleCache = std::unordered_map<std::string, std::shared_ptr<Module>>;

    static constexpr std::int32_t kDefaultCanvasWidth = 640;
    static constexpr std::int32_t kDefaultCanvasHeight = 480;

    static std::shared_ptr<Patch> make() { return std::make_shared<Patch>(); }

    std::int32_t patchVersion() const { return patchVersion_; }
    void setPatchVersion(std::int32_t v) { patchVersion_ = v; }
    const std::shared_ptr<Author>& author() const { return author_; }
    // Stores a copy of the author.
    void setAuthor(const std::shared_ptr<Author>& author) { author_ = author ? author->copyAs<Author>() : nullptr; }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    std::int32_t canvasHeight() const { return canvasHeight_; }
    void setCanvasHeight(std::int32_t h) { canvasHeight_ = h; }
    std::int32_t canvasWidth() const { return canvasWidth_; }
    void setCanvasWidth(std::int32_t w) { canvasWidth_ = w; }
    const std::optional<HZXDate>& dateCreated() const { return dateCreated_; }
    void setDateCreated(std::optional<HZXDate> d) { dateCreated_ = d; }
    const std::optional<HZXDate>& dateModified() const { return dateModified_; }
    void setDateModified(std::optional<HZXDate> d) { dateModified_ = d; }
    const std::optional<HZXDate>& dateOpened() const { return dateOpened_; }
    void setDateOpened(std::optional<HZXDate> d) { dateOpened_ = d; }
    const std::vector<std::shared_ptr<Module>>& modules() const { return modules_; }
    void setModules(std::vector<std::shared_ptr<Module>> modules) { modules_ = std::move(modules); }
    const std::optional<std::string>& presetPackID() const { return presetPackID_; }
    void setPresetPackID(std::optional<std::string> id) { presetPackID_ = std::move(id); }
    bool saveVideoSourcesWithPatch() const { return saveVideoSourcesWithPatch_; }
    void setSaveVideoSourcesWithPatch(bool save) { saveVideoSourcesWithPatch_ = save; }
    // Nothing on a decoded patch, which keeps no caches.
    PortCache* portsByIDCache() { return hasCaches_ ? &portsByIDCache_ : nullptr; }
    ModuleCache* modulesByNameCache() { return hasCaches_ ? &modulesByNameCache_ : nullptr; }

    void addModule(const std::shared_ptr<Module>& module);
    void removeModule(const std::shared_ptr<Module>& module);
    void renameModule(const std::shared_ptr<Module>& module, const std::optional<std::string>& name);
    std::shared_ptr<Module> moduleByName(const std::string& name) const;
    std::shared_ptr<Port> portByID(const std::optional<std::string>& id);
    // The name, or "Unnamed Patch" when there is none.
    std::string friendlyName() const { return name_.value_or("Unnamed Patch"); }
    bool isPreset() const { return presetPackID_.has_value(); }
    // A stand-in the library lists for a stored patch it cannot decode (uuid, name and dates from its summary).
    // Never coded, copied or stored: the library refuses to save a stand-in over the stored patch.
    bool isUnreadable() const { return unreadable_; }
    void setUnreadable(bool unreadable) { unreadable_ = unreadable; }
    void setModifiedDateToNow();
    void setOpenedDateToNow();

    // --- data folder, preview and package (PatchPackage.cpp) ---------------------------------------------
    using Path = std::filesystem::path;
    static std::optional<Path> patchDirectoryForModelObjectNoCreate(const std::shared_ptr<const HZXModelObject>& object);
    static std::optional<Path> patchDirectoryForModelObject(const std::shared_ptr<const HZXModelObject>& object);
    static std::optional<Path> previewsDirectoryForModelObjectNoCreate(const std::shared_ptr<const HZXModelObject>& object);
    static std::optional<Path> previewsDirectoryForModelObject(const std::shared_ptr<const HZXModelObject>& object);
    static std::optional<Path> previewFileForModelObject(const std::shared_ptr<const HZXModelObject>& object);
    static QImage previewForModelObject(const std::shared_ptr<const HZXModelObject>& object);
    static void deletePatchDirectoryForModelObject(const std::shared_ptr<const HZXModelObject>& object);
    static void copyPatchDirectoryFromModelObject(const std::shared_ptr<const HZXModelObject>& source,
                                                  const std::shared_ptr<const HZXModelObject>& target);
    std::optional<Path> patchDirectory() const;
    std::optional<Path> previewsDirectory() const;
    std::optional<Path> portImagesDirectory() const;
    std::optional<Path> previewFile() const;
    QImage preview() const;
    void deletePatchDirectory() const;
    void copyPatchDirectoryToModelObject(const std::shared_ptr<const HZXModelObject>& target) const;
    // Scales the image to fit 640 x 480 (keeping its aspect ratio; smaller images are enlarged) and saves it
    // as the preview file ("jpg" or "png"; any other extension saves nothing). False when nothing was saved.
    bool setPreview(const QImage& image) const;
    // The size setPreview scales an image of this size to.
    static QSize previewSizeForImageSize(QSize size);
    // Writes the package folder: "patch.plist" (written atomically) and a copy of the data folder as
    // "patchData" when there is one. False (error filled) when the folder or the archive cannot be written.
    bool writePatchToPackage(const Path& package, QRVNError* error = nullptr) const;
    // Writes the package under a unique name (name made safe for file names, " 2", " 3"... when taken) in the
    // folder; answers the package's path, or nothing when the package could not be written.
    std::optional<Path> writePatchToDirectory(const Path& folder, QRVNError* error = nullptr) const;
    // The package's patch; nothing (error filled) when "patch.plist" is missing, unreadable, not an archive,
    // or its root is not a Patch.
    static std::shared_ptr<Patch> patchFromPackage(const Path& package, QRVNError* error = nullptr);

    std::string className() const override { return "Patch"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    // A module, param or port object that stands in two places of one patch (one object, many aliases) makes
    // the patch malformed: editing one place would change the other.
    void checkDecodedGraph() const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::int32_t patchVersion_ = 0;
    std::shared_ptr<Author> author_;
    std::optional<std::string> name_;
    std::int32_t canvasHeight_ = 0;
    std::int32_t canvasWidth_ = 0;
    std::optional<HZXDate> dateCreated_;
    std::optional<HZXDate> dateModified_;
    std::optional<HZXDate> dateOpened_;
    std::vector<std::shared_ptr<Module>> modules_;
    std::optional<std::string> presetPackID_;
    bool saveVideoSourcesWithPatch_ = false;
    bool hasCaches_ = true;
    bool unreadable_ = false;
    PortCache portsByIDCache_;
    ModuleCache modulesByNameCache_;
};
