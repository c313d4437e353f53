#pragma once
// Stands in for a model object that could not be built (unknown class or unsupported feature with the
// placeholder behaviour). Archiving it writes the record it was read from, unchanged.

#include "foundation/model/QRVNModelObject.h"
#include "foundation/model/QRVNModelObjectStored.h"

class QRVNModelPlaceholder : public QRVNModelObject {
public:
    bool isPlaceholder() const override { return true; }

    const std::shared_ptr<QRVNModelObjectStored>& originalStoredObject() const { return originalStoredObject_; }
    void setOriginalStoredObject(std::shared_ptr<QRVNModelObjectStored> record) { originalStoredObject_ = std::move(record); }
    // An object that stands behind the placeholder; never set by this library, only copied.
    const QRVNObjectRef& proxyObject() const { return proxyObject_; }
    void setProxyObject(QRVNObjectRef proxy) { proxyObject_ = std::move(proxy); }

    QRVNObjectRef featurePropertyNamed(const std::string& name) const;

    std::string className() const override { return "QRVNModelPlaceholder"; }
    QRVNObjectRef replacementObjectForCoder(QRVNCoder& coder) override;
    // Property access goes to the proxy object when there is one.
    QRVNObjectRef valueForKey(const std::string& key) const override;
    void setValueForKey(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<QRVNModelObject> newInstance() const override { return std::make_shared<QRVNModelPlaceholder>(); }
    void copyFieldsTo(QRVNModelObject& target) const override;

private:
    std::shared_ptr<QRVNModelObjectStored> originalStoredObject_;
    QRVNObjectRef proxyObject_;
};
