#pragma once
// The range of the control a number is scaled into, as fractions 0..1 of the control's range: both 0.0
// when made without values; read from a dictionary, "min_value" and "max_value" (0.0 when missing).

#include "remote_ui/rc/QRVNRCTransform.h"

#include <nlohmann/json.hpp>

class QRVNRCTransformNumberRange : public QRVNRCTransform {
public:
    QRVNRCTransformNumberRange() = default;
    QRVNRCTransformNumberRange(double minValue, double maxValue) : minValue_(minValue), maxValue_(maxValue) {}
    static QRVNRCTransformNumberRange fromDictionary(const nlohmann::json& dictionary);

    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }

private:
    double minValue_ = 0.0;
    double maxValue_ = 0.0;
};
