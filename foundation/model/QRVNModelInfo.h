#pragma once
// The model info of a model object: format version, the features it stores, what a reader does with an
// unknown class, and (for a live object) the features read from a file that its class does not support,
// kept with their values so they are written back unchanged.

#include "foundation/model/QRVNModelFeature.h"

#include <map>
#include <vector>

class QRVNModelInfo : public QRVNObject {
public:
    using FeatureMap = std::map<std::string, std::shared_ptr<QRVNModelFeature>>;
    using ValueMap = std::map<std::string, QRVNObjectRef>;

    // A new info: version 1, unknown-class behaviour 0, no features, empty kept dictionaries.
    static std::shared_ptr<QRVNModelInfo> modelInfo();

    std::int64_t versionNumber() const { return versionNumber_; }
    void setVersionNumber(std::int64_t v) { versionNumber_ = v; }
    // 1 stands a placeholder in for an object whose class is unknown; anything else fails the read.
    std::int64_t unknownClassBehavior() const { return unknownClassBehavior_; }
    void setUnknownClassBehavior(std::int64_t v) { unknownClassBehavior_ = v; }

    void setCodedProperties(const std::vector<std::string>& names);
    void addFeatureWithName(const std::string& name, const std::vector<std::string>& names);
    void addFeature(const std::shared_ptr<QRVNModelFeature>& feature);
    void removeFeatureWithName(const std::string& name) { features_.erase(name); }
    bool supportsFeatureWithName(const std::string& name) const { return features_.count(name) != 0; }
    std::vector<std::shared_ptr<QRVNModelFeature>> supportedFeatures() const;
    const FeatureMap& features() const { return features_; }

    // Kept features and values; both are absent (nothing) on an info read from an archive.
    void addUnsupportedFeature(const std::shared_ptr<QRVNModelFeature>& feature);
    std::vector<std::shared_ptr<QRVNModelFeature>> unsupportedFeatures() const;
    const std::shared_ptr<FeatureMap>& unsupportedFeatureDict() const { return unsupportedFeatureDict_; }
    const std::shared_ptr<ValueMap>& unsupportedFeatureProperties() const { return unsupportedFeatureProperties_; }

    // Same version, behaviour and feature objects; the kept-values dictionary is shared, not duplicated.
    std::shared_ptr<QRVNModelInfo> copy() const;

    std::string className() const override { return "QRVNModelInfo"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    static std::shared_ptr<QRVNModelInfo> decode(QRVNCoder& coder);

private:
    std::int64_t versionNumber_ = 1;
    std::int64_t unknownClassBehavior_ = 0;
    FeatureMap features_;
    std::shared_ptr<FeatureMap> unsupportedFeatureDict_;
    std::shared_ptr<ValueMap> unsupportedFeatureProperties_;
};
