#pragma once
// A named set of stored property names of a model object, with what a reader whose class lacks the feature
// does: 0 keep the values and write them back later, 1 stand a placeholder in for the object, 2 fail.

#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

class QRVNModelFeature : public QRVNObject {
public:
    QRVNModelFeature() = default;
    explicit QRVNModelFeature(std::optional<std::string> name) : name_(std::move(name)) {}
    static std::shared_ptr<QRVNModelFeature> featureWithName(std::string name);

    const std::optional<std::string>& name() const { return name_; }
    void addPropertyWithName(const std::string& property) { properties_.insert(property); }
    void removePropertyWithName(const std::string& property) { properties_.erase(property); }
    bool containsPropertyWithName(const std::string& property) const { return properties_.count(property) != 0; }
    const std::set<std::string>& propertyNames() const { return properties_; }

    // 0 keep, 1 placeholder, 2 fail; 0 unless set.
    std::int64_t unsupportedBehavior() const { return unsupportedBehavior_; }
    void setUnsupportedBehavior(std::int64_t behavior) { unsupportedBehavior_ = behavior; }

    static std::set<std::string> allowedClasses() { return {"QRVNModelFeature", "NSString", "NSSet"}; }

    std::string className() const override { return "QRVNModelFeature"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    static std::shared_ptr<QRVNModelFeature> decode(QRVNCoder& coder);

private:
    std::optional<std::string> name_;
    std::set<std::string> properties_;
    std::int64_t unsupportedBehavior_ = 0;
};
