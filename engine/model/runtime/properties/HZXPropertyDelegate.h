#pragma once
// What a property asks of the module controller that owns it. The module controller implements all three
// interfaces and is the delegate of its own parameters and ports; properties hold it weakly.
//
// HZXPropertyDelegate: the core bridge, the module's model, the render queue and the renderer's context
//   and size, and the questions random variation asks.
// HZXParamDelegate: the module's remote-control node (every parameter's node hangs under it) and the
//   "parameters changed" flag that makes the module run its static hook in the next pull.
// HZXPortDelegate: normals, the output's connection test and the jack's mouse events.

#include "engine/model/runtime/core/HZXCore.h"
#include "engine/model/runtime/properties/HZXRuntimeModel.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/views/HZXControlPortDelegate.h"
#include "foundation/utils/QRVNDispatch.h"

#include <memory>
#include <optional>
#include <vector>

class KXContext;
class HZXProperty;
class HZXPort;
class HZXPortOut;
class UndoManager;

class HZXPropertyDelegate {
public:
    virtual ~HZXPropertyDelegate() = default;

    virtual std::shared_ptr<HZXCore> core() const = 0;
    virtual ModuleRef modelObject() const = 0;
    virtual std::shared_ptr<QRVNDispatch> renderQueue() const = 0;
    // The renderer's image-filter context (none before the renderer is set up).
    virtual std::shared_ptr<KXContext> kestrixContext() const { return nullptr; }
    virtual double rendererWidth() const { return 640.0; }
    virtual double rendererHeight() const { return 480.0; }
    virtual UndoManager* undoManager() const { return nullptr; }
    virtual bool hasConnectedOrNormalledOutputPorts() const = 0;
    virtual bool isUsingProperty(const HZXProperty& property) const = 0;
    // Optional: none when the module adds nothing to the chance of being varied.
    virtual std::optional<double> extraLikelihoodToGenerateVariationsForProperty(const HZXProperty&) const {
        return std::nullopt;
    }
};

class HZXParamDelegate : public virtual HZXPropertyDelegate {
public:
    virtual HZXRCLegacyNodeAdapter::Ref controlNode() const = 0;
    // Written on the render queue and the main thread, read on the render queue: atomic in the implementer.
    virtual void setParamsChangedSinceLastFrame(bool changed) = 0;
};

class HZXPortDelegate : public virtual HZXPropertyDelegate {
public:
    // For an input, the output it is normalled to (or nothing); for an output, the inputs normalled to it.
    virtual std::vector<std::shared_ptr<HZXPort>> normalsForPort(const HZXPort& port) const = 0;
    virtual bool portOutIsNormalledOrConnected(const HZXPortOut& port) const = 0;
    // port:mouseEvent:, on to the patch, the rack and the cable overlay.
    virtual void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) = 0;
};
