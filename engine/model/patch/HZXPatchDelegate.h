#pragma once
// What the patch controller asks of the rack controller: the rack's services, the patch format version,
// the main output module's name, and the showing and removal of module controllers.
#include "engine/model/patch/HZXModuleDelegate.h"

class HZXPatch;

class HZXPatchDelegate {
public:
    virtual ~HZXPatchDelegate() = default;
    virtual std::shared_ptr<HZXCore> core() const = 0;
    virtual std::shared_ptr<HZXDatabase> database() const = 0;
    virtual std::int32_t currentPatchVersion() const = 0;
    virtual std::shared_ptr<QRVNDispatch> renderQueue() const = 0;
    virtual double rendererWidth() const = 0;
    virtual double rendererHeight() const = 0;
    virtual QOpenGLContext* rendererOpenGLContext() const = 0;
    virtual QSurfaceFormat rendererPixelFormat() const = 0;
    virtual std::shared_ptr<KXContext> kestrixContext() const = 0;
    // A filter reading the patch's frame end as the frames do, for warming draws (render queue); none by default.
    virtual std::shared_ptr<KXFilter> frameReaderForWarming() const { return nullptr; }
    virtual QString mainOutputControllerName() const = 0;
    virtual void addModuleController(const std::shared_ptr<HZXModuleController>& module) = 0;
    virtual void removeModuleController(const std::shared_ptr<HZXModuleController>& module) = 0;
    virtual HZXRCLegacyNodeAdapter::Ref controlNode() const = 0;
    virtual void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) = 0;
    // Whether `patch` is the one the frames draw (render queue); every patch is, unless told otherwise.
    virtual bool isWorkingPatch(const HZXPatch& /*patch*/) const { return true; }
};
