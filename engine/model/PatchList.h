/*
 * Holds the list in memory and hands its two fields to the coding methods. The getters return
 * references into the object, so what they give lasts no longer than the list itself.
 */
#pragma once
// A named, ordered list of patch uuids. Record: HZXModelObject keys, then "name", "patchIDs" (array of strings).

#include "engine/model/HZXModelObject.h"

#include <vector>

class PatchList : public HZXModelObject {
public:
    static std::shared_ptr<PatchList> make() { return std::make_shared<PatchList>(); }

    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::vector<std::string>& patchIDs() const { return patchIDs_; }
    // Gives the stored vector itself, so edits change the list at once; no uuid is checked or
    // deduplicated.
    std::vector<std::string>& mutablePatchIDs() { return patchIDs_; }
    void setPatchIDs(std::vector<std::string> ids) { patchIDs_ = std::move(ids); }
    // The name, or "Unnamed Patch" when there is none.
    std::string friendlyName() const { return name_.value_or("Unnamed Patch"); }

    std::string className() const override { return "PatchList"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    // A subclass with fields of its own has to override this too, since its copyFieldsTo casts the
    // new object to that subclass.
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    // None and "" differ: friendlyName() falls back for none but returns "" as it is.
    std::optional<std::string> name_;
    std::vector<std::string> patchIDs_;
};
