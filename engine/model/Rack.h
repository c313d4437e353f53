#pragma once
// The rack state kept in the library: the working patch and the uuid of the library patch it was loaded from.
// Record: HZXModelObject keys, then "workingPatch", "originalPatchID".

#include "engine/model/Patch.h"

class Rack : public HZXModelObject {
public:
    static std::shared_ptr<Rack> make() { return std::make_shared<Rack>(); }

    const std::shared_ptr<Patch>& workingPatch() const { return workingPatch_; }
    void setWorkingPatch(std::shared_ptr<Patch> patch) { workingPatch_ = std::move(patch); }
    const std::optional<std::string>& originalPatchID() const { return originalPatchID_; }
    void setOriginalPatchID(std::optional<std::string> id) { originalPatchID_ = std::move(id); }

    std::string className() const override { return "Rack"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;
    void checkDecodedGraph() const override
    {
        if (workingPatch_)
            workingPatch_->checkDecodedGraph();
    }

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::shared_ptr<Patch> workingPatch_;
    std::optional<std::string> originalPatchID_;
};
