/*
 * Keeps the features of a model by name, apart from the unsupported ones, and writes or reads the
 * first group with a version number and an unknown-class behavior. Coded properties are just one
 * more feature, under a fixed name. encodeWithCoder leaves the unsupported group out and decode
 * does not fill it, so addUnsupportedFeature makes its map on demand.
 */
#include "foundation/model/QRVNModelInfo.h"

#include "foundation/model/QRVNCoder.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNModelConstants.h"

std::shared_ptr<QRVNModelInfo> QRVNModelInfo::modelInfo()
{
    auto info = std::make_shared<QRVNModelInfo>();
    info->unsupportedFeatureDict_ = std::make_shared<FeatureMap>();
    info->unsupportedFeatureProperties_ = std::make_shared<ValueMap>();
    return info;
}

// Replaces the earlier list rather than adding to it: after {"a", "b"} and then {"c"}, only "c" is
// a coded property.
void QRVNModelInfo::setCodedProperties(const std::vector<std::string>& names) { addFeatureWithName(kCodedPropertiesFeature, names); }

void QRVNModelInfo::addFeatureWithName(const std::string& name, const std::vector<std::string>& names)
{
    auto feature = QRVNModelFeature::featureWithName(name);
    for (const auto& n : names)
        feature->addPropertyWithName(n);
    addFeature(feature);
}

void QRVNModelInfo::addFeature(const std::shared_ptr<QRVNModelFeature>& feature)
{
    // A later feature of the same name takes the earlier one's place; features without a name
    // share the empty key.
    if (feature)
        features_[feature->name().value_or("")] = feature;
}

std::vector<std::shared_ptr<QRVNModelFeature>> QRVNModelInfo::supportedFeatures() const
{
    std::vector<std::shared_ptr<QRVNModelFeature>> out;
    for (const auto& [name, f] : features_)
        out.push_back(f);
    return out;
}

void QRVNModelInfo::addUnsupportedFeature(const std::shared_ptr<QRVNModelFeature>& feature)
{
    if (!feature)
        return;
    if (!unsupportedFeatureDict_)
        unsupportedFeatureDict_ = std::make_shared<FeatureMap>();
    (*unsupportedFeatureDict_)[feature->name().value_or("")] = feature;
}

std::vector<std::shared_ptr<QRVNModelFeature>> QRVNModelInfo::unsupportedFeatures() const
{
    std::vector<std::shared_ptr<QRVNModelFeature>> out;
    if (unsupportedFeatureDict_)
        for (const auto& [name, f] : *unsupportedFeatureDict_)
            out.push_back(f);
    return out;
}

std::shared_ptr<QRVNModelInfo> QRVNModelInfo::copy() const
{
    auto info = std::make_shared<QRVNModelInfo>();
    info->versionNumber_ = versionNumber_;
    info->unknownClassBehavior_ = unknownClassBehavior_;
    // The features themselves are shared, so a property added to one of them shows in both infos.
    info->features_ = features_;
    // The copy gets a map of its own, so adding an unsupported feature to one info does not reach
    // the other.
    info->unsupportedFeatureDict_ = std::make_shared<FeatureMap>(unsupportedFeatureDict_ ? *unsupportedFeatureDict_ : FeatureMap{});
    // An existing value map is shared by both infos; only a missing one gives the copy a new map.
    info->unsupportedFeatureProperties_ = unsupportedFeatureProperties_ ? unsupportedFeatureProperties_ : std::make_shared<ValueMap>();
    return info;
}

void QRVNModelInfo::encodeWithCoder(QRVNCoder& coder) const
{
    coder.encodeInt64(versionNumber_, "versionNumber");
    auto features = QRVNDictionary::make();
    for (const auto& [name, f] : features_)
        features->setObject(name, f);
    coder.encodeObject(features, "features");
    coder.encodeInt64(unknownClassBehavior_, "unknownClassBehavior");
}

std::shared_ptr<QRVNModelInfo> QRVNModelInfo::decode(QRVNCoder& coder)
{
    auto info = std::make_shared<QRVNModelInfo>();
    info->versionNumber_ = coder.decodeInt64("versionNumber");
    info->unknownClassBehavior_ = coder.decodeInt64("unknownClassBehavior");
    if (auto features = coder.decodeObjectOfClass<QRVNDictionary>("features", "a dictionary of features")) {
        for (const auto& [name, value] : features->entries()) {
            // A value of another kind abandons the whole info instead of skipping that feature.
            auto feature = qrvn_cast<QRVNModelFeature>(value);
            if (!feature)
                QRVNCoder::raiseWrongKind("features", "a dictionary of features", value);
            // Filed under the dictionary's key, not under the name stored inside the feature.
            info->features_[name] = feature;
        }
    }
    return info;
}
