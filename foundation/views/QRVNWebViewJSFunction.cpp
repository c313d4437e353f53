/*
 * Describes one page call; name() and argsArray() both test object_, so they agree.
 */
#include "foundation/views/QRVNWebViewJSFunction.h"

#include "foundation/utils/QRVNGeometry.h"

#include <utility>

QRVNWebViewJSFunction::QRVNWebViewJSFunction(QString name, std::optional<QJsonValue> object)
    : name_(std::move(name)), object_(std::move(object))
{
    // Only undefined is dropped; a JSON null stays and counts as an argument.
    if (object_ && object_->isUndefined())
        object_.reset();
}

QString QRVNWebViewJSFunction::name() const
{
    return object_ ? QString::fromLatin1(kEntryFunction) : name_;
}

QStringList QRVNWebViewJSFunction::argsArray() const
{
    if (!object_)
        return {};
    return {name_, jsonStringForObject(*object_)};
}
