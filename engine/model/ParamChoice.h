/*
 * Adds a 32-bit index to Param, with the overrides that code and copy it.
 */
#pragma once
// The index of a choice parameter. Record: Property keys, then "value" (32-bit integer).

#include "engine/model/Param.h"

class ParamChoice : public Param {
public:
    static std::shared_ptr<ParamChoice> make() { return std::make_shared<ParamChoice>(); }

    std::int32_t value() const { return value_; }
    // Takes any index, negative ones included; the number of choices is not known here.
    void setValue(std::int32_t value) { value_ = value; }

    std::string className() const override { return "ParamChoice"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;

protected:
    // Needed for copying: Param's version would make a Param, which copyFieldsTo would then cast
    // to the wrong class.
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::int32_t value_ = 0;
};
