#pragma once
// Reads a model archive through a decoder and turns every exception of the read into an error object of the
// model domain: 1 unknown class, 2 unsupported feature, 3 unsupported version, 0 anything else.
// Thread: any; each call is independent.

#include "foundation/model/QRVNError.h"
#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QRVNException;

class QRVNModelCoder {
public:
    using Decoder = std::function<QRVNObjectRef(const std::vector<std::uint8_t>& data)>;

    // The decoder's root object, or nothing with the error out filled when the decoder raised. A decoder that
    // answers nothing without raising leaves the error out untouched.
    static QRVNObjectRef unarchiveRootObjectFromData(const std::vector<std::uint8_t>& data, const Decoder& decoder, QRVNError* error);
    static void promoteException(const QRVNException& exception, QRVNError* error);
    static void generalError(QRVNError* error, const std::string& description);
};
