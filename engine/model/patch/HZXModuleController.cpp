/*
 * Binds a stored module to its running params and ports, evaluates it for drawing and walks the
 * patch upstream. initWithDelegate() indexes the stored objects by name; addProperty() then joins
 * each running property to its stored object or has a new one made. Drawing pulls: a request for
 * an output evaluates the module, which first asks the modules feeding its inputs, with visited_
 * and readyToDraw_ stopping repeats and loops. modelMutex_ guards modelObject_ and
 * propertyObjects_, while the port and param maps are used without it. cleanUp() takes the binding
 * apart.
 */
#include "engine/model/patch/HZXModuleController.h"

#include "engine/core/CoreLog.h"
#include "engine/model/patch/HZXPatchTraversalState.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/model/runtime/properties/HZXParamString.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXDrawable.h"

#include <QThread>

namespace model_access = hzx_model_access;

HZXModuleController::HZXModuleController() = default;

HZXModuleController::~HZXModuleController() = default;

// The order matters: the index of stored objects must exist before a property is added, and the
// version upgrade runs before setup(). The controller must already be owned by a shared_ptr, since
// shared_from_this() is used here, so this cannot be called from a constructor.
void HZXModuleController::initWithDelegate(const std::shared_ptr<HZXModuleDelegate>& delegate, const ModuleRef& module,
                                           std::int32_t storedPatchVersion) {
    delegate_ = delegate;
    {
        std::lock_guard<std::mutex> lock(modelMutex_);
        modelObject_ = module;
        propertyObjects_.clear();
        if (module) {
            moduleType_ = model_access::qtext(module->moduleType());
            for (const auto& [uuid, param] : module->params()) {
                // Objects without a name are left out of the index, as properties are matched to
                // stored objects by name alone.
                if (param && param->name()) {
                    propertyObjects_[QString::fromStdString(*param->name())] = param;
                }
            }
            // A port replaces a parameter of the same name.
            for (const auto& [uuid, port] : module->ports()) {
                if (port && port->name()) {
                    propertyObjects_[QString::fromStdString(*port->name())] = port;
                }
            }
        }
    }
    if (module) {
        module->setController(shared_from_this());
    }
    params_.clear();
    ports_.clear();
    inputPorts_.clear();
    dualModeInputPorts_.clear();
    outputPorts_.clear();
    readyToDraw_ = false;
    // Starts as changed, so the first evaluation runs setStaticParams() even when no param has
    // been touched.
    paramsChangedSinceLastFrame_.store(true);
    emptyImage_ = KXColor::blackColor();
    patchVersion_.store(storedPatchVersion);

    const std::int32_t current = delegate ? delegate->currentPatchVersion() : storedPatchVersion;
    // patchVersion_ still holds the stored version while the upgrade runs and moves to the current
    // one only afterwards. Without a delegate the two are equal, so the upgrade is asked for the
    // version the module already has.
    upgradeModuleToPatchVersion(current);
    patchVersion_.store(current);

    controlNode_ = HZXRCLegacyNodeAdapter::node();
    controlNode_->setName(name());
    controlNode_->setDisplayName(displayName());
    if (delegate) {
        if (auto parent = delegate->controlNode()) {
            parent->addChild(controlNode_);
        }
    }

    setup();

    std::shared_ptr<QRVNDispatch> queue = delegate ? delegate->renderQueue() : nullptr;
    // The first copy to the core runs on the render queue. When this already is that queue the
    // copy is made directly, because a synchronous dispatch to the queue one is running on would
    // wait for itself. Being synchronous, the dispatch may capture this.
    if (queue && !queue->queue()->isCurrent()) {
        queue->dispatchSyncToQueue([this] { copyInfoToCore(); });
    } else {
        copyInfoToCore();
    }

    createViews();
}

void HZXModuleController::initWithDelegateAndName(const std::shared_ptr<HZXModuleDelegate>& delegate, const QString& name,
                                                  std::int32_t patchVersion) {
    // A type left from an earlier init would be returned by getModuleType(); clearing it makes the
    // new module take its type from the class name.
    moduleType_.reset();
    const QString type = getModuleType();
    auto module = Module::make();
    module->setModuleType(type.toStdString());
    module->setName(name.toStdString());
    initWithDelegate(delegate, module, patchVersion);
}

// Takes the type from the stored module when it had one, else derives it from the class name and
// keeps it: "HZXMixerController" gives "Mixer". The remove calls take out every occurrence, not
// just the prefix and suffix.
QString HZXModuleController::getModuleType() {
    if (moduleType_) {
        return *moduleType_;
    }
    QString type = className();
    type.remove(QStringLiteral("HZX"));
    type.remove(QStringLiteral("Controller"));
    moduleType_ = type;
    return type;
}

void HZXModuleController::createViews() {
    view_ = new QWidget();
    view_->setGeometry(0, 0, 0, 0);
}

// Stacks the properties' default views in name order, top to bottom, starting a new column 100 to
// the right when the next view would pass the container's height. With a height of 100 and views
// 40 high, the first two land at (0, 0) and (0, 40); the third would end at 120, so it goes to
// (100, 0) and the fourth to (100, 40). A property without a view takes no room.
void HZXModuleController::setupView(QWidget* container) {
    if (!container) {
        return;
    }
    std::map<QString, std::shared_ptr<HZXProperty>> merged;
    for (const auto& [name, port] : ports_) merged[name] = port;
    for (const auto& [name, param] : params_) merged[name] = param;  // parameters win on equal names
    int x = 0;
    int y = 0;
    const int height = container->height();
    for (const auto& [name, property] : merged) {
        QWidget* view = property->defaultView();
        if (!view) {
            continue;
        }
        if (view->parentWidget() != container) {
            view->setParent(container);
        }
        const int viewHeight = view->height();
        if (y + viewHeight > height) {
            x += 100;
            view->move(x, 0);
            y = viewHeight;
        } else {
            view->move(x, y);
            y += viewHeight;
        }
    }
}

void HZXModuleController::addViewsToContainer(QWidget* container) {
    if (container && view_) {
        view_->setParent(container);
        view_->show();
    }
}

void HZXModuleController::removeAllViews() {
    if (view_) {
        QWidget* view = view_.data();
        // The member is cleared first, so it no longer points at the widget whichever way the
        // deletion goes.
        view_.clear();
        if (view->thread() == QThread::currentThread()) {
            view->setParent(nullptr);
            delete view;
        } else {
            view->deleteLater();  // a patch swap on the render queue: the view goes on its own thread
        }
    }
}

void HZXModuleController::copyInfoToCore() {
    for (const auto& [name, param] : params_) param->copyInfoToCore();
    for (const auto& [name, port] : ports_) port->copyInfoToCore();
}

void HZXModuleController::copyInfoFromCore() {
    for (const auto& [name, param] : params_) param->copyInfoFromCore();
    for (const auto& [name, port] : ports_) port->copyInfoFromCore();
}

// Properties are cleaned up while the maps still hold them, and only then released. A second call
// finds empty maps and no module, and so does nothing more.
void HZXModuleController::cleanUp() {
    for (const auto& [name, param] : params_) param->cleanUp();
    for (const auto& [name, port] : ports_) port->cleanUp();
    {
        std::lock_guard<std::mutex> lock(modelMutex_);
        propertyObjects_.clear();
    }
    inputPorts_.clear();
    ports_.clear();
    params_.clear();
    outputPorts_.clear();
    dualModeInputPorts_.clear();
    removeAllViews();
    ModuleRef module;
    {
        std::lock_guard<std::mutex> lock(modelMutex_);
        // The module is taken out under the lock, but told to drop its controller after the lock
        // is released. The mutex is not recursive, so a call back into modelObject() from there
        // would otherwise block.
        module = std::move(modelObject_);
        modelObject_.reset();
    }
    if (module) {
        module->setController(nullptr);
    }
}

bool HZXModuleController::isUsingProperty(const HZXProperty&) const {
    return true;
}

// Looks up the stored object by the property's name and attaches it when its class fits; with
// none, or one of the wrong class, the property makes a new one. Either way the model object is
// then pointed at this module. The lock is held only around the index, since the property's own
// calls may come back to this controller.
void HZXModuleController::addProperty(const std::shared_ptr<HZXProperty>& property) {
    if (!property) {
        return;
    }
    PropertyRef stored;
    {
        std::lock_guard<std::mutex> lock(modelMutex_);
        auto found = propertyObjects_.find(property->name());
        if (found != propertyObjects_.end()) stored = found->second;
    }
    if (stored && !property->acceptsModelObject(stored)) {
        // A file may hold another class under this name (a crafted or damaged patch): attached, the property would
        // silently stop saving its edits. The stored object is dropped and a fresh one of the right class made.
        hzx_logging::CoreLog::warn("module", "The stored property \"" + property->name().toStdString() + "\" of module \"" +
                                                 name().value_or(QString()).toStdString() + "\" is a " + stored->className() +
                                                 ", not of its kind's class; it is replaced by a new one.");
        // The rejected object leaves both the module and the index; left in the module, it would
        // stay beside the new object of the same name.
        if (const ModuleRef module = modelObject()) {
            if (auto param = std::dynamic_pointer_cast<HZXModelParam>(stored)) module->removeParam(param);
            if (auto port = std::dynamic_pointer_cast<HZXModelPort>(stored)) module->removePort(port);
        }
        {
            std::lock_guard<std::mutex> lock(modelMutex_);
            propertyObjects_.erase(property->name());
        }
        stored.reset();
    }
    if (stored) {
        property->attachModelObject(stored);
    } else {
        property->attachNewModelObject();
    }
    if (const PropertyRef& model = property->modelObject()) {
        model->setModule(modelObject());
    }
}

void HZXModuleController::addParam(const std::shared_ptr<HZXParam>& param) {
    if (!param) return;
    addProperty(param);
    params_[param->name()] = param;
}

// Port names must be unique within a module: a second port of the same name replaces the entry in
// ports_ but is appended to the lists, so evaluate() would go on feeding both. The static casts
// rely on isInput() telling the port's real class.
void HZXModuleController::addPort(const std::shared_ptr<HZXPort>& port) {
    if (!port) return;
    addProperty(port);
    ports_[port->name()] = port;
    if (port->isInput()) {
        auto input = std::static_pointer_cast<HZXPortIn>(port);
        inputPorts_.push_back(input);
        if (port->isDualMode()) dualModeInputPorts_.push_back(input);
    } else {
        outputPorts_.push_back(std::static_pointer_cast<HZXPortOut>(port));
    }
}

// The display name and content types are set before addPort(), so the port is fully described when
// its model object is attached. Like initWithDelegate(), this needs a controller owned by a
// shared_ptr.
std::shared_ptr<HZXPortIn> HZXModuleController::addPortInput(const QString& name, const QString& displayName,
                                                             std::uint64_t types) {
    auto port = HZXPort::portWithName<HZXPortIn>(name, shared_from_this());
    port->setDisplayName(displayName);
    port->setSupportedContentTypes(types);
    addPort(port);
    return port;
}

std::shared_ptr<HZXPortOut> HZXModuleController::addPortOutput(const QString& name, const QString& displayName,
                                                               std::uint64_t types) {
    auto port = HZXPort::portWithName<HZXPortOut>(name, shared_from_this());
    port->setDisplayName(displayName);
    port->setSupportedContentTypes(types);
    addPort(port);
    return port;
}

// Without a module the param only enters the index, where a later addProperty() of that name can
// find it. An entry already under the name is replaced.
void HZXModuleController::addParamToModelObject(const std::shared_ptr<Param>& param) {
    if (!param || !param->name()) return;
    auto module = modelObject();
    if (module) {
        module->addParam(param);
        param->setModule(module);
    }
    std::lock_guard<std::mutex> lock(modelMutex_);
    propertyObjects_[QString::fromStdString(*param->name())] = param;
}

void HZXModuleController::removeParamFromModelObject(const std::shared_ptr<Param>& param) {
    if (!param) return;
    if (auto module = modelObject()) module->removeParam(param);
    std::lock_guard<std::mutex> lock(modelMutex_);
    // Searches by object, not by name, because the name may belong to something else by now: if a
    // port has replaced a param of the same name in the index, removing the param leaves the
    // port's entry alone.
    for (auto it = propertyObjects_.begin(); it != propertyObjects_.end(); ++it) {
        if (it->second == param) {
            propertyObjects_.erase(it);
            break;
        }
    }
}

void HZXModuleController::addPropertyObject(const QString& name, const PropertyRef& object) {
    if (!object) return;
    std::lock_guard<std::mutex> lock(modelMutex_);
    propertyObjects_[name] = object;
}

// The lock ends before the removal, because the functions called below take the same non-recursive
// mutex. An unknown name matches neither cast and changes nothing.
void HZXModuleController::removePropertyFromModelObjectWithName(const QString& name) {
    PropertyRef stored;
    {
        std::lock_guard<std::mutex> lock(modelMutex_);
        auto found = propertyObjects_.find(name);
        if (found != propertyObjects_.end()) stored = found->second;
    }
    if (auto param = std::dynamic_pointer_cast<Param>(stored)) {
        removeParamFromModelObject(param);
    } else if (auto port = std::dynamic_pointer_cast<Port>(stored)) {
        removePortFromModelObject(port);
    }
}

// Undoes the connections at both ends before the port leaves the module, so that no other port
// keeps the id of one that is gone. For an input, that is the id held by its source; for an
// output, the input id of each connected port and the normal id of each port normalled to it.
// Without a delegate the other ends cannot be looked up and only this port's side is cleared.
void HZXModuleController::removePortFromModelObject(const std::shared_ptr<Port>& port) {
    if (!port) return;
    auto owner = delegate();
    if (auto input = std::dynamic_pointer_cast<PortIn>(port)) {
        if (owner) {
            if (auto source = std::dynamic_pointer_cast<PortOut>(owner->portByID(input->inputID()))) {
                source->removeOutputID(input->uuid());
            }
        }
        input->setInputID(std::nullopt);
    } else if (auto output = std::dynamic_pointer_cast<PortOut>(port)) {
        const std::set<std::string> connected = output->outputIDs();  // a snapshot: the set changes below
        for (const auto& uuid : connected) {
            output->removeOutputID(uuid);
            if (owner) {
                if (auto input = std::dynamic_pointer_cast<PortIn>(owner->portByID(uuid))) {
                    input->setInputID(std::nullopt);
                }
            }
        }
        if (owner) {
            for (const auto& normalled : owner->portInsNormalledToPortOut(output)) {
                normalled->setNormalID(std::nullopt);
            }
        }
    }
    if (auto module = modelObject()) module->removePort(port);
    std::lock_guard<std::mutex> lock(modelMutex_);
    for (auto it = propertyObjects_.begin(); it != propertyObjects_.end(); ++it) {
        if (it->second == port) {
            propertyObjects_.erase(it);
            break;
        }
    }
}

std::shared_ptr<HZXPort> HZXModuleController::getPort(const QString& name) const {
    auto found = ports_.find(name);
    return found == ports_.end() ? nullptr : found->second;
}

std::shared_ptr<KXDrawable> HZXModuleController::portImage(const QString& name) const {
    auto port = getPort(name);
    return port ? port->image() : nullptr;
}

void HZXModuleController::setPortImage(const QString& name, const std::shared_ptr<KXDrawable>& image) {
    if (auto port = getPort(name)) port->setImage(image);
}

void HZXModuleController::clearPortImage(const QString& name) {
    if (auto port = getPort(name)) port->clearImage();
}

// Nothing means there is no such port, which a caller can tell from a port whose control value is
// 0.
std::optional<double> HZXModuleController::portControlValue(const QString& name) const {
    auto port = getPort(name);
    return port ? std::optional<double>(port->controlValue()) : std::nullopt;
}

void HZXModuleController::setPortControl(const QString& name, double value) {
    if (auto port = getPort(name)) port->setControlValue(value);
}

// A missing name and a param of another kind both give 0, so a misspelt name looks like a real
// zero. choiceValue() follows the same rule.
double HZXModuleController::scalarValue(const QString& name) const {
    auto found = params_.find(name);
    auto scalar = found == params_.end() ? nullptr : std::dynamic_pointer_cast<HZXParamScalar>(found->second);
    return scalar ? scalar->getClampedValueFromRenderThread() : 0.0;
}

int HZXModuleController::choiceValue(const QString& name) const {
    auto found = params_.find(name);
    auto choice = found == params_.end() ? nullptr : std::dynamic_pointer_cast<HZXParamChoice>(found->second);
    return choice ? choice->value() : 0;
}

std::optional<QString> HZXModuleController::stringValue(const QString& name) const {
    auto found = params_.find(name);
    auto text = found == params_.end() ? nullptr : std::dynamic_pointer_cast<HZXParamString>(found->second);
    return text ? text->value() : std::nullopt;
}

// Only params count, not ports; a module without params answers true.
bool HZXModuleController::allParamsAtDefaultValues() const {
    for (const auto& [name, param] : params_) {
        if (!param->isAtDefaultValue()) return false;
    }
    return true;
}

std::optional<QString> HZXModuleController::name() const {
    auto module = modelObject();
    return module ? model_access::qtext(module->name()) : std::nullopt;
}

void HZXModuleController::setName(const std::optional<QString>& name) {
    if (auto module = modelObject()) module->setName(model_access::utf8(name));
}

std::shared_ptr<HZXDatabase> HZXModuleController::database() const {
    auto owner = delegate();
    return owner ? owner->database() : nullptr;
}

std::shared_ptr<HZXCore> HZXModuleController::core() const {
    auto owner = delegate();
    return owner ? owner->core() : nullptr;
}

// Hands out its own reference, taken under the lock, so the caller can keep using the module even
// if cleanUp() lets go of it meanwhile.
ModuleRef HZXModuleController::modelObject() const {
    std::lock_guard<std::mutex> lock(modelMutex_);
    return modelObject_;
}

std::map<QString, PropertyRef> HZXModuleController::propertyObjects() const {
    std::lock_guard<std::mutex> lock(modelMutex_);
    return propertyObjects_;
}

std::shared_ptr<QRVNDispatch> HZXModuleController::renderQueue() const {
    auto owner = delegate();
    return owner ? owner->renderQueue() : nullptr;
}

std::shared_ptr<KXContext> HZXModuleController::kestrixContext() const {
    auto owner = delegate();
    return owner ? owner->kestrixContext() : nullptr;
}

double HZXModuleController::rendererWidth() const {
    auto owner = delegate();
    return owner ? owner->rendererWidth() : 0.0;
}

double HZXModuleController::rendererHeight() const {
    auto owner = delegate();
    return owner ? owner->rendererHeight() : 0.0;
}

bool HZXModuleController::hasConnectedOrNormalledOutputPorts() const {
    for (const auto& output : outputPorts_) {
        if (portOutIsNormalledOrConnected(*output)) return true;
    }
    return false;
}

// A normalled output counts as in use even without a cable. When there is no delegate or no output
// model, only the port's own connection decides.
bool HZXModuleController::portOutIsNormalledOrConnected(const HZXPortOut& port) const {
    if (auto owner = delegate()) {
        auto model = std::dynamic_pointer_cast<PortOut>(port.modelObject());
        if (model && !owner->portInsNormalledToPortOut(model).empty()) return true;
    }
    return port.isConnected();
}

// A cable takes precedence over a normal. When an input id is set but its port cannot be found,
// the normal is not tried and the answer is nothing; evaluate() chooses the same way.
std::shared_ptr<HZXPort> HZXModuleController::outputPortConnectedOrNormalledToInputPort(const HZXPortIn& port) const {
    auto owner = delegate();
    auto model = std::dynamic_pointer_cast<PortIn>(port.modelObject());
    if (!owner || !model) return nullptr;
    std::shared_ptr<Port> source;
    if (model->inputID()) {
        source = owner->portByID(model->inputID());
    } else if (model->normalID()) {
        source = owner->portByID(model->normalID());
    }
    return source ? source->controller() : nullptr;
}

std::vector<std::shared_ptr<HZXPort>> HZXModuleController::normalsForPort(const HZXPort& port) const {
    auto owner = delegate();
    return owner ? owner->normalsForPort(port) : std::vector<std::shared_ptr<HZXPort>>{};
}

void HZXModuleController::portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) {
    if (auto owner = delegate()) owner->portMouseEvent(port, event);
}

// ----- Pull evaluation -----

HZXPortContent HZXModuleController::updateForDraw(double time, const QString& outputKey, std::uint64_t kinds) {
    auto port = getPort(outputKey);
    if (port) {
        return updateForDrawFromPort(time, *port, kinds);
    }
    // An output name that is not ours gives nothing; the module is evaluated all the same.
    if (!readyToDraw_ && !visited_) {
        evaluate(time);
    }
    return HZXPortContent();
}

// The flags give three cases: ready returns the finished content, visited but not ready means a
// loop, and neither means evaluate now. Ready must be tested first, because visited_ stays set
// after evaluate() ends. Example: A feeds B and B feeds A. Drawing A marks it visited and pulls B;
// B pulls A, gets A's buffered content and finishes; then A finishes with B's new content.
HZXPortContent HZXModuleController::updateForDrawFromPort(double time, HZXPort& port, std::uint64_t kinds) {
    if (readyToDraw_) {
        return port.contentOfType(kinds);  // already evaluated this frame (it feeds several inputs)
    }
    if (visited_) {
        // Reached again while still being evaluated: a feedback loop, served from the output's buffer.
        auto* output = dynamic_cast<HZXPortOut*>(&port);
        return output ? output->contentBufferedOfType(kinds) : HZXPortContent();
    }
    evaluate(time);
    return port.contentOfType(kinds);
}

// Fills the inputs, then the static params if something changed, then the per-frame parameters, so
// those steps can rely on this frame's inputs. Both flags remain set at the end and must both be
// clear before the next frame: with only readyToDraw_ cleared, the module would be taken for a
// loop and serve buffered content.
void HZXModuleController::evaluate(double time) {
    visited_ = true;
    auto owner = delegate();
    for (const auto& input : inputPorts_) {
        // The model is read directly: the pull allocates nothing per frame. A stored property is attached by
        // name alone, so a damaged patch may give an input a model of another kind: that input gets nothing.
        auto* model = dynamic_cast<PortIn*>(input->modelObject().get());
        if (!model || !owner || (!model->inputID() && !model->normalID())) {
            // Clearing keeps an unplugged input from holding on to an earlier frame's content.
            input->clearContent();
            continue;
        }
        // A cable wins over a normal.
        std::shared_ptr<Port> sourceModel =
            owner->portByID(model->inputID() ? model->inputID() : model->normalID());
        std::shared_ptr<HZXPort> source = sourceModel ? sourceModel->controller() : nullptr;
        auto sourceModule = source ? std::dynamic_pointer_cast<HZXModuleController>(source->delegate()) : nullptr;
        if (!sourceModule) {
            // No content: setContent logs that the port can't be set to nil and clears the input.
            input->setContent(HZXPortContent());
            continue;
        }
        // The input's supported types travel with the request, so the source answers with a kind
        // this input can take. This call recurses up the patch until it meets modules that are
        // ready, being visited or without sources.
        input->setContent(sourceModule->updateForDrawFromPort(time, *source, input->supportedContentTypes()));
    }
    if (paramsChangedSinceLastFrame_.load()) {
        setStaticParams();
        paramsChangedSinceLastFrame_.store(false);
    }
    setPerFrameParameters(time);
    readyToDraw_ = true;
}

void HZXModuleController::prepareForFirstFrame(double time, KXContext& context) {
    // Warming passes: the programs are built and the filters past their first pass at the cost of a few
    // pixels (nothing, for programs that ran before); the first frame draws every picture again.
    KXContext::Warming warming(context);
    // Called directly, not through updateForDrawFromPort(), so it runs whatever the flags say.
    evaluate(time);
    for (const auto& output : outputPorts_) {
        if (auto image = output->image()) image->drawWithContext(context);
    }
}

// ----- Upstream walk -----

void HZXModuleController::traverseBackFromPortNamed(const QString& name, const TraversalAction& action) {
    auto port = getPort(name);
    if (!port) return;
    auto state = std::make_shared<HZXPatchTraversalState>();
    state->setCurrentPort(port);
    traversePatchWithState(state, action);
}

// Walks depth first against the signal flow: from an input to the output feeding it, from an
// output to its module's inputs. The action runs on the way back, so the ports furthest upstream
// are reported first and the starting port last. The current port must belong to this module,
// because an output is followed through this module's own input list.
std::shared_ptr<HZXPatchTraversalState> HZXModuleController::traversePatchWithState(
    const std::shared_ptr<HZXPatchTraversalState>& start, const TraversalAction& action) {
    // Works on a copy, so the position in the caller's state is not moved.
    auto s = start->copy();
    if (s->currentPortHasBeenVisited()) {
        // A port met again ends the branch without a second call of the action; this also ends the
        // walk in a feedback loop.
        return s;
    }
    s->markCurrentPortAsVisited();
    auto saved = s->copy();
    std::shared_ptr<HZXPatchTraversalState> r = s;
    auto current = s->currentPort();
    if (current && current->isInput()) {
        auto input = std::static_pointer_cast<HZXPortIn>(current);
        auto source = outputPortConnectedOrNormalledToInputPort(*input);
        auto sourceModule = source ? std::dynamic_pointer_cast<HZXModuleController>(source->delegate()) : nullptr;
        if (source && sourceModule) {
            // Each step to a source adds one to the depth, but only a cable adds to the cable
            // depth. From an input cabled to B, whose own input is normalled to C, C's output is
            // at depth 2 and cable depth 1 from the start.
            s->setDepth(s->depth() + 1);
            if (input->isConnected()) {
                s->setCableDepth(s->cableDepth() + 1);
                s->setCurrentCableCount(s->currentCableCount() + 1);
            }
            s->setCurrentPort(source);
            r = sourceModule->traversePatchWithState(s, action);
        }
    } else if (current && current->isOutput()) {
        const std::vector<std::shared_ptr<HZXPortIn>> inputs = inputPorts_;  // a snapshot
        std::shared_ptr<HZXPatchTraversalState> running = s;
        for (const auto& input : inputs) {
            running->setCurrentPort(input);
            const std::uint64_t before = running->maxCableCount();
            running = traversePatchWithState(running, action);
            // Carries the cables found in one branch into the next. If an input raises the maximum
            // from 0 to 2, the current count, put back to 0 by the recursive call, becomes 2, and
            // the next input counts on from there.
            running->setCurrentCableCount(running->currentCableCount() + (running->maxCableCount() - before));
        }
        r = running;
    }
    // Puts the position back to what it was at this port, so that the action sees this port's own
    // depth and counts and the caller can go on to the next input. What else the branch gathered
    // in the state, such as the maximum, is kept.
    r->setDepth(saved->depth());
    r->setCableDepth(saved->cableDepth());
    r->setCurrentPort(saved->currentPort());
    r->setCurrentPortCount(saved->currentPortCount());
    r->setCurrentCableCount(saved->currentCableCount());
    if (action) action(r);
    return r;
}
