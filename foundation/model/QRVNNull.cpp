/*
 * Makes the single null object on first use and recognises nulls by their kind.
 */
#include "foundation/model/QRVNNull.h"

std::shared_ptr<QRVNNull> QRVNNull::null()
{
    static const std::shared_ptr<QRVNNull> instance = std::make_shared<QRVNNull>();
    return instance;
}

bool QRVNNull::isNull(const QRVNObjectRef& object) { return object && object->valueKind() == kValueKind; }
