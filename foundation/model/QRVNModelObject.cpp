/*
 * Gives settings objects their shared behaviour: they are archived through a stored record, copied
 * through a fresh instance, and have property values moved by name. A feature is a list of
 * property names, and the copy helpers read each name through propertyValue, so a dictionary can
 * be the source as well as a live object. Copying goes through the class registry unless
 * newInstance is overridden.
 */
#include "foundation/model/QRVNModelObject.h"

#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelObjectStored.h"
#include "foundation/model/QRVNNull.h"

QRVNModelObject::QRVNModelObject() : modelInfo_(QRVNModelInfo::modelInfo()) {}

QRVNObjectRef QRVNModelObject::replacementObjectForCoder(QRVNCoder&)
{
    // The object must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    auto self = std::static_pointer_cast<QRVNModelObject>(shared_from_this());
    return QRVNModelObjectStored::recordForObject(self);
}

std::shared_ptr<QRVNModelObject> QRVNModelObject::newInstance() const
{
    const auto info = QRVNClassRegistry::find(className());
    if (!info || !info->make)
        throw QRVNException("NSInvalidArgumentException", "The class " + className() + " cannot be copied: it is not registered.");
    // make answers a plain object reference, so this cast catches a name registered for something
    // other than a model object.
    auto object = std::dynamic_pointer_cast<QRVNModelObject>(info->make());
    if (!object)
        throw QRVNException("NSInvalidArgumentException", "The class " + className() + " is not a model object.");
    return object;
}

void QRVNModelObject::copyFieldsTo(QRVNModelObject&) const {}

std::shared_ptr<QRVNModelObject> QRVNModelObject::copy() const
{
    auto object = newInstance();
    // Replaces the info that the constructor made before copyFieldsTo runs, so an override already
    // finds the copied features on the target.
    object->modelInfo_ = modelInfo_->copy();
    copyFieldsTo(*object);
    return object;
}

QRVNObjectRef QRVNModelObject::propertyValue(const QRVNObject& source, const std::string& name)
{
    // A dictionary is asked for its entry; valueForKey would look for a property of the dictionary
    // object itself.
    if (const auto* dict = dynamic_cast<const QRVNDictionary*>(&source))
        return dict->objectForKey(name);
    return source.valueForKey(name);
}

void QRVNModelObject::shallowCopyFeaturePropertiesToObject(QRVNObject& other) const
{
    for (const auto& [name, feature] : modelInfo_->features())
        copyPropertiesInFeature(*feature, *this, other);
}

void QRVNModelObject::copyPropertiesInFeature(const QRVNModelFeature& feature, const QRVNObject& source, QRVNObject& target)
{
    for (const auto& name : feature.propertyNames()) {
        QRVNObjectRef value = propertyValue(source, name);
        if (auto* dict = dynamic_cast<QRVNDictionary*>(&target))
            dict->setObject(name, value);
        else
            target.setValueForKey(name, value);
    }
}

void QRVNModelObject::copyPropertiesInFeatureToReplacement(const QRVNModelFeature& feature, const QRVNObject& source, QRVNModelObjectStored& record)
{
    for (const auto& name : feature.propertyNames()) {
        QRVNObjectRef value = propertyValue(source, name);
        // The null object keeps the name present in the record; featurePropertyNamed turns it back
        // into nothing on reading.
        record.featureProperties()->setObject(name, value ? value : QRVNNull::null());
    }
}
