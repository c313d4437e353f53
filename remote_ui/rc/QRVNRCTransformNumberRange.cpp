/*
 * Reads both ends of the range from a dictionary, one key each, without ordering or clamping them
 * here.
 */
#include "remote_ui/rc/QRVNRCTransformNumberRange.h"

#include "remote_ui/rc/QRVNRCDictionary.h"

QRVNRCTransformNumberRange QRVNRCTransformNumberRange::fromDictionary(const nlohmann::json& dictionary) {
    return QRVNRCTransformNumberRange(QRVNRCDictionary::doubleValue(dictionary, "min_value"),
                                      QRVNRCDictionary::doubleValue(dictionary, "max_value"));
}
