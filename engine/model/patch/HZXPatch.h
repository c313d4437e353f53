#pragma once
// The run-time controller of one Patch model: builds a module controller for every stored module through
// the module-type registry (or the initial patch when the patch is empty), runs the version upgrades and
// the normals hook, finds the main output, answers the modules' questions about ports, connections and
// normals, and pulls the patch from the main output's "compositeOut" once per frame.
//
// It is the template the application specialises with five hooks: controllerClassForModuleType,
// createInitPatch, positionModule, upgradePatchToPatchVersion and createNormals.
//
// Threads: building, hooks, naming and normals on the main thread (each module blocks once on the render
// queue); updateForDraw on the render queue. The lists are changed only while the renderer is stopped or
// on the render queue, so they are not locked.
#include "engine/model/Patch.h"
#include "engine/model/patch/HZXModuleController.h"
#include "engine/model/patch/HZXModuleTypeRegistry.h"
#include "engine/model/patch/HZXPatchDelegate.h"
#include "engine/model/runtime/undo/HZXUndoGroup.h"

#include <QImage>
#include <QSizeF>

class HZXPatch : public HZXModuleDelegate, public std::enable_shared_from_this<HZXPatch> {
public:
    using Factory = std::function<std::shared_ptr<HZXPatch>()>;

    HZXPatch();
    ~HZXPatch() override;
    HZXPatch(const HZXPatch&) = delete;
    HZXPatch& operator=(const HZXPatch&) = delete;

    // initWithDelegate:andModelObject: / initWithDelegate: (a new Patch with the renderer's canvas).
    void initWithDelegate(const std::shared_ptr<HZXPatchDelegate>& delegate, const std::shared_ptr<Patch>& model);
    void initWithDelegate(const std::shared_ptr<HZXPatchDelegate>& delegate);
    // What duplicate uses to make a controller of the same class (HZXPatch unless set).
    void setFactory(Factory factory) { factory_ = std::move(factory); }

    // Hooks.
    virtual std::optional<HZXModuleClass> controllerClassForModuleType(const QString& moduleType) const;
    virtual void createInitPatch() {}
    virtual void positionModule(const std::shared_ptr<HZXModuleController>&) {}
    virtual void upgradePatchToPatchVersion(std::int32_t /*currentVersion*/) {}
    virtual void createNormals() {}

    void createModuleControllersFromModelObject();
    // The same build in steps, for a load that lets the event loop turn between modules: begin runs the upgrade
    // hook (or builds the initial patch of an empty one, whole) and answers how many stored modules are left to
    // build; loadNextModuleController builds one of them (false when none was left); finish adds the normals and
    // finds the main output. Main thread, on a patch that is not drawn yet.
    std::size_t beginModuleControllers();
    bool loadNextModuleController();
    void finishModuleControllers();
    std::shared_ptr<HZXModuleController> loadModule(const ModuleRef& module, std::int32_t storedVersion);
    std::shared_ptr<HZXModuleController> createModule(const QString& moduleType, const QString& name);
    void addModuleToInternalLists(const std::shared_ptr<HZXModuleController>& controller);
    void removeModule(const std::shared_ptr<HZXModuleController>& controller);
    void removeAllModules();

    // Ports, connections and normals (the module delegate side).
    std::shared_ptr<Port> portByID(const std::optional<std::string>& uuid) const override;
    std::vector<std::shared_ptr<PortIn>> portInsNormalledToPortOut(const std::shared_ptr<PortOut>& port) const override;
    std::vector<std::shared_ptr<HZXPort>> normalsForPort(const HZXPort& port) const override;
    std::vector<std::shared_ptr<HZXPort>> normalsForInputPort(const HZXPort& port) const;
    std::vector<std::shared_ptr<HZXPort>> normalsForOutputPort(const HZXPort& port) const;
    void removeAllConnectionsWithUndoGroup(const HZXUndoGroupRef& group);
    void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) override;

    // Per frame (render queue) and around saving.
    std::shared_ptr<KXDrawable> updateForDraw(double time);
    void traversePortsFromMainOutputAndPerformAction(const HZXModuleController::TraversalAction& action);
    // The modules the pull reaches from the main output, each after the modules that feed it; a feedback
    // loop is cut where the walk comes back to a module on its own path (as the pull serves it buffered).
    std::vector<std::shared_ptr<HZXModuleController>> modulesInPullOrder() const;
    // Before a patch's first frame is split over several render-queue tasks (HZXModuleController::
    // prepareForFirstFrame in pull order): every module counts as reached, so an input from a module not
    // prepared yet takes its buffered picture instead of pulling that module in. The next pull starts afresh.
    void beginFirstFramePreparation();
    // After the last module's preparation: the prepared first frame's end drawn once as warming passes,
    // as the renderer reads it (through the delegate's frameReaderForWarming, into which the end's pass
    // may fuse), so the programs of the whole chain, and those the layer plans from it, are asked for
    // before the frame that shows it.
    void finishFirstFramePreparation();
    // The delegate's answer; true without one.
    bool isWorkingPatch() const override;
    void rendererDimensionsChanged(double width, double height);
    QSizeF renderDimensions() const;
    void copyInfoFromCore();
    void saveInternalParams();
    void prepareToBeSaved();

    // Services passed down (each the delegate's).
    std::shared_ptr<HZXCore> core() const override;
    std::shared_ptr<HZXDatabase> database() const override;
    std::int32_t currentPatchVersion() const override;
    std::shared_ptr<QRVNDispatch> renderQueue() const override;
    double rendererWidth() const override;
    double rendererHeight() const override;
    QOpenGLContext* rendererOpenGLContext() const override;
    QSurfaceFormat rendererPixelFormat() const override;
    std::shared_ptr<KXContext> kestrixContext() const override;
    HZXRCLegacyNodeAdapter::Ref controlNode() const override { return controlNode_; }
    std::map<std::string, std::shared_ptr<HZXModuleController>> modulesByName() const override;

    // Model access.
    std::int32_t patchVersion() const;
    std::optional<QString> name() const;
    QString friendlyName() const;
    void setName(const std::optional<QString>& name);
    std::vector<ModuleRef> sortedModules() const;
    std::shared_ptr<HZXPatch> duplicate() const;
    void copyPatchDirectoryToPatch(const std::shared_ptr<HZXPatch>& other) const;
    void setPreview(const QImage& image) const;
    void deleteModelObject();
    bool isPreset() const;
    bool saveVideoSourcesWithCurrentPatch() const override;
    void setSaveVideoSourcesWithCurrentPatch(bool save);

    std::shared_ptr<Patch> modelObject() const;
    void setModelObject(std::shared_ptr<Patch> model);
    std::vector<std::shared_ptr<HZXModuleController>> moduleControllers() const;
    std::shared_ptr<HZXPatchDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<HZXModuleController> mainOutputController() const { return mainOutputController_.lock(); }

private:
    mutable std::mutex mutex_;  // the object-valued fields are read and written whole
    std::vector<ModuleRef> modulesToBuild_;  // between beginModuleControllers and the last module built
    std::size_t nextModuleToBuild_ = 0;
    std::int32_t storedPatchVersion_ = 0;
    std::shared_ptr<Patch> modelObject_;
    std::vector<std::shared_ptr<HZXModuleController>> moduleControllers_;
    std::map<std::string, std::shared_ptr<HZXModuleController>> modulesByName_;
    HZXRCLegacyNodeAdapter::Ref controlNode_;
    std::weak_ptr<HZXPatchDelegate> delegate_;
    std::weak_ptr<HZXModuleController> mainOutputController_;
    Factory factory_;
};
