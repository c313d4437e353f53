/*
 * Runs the decoder behind a barrier that no exception passes: a failure becomes an empty result
 * and, if the caller gave a place for it, an error.
 */
#include "foundation/model/QRVNModelCoder.h"

#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelConstants.h"

QRVNObjectRef QRVNModelCoder::unarchiveRootObjectFromData(const std::vector<std::uint8_t>& data, const Decoder& decoder, QRVNError* error)
{
    try {
        // An empty decoder throws std::bad_function_call here, which ends as a general error.
        return decoder(data);
    } catch (const QRVNException& exception) {
        // This handler has to come first: QRVNException is also a std::exception, and the next one
        // would drop its name and reason.
        promoteException(exception, error);
    } catch (const std::exception&) {
        generalError(error, "General Error");
    } catch (...) {
        generalError(error, "General Error");
    }
    return nullptr;
}

void QRVNModelCoder::promoteException(const QRVNException& exception, QRVNError* error)
{
    if (!error)
        return;
    // Only the three model exceptions pass their reason on; one from QRVNCoder::raiseWrongKind,
    // for example, becomes code 0 with "General Error".
    const std::string& name = exception.name();
    if (name == kQRVNModelUnknownClassException)
        QRVNError::store(error, kQRVNModelErrorDomain, QRVNModelErrorUnknownClass, exception.reason());
    else if (name == kQRVNModelUnsupportedFeatureException)
        QRVNError::store(error, kQRVNModelErrorDomain, QRVNModelErrorUnsupportedFeature, exception.reason());
    else if (name == kQRVNModelUnsupportedVersionNumberException)
        QRVNError::store(error, kQRVNModelErrorDomain, QRVNModelErrorUnsupportedVersion, exception.reason());
    else
        QRVNError::store(error, kQRVNModelErrorDomain, QRVNModelErrorGeneral, "General Error");
}

void QRVNModelCoder::generalError(QRVNError* error, const std::string& description)
{
    QRVNError::store(error, kQRVNModelErrorDomain, QRVNModelErrorGeneral, description);
}
