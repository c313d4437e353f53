/*
 * Stores a feature under three keys and reads it back, with the property names travelling as a set
 * of string objects.
 */
#include "foundation/model/QRVNModelFeature.h"

#include "foundation/model/QRVNCoder.h"
#include "foundation/model/QRVNSet.h"
#include "foundation/model/QRVNString.h"

std::shared_ptr<QRVNModelFeature> QRVNModelFeature::featureWithName(std::string name)
{
    return std::make_shared<QRVNModelFeature>(std::move(name));
}

void QRVNModelFeature::encodeWithCoder(QRVNCoder& coder) const
{
    coder.encodeString(name_, "name");
    auto set = std::make_shared<QRVNSet>(true);
    for (const auto& p : properties_)
        set->add(QRVNString::make(p));
    coder.encodeObject(set, "properties");
    coder.encodeInt64(unsupportedBehavior_, "unsupportedBehavior");
}

std::shared_ptr<QRVNModelFeature> QRVNModelFeature::decode(QRVNCoder& coder)
{
    auto feature = std::make_shared<QRVNModelFeature>(coder.decodeString("name"));
    // With no set under the key, the feature simply has no properties.
    if (auto set = coder.decodeObjectOfClass<QRVNSet>("properties", "a set of strings")) {
        for (const auto& member : set->members()) {
            // One member of another kind fails the whole read, so no feature comes back with only
            // part of its names.
            auto text = qrvn_cast<QRVNString>(member);
            if (!text)
                QRVNCoder::raiseWrongKind("properties", "a set of strings", member);
            feature->addPropertyWithName(text->value());
        }
    }
    // An absent key reads as 0, which means keep the values.
    feature->unsupportedBehavior_ = coder.decodeInt64("unsupportedBehavior");
    return feature;
}
