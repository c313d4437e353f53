/*
 * Manages the input end of a connection, which is held as uuids in the patch models: the input
 * stores one output uuid, and the output collects the uuids of its inputs. connectTo and
 * removeFrom edit both models and, given an undo group, each registers the other as its reverse.
 * Undo steps enter through the two FromUndo methods, which open a new composite undo and repeat
 * the edit on the render queue.
 */
#include "engine/model/runtime/ports/HZXPortIn.h"

#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/views/HZXControlPortView.h"

namespace model_access = hzx_model_access;

void HZXPortIn::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    HZXPort::initWithName(name, delegate);
    setDirection(0);
}

// Without a delegate, or when the delegate has no module model, the new model is returned without
// being added to a module.
PropertyRef HZXPortIn::createModelObject() {
    auto model = std::make_shared<HZXModelPortIn>();
    model_access::setName(*model, name());
    if (auto owner = delegate()) {
        if (ModuleRef module = owner->modelObject()) {
            model_access::addPort(*module, model);
        }
    }
    return model;
}

void HZXPortIn::modelObjectAttached() {
    if (auto model = model_access::as<HZXModelPort>(modelObject())) {
        model_access::setController(*model, std::static_pointer_cast<HZXPort>(shared_from_this()));
    }
}

QWidget* HZXPortIn::createView() {
    return makeJackView<HZXControlPortInputView>();
}

bool HZXPortIn::isConnected() const {
    return inputID().has_value();
}

bool HZXPortIn::isNormalled() const {
    return normalID().has_value();
}

std::optional<QString> HZXPortIn::inputID() const {
    auto model = model_access::as<HZXModelPortIn>(modelObject());
    return model ? model_access::inputID(*model) : std::nullopt;
}

std::optional<QString> HZXPortIn::normalID() const {
    auto model = model_access::as<HZXModelPortIn>(modelObject());
    return model ? model_access::normalID(*model) : std::nullopt;
}

// An existing connection to another output must be removed first: the input uuid is overwritten
// here, and the earlier output's list is not touched.
void HZXPortIn::connectTo(const std::shared_ptr<HZXPortOut>& output, const HZXUndoGroupRef& group) {
    if (!output) {
        return;
    }
    if (group) {
        // The std::any must hold exactly std::shared_ptr<HZXPortOut>, because the cast in
        // removeFromFromUndo matches the exact type and the undo does nothing otherwise.
        group->addUndoWithTarget(std::static_pointer_cast<HZXPortIn>(shared_from_this()),
                                 &HZXPortIn::removeFromFromUndo, "removeFromFromUndo:", std::any(output));
    }
    auto inputModel = model_access::as<HZXModelPortIn>(modelObject());
    auto outputModel = model_access::as<HZXModelPortOut>(output->modelObject());
    if (!inputModel || !outputModel) {
        return;
    }
    model_access::setInputID(*inputModel, model_access::uuid(*outputModel));
    model_access::addOutputID(*outputModel, model_access::uuid(*inputModel));
}

void HZXPortIn::removeFrom(const std::shared_ptr<HZXPortOut>& output, const HZXUndoGroupRef& group) {
    if (!output) {
        return;
    }
    if (group) {
        group->addUndoWithTarget(std::static_pointer_cast<HZXPortIn>(shared_from_this()),
                                 &HZXPortIn::connectToFromUndo, "connectToFromUndo:", std::any(output));
    }
    auto inputModel = model_access::as<HZXModelPortIn>(modelObject());
    auto outputModel = model_access::as<HZXModelPortOut>(output->modelObject());
    if (outputModel && inputModel) {
        model_access::removeOutputID(*outputModel, model_access::uuid(*inputModel));
    }
    // Runs even when the output has no model, so isConnected turns false regardless. The stored
    // uuid is not compared with the output passed in, so callers must pass the connected one.
    if (inputModel) {
        model_access::setInputID(*inputModel, std::nullopt);
    }
}

void HZXPortIn::connectToFromUndo(const std::any& output) {
    const auto* port = std::any_cast<std::shared_ptr<HZXPortOut>>(&output);
    if (!port || !*port) {
        return;
    }
    std::shared_ptr<HZXPortOut> target = *port;
    // connectTo registers its own reverse in this new group, so the restored connection can be
    // taken back again.
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) {
        runOnRenderQueueSync([&] { connectTo(target, group); });
    });
}

void HZXPortIn::removeFromFromUndo(const std::any& output) {
    const auto* port = std::any_cast<std::shared_ptr<HZXPortOut>>(&output);
    if (!port || !*port) {
        return;
    }
    std::shared_ptr<HZXPortOut> target = *port;
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) {
        // The lambda captures by reference, which relies on the dispatch being synchronous: target
        // and group must outlive the call.
        runOnRenderQueueSync([&] { removeFrom(target, group); });
    });
}

// Writes the input side only, so isNormalled turns true while isConnected and the output's list
// stay as they were. No undo step is registered, and a null output keeps the current normal.
void HZXPortIn::normalTo(const std::shared_ptr<HZXPortOut>& output) {
    auto inputModel = model_access::as<HZXModelPortIn>(modelObject());
    auto outputModel = output ? model_access::as<HZXModelPortOut>(output->modelObject()) : nullptr;
    if (!inputModel || !outputModel) {
        return;
    }
    model_access::setNormalID(*inputModel, model_access::uuid(*outputModel));
}

// The connection methods cast the model to HZXModelPortIn, so with another kind the port would
// report no input and ignore connects.
bool HZXPortIn::acceptsModelObject(const PropertyRef& model) const { return hzx_model_access::as<HZXModelPortIn>(model) != nullptr; }
