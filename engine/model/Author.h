/*
 * Holds two optional strings that can be reached through typed accessors or by key through
 * codedObjectForKey and replaceCodedObject. Unset and empty stay distinct in storage, though
 * isValid() rejects both for the name.
 */
#pragma once
// An author profile: name and website link. Record: HZXModelObject keys, then "name", "websiteLink".

#include "engine/model/HZXModelObject.h"

class Author : public HZXModelObject {
public:
    static std::shared_ptr<Author> make() { return std::make_shared<Author>(); }

    const std::optional<std::string>& name() const { return name_; }
    // Stores an empty name as given; nullopt clears it.
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<std::string>& websiteLink() const { return websiteLink_; }
    void setWebsiteLink(std::optional<std::string> link) { websiteLink_ = std::move(link); }
    // True exactly when the name is set and not empty.
    bool isValid() const { return name_ && !name_->empty(); }

    // The same text under which HZXModelClasses registers this class for reading archives.
    std::string className() const override { return "Author"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    // Makes an object of the type that the cast in copyFieldsTo relies on.
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::optional<std::string> name_;
    std::optional<std::string> websiteLink_;
};
