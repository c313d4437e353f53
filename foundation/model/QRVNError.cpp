/*
 * Overwrites all three fields of the caller's error, so nothing of an earlier one remains.
 */
#include "foundation/model/QRVNError.h"

#include <utility>

void QRVNError::store(QRVNError* out, std::string domain, std::int64_t code, std::string description)
{
    if (!out)
        return;
    out->domain = std::move(domain);
    out->code = code;
    out->localizedDescription = std::move(description);
}
