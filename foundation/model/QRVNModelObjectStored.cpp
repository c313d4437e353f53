/*
 * Turns live model objects into records and records back into live objects. On writing,
 * recordForObject gathers the values of supported and kept features, and encodeWithCoder writes
 * them. On reading, decode checks the classes of the stored values, then awakeAfterUsingCoder
 * checks version and class, builds the object and passes the file's features to
 * copyFeaturePropertiesToModelObject. The outcome is the live object, a placeholder holding this
 * record, or an exception. A feature the class does not support is refused, forces a placeholder,
 * or is kept on the object's info for the next write.
 */
#include "foundation/model/QRVNModelObjectStored.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNCoder.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelAllowedSet.h"
#include "foundation/model/QRVNModelConstants.h"
#include "foundation/model/QRVNModelObject.h"
#include "foundation/model/QRVNModelPlaceholder.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNSet.h"
#include "foundation/model/QRVNString.h"

#include <limits>

namespace {
// Values under "featureProperties" must be of the shared allowed set's classes (or plain dictionaries).
void checkStoredValueAllowed(const QRVNObjectRef& value, const QRVNModelAllowedSet& allowed, int depth)
{
    if (!value)
        return;
    // The stored value itself is at depth 0, so an item 64 levels down still passes and one at 65
    // raises. This bounds the recursion.
    if (depth > 64)
        throw QRVNException(QRVNException::invalidArchiveName(), "Stored values are nested too deeply.");
    if (!allowed.allowsClassNamed(value->className()))
        throw QRVNException(QRVNException::invalidArchiveName(),
                            "The stored value of class " + value->className() + " is not allowed in a model record.");
    if (auto array = qrvn_cast<QRVNArray>(value))
        for (const auto& item : array->items())
            checkStoredValueAllowed(item, allowed, depth + 1);
    else if (auto dict = qrvn_cast<QRVNDictionary>(value))
        for (const auto& [key, item] : dict->entries())
            checkStoredValueAllowed(item, allowed, depth + 1);
    else if (auto set = qrvn_cast<QRVNSet>(value))
        for (const auto& item : set->members())
            checkStoredValueAllowed(item, allowed, depth + 1);
}
} // namespace

// Starts with an empty dictionary so that recordForObject can add entries at once. decode
// overwrites it with what the coder answers, which may be nothing, so readers still test it.
QRVNModelObjectStored::QRVNModelObjectStored() : featureProperties_(QRVNDictionary::make()) {}

std::shared_ptr<QRVNModelObjectStored> QRVNModelObjectStored::recordForObject(const std::shared_ptr<QRVNModelObject>& object)
{
    auto record = std::make_shared<QRVNModelObjectStored>();
    record->hostObject_ = object;
    // An override wins over the class's own name, and reading looks up whichever name was written.
    record->objectType_ = object->classNameOverride() ? object->classNameOverride() : std::optional<std::string>(object->className());
    // A copy, so archiving never changes the live object's info.
    record->modelInfo_ = object->modelInfo()->copy();
    for (const auto& [name, feature] : object->modelInfo()->features())
        QRVNModelObject::copyPropertiesInFeatureToReplacement(*feature, *object, *record);
    // Kept unknown features go back into the file with their values unchanged.
    const auto& kept = object->modelInfo()->unsupportedFeatureProperties();
    // Kept features join the record's copy of the info, so the file lists them like any other
    // feature while the live object goes on treating them as unsupported.
    for (const auto& feature : object->modelInfo()->unsupportedFeatures()) {
        record->modelInfo_->addFeature(feature);
        for (const auto& name : feature->propertyNames()) {
            QRVNObjectRef value;
            if (kept) {
                const auto it = kept->find(name);
                if (it != kept->end())
                    value = it->second;
            }
            // ignoreFeature stores no entry for an empty value, so a name missing from the kept
            // values was empty in the file and is written as the null object again.
            record->featureProperties_->setObject(name, value ? value : QRVNNull::null());
        }
    }
    return record;
}

QRVNObjectRef QRVNModelObjectStored::featurePropertyNamed(const std::string& name) const
{
    if (!featureProperties_)
        return nullptr;
    QRVNObjectRef value = featureProperties_->objectForKey(name);
    // isNull answers false for an empty reference, so an absent entry is returned as it is, which
    // is also nothing.
    return QRVNNull::isNull(value) ? nullptr : value;
}

void QRVNModelObjectStored::encodeWithCoder(QRVNCoder& coder) const
{
    // The link to the host is weak. A record that came from decode has no host, so writing a
    // placeholder's record produces just the three keys below and calls no hook.
    const auto host = hostObject_.lock();
    if (host)
        host->encodeWithCoder(coder);
    coder.encodeString(objectType_, "objectType");
    coder.encodeObject(modelInfo_, "modelInfo");
    coder.encodeObject(featureProperties_, "featureProperties");
    // The hook runs last, once the host's own keys and the record's keys have all been handed to
    // the coder.
    if (const auto stillThere = hostObject_.lock())
        stillThere->wasEncoded();
}

std::shared_ptr<QRVNModelObjectStored> QRVNModelObjectStored::decode(QRVNCoder& coder)
{
    auto record = std::make_shared<QRVNModelObjectStored>();
    record->objectType_ = coder.decodeString("objectType");
    record->modelInfo_ = coder.decodeObjectOfClass<QRVNModelInfo>("modelInfo", "a model info");
    record->featureProperties_ = coder.decodeObjectOfClass<QRVNDictionary>("featureProperties", "a dictionary");
    // A record without the dictionary is accepted; awakeAfterUsingCoder then leaves the object
    // with the values its constructor gave it.
    if (record->featureProperties_) {
        const auto allowed = QRVNModelAllowedSet::sharedSet();
        for (const auto& [name, value] : record->featureProperties_->entries()) {
            if (coder.isPendingAlias(value))
                throw QRVNException(QRVNException::invalidArchiveName(),
                                    "The stored property " + name + " refers to an object that contains its record.");
            checkStoredValueAllowed(value, *allowed, 0);
        }
    }
    return record;
}

void QRVNModelObjectStored::checkVersionNumber() const
{
    // Version 1 passes and 2 raises. A missing info also raises, reported as the largest 64-bit
    // integer, so callers may dereference modelInfo_ once this returns.
    if (!modelInfo_ || modelInfo_->versionNumber() >= 2) {
        const std::int64_t version = modelInfo_ ? modelInfo_->versionNumber() : std::numeric_limits<std::int64_t>::max();
        throw QRVNException(kQRVNModelUnsupportedVersionNumberException, "Unsupported Version Number Decoded",
                            {{"versionNumber", QRVNNumber::integer(version)}});
    }
}

void QRVNModelObjectStored::checkClassIsAllowed(const std::string& className) const
{
    if (!QRVNModelAllowedSet::sharedSet()->allowsClassNamed(className))
        throw QRVNException(kQRVNModelUnknownClassException, "Unknown Class " + className + " Decoded",
                            {{"class", QRVNString::make(className)}});
}

std::shared_ptr<QRVNModelObject> QRVNModelObjectStored::createPlaceholder()
{
    auto placeholder = std::make_shared<QRVNModelPlaceholder>();
    // The placeholder takes shared ownership of this record, which keeps the record alive for a
    // later write.
    placeholder->setOriginalStoredObject(std::static_pointer_cast<QRVNModelObjectStored>(shared_from_this()));
    return placeholder;
}

QRVNObjectRef QRVNModelObjectStored::awakeAfterUsingCoder(QRVNCoder& coder)
{
    // Must come first: the next line dereferences modelInfo_, which this check proves is present.
    checkVersionNumber();
    const bool placeholderForUnknown = modelInfo_->unknownClassBehavior() == 1;
    if (!objectType_) {
        if (placeholderForUnknown)
            return createPlaceholder();
        throw QRVNException(QRVNException::invalidArchiveName(), "The model record names no object type.");
    }
    const auto info = QRVNClassRegistry::find(*objectType_);
    if (!info) {
        if (placeholderForUnknown)
            return createPlaceholder();
        throw QRVNException(kQRVNModelUnknownClassException, "Unknown Class Decoded", {{"objectType", QRVNString::make(*objectType_)}});
    }
    // Being registered is not enough, as the allowed set is a separate list. A class refused here
    // raises even when the info asks for placeholders.
    checkClassIsAllowed(*objectType_);
    if (!info->decode)
        throw QRVNException(QRVNException::invalidArchiveName(), "The class " + *objectType_ + " cannot be read from a model record.");
    // Classes registered through registerModelClass ignore the coder here and run their plain
    // constructor, so their stored values arrive only with the copy step below.
    auto object = std::dynamic_pointer_cast<QRVNModelObject>(info->decode(coder));
    if (!object)
        throw QRVNException(QRVNException::invalidArchiveName(), "The class " + *objectType_ + " is not a model object.");

    std::shared_ptr<QRVNModelObject> result = object;
    if (featureProperties_)
        result = copyFeaturePropertiesToModelObject(object, *modelInfo_, coder);
    // Called after the values are in place, and on the result, so a placeholder chosen by the copy
    // step gets the call instead of the object it replaces.
    result->wasDecoded();
    return result;
}

std::shared_ptr<QRVNModelObject> QRVNModelObjectStored::copyFeaturePropertiesToModelObject(const std::shared_ptr<QRVNModelObject>& object,
                                                                                           const QRVNModelInfo& fileInfo, QRVNCoder& coder)
{
    std::shared_ptr<QRVNModelObject> result = object;
    bool needsPlaceholder = false;
    // Features come in name order. With A supported, B unsupported with behaviour 1 and C
    // unsupported with behaviour 2, A is copied, B sets the flag and C raises, so refusal wins
    // over a placeholder.
    for (const auto& [name, feature] : fileInfo.features()) {
        if (object->modelInfo()->supportsFeatureWithName(name)) {
            copyPropertiesForFeature(*feature, *object, coder);
            continue;
        }
        switch (feature->unsupportedBehavior()) {
        case 2:
            throw QRVNException(kQRVNModelUnsupportedFeatureException, "Unsupported Feature Loaded", {{"featureName", QRVNString::make(name)}});
        case 1:
            // Only notes the need and goes on, because a later feature may still raise.
            needsPlaceholder = true;
            break;
        default:
            ignoreFeature(feature, *object->modelInfo());
            break;
        }
    }
    // The partly filled object is given up. The placeholder holds the whole record, including
    // features already copied.
    if (needsPlaceholder)
        result = createPlaceholder();
    return result;
}

void QRVNModelObjectStored::copyPropertiesForFeature(const QRVNModelFeature& feature, QRVNModelObject& object, QRVNCoder&) const
{
    // The names come from the file's feature, so one that the class does not expose ends in the
    // default setValueForKey, which raises. Setters must accept an empty reference, passed for an
    // absent or null value.
    for (const auto& name : feature.propertyNames())
        object.setValueForKey(name, featurePropertyNamed(name));
}

void QRVNModelObjectStored::ignoreFeature(const std::shared_ptr<QRVNModelFeature>& feature, QRVNModelInfo& appInfo) const
{
    const auto& kept = appInfo.unsupportedFeatureProperties();
    // The map is shared through its pointer, so entries added here land directly in the live
    // object's info, where recordForObject finds them.
    if (kept) {
        for (const auto& name : feature->propertyNames()) {
            QRVNObjectRef value = featurePropertyNamed(name);
            if (value)
                (*kept)[name] = value;
        }
    }
    appInfo.addUnsupportedFeature(feature);
}
