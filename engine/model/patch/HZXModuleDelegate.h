#pragma once
// What a module controller asks of the patch controller that owns it: the services of the rack (core,
// database, render queue, renderer's GL objects and size), the patch format version, the patch's name
// table, ports by uuid and the normals, and the remote-control node its own node hangs under.
#include "engine/model/runtime/core/HZXCore.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/views/HZXControlPortDelegate.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QSurfaceFormat>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HZXDatabase;
class HZXModuleController;
class HZXPort;
class KXContext;
class KXFilter;
class Port;
class PortIn;
class PortOut;
class QOpenGLContext;

class HZXModuleDelegate {
public:
    virtual ~HZXModuleDelegate() = default;
    virtual std::shared_ptr<HZXCore> core() const = 0;
    virtual std::shared_ptr<HZXDatabase> database() const = 0;
    virtual std::int32_t currentPatchVersion() const = 0;
    virtual std::shared_ptr<QRVNDispatch> renderQueue() const = 0;
    virtual double rendererWidth() const = 0;
    virtual double rendererHeight() const = 0;
    virtual QOpenGLContext* rendererOpenGLContext() const = 0;
    virtual QSurfaceFormat rendererPixelFormat() const = 0;
    virtual std::shared_ptr<KXContext> kestrixContext() const = 0;
    virtual HZXRCLegacyNodeAdapter::Ref controlNode() const = 0;
    virtual std::map<std::string, std::shared_ptr<HZXModuleController>> modulesByName() const = 0;
    virtual std::shared_ptr<Port> portByID(const std::optional<std::string>& uuid) const = 0;
    virtual std::vector<std::shared_ptr<PortIn>> portInsNormalledToPortOut(const std::shared_ptr<PortOut>& port) const = 0;
    virtual std::vector<std::shared_ptr<HZXPort>> normalsForPort(const HZXPort& port) const = 0;
    virtual bool saveVideoSourcesWithCurrentPatch() const = 0;
    virtual void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) = 0;
    // True when the patch is the one the frames draw; false while a load builds it beside the running patch
    // (render queue). What the core holds once for the whole rack waits for the swap until then.
    virtual bool isWorkingPatch() const { return true; }
};
