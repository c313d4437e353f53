/*
 * Keeps a control address as a list of components and derives the rest from it: the path is joined
 * on demand, and both equality and hash work on that path. The constructors that take data
 * delegate to the default one, so each address is registered for decoding and has its coded
 * property set. Storing goes through valueForKey() and setValueForKey(), which handle "components"
 * and leave other keys to the base class.
 */
#include "engine/model/runtime/rc/QRVNControlAddress.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNString.h"

#include <functional>
#include <mutex>

QString addressPathFromComponents(const QStringList& components) {
    return QStringLiteral("/") + components.join(QLatin1Char('/'));
}

void QRVNControlAddress::registerForCoding() {
    static std::once_flag once;
    // Later calls return without registering again, and a thread arriving during the first call
    // waits until it has finished.
    std::call_once(once, [] { QRVNModelObject::registerModelClass<QRVNControlAddress>("QRVNControlAddress"); });
}

QRVNControlAddress::QRVNControlAddress() {
    registerForCoding();
    modelInfo()->setCodedProperties({"components"});
}

QRVNControlAddress::QRVNControlAddress(QStringList components) : QRVNControlAddress() {
    components_ = std::move(components);
}

QRVNControlAddress::QRVNControlAddress(const std::optional<QString>& string) : QRVNControlAddress() {
    if (string) {
        // "//synth/shape/" gives "synth" and "shape", so path() returns the tidied "/synth/shape"
        // rather than the original text.
        components_ = string->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
}

QRVNControlAddress::Ref QRVNControlAddress::addressWithString(const std::optional<QString>& string) {
    return std::make_shared<const QRVNControlAddress>(string);
}

QRVNControlAddress::Ref QRVNControlAddress::addressWithComponents(QStringList components) {
    return std::make_shared<const QRVNControlAddress>(std::move(components));
}

QString QRVNControlAddress::path() const { return addressPathFromComponents(components_); }

std::optional<QString> QRVNControlAddress::firstComponent() const {
    if (components_.isEmpty()) {
        return std::nullopt;
    }
    return components_.front();
}

QRVNControlAddress::Ref QRVNControlAddress::addressAfterFirstComponent() const {
    // "/synth/shape/set" becomes "/shape/set", and an address with one component becomes "/".
    return addressWithComponents(components_.isEmpty() ? QStringList() : components_.mid(1));
}

bool QRVNControlAddress::isEqual(const QRVNObject& other) const {
    const auto* address = dynamic_cast<const QRVNControlAddress*>(&other);
    return address && isEqualToAddress(*address);
}

// Must stay in step with isEqualToAddress(), which compares paths: the lists {"a/b"} and {"a",
// "b"} both give "/a/b", count as equal and so need the same hash.
std::size_t QRVNControlAddress::hashValue() const { return std::hash<QString>()(path()); }

QRVNObjectRef QRVNControlAddress::valueForKey(const std::string& key) const {
    if (key == "components") {
        auto list = QRVNArray::make();
        for (const QString& component : components_) {
            list->append(QRVNString::make(component.toStdString()));
        }
        return list;
    }
    return QRVNModelObject::valueForKey(key);
}

void QRVNControlAddress::setValueForKey(const std::string& key, const QRVNObjectRef& value) {
    if (key != "components") {
        QRVNModelObject::setValueForKey(key, value);
        return;
    }
    // A stored list keeps only its strings; anything else in it, or no list, gives no components.
    components_.clear();
    if (auto list = qrvn_cast<QRVNArray>(value)) {
        for (const QRVNObjectRef& item : list->items()) {
            if (auto text = qrvn_cast<QRVNString>(item)) {
                components_.append(QString::fromStdString(text->value()));
            }
        }
    }
}

void QRVNControlAddress::copyFieldsTo(QRVNModelObject& target) const {
    // The cast is unchecked, so target has to be a QRVNControlAddress.
    static_cast<QRVNControlAddress&>(target).components_ = components_;
}
