/*
 * Adds an optional text to Param, where no value and an empty string are different states.
 */
#pragma once
// A text parameter value. Record: Property keys, then "value" (string).

#include "engine/model/Param.h"

class ParamString : public Param {
public:
    static std::shared_ptr<ParamString> make() { return std::make_shared<ParamString>(); }

    const std::optional<std::string>& value() const { return value_; }
    void setValue(std::optional<std::string> value) { value_ = std::move(value); }

    std::string className() const override { return "ParamString"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    // These two give access to the text by its record key; the numeric params have no such
    // overrides because their values are not coded as objects.
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::optional<std::string> value_;
};
