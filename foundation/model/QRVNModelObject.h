#pragma once
// Base of the archivable settings objects (control addresses, MIDI endpoint records, ...). A derived class
// declares its stored properties on its model info in its constructor (usually with setCodedProperties) and
// exposes them by name through valueForKey / setValueForKey. Archiving writes a QRVNModelObjectStored
// record in its place; reading the record builds the live object again and copies the values in.
// Thread: one thread at a time per object.

#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNModelInfo.h"

#include <optional>
#include <string>

class QRVNModelObjectStored;

class QRVNModelObject : public QRVNObject {
public:
    QRVNModelObject();

    const std::shared_ptr<QRVNModelInfo>& modelInfo() const { return modelInfo_; }
    const std::optional<std::string>& classNameOverride() const { return classNameOverride_; }
    void setClassNameOverride(std::optional<std::string> name) { classNameOverride_ = std::move(name); }

    virtual bool isPlaceholder() const { return false; }
    // Hooks called after the object was written and after it was read.
    virtual void wasEncoded() {}
    virtual void wasDecoded() {}

    std::string className() const override { return "QRVNModelObject"; }
    std::string classNameForCoder() const override { return "QRVNModelObjectStored"; }
    QRVNObjectRef replacementObjectForCoder(QRVNCoder& coder) override;

    // A new object of the same class with a copy of the model info and the derived class's values.
    std::shared_ptr<QRVNModelObject> copy() const;

    // For every supported feature's property: other[name] := this[name].
    void shallowCopyFeaturePropertiesToObject(QRVNObject& other) const;
    // The source may be an object or a dictionary (whose entry for a name is the value).
    static void copyPropertiesInFeature(const QRVNModelFeature& feature, const QRVNObject& source, QRVNObject& target);
    static void copyPropertiesInFeatureToReplacement(const QRVNModelFeature& feature, const QRVNObject& source, QRVNModelObjectStored& record);
    // A property's value from an object or a dictionary.
    static QRVNObjectRef propertyValue(const QRVNObject& source, const std::string& name);

    // Registers a derived class with the class registry so records naming it can be read; its decoding
    // constructor is its plain constructor (the record fills the values in afterwards).
    template <class T> static void registerModelClass(const std::string& name, const std::string& baseName = "QRVNModelObject")
    {
        QRVNClassRegistry::registerClass({name, baseName, [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<T>()); },
                                          [](QRVNCoder&) { return std::static_pointer_cast<QRVNObject>(std::make_shared<T>()); }});
    }

protected:
    // A new object of this object's class made by its plain constructor; by default through the class registry.
    virtual std::shared_ptr<QRVNModelObject> newInstance() const;
    // Copies the derived class's own values into a new instance; nothing by default.
    virtual void copyFieldsTo(QRVNModelObject& target) const;

private:
    friend class QRVNModelObjectStored;
    std::shared_ptr<QRVNModelInfo> modelInfo_;
    std::optional<std::string> classNameOverride_;
};
