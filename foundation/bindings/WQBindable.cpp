/*
 * Keeps one record per binding name that holds both the target's description and the live
 * observation, so dropping the record also ends its callbacks. Values come in through pullValue,
 * which reads the key, transforms the value and hands it to the control. They go out through
 * propagateValue, which applies the reverse transformation where allowed and sets the key.
 */
#include "foundation/bindings/WQBindable.h"

#include <QtGlobal>

namespace {
constexpr const char* kOperationName = "WQBindable::propagateValue";
}

WQBindable::~WQBindable() = default;

void WQBindable::bind(const QString& binding, WQObservable* object, const QString& keyPath,
                      std::optional<WQBindingOptions> options) {
    if (!object || !exposedBindings().contains(binding))
        return;
    unbind(binding);
    auto record = std::make_shared<Binding>();
    record->info.observedObject = object;
    record->info.observedObjectLifetime = object->lifetimeToken();
    record->info.observedKeyPath = keyPath;
    record->info.options = std::move(options);
    // The callback carries the name, not the record, so it finds whatever record is current when
    // it fires. Its handle lives in the record, which ties the captured this to the control's own
    // table.
    record->observation = object->observe(keyPath, [this, binding] { pullValue(binding); });
    bindings_.insert(binding, record);
    // Must follow the insert, because pullValue looks the record up by name and returns early
    // without one.
    pullValue(binding);
}

void WQBindable::unbind(const QString& binding) { bindings_.remove(binding); }

void WQBindable::unbindEverything() { bindings_.clear(); }

std::optional<WQBindingInfo> WQBindable::infoForBinding(const QString& binding) const {
    const auto it = bindings_.constFind(binding);
    if (it == bindings_.constEnd())
        return std::nullopt;
    return (*it)->info;
}

void WQBindable::setInfoForBinding(const QString& binding, WQBindingInfo info) {
    auto record = std::make_shared<Binding>();
    record->info = std::move(info);
    bindings_.insert(binding, record);
}

std::shared_ptr<WQValueTransformer> WQBindable::transformerOf(const WQBindingInfo& info) {
    if (!info.options)
        return nullptr;
    if (info.options->valueTransformer)
        return info.options->valueTransformer;
    // The name is resolved at each transfer, so a transformer registered after bind takes effect
    // from the next one. An unregistered name yields null and the value passes through
    // unconverted.
    if (info.options->valueTransformerName)
        return WQValueTransformer::valueTransformerForName(*info.options->valueTransformerName);
    return nullptr;
}

void WQBindable::pullValue(const QString& binding) {
    const auto it = bindings_.constFind(binding);
    if (it == bindings_.constEnd())
        return;
    const std::shared_ptr<Binding> record = *it;   // keeps the record while the control reacts
    const WQBindingInfo& info = record->info;
    if (!info.observedObjectAlive() || !info.observedKeyPath)
        return;
    QVariant value = info.observedObject->valueForKey(*info.observedKeyPath);
    if (const auto transformer = transformerOf(info))
        value = transformer->transformedValue(value);
    setValueForBinding(binding, value);
}

void WQBindable::propagateValue(const QVariant& value, const QString& binding) {
    const auto it = bindings_.constFind(binding);
    if (it == bindings_.constEnd())
        return;
    // The setter below may lead to an unbind or rebind of this name; the shared pointer keeps info
    // valid until the call ends.
    const std::shared_ptr<Binding> record = *it;
    const WQBindingInfo& info = record->info;

    QVariant pushed = value;
    if (const auto transformer = transformerOf(info)) {
        if (transformer->allowsReverseTransformation())
            pushed = transformer->reverseTransformedValue(value);
        else
            qWarning("WARNING: binding \"%s\" has value transformer, but it doesn't allow reverse transformations in %s",
                     qUtf8Printable(binding), kOperationName);
    }

    if (!info.observedKeyPath) {
        qCritical("ERROR: NSObservedKeyPathKey was nil for binding \"%s\" in %s", qUtf8Printable(binding), kOperationName);
        return;
    }
    if (!info.observedObjectAlive()) {
        qCritical("ERROR: NSObservedObjectKey was nil for binding \"%s\" in %s", qUtf8Printable(binding), kOperationName);
        return;
    }
    // If the setter announces the change, pullValue runs inside this call, so the control gets
    // setValueForBinding before propagateValue returns.
    info.observedObject->setValueForKey(pushed, *info.observedKeyPath);
}
