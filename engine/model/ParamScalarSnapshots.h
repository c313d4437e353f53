#pragma once
// A numeric parameter with four snapshot values. Record: ParamScalar keys, then "value0" to "value3" (doubles).

#include "engine/model/ParamScalar.h"

#include <array>

class ParamScalarSnapshots : public ParamScalar {
public:
    static std::shared_ptr<ParamScalarSnapshots> make() { return std::make_shared<ParamScalarSnapshots>(); }

    double value0() const { return values_[0]; }
    double value1() const { return values_[1]; }
    double value2() const { return values_[2]; }
    double value3() const { return values_[3]; }
    void setValue0(double v) { values_[0] = v; }
    void setValue1(double v) { values_[1] = v; }
    void setValue2(double v) { values_[2] = v; }
    void setValue3(double v) { values_[3] = v; }
    // Slots 0, 1 and 2 give value0 to value2; every other slot gives value3.
    double valueForSlot(long slot) const { return slot >= 0 && slot <= 2 ? values_[static_cast<std::size_t>(slot)] : values_[3]; }

    std::string className() const override { return "ParamScalarSnapshots"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::array<double, 4> values_{};
};
