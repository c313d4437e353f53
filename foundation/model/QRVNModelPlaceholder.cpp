/*
 * Lets a placeholder read feature values from the record it holds and pass property access on to
 * its proxy.
 */
#include "foundation/model/QRVNModelPlaceholder.h"

QRVNObjectRef QRVNModelPlaceholder::featurePropertyNamed(const std::string& name) const
{
    return originalStoredObject_ ? originalStoredObject_->featurePropertyNamed(name) : nullptr;
}

// Answering the held record, rather than building one with recordForObject, preserves the type
// name, features and values that were read.
QRVNObjectRef QRVNModelPlaceholder::replacementObjectForCoder(QRVNCoder&) { return originalStoredObject_; }

QRVNObjectRef QRVNModelPlaceholder::valueForKey(const std::string& key) const
{
    return proxyObject_ ? proxyObject_->valueForKey(key) : QRVNModelObject::valueForKey(key);
}

void QRVNModelPlaceholder::setValueForKey(const std::string& key, const QRVNObjectRef& value)
{
    if (proxyObject_)
        proxyObject_->setValueForKey(key, value);
    else
        QRVNModelObject::setValueForKey(key, value);
}

void QRVNModelPlaceholder::copyFieldsTo(QRVNModelObject& target) const
{
    // The cast relies on the target coming from this class's newInstance. Copies share the record
    // and proxy.
    auto& placeholder = static_cast<QRVNModelPlaceholder&>(target);
    placeholder.originalStoredObject_ = originalStoredObject_;
    placeholder.proxyObject_ = proxyObject_;
}
