/*
 * Keeps a text parameter in step with its string model object, without a cached copy of the text.
 * A write goes through model_access into the model, whose observer then comes back here and
 * announces "value" on the main queue. Readers of the key get the model's text at the moment they
 * ask, so several quick writes may all be announced with the last text.
 */
#include "engine/model/runtime/properties/HZXParamString.h"

#include "foundation/utils/QRVNDispatch.h"

namespace model_access = hzx_model_access;

HZXParamString::HZXParamString() {
    registerKey(QStringLiteral("value"), [this] { return value() ? QVariant(*value()) : QVariant(); });
}

PropertyRef HZXParamString::createModelObject() {
    auto model = std::make_shared<HZXModelParamString>();
    model_access::setName(*model, name());
    if (auto owner = delegate()) {
        if (ModuleRef module = owner->modelObject()) {
            model_access::addParam(*module, model);
        }
    }
    return model;
}

void HZXParamString::modelObjectAttached() {
    auto model = model_access::as<HZXModelParamString>(modelObject());
    std::weak_ptr<HZXParamString> weak = weakSelf<HZXParamString>();
    // Both lambdas hold the parameter weakly: it owns the observer, so a strong reference would
    // form a cycle, and the queued task may run after the parameter is gone.
    managedObjectObserver_ = std::make_unique<HZXObserver>(std::shared_ptr<void>(model), [weak] {
        QRVNDispatch::dispatchAsyncToMainQueue([weak] {
            if (auto self = weak.lock()) {
                self->didChangeValueForKey(QStringLiteral("value"));
            }
        });
    });
}

std::optional<QString> HZXParamString::value() const {
    auto model = model_access::as<HZXModelParamString>(modelObject());
    return model ? model_access::value(*model) : std::nullopt;
}

void HZXParamString::setValueImmediately(std::optional<QString> value) {
    if (auto model = model_access::as<HZXModelParamString>(modelObject())) {
        model_access::setValue(*model, std::move(value));
    }
    // Runs even when no model object took the text.
    markParamsChangedSinceLastFrame();
}

bool HZXParamString::acceptsModelObject(const PropertyRef& model) const { return hzx_model_access::as<HZXModelParamString>(model) != nullptr; }
