#pragma once
// A parameter that holds a piece of text the module keeps with the patch (the selected video input's
// identifier and name). The value is the model's; the parameter announces changes of it under its own
// key "value" on the main queue. No view, no default, no reset; not undoable.

#include "engine/model/runtime/properties/HZXObserver.h"
#include "engine/model/runtime/properties/HZXParam.h"
#include "foundation/bindings/WQObservable.h"

#include <memory>
#include <optional>

class HZXParamString : public HZXParam, public WQObservable {
public:
    HZXParamString();

    PropertyRef createModelObject() override;
    bool acceptsModelObject(const PropertyRef& model) const override;
    void modelObjectAttached() override;

    // The model's value; none without a model object.
    std::optional<QString> value() const;
    // Stores the text in the model and marks the module changed, on the calling thread.
    void setValueImmediately(std::optional<QString> value);

    const std::unique_ptr<HZXObserver>& managedObjectObserver() const { return managedObjectObserver_; }

private:
    std::unique_ptr<HZXObserver> managedObjectObserver_ = std::make_unique<HZXObserver>();
};
