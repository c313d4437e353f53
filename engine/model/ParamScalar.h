/*
 * Adds one double to Param and takes part in coding and copying through the overrides below.
 */
#pragma once
// A numeric parameter value. Record: Property keys, then "value" (double).

#include "engine/model/Param.h"

class ParamScalar : public Param {
public:
    static std::shared_ptr<ParamScalar> make() { return std::make_shared<ParamScalar>(); }

    double value() const { return value_; }
    // Stores the number as given, without limiting it to a range.
    void setValue(double value) { value_ = value; }

    std::string className() const override { return "ParamScalar"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;

protected:
    // A derived class must override this again, as ParamScalarSnapshots does, or its copies come
    // out as ParamScalar.
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    double value_ = 0.0;
};
