/*
 * Reads the threshold from a dictionary, so the member's default of 0.5 does not apply on this
 * path.
 */
#include "remote_ui/rc/QRVNRCTransformNumberToGateThreshold.h"

#include "remote_ui/rc/QRVNRCDictionary.h"

QRVNRCTransformNumberToGateThreshold QRVNRCTransformNumberToGateThreshold::fromDictionary(const nlohmann::json& dictionary) {
    return QRVNRCTransformNumberToGateThreshold(QRVNRCDictionary::doubleValue(dictionary, "threshold"));
}
