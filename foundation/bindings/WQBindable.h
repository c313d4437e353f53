#pragma once
// Mixin of a control that exposes named bindings ("selectedIndex", ...). A binding ties the control's value
// to a key of an observed WQObservable: the control shows the model's value (read at bind time and after
// every announced change) and pushes its own changes back with propagateValue. The observed object is not
// owned; a binding to an object that has gone does nothing. Main thread.

#include "foundation/bindings/WQObservable.h"
#include "foundation/bindings/WQObservation.h"
#include "foundation/bindings/WQValueTransformer.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// Options of one binding. Either a transformer object or the name of a registered one.
struct WQBindingOptions {
    std::shared_ptr<WQValueTransformer> valueTransformer;   // none unless set
    std::optional<QString> valueTransformerName;            // looked up only when no transformer object is set
};

// What a control knows about one of its bindings.
struct WQBindingInfo {
    WQObservable* observedObject = nullptr;   // valid only while observedObjectAlive() is true
    std::weak_ptr<void> observedObjectLifetime;
    std::optional<QString> observedKeyPath;   // none only in hand-made records
    std::optional<WQBindingOptions> options;  // none when the binding was made without options

    bool observedObjectAlive() const { return observedObject && !observedObjectLifetime.expired(); }
};

class WQBindable {
public:
    virtual ~WQBindable();

    // The names of the bindings this control offers.
    virtual QStringList exposedBindings() const = 0;

    // Binds a name to an object's key: the control takes the model's current value at once and after every
    // change. An unexposed name or no object is ignored; binding a bound name replaces the old binding.
    void bind(const QString& binding, WQObservable* object, const QString& keyPath,
              std::optional<WQBindingOptions> options = std::nullopt);
    void unbind(const QString& binding);
    // Removes every binding the control has.
    void unbindEverything();
    std::optional<WQBindingInfo> infoForBinding(const QString& binding) const;

    // Pushes a value the control changed itself back to the bound model: through the reverse of the
    // binding's transformer when it allows one (a warning is logged and the value kept when it does not),
    // then set under the observed key path of the observed object. Without a binding nothing happens;
    // a binding that lacks its object or key path logs an error and the value is dropped.
    void propagateValue(const QVariant& value, const QString& binding);

protected:
    // The model's value (already transformed) for a binding; called at bind time and on every change.
    virtual void setValueForBinding(const QString& binding, const QVariant& value) = 0;

    // Test hook: replaces a binding's record as it stands (no observation is made).
    void setInfoForBinding(const QString& binding, WQBindingInfo info);

private:
    struct Binding {
        WQBindingInfo info;
        WQObservation observation;
    };
    void pullValue(const QString& binding);
    static std::shared_ptr<WQValueTransformer> transformerOf(const WQBindingInfo& info);

    QHash<QString, std::shared_ptr<Binding>> bindings_;
};

// Removes every binding of an object when it is a bindable control; nothing otherwise.
template <class T>
void unbindEverything(T* object) {
    if (auto* bindable = dynamic_cast<WQBindable*>(object))
        bindable->unbindEverything();
}
