#pragma once
// Options of a choice parameter's button row: the labels (one per choice), the default index, and the
// binding target of the row's selected index (valueObject at valueKeyPath, else delegate at it). The two
// objects are held weakly: each is a WQObservable with the token that tells whether it still lives.

#include "engine/model/runtime/views/HZXControlViewOptions.h"
#include "foundation/bindings/WQObservable.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class HZXParamChoiceViewOptions : public HZXControlViewOptions {
public:
    // A weak reference to an observable object.
    struct WeakObservable {
        WQObservable* object = nullptr;
        std::weak_ptr<void> lifetime;
        WQObservable* get() const { return object && !lifetime.expired() ? object : nullptr; }
        void set(WQObservable* target) {
            object = target;
            lifetime = target ? target->lifetimeToken() : std::weak_ptr<void>();
        }
    };

    static std::shared_ptr<HZXParamChoiceViewOptions> defaultOptions() {
        return std::make_shared<HZXParamChoiceViewOptions>();
    }

    QStringList labels;
    // Stored for callers; nothing in the system reads them.
    QVariantList values;
    std::optional<QColor> textColor;
    std::optional<int> defaultIndex;
    std::optional<QString> valueKeyPath;
    WeakObservable valueObject;
    WeakObservable delegate;
};
