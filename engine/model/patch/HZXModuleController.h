#pragma once
// The run-time base of every module: one per Module of the working patch. It binds the module's
// parameters and ports to the stored model (by name), upgrades old stored modules, registers the
// properties with the parameter core (once, synchronously on the render queue), owns the module's view,
// passes the rack's services down to its properties, and evaluates itself in the per-frame pull.
//
// Threads: made on the main thread (never on the render queue: it waits on it once); the hooks
// setStaticParams and setPerFrameParameters run on the render queue during the pull; setup, createViews
// and the upgrade hook on the main thread. readyToDraw and visited are plain flags of the pull (render
// queue only); paramsChangedSinceLastFrame is atomic (set from any thread, read by the next pull).
#include "engine/model/patch/HZXModuleDelegate.h"
#include "engine/model/runtime/ports/HZXPort.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/properties/HZXParam.h"
#include "engine/model/runtime/properties/HZXPropertyDelegate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class HZXPatchTraversalState;
class KXDrawable;

class HZXModuleController : public HZXParamDelegate,
                            public HZXPortDelegate,
                            public std::enable_shared_from_this<HZXModuleController> {
public:
    using TraversalAction = std::function<void(const std::shared_ptr<HZXPatchTraversalState>&)>;

    HZXModuleController();
    ~HZXModuleController() override;
    HZXModuleController(const HZXModuleController&) = delete;
    HZXModuleController& operator=(const HZXModuleController&) = delete;

    // Creation: make the object with make_shared, then one of these (they need a shared self).
    // initWithDelegate:andModelObject:usingPatchVersion:
    void initWithDelegate(const std::shared_ptr<HZXModuleDelegate>& delegate, const ModuleRef& module,
                          std::int32_t storedPatchVersion);
    // initWithDelegate:andName:usingPatchVersion: (a new Module of getModuleType with the name).
    void initWithDelegateAndName(const std::shared_ptr<HZXModuleDelegate>& delegate, const QString& name,
                                 std::int32_t patchVersion);

    // The class's name ("HZXMixerController"); the registry sets it for registered classes.
    virtual QString className() const { return className_; }
    void setClassName(const QString& name) { className_ = name; }

    // Hooks.
    virtual void rendererDimensionsChanged(double /*width*/, double /*height*/) {}
    virtual void saveInternalParams() {}
    virtual void setPerFrameParameters(double /*time*/) {}
    virtual void setStaticParams() {}
    virtual void upgradeModuleToPatchVersion(std::int32_t /*currentVersion*/) {}
    // The module's patch has just become the working patch (render queue, before its first frame): what the
    // core holds once for the whole rack (the snapshot pad's position and status) is set from it, as the
    // outgoing patch ran until this moment (copyInfoToCore left it alone while the patch was built).
    virtual void didJoinWorkingPatch() {}
    virtual void setup() {}
    virtual void createViews();
    virtual void setupView(QWidget* container);
    virtual void addViewsToContainer(QWidget* container);
    virtual void removeAllViews();
    virtual void copyInfoToCore();
    virtual void copyInfoFromCore();
    virtual QString displayName() const { return QStringLiteral("Module"); }
    QString getModuleType();
    virtual void cleanUp();
    bool isUsingProperty(const HZXProperty& property) const override;

    // Declaring properties (from setup).
    void addProperty(const std::shared_ptr<HZXProperty>& property);
    void addParam(const std::shared_ptr<HZXParam>& param);
    void addPort(const std::shared_ptr<HZXPort>& port);
    std::shared_ptr<HZXPortIn> addPortInput(const QString& name, const QString& displayName,
                                            std::uint64_t types = HZXPortContentTypeImage);
    std::shared_ptr<HZXPortOut> addPortOutput(const QString& name, const QString& displayName,
                                              std::uint64_t types = HZXPortContentTypeImage);

    // Adding a stored param (upgrade hooks): it joins the stored module and is found under its name, so
    // that setup attaches the param of that name to it.
    void addParamToModelObject(const std::shared_ptr<Param>& param);
    // Removing stored properties (upgrade hooks).
    void removeParamFromModelObject(const std::shared_ptr<Param>& param);
    void removePropertyFromModelObjectWithName(const QString& name);
    void removePortFromModelObject(const std::shared_ptr<Port>& port);
    // Registers a stored object made by an upgrade hook, so the property of that name made in setup
    // attaches to it.
    void addPropertyObject(const QString& name, const PropertyRef& object);

    // Access by name (a missing name gives none or does nothing).
    std::shared_ptr<HZXPort> getPort(const QString& name) const;
    std::shared_ptr<KXDrawable> portImage(const QString& name) const;
    void setPortImage(const QString& name, const std::shared_ptr<KXDrawable>& image);
    void clearPortImage(const QString& name);
    std::optional<double> portControlValue(const QString& name) const;
    void setPortControl(const QString& name, double value);
    double scalarValue(const QString& name) const;
    int choiceValue(const QString& name) const;
    std::optional<QString> stringValue(const QString& name) const;

    bool allParamsAtDefaultValues() const;
    std::optional<QString> name() const;
    void setName(const std::optional<QString>& name);
    std::shared_ptr<HZXDatabase> database() const;
    bool hasConnectedOrNormalledOutputPorts() const override;
    bool portOutIsNormalledOrConnected(const HZXPortOut& port) const override;
    std::shared_ptr<HZXPort> outputPortConnectedOrNormalledToInputPort(const HZXPortIn& port) const;
    std::vector<std::shared_ptr<HZXPort>> normalsForPort(const HZXPort& port) const override;
    void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) override;

    // HZXPropertyDelegate / HZXParamDelegate.
    std::shared_ptr<HZXCore> core() const override;
    ModuleRef modelObject() const override;
    std::shared_ptr<QRVNDispatch> renderQueue() const override;
    std::shared_ptr<KXContext> kestrixContext() const override;
    double rendererWidth() const override;
    double rendererHeight() const override;
    HZXRCLegacyNodeAdapter::Ref controlNode() const override { return controlNode_; }
    void setParamsChangedSinceLastFrame(bool changed) override { paramsChangedSinceLastFrame_.store(changed); }

    // Pull evaluation (render queue).
    // updateForDraw:forOutputKey:requestingTypes:
    HZXPortContent updateForDraw(double time, const QString& outputKey, std::uint64_t kinds);
    // The same for one of this module's output ports (what the pull follows from a connection).
    HZXPortContent updateForDrawFromPort(double time, HZXPort& output, std::uint64_t kinds);
    // Evaluates the module once outside a frame, its inputs taken as they stand (the pictures of modules
    // prepared before it, the buffered ones of the rest), and draws its output pictures as warming passes
    // (KXContext::Warming): the share of a patch's first frame that falls to this module (its programs,
    // its filters' first passes, its first static hook) at the cost of a few pixels. Nothing it draws is
    // kept as a picture: the patch's first frame draws them all. The patch marks every module as reached
    // first (HZXPatch::beginFirstFramePreparation).
    void prepareForFirstFrame(double time, KXContext& context);
    void traverseBackFromPortNamed(const QString& name, const TraversalAction& action);
    std::shared_ptr<HZXPatchTraversalState> traversePatchWithState(const std::shared_ptr<HZXPatchTraversalState>& state,
                                                                   const TraversalAction& action);

    // Accessors.
    std::shared_ptr<HZXModuleDelegate> delegate() const { return delegate_.lock(); }
    std::int32_t patchVersion() const { return patchVersion_.load(); }
    std::map<QString, PropertyRef> propertyObjects() const;
    const std::map<QString, std::shared_ptr<HZXParam>>& params() const { return params_; }
    const std::map<QString, std::shared_ptr<HZXPort>>& ports() const { return ports_; }
    const std::vector<std::shared_ptr<HZXPortIn>>& inputPorts() const { return inputPorts_; }
    const std::vector<std::shared_ptr<HZXPortOut>>& outputPorts() const { return outputPorts_; }
    const std::vector<std::shared_ptr<HZXPortIn>>& dualModeInputPorts() const { return dualModeInputPorts_; }
    bool paramsChangedSinceLastFrame() const { return paramsChangedSinceLastFrame_.load(); }
    bool readyToDraw() const { return readyToDraw_; }
    void setReadyToDraw(bool ready) { readyToDraw_ = ready; }
    bool visited() const { return visited_; }
    void setVisited(bool visited) { visited_ = visited; }
    double previousTime() const { return previousTime_; }
    void setPreviousTime(double time) { previousTime_ = time; }
    const std::shared_ptr<KXDrawable>& emptyImage() const { return emptyImage_; }
    QWidget* view() const { return view_.data(); }
    void setView(QWidget* view) { view_ = view; }
    std::optional<QString> moduleType() const { return moduleType_; }
    void setModuleType(std::optional<QString> type) { moduleType_ = std::move(type); }

private:
    // Steps of one evaluation: pull every input, the static hook when due, the per-frame hook.
    void evaluate(double time);

    std::weak_ptr<HZXModuleDelegate> delegate_;
    std::atomic<bool> paramsChangedSinceLastFrame_{true};
    bool readyToDraw_ = false;
    bool visited_ = false;
    std::atomic<std::int32_t> patchVersion_{0};
    mutable std::mutex modelMutex_;  // the object-valued fields read and written whole
    ModuleRef modelObject_;
    std::map<QString, PropertyRef> propertyObjects_;
    std::map<QString, std::shared_ptr<HZXParam>> params_;
    std::map<QString, std::shared_ptr<HZXPort>> ports_;
    std::vector<std::shared_ptr<HZXPortIn>> inputPorts_;
    std::vector<std::shared_ptr<HZXPortOut>> outputPorts_;
    std::vector<std::shared_ptr<HZXPortIn>> dualModeInputPorts_;
    double previousTime_ = 0.0;
    std::shared_ptr<KXDrawable> emptyImage_;
    HZXRCLegacyNodeAdapter::Ref controlNode_;
    std::optional<QString> moduleType_;
    QString className_ = QStringLiteral("HZXModuleController");
    QPointer<QWidget> view_;
};
