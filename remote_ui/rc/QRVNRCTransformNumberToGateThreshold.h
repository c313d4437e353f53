#pragma once
// A number turned into a gate at a threshold: 0.5 when made without a dictionary; read from one,
// "threshold" (0.0 when missing or not a number).

#include "remote_ui/rc/QRVNRCTransform.h"

#include <nlohmann/json.hpp>

class QRVNRCTransformNumberToGateThreshold : public QRVNRCTransform {
public:
    QRVNRCTransformNumberToGateThreshold() = default;
    explicit QRVNRCTransformNumberToGateThreshold(double threshold) : threshold_(threshold) {}
    static QRVNRCTransformNumberToGateThreshold fromDictionary(const nlohmann::json& dictionary);

    double threshold() const { return threshold_; }

private:
    double threshold_ = 0.5;
};
