#pragma once
// The stored record that stands in a keyed archive for a model object. Its keys, in order: the live object's
// own keys (none for every class here), "objectType" (the class name or its override), "modelInfo" (a
// QRVNModelInfo: "versionNumber", "features", "unknownClassBehavior") and "featureProperties" (property name
// -> value, the null object for an absent value, kept unknown features' values included).
// Reading checks the version (1 only) and the class, builds the live object and copies the values in.

#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNModelInfo.h"

class QRVNModelObject;

class QRVNModelObjectStored : public QRVNObject {
public:
    QRVNModelObjectStored();
    // The record written in place of a live object (steps 1-4 of writing).
    static std::shared_ptr<QRVNModelObjectStored> recordForObject(const std::shared_ptr<QRVNModelObject>& object);

    const std::shared_ptr<QRVNModelInfo>& modelInfo() const { return modelInfo_; }
    void setModelInfo(std::shared_ptr<QRVNModelInfo> info) { modelInfo_ = std::move(info); }
    const std::optional<std::string>& objectType() const { return objectType_; }
    void setObjectType(std::optional<std::string> type) { objectType_ = std::move(type); }
    const std::shared_ptr<QRVNDictionary>& featureProperties() const { return featureProperties_; }
    std::shared_ptr<QRVNModelObject> hostObject() const { return hostObject_.lock(); }

    // The stored value; nothing for an absent entry or the null object.
    QRVNObjectRef featurePropertyNamed(const std::string& name) const;

    std::string className() const override { return "QRVNModelObjectStored"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    static std::shared_ptr<QRVNModelObjectStored> decode(QRVNCoder& coder);
    QRVNObjectRef awakeAfterUsingCoder(QRVNCoder& coder) override;

    // Steps of reading; each raises the exception of its check.
    void checkVersionNumber() const;
    void checkClassIsAllowed(const std::string& className) const;
    std::shared_ptr<QRVNModelObject> createPlaceholder();
    // Examines the file's features against the live object's; answers the live object or a placeholder.
    std::shared_ptr<QRVNModelObject> copyFeaturePropertiesToModelObject(const std::shared_ptr<QRVNModelObject>& object,
                                                                        const QRVNModelInfo& fileInfo, QRVNCoder& coder);
    void copyPropertiesForFeature(const QRVNModelFeature& feature, QRVNModelObject& object, QRVNCoder& coder) const;
    void ignoreFeature(const std::shared_ptr<QRVNModelFeature>& feature, QRVNModelInfo& appInfo) const;

private:
    std::shared_ptr<QRVNModelInfo> modelInfo_;
    std::optional<std::string> objectType_;
    std::shared_ptr<QRVNDictionary> featureProperties_;
    std::weak_ptr<QRVNModelObject> hostObject_;
};
