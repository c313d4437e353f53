/*
 * Turns a stored patch model into running module controllers and answers what those controllers
 * ask while frames are pulled. A build goes through beginModuleControllers, repeated
 * loadNextModuleController and finishModuleControllers in that order, since the main output is
 * looked up by name once the controllers are listed. Drawing then starts at that output. The
 * delegate and the main output are weak references, so they are locked for each use and may turn
 * out to be gone. One mutex guards the model pointer and the controller lists; loops that call
 * into modules mostly work on a copy of the list.
 */
#include "engine/model/patch/HZXPatch.h"

#include "engine/core/CoreLog.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilter.h"

#include <cmath>
#include <set>

namespace model_access = hzx_model_access;

HZXPatch::HZXPatch() = default;

HZXPatch::~HZXPatch() {
    // The patch's node leaves the tree, taking every module's and parameter's node with it.
    if (controlNode_ && delegate_.lock()) {
        controlNode_->removeFromParent();
    }
}

// Resets the controller lists but builds nothing; stored modules get their controllers only when a
// build is run afterwards. Both arguments may be null, and duplicate can pass them so.
void HZXPatch::initWithDelegate(const std::shared_ptr<HZXPatchDelegate>& delegate, const std::shared_ptr<Patch>& model) {
    delegate_ = delegate;
    setModelObject(model);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        moduleControllers_.clear();
        modulesByName_.clear();
    }
    mainOutputController_.reset();
    if (delegate) {
        if (auto parent = delegate->controlNode()) {
            controlNode_ = parent->addChildWithName(QStringLiteral("synth"));
        }
    }
    // Reached when there is no delegate or it offers no node. A free-standing node still gives the
    // modules something to hang theirs under; a node kept from an earlier call is reused.
    if (!controlNode_) {
        controlNode_ = HZXRCLegacyNodeAdapter::node();
        controlNode_->setName(QStringLiteral("synth"));
    }
}

void HZXPatch::initWithDelegate(const std::shared_ptr<HZXPatchDelegate>& delegate) {
    auto model = Patch::make();
    if (delegate) {
        // The casts drop the fraction, so a renderer 1279.8 wide gives a canvas of 1279.
        model->setCanvasHeight(static_cast<std::int32_t>(delegate->rendererHeight()));
        model->setCanvasWidth(static_cast<std::int32_t>(delegate->rendererWidth()));
    }
    initWithDelegate(delegate, model);
}

std::optional<HZXModuleClass> HZXPatch::controllerClassForModuleType(const QString& moduleType) const {
    const QString className = QString::fromStdString(Module::getControllerClassName(moduleType.toStdString()));
    return HZXModuleTypeRegistry::shared().classNamed(className);
}

void HZXPatch::createModuleControllersFromModelObject() {
    if (!modelObject()) {
        return;
    }
    beginModuleControllers();
    // The body is empty because each call builds one controller itself and the result only says
    // whether to go on.
    while (loadNextModuleController()) {
    }
    finishModuleControllers();
}

std::size_t HZXPatch::beginModuleControllers() {
    modulesToBuild_.clear();
    nextModuleToBuild_ = 0;
    auto model = modelObject();
    if (!model) {
        return 0;
    }
    // Kept before setPatchVersion overwrites it, because each controller is told the version its
    // data was stored in. With stored version 3 and current version 5, the modules are loaded with
    // 3 although the model already says 5.
    storedPatchVersion_ = model->patchVersion();
    auto owner = delegate();
    if (!model->modules().empty()) {
        modulesToBuild_ = model->modules();  // before the upgrade hook adds any
        // Without a delegate the stored version counts as the current one, so the hook still runs
        // and the model keeps its number.
        const std::int32_t current = owner ? owner->currentPatchVersion() : storedPatchVersion_;
        upgradePatchToPatchVersion(current);
        model->setPatchVersion(current);
    } else if (owner) {
        // The hook's modules are not queued, so the count returned for an empty patch is 0 and no
        // load step follows.
        createInitPatch();
        model->setPatchVersion(owner->currentPatchVersion());
    }
    // Null entries and modules that already have a controller are counted too, so this is an upper
    // bound: with 10 listed and 2 given controllers by the upgrade hook, 10 is returned and 8
    // loads follow.
    return modulesToBuild_.size();
}

bool HZXPatch::loadNextModuleController() {
    while (nextModuleToBuild_ < modulesToBuild_.size()) {
        const auto& module = modulesToBuild_[nextModuleToBuild_++];
        // A module that got its controller in the meantime, for instance from the upgrade hook,
        // must not be built a second time.
        if (module && !module->controller()) {
            loadModule(module, storedPatchVersion_);
            // True also when loadModule gave no controller, as for an unknown type. It means that
            // a step was used; answering false here would end the caller's loop and leave the
            // later modules unbuilt.
            return true;
        }
    }
    return false;
}

void HZXPatch::finishModuleControllers() {
    modulesToBuild_.clear();
    nextModuleToBuild_ = 0;
    auto owner = delegate();
    // Runs after the stored modules are loaded, so the hook can find both ends of a normal, and
    // before the lock is taken, since it may call methods that lock the same non-recursive mutex.
    createNormals();
    const QString mainName = owner ? owner->mainOutputControllerName() : QStringLiteral("mainOut");
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = modulesByName_.find(mainName.toStdString());
    mainOutputController_ = found == modulesByName_.end() ? nullptr : found->second;
}

std::shared_ptr<HZXModuleController> HZXPatch::loadModule(const ModuleRef& module, std::int32_t storedVersion) {
    auto owner = delegate();
    if (!owner || !module) {
        return nullptr;
    }
    auto moduleClass = controllerClassForModuleType(QString::fromStdString(module->moduleType().value_or("")));
    if (!moduleClass) {
        // No controller: not evaluated, not shown, not remote-controllable; saved back unchanged.
        hzx_logging::CoreLog::warn(
            "patch", "Module \"" + module->name().value_or("") + "\" has the unknown type \"" + module->moduleType().value_or("") +
                         "\"; it is kept in the patch but not run.");
        return nullptr;
    }
    auto controller = moduleClass->make();
    // Initialised before it is listed, because the name table takes its key from the controller.
    // shared_from_this needs the patch itself to be owned by a shared_ptr.
    controller->initWithDelegate(shared_from_this(), module, storedVersion);
    addModuleToInternalLists(controller);
    positionModule(controller);
    owner->addModuleController(controller);
    return controller;
}

std::shared_ptr<HZXModuleController> HZXPatch::createModule(const QString& moduleType, const QString& name) {
    auto owner = delegate();
    auto model = modelObject();
    if (!owner || !model) {
        return nullptr;
    }
    auto moduleClass = controllerClassForModuleType(moduleType);
    if (!moduleClass) {
        return nullptr;
    }
    auto controller = moduleClass->make();
    // No stored module exists here to supply the type, so it is set before the controller is
    // initialised.
    controller->setModuleType(moduleType);
    controller->initWithDelegateAndName(shared_from_this(), name, owner->currentPatchVersion());
    if (auto module = controller->modelObject()) {
        // Unlike in loadModule, the module is new and has to be added to the model as well, or it
        // would be absent from the lookups that walk the model.
        model->addModule(module);
    }
    addModuleToInternalLists(controller);
    positionModule(controller);
    owner->addModuleController(controller);
    return controller;
}

void HZXPatch::addModuleToInternalLists(const std::shared_ptr<HZXModuleController>& controller) {
    if (!controller) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    moduleControllers_.push_back(controller);
    if (auto name = controller->name()) {
        // A later controller of the same name takes over the table entry while both stay in the
        // list: two named "mix" give two list entries and one table entry. A controller without a
        // name is in the list only.
        modulesByName_[name->toStdString()] = controller;
    }
}

void HZXPatch::removeModule(const std::shared_ptr<HZXModuleController>& controller) {
    if (!controller) {
        return;
    }
    if (auto main = mainOutputController()) {
        auto a = main->modelObject();
        auto b = controller->modelObject();
        // Comparing uuids as well catches a different controller object that stands for the same
        // stored module.
        if (main == controller || (a && b && a->uuid() == b->uuid())) {
            mainOutputController_.reset();
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase(moduleControllers_, controller);
        // Searched by controller and not by name, so the entry is found even after a rename, and
        // the entry of a namesake stays.
        for (auto it = modulesByName_.begin(); it != modulesByName_.end();) {
            it = it->second == controller ? modulesByName_.erase(it) : std::next(it);
        }
    }
    // Called after the lock is released, since clean-up may call back into this patch and its
    // getters take the same mutex. The model's module list is not changed in this method.
    controller->cleanUp();
}

void HZXPatch::removeAllModules() {
    // Walks a copy, because each removal shrinks the list itself.
    for (const auto& controller : moduleControllers()) {
        removeModule(controller);
    }
}

std::shared_ptr<Port> HZXPatch::portByID(const std::optional<std::string>& uuid) const {
    std::shared_ptr<Patch> model;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        model = modelObject_;
    }
    return model ? model->portByID(uuid) : nullptr;
}

std::vector<std::shared_ptr<PortIn>> HZXPatch::portInsNormalledToPortOut(const std::shared_ptr<PortOut>& port) const {
    std::vector<std::shared_ptr<PortIn>> inputs;
    auto model = modelObject();
    if (!port || !model) {
        return inputs;
    }
    const std::string& uuid = port->uuid();
    // A normal is stored on the input as the uuid of its output, so going from output to inputs
    // takes a scan of every port in the model. The opposite direction is a single portByID call.
    for (const auto& module : model->modules()) {
        for (const auto& [id, stored] : module->ports()) {
            auto input = std::dynamic_pointer_cast<PortIn>(stored);
            if (input && input->normalID() && *input->normalID() == uuid) {
                inputs.push_back(input);
            }
        }
    }
    return inputs;
}

std::vector<std::shared_ptr<HZXPort>> HZXPatch::normalsForPort(const HZXPort& port) const {
    return port.isOutput() ? normalsForOutputPort(port) : normalsForInputPort(port);
}

std::vector<std::shared_ptr<HZXPort>> HZXPatch::normalsForInputPort(const HZXPort& port) const {
    auto model = std::dynamic_pointer_cast<PortIn>(port.modelObject());
    if (!model || !model->normalID()) {
        return {};
    }
    auto source = portByID(model->normalID());
    auto controller = source ? source->controller() : nullptr;
    // An input names at most one normal, so the answer holds one controller or none.
    return controller ? std::vector<std::shared_ptr<HZXPort>>{controller} : std::vector<std::shared_ptr<HZXPort>>{};
}

std::vector<std::shared_ptr<HZXPort>> HZXPatch::normalsForOutputPort(const HZXPort& port) const {
    std::vector<std::shared_ptr<HZXPort>> controllers;
    for (const auto& input : portInsNormalledToPortOut(std::dynamic_pointer_cast<PortOut>(port.modelObject()))) {
        if (auto controller = input->controller()) {
            controllers.push_back(controller);
        }
    }
    return controllers;
}

void HZXPatch::removeAllConnectionsWithUndoGroup(const HZXUndoGroupRef& group) {
    for (const auto& module : moduleControllers()) {
        // Walking the inputs is enough, because a connection is recorded there as the inputID of
        // its source. Every removal goes into the same undo group.
        for (const auto& input : module->inputPorts()) {
            auto model = std::dynamic_pointer_cast<PortIn>(input->modelObject());
            if (!model || !model->inputID()) continue;
            auto source = portByID(model->inputID());
            auto controller = source ? std::dynamic_pointer_cast<HZXPortOut>(source->controller()) : nullptr;
            if (controller) {
                input->removeFrom(controller, group);
            }
        }
    }
}

void HZXPatch::portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) {
    if (auto owner = delegate()) owner->portMouseEvent(port, event);
}

std::shared_ptr<KXDrawable> HZXPatch::updateForDraw(double time) {
    // The list changes only on this queue or while the renderer is stopped: read without a copy.
    for (const auto& module : moduleControllers_) {
        // Cleared on all modules before the pull begins, also on those the main output does not
        // reach, so no mark from the last frame or from beginFirstFramePreparation survives.
        module->setReadyToDraw(false);
        module->setVisited(false);
    }
    auto main = mainOutputController();
    if (!main) {
        return nullptr;
    }
    static const QString compositeOut = QStringLiteral("compositeOut");
    HZXPortContent content = main->updateForDraw(time, compositeOut, HZXPortContentTypeImage);
    // The content is a variant; if it holds something other than an image, the frame is null.
    auto* image = std::get_if<std::shared_ptr<KXDrawable>>(&content);
    return image ? *image : nullptr;
}

bool HZXPatch::isWorkingPatch() const {
    auto owner = delegate();
    return !owner || owner->isWorkingPatch(*this);
}

void HZXPatch::traversePortsFromMainOutputAndPerformAction(const HZXModuleController::TraversalAction& action) {
    if (auto main = mainOutputController()) {
        main->traverseBackFromPortNamed(QStringLiteral("compositeOut"), action);
    }
}

std::vector<std::shared_ptr<HZXModuleController>> HZXPatch::modulesInPullOrder() const {
    std::vector<std::shared_ptr<HZXModuleController>> order;
    auto main = mainOutputController();
    if (!main) return order;
    std::set<const HZXModuleController*> seen;
    // Depth first over the inputs, without recursion (a crafted patch may chain many modules).
    struct Step {
        std::shared_ptr<HZXModuleController> module;
        std::size_t next = 0;
    };
    std::vector<Step> path{{main, 0}};
    seen.insert(main.get());
    while (!path.empty()) {
        Step& step = path.back();
        const auto& inputs = step.module->inputPorts();
        // All inputs are done, so whatever feeds this module is already listed, apart from loops
        // that were cut. With A feeding B and B feeding the main output, the path grows to main,
        // B, A and the order comes out as A, B, main.
        if (step.next >= inputs.size()) {
            order.push_back(step.module);
            path.pop_back();
            continue;
        }
        // The index moves on before the walk descends, so it resumes at the following input when
        // it comes back to this module.
        const auto& input = inputs[step.next++];
        auto source = step.module->outputPortConnectedOrNormalledToInputPort(*input);
        auto module = source ? std::dynamic_pointer_cast<HZXModuleController>(source->delegate()) : nullptr;
        // The insert fails for a module seen before, which keeps a shared source from being listed
        // twice and ends feedback loops. push_back may move the steps in memory, so step must not
        // be used after it.
        if (module && seen.insert(module.get()).second) path.push_back({module, 0});
    }
    return order;
}

void HZXPatch::beginFirstFramePreparation() {
    for (const auto& module : moduleControllers()) {
        module->setReadyToDraw(false);
        module->setVisited(true);
    }
}

void HZXPatch::finishFirstFramePreparation() {
    std::shared_ptr<KXDrawable> end;
    if (auto main = mainOutputController()) {
        // Asks the port for its image instead of calling updateForDraw, which would clear the
        // marks and start a new pull.
        if (auto port = main->getPort(QStringLiteral("compositeOut"))) end = port->image();
    }
    auto context = kestrixContext();
    if (!end || !context) return;
    // Lives until the function returns, so the draw below falls within it.
    KXContext::Warming warming(*context);
    // Drawn as the frames draw it: through the renderer's reader, into which the end's pass may fuse.
    auto owner = delegate();
    const auto reader = owner ? owner->frameReaderForWarming() : nullptr;
    if (reader) reader->setInput("input", end);
    (reader ? std::static_pointer_cast<KXDrawable>(reader) : end)->drawWithContext(*context);
    if (reader) reader->setInput("input", nullptr);  // holds no patch's filters between warmings
}

void HZXPatch::rendererDimensionsChanged(double width, double height) {
    if (auto model = modelObject()) {
        // The model is updated before the modules are told, so one that asks for the canvas size
        // in its handler sees the new one. A size of 1279.8 by 720.4 is stored as 1279 by 720,
        // while the modules receive the unrounded values.
        model->setCanvasWidth(static_cast<std::int32_t>(std::floor(width)));
        model->setCanvasHeight(static_cast<std::int32_t>(std::floor(height)));
    }
    for (const auto& module : moduleControllers()) {
        module->rendererDimensionsChanged(width, height);
    }
}

QSizeF HZXPatch::renderDimensions() const {
    // Without this feature the size is 640 by 480 whatever canvas the model holds.
    if (!feature_check_hd()) {
        return QSizeF(640.0, 480.0);
    }
    auto model = modelObject();
    return model ? QSizeF(model->canvasWidth(), model->canvasHeight()) : QSizeF(640.0, 480.0);
}

void HZXPatch::copyInfoFromCore() {
    const auto modules = moduleControllers();
    auto run = [&] {
        for (const auto& module : modules) module->copyInfoFromCore();
    };
    auto queue = renderQueue();
    // A synchronous dispatch to the queue the caller is already on would wait for itself, so that
    // case runs inline, as does a patch without a queue. Blocking also keeps the locals that run
    // refers to alive until it is done.
    if (queue && !queue->queue()->isCurrent()) {
        queue->dispatchSyncToQueue(run);
    } else {
        run();
    }
}

void HZXPatch::saveInternalParams() {
    for (const auto& module : moduleControllers()) module->saveInternalParams();
}

void HZXPatch::prepareToBeSaved() {
    // Returns only when every module has finished copying, so saveInternalParams starts after
    // that, on the calling thread.
    copyInfoFromCore();
    saveInternalParams();
}

// This and the services below ask the delegate anew on each call; once it is gone they answer
// null, zero or a default format.
std::shared_ptr<HZXCore> HZXPatch::core() const {
    auto owner = delegate();
    return owner ? owner->core() : nullptr;
}
std::shared_ptr<HZXDatabase> HZXPatch::database() const {
    auto owner = delegate();
    return owner ? owner->database() : nullptr;
}
std::int32_t HZXPatch::currentPatchVersion() const {
    auto owner = delegate();
    return owner ? owner->currentPatchVersion() : 0;
}
std::shared_ptr<QRVNDispatch> HZXPatch::renderQueue() const {
    auto owner = delegate();
    return owner ? owner->renderQueue() : nullptr;
}
double HZXPatch::rendererWidth() const {
    auto owner = delegate();
    return owner ? owner->rendererWidth() : 0.0;
}
double HZXPatch::rendererHeight() const {
    auto owner = delegate();
    return owner ? owner->rendererHeight() : 0.0;
}
QOpenGLContext* HZXPatch::rendererOpenGLContext() const {
    auto owner = delegate();
    return owner ? owner->rendererOpenGLContext() : nullptr;
}
QSurfaceFormat HZXPatch::rendererPixelFormat() const {
    auto owner = delegate();
    return owner ? owner->rendererPixelFormat() : QSurfaceFormat();
}
std::shared_ptr<KXContext> HZXPatch::kestrixContext() const {
    auto owner = delegate();
    return owner ? owner->kestrixContext() : nullptr;
}

// The returned copy can be walked while modules come and go, and it keeps its controllers alive
// meanwhile.
std::map<std::string, std::shared_ptr<HZXModuleController>> HZXPatch::modulesByName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modulesByName_;
}

std::int32_t HZXPatch::patchVersion() const {
    auto model = modelObject();
    return model ? model->patchVersion() : 0;
}
std::optional<QString> HZXPatch::name() const {
    auto model = modelObject();
    return model ? model_access::qtext(model->name()) : std::nullopt;
}
QString HZXPatch::friendlyName() const {
    auto model = modelObject();
    return model ? QString::fromStdString(model->friendlyName()) : QStringLiteral("Unnamed Patch");
}
void HZXPatch::setName(const std::optional<QString>& name) {
    if (auto model = modelObject()) model->setName(model_access::utf8(name));
}
// Gives the modules in the model's own order; nothing is sorted here.
std::vector<ModuleRef> HZXPatch::sortedModules() const {
    auto model = modelObject();
    return model ? model->modules() : std::vector<ModuleRef>{};
}

std::shared_ptr<HZXPatch> HZXPatch::duplicate() const {
    std::shared_ptr<HZXPatch> copy = factory_ ? factory_() : std::make_shared<HZXPatch>();
    // Handed on so that a duplicate of the duplicate is made by the same factory.
    copy->setFactory(factory_);
    auto model = modelObject();
    // The copy shares the delegate but has no module controllers until a build is run on it.
    copy->initWithDelegate(delegate(), model ? model->copyAs<Patch>() : nullptr);
    return copy;
}

void HZXPatch::copyPatchDirectoryToPatch(const std::shared_ptr<HZXPatch>& other) const {
    auto model = modelObject();
    auto target = other ? other->modelObject() : nullptr;
    if (model && target) model->copyPatchDirectoryToModelObject(target);
}

void HZXPatch::setPreview(const QImage& image) const {
    auto model = modelObject();
    // A null image leaves the stored preview as it is.
    if (model && !image.isNull()) model->setPreview(image);
}

// Drops only this controller's reference; the Patch lives on while others hold it, and the getters
// here fall back to their defaults.
void HZXPatch::deleteModelObject() {
    setModelObject(nullptr);
}

bool HZXPatch::isPreset() const {
    auto model = modelObject();
    return model && model->isPreset();
}

bool HZXPatch::saveVideoSourcesWithCurrentPatch() const {
    auto model = modelObject();
    return model && model->saveVideoSourcesWithPatch();
}

void HZXPatch::setSaveVideoSourcesWithCurrentPatch(bool save) {
    if (auto model = modelObject()) model->setSaveVideoSourcesWithPatch(save);
}

// The lock covers only the copying of the pointer. The caller's reference keeps the model alive if
// setModelObject replaces it, but the model's contents are not guarded by this mutex.
std::shared_ptr<Patch> HZXPatch::modelObject() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modelObject_;
}

void HZXPatch::setModelObject(std::shared_ptr<Patch> model) {
    std::lock_guard<std::mutex> lock(mutex_);
    modelObject_ = std::move(model);
}

// Returning a copy lets callers call into modules, or remove them, without holding the lock.
std::vector<std::shared_ptr<HZXModuleController>> HZXPatch::moduleControllers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return moduleControllers_;
}
