/*
 * Drags, resets and remote control never write the value here: they send event records to the
 * core, and the value the core then presents reaches the knob through presentSetValueFromCore.
 * Random variation, the reset notification and undo take another path,
 * setValueWithUndoGroupNoDispatch, which writes the core directly, records the old value and
 * presents the new one itself. copyInfoToCore fills the core from the model and the view options,
 * and copyInfoFromCore brings the value back into the model. Blocks left for another queue hold
 * weak references, so they do nothing once the parameter is gone. The snapshot class extends the
 * defaults and both copies with four more values.
 */
#include "engine/model/runtime/properties/HZXParamScalar.h"

#include "engine/core/hzx_core.h"
#include "engine/model/runtime/properties/HZXParamNotifications.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/utils/QRVNNumeric.h"

#include <cmath>

namespace model_access = hzx_model_access;

namespace {
std::uint8_t commandFlag(bool held) {
    return held ? 1 : 0;
}

// A new model parameter named after `param`, added to its module's model when the module has one.
template <typename Model>
PropertyRef createParamModelInOwner(const HZXProperty& param) {
    // The model is returned even when there is no delegate or no module; it is then in no module's
    // model and the caller holds the only reference.
    auto model = std::make_shared<Model>();
    model_access::setName(*model, param.name());
    if (auto owner = param.delegate()) {
        if (ModuleRef module = owner->modelObject()) {
            model_access::addParam(*module, model);
        }
    }
    return model;
}
}  // namespace

void HZXParamScalar::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    HZXParam::initWithName(name, delegate);
    setViewOptions(HZXControlKnobViewOptions::defaultOptions());
    setEnabled(true);
    setupRemoteControl();
    registerForNotifications();
}

void HZXParamScalar::registerForNotifications() {
    std::weak_ptr<HZXParamScalar> weak = weakSelf<HZXParamScalar>();
    runOnRenderQueueAsync([weak] {
        std::shared_ptr<HZXParamScalar> self = weak.lock();
        if (!self) {
            return;
        }
        // The flag and the list share this mutex, so there are two outcomes only: cleanUp came
        // first and nothing is registered, or both observations are in the list and cleanUp ends
        // them.
        std::lock_guard lock(self->observationsMutex_);
        if (self->observationsEnded_) {
            // Cleaned up before the render queue got here: nothing to register any more.
            return;
        }
        QRVNNotificationCenter& center = QRVNNotificationCenter::defaultCenter();
        self->observations_.push_back(center.addObserver(
            QString::fromLatin1(HZX_PATCH_MUTATE_NOTIFICATION), nullptr, [weak](const QRVNNotification& notification) {
                if (auto param = weak.lock()) {
                    param->mutateNotificationHandler(notification);
                }
            }));
        self->observations_.push_back(center.addObserver(
            QString::fromLatin1(HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION), nullptr,
            [weak](const QRVNNotification& notification) {
                if (auto param = weak.lock()) {
                    param->resetNotificationHandler(notification);
                }
            }));
    });
}

void HZXParamScalar::setupRemoteControl() {
    const HZXRCLegacyNodeAdapter::Ref& node = controlNode();
    if (!node) {
        return;
    }
    std::weak_ptr<HZXParamScalar> weak = weakSelf<HZXParamScalar>();
    HZXRCLegacyNodeAdapter::Ref set = node->addChildWithName(QStringLiteral("set"));
    set->setDisplayName(QStringLiteral("Set"));
    set->setAction(HZXRCActionNumber::actionWithBlock([weak](double x) {
        std::shared_ptr<HZXParamScalar> self = weak.lock();
        if (!self) {
            return;
        }
        // The range as it is at this moment.
        std::shared_ptr<HZXControlKnobViewOptions> options = self->viewOptions();
        if (!options) {
            return;
        }
        // x is the position between the two bounds: with a range of 20 to 120, an x of 0.25 sends
        // 45.
        self->setValueFromRemoteControl(lerp(options->minValueAsNumber(), options->maxValueAsNumber(), x));
    }));
    HZXRCLegacyNodeAdapter::Ref reset = node->addChildWithName(QStringLiteral("reset"));
    reset->setDisplayName(QStringLiteral("Reset"));
    reset->setAction(HZXRCActionGate::actionWithBlock([weak](bool on) {
        // Only the gate's opening resets; its closing is ignored, so one press gives one reset.
        if (!on) {
            return;
        }
        if (std::shared_ptr<HZXParamScalar> self = weak.lock()) {
            self->resetValueFromRemoteControl();
        }
    }));
    setOverlayView(HZXRCOverlayViews::circleOverlay(50.0, QPointF(0.0, 8.0)));
}

PropertyRef HZXParamScalar::createModelObject() {
    return createParamModelInOwner<HZXModelParamScalar>(*this);
}

void HZXParamScalar::setDefaultValuesInModelObject() {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    auto model = model_access::as<HZXModelParamScalar>(modelObject());
    // Without a default the model keeps the value it already has.
    if (!model || !options || !options->defaultValue) {
        return;
    }
    model_access::setValue(*model, *options->defaultValue);
}

void HZXParamScalar::copyInfoToCore() {
    HZXParam::copyInfoToCore();
    const std::shared_ptr<HZXCore>& bridge = core();
    if (!bridge) {
        return;
    }
    const std::uint16_t id = entityId();
    bridge->registerPresenter(std::static_pointer_cast<HZXParamScalar>(shared_from_this()), id);
    if (auto model = model_access::as<HZXModelParamScalar>(modelObject())) {
        bridge->setParamNumberValue(id, model_access::value(*model));
    }
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    if (options && options->defaultValue) {
        bridge->setParamNumberDefaultValue(id, *options->defaultValue);
    }
    // Without view options the core gets the empty range 0.0 to 0.0.
    bridge->setParamNumberMinAndMaxValue(id, options ? options->minValueAsNumber() : 0.0,
                                         options ? options->maxValueAsNumber() : 0.0);
    // The same sum that shouldBeSelectedForGeneration draws against, so a change to 0.3 belongs in
    // both places. With a modifier of 0.2 the core is given 0.5. For an internal parameter no
    // probability is set here, just as the mutation handler skips it.
    if (!isInternal()) {
        bridge->setParamNumberMutationProbability(id, selectionChanceModifier() + 0.3);
    }
}

void HZXParamScalar::copyInfoFromCore() {
    HZXParam::copyInfoFromCore();
    auto model = model_access::as<HZXModelParamScalar>(modelObject());
    // Without a core the model keeps its stored value instead of being overwritten with a 0.0 that
    // nobody set.
    if (!model || !core()) {
        return;
    }
    model_access::setValue(*model, core()->getParamNumberValue(entityId()));
}

QWidget* HZXParamScalar::createView() {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    if (!options) {
        return nullptr;
    }
    // The label must be in the options before the knob view is built from them.
    options->setLabel(displayName().value_or(QString()));
    HZXControlKnobView* knobView = HZXControlKnobView::controlWithViewOptions(*options);
    presenter_ = knobView;
    if (knobView) {
        // The first value comes from the model, so making the view neither waits for the render
        // queue nor needs the core to know the parameter. Later values arrive through presenter_,
        // which is why it is set first.
        knobView->valueUpdated(getValueImmediatelyDuringSetup(), *this);
    }
    setOverlayTargetView(knobView);
    return knobView;
}

bool HZXParamScalar::isAtDefaultValue() const {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    // With no default there is nothing to differ from, so the parameter counts as unchanged.
    if (!options || !options->defaultValue) {
        return true;
    }
    // An exact comparison without tolerance. The read can block the calling thread until the
    // render queue has run it.
    return readCoreValue() == *options->defaultValue;
}

void HZXParamScalar::cleanUp() {
    // The core's parameter is deleted before the base class cleans up, while the id is still known
    // to be held.
    if (holdsEntityId() && core()) {
        core()->deleteParamNumber(entityId());
    }
    HZXParam::cleanUp();
    // Declared outside the block so that it outlives the lock. Registration calls the notification
    // centre while holding observationsMutex_; ending the observations without that mutex keeps
    // the two from waiting on each other.
    std::vector<QRVNNotificationObservation> ended;
    {
        std::lock_guard lock(observationsMutex_);
        observationsEnded_ = true;
        ended.swap(observations_);
    }
    // The observations end here, outside the lock.
}

void HZXParamScalar::handleDragEventFromUI(HZXParamScalarDragEvent event) {
    if (!core()) {
        return;
    }
    HZXUIEvent record{};
    // Phase 0 starts a drag, 1 moves it and 2 ends it. Any other phase returns before sendUIEvent,
    // so an empty record never reaches the core. Only a move carries the value, passed on as it
    // came, without clamping.
    switch (event.phase) {
    case 0:
        hzx_core_ui_event_drag_started(&record, entityId(), commandFlag(event.commandKeyHeld));
        break;
    case 1:
        hzx_core_ui_event_drag_moved_number(&record, entityId(), event.commandKeyHeld, event.value);
        break;
    case 2:
        hzx_core_ui_event_drag_ended(&record, entityId(), commandFlag(event.commandKeyHeld));
        break;
    default:
        return;
    }
    core()->sendUIEvent(record);
}

void HZXParamScalar::resetValueFromUI(HZXParamScalarResetCommand command) {
    if (!core()) {
        return;
    }
    HZXUIEvent record{};
    core()->sendUIEvent(*hzx_core_ui_event_reset(&record, entityId(), commandFlag(command.commandKeyHeld)));
}

void HZXParamScalar::setValueFromRemoteControl(double value) {
    if (!core()) {
        return;
    }
    HZXRCEvent record{};
    core()->sendRCEvent(*hzx_core_rc_event_set(&record, entityId(), value));
    std::weak_ptr<HZXParamScalar> weak = weakSelf<HZXParamScalar>();
    // The label belongs to the view, so it is shown from the main queue, after the event has been
    // sent. If the view is not a knob view by then, or there is none, the block does nothing.
    QRVNDispatch::dispatchAsyncToMainQueue([weak] {
        std::shared_ptr<HZXParamScalar> self = weak.lock();
        if (!self) {
            return;
        }
        if (auto* knobView = dynamic_cast<HZXControlKnobView*>(self->view())) {
            knobView->showValueLabelWithAutohide();
        }
    });
}

void HZXParamScalar::resetValueFromRemoteControl() {
    if (!core()) {
        return;
    }
    HZXRCEvent record{};
    // The event carries no value: the default it refers to was given to the core by
    // copyInfoToCore.
    core()->sendRCEvent(*hzx_core_rc_event_reset(&record, entityId()));
    std::weak_ptr<HZXParamScalar> weak = weakSelf<HZXParamScalar>();
    QRVNDispatch::dispatchAsyncToMainQueue([weak] {
        std::shared_ptr<HZXParamScalar> self = weak.lock();
        if (!self) {
            return;
        }
        if (auto* knobView = dynamic_cast<HZXControlKnobView*>(self->view())) {
            knobView->showValueLabelWithAutohide();
        }
    });
}

void HZXParamScalar::presentSetValueFromCore(double value) {
    std::weak_ptr<HZXParamScalar> weak = weakSelf<HZXParamScalar>();
    // The value is copied into the block, so the view shows the number that was presented even if
    // the core has moved on. The presenter is looked up only when the block runs, because the view
    // may have been replaced or destroyed in between.
    QRVNDispatch::dispatchAsyncToMainQueue([weak, value] {
        std::shared_ptr<HZXParamScalar> self = weak.lock();
        if (!self) {
            return;
        }
        if (auto* presenter = dynamic_cast<HZXParamScalarPresenter*>(self->presenter())) {
            presenter->valueUpdated(value, *self);
        }
    });
    // Runs at once on the calling thread and does not wait for the view's update.
    markParamsChangedSinceLastFrame();
}

double HZXParamScalar::getValueFromRenderThread() const {
    return core() ? core()->getParamNumberValue(entityId()) : 0.0;
}

double HZXParamScalar::getClampedValueFromRenderThread() const {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    // Without options both bounds are 0.0, so a core value of 5 reads as 0.0. With a range of 0 to
    // 1, a core value of 1.2 reads as 1.0.
    const double lo = options ? options->minValueAsNumber() : 0.0;
    const double hi = options ? options->maxValueAsNumber() : 0.0;
    return clamp(getValueFromRenderThread(), lo, hi);
}

double HZXParamScalar::readCoreValue() const {
    double value = 0.0;
    // The block may refer to the local variable only because the call returns after the block has
    // run; an asynchronous call here would write to a dead variable.
    runOnRenderQueueSync([&] { value = getValueFromRenderThread(); });
    return value;
}

double HZXParamScalar::getValueImmediatelyDuringSetup() const {
    auto model = model_access::as<HZXModelParamScalar>(modelObject());
    return model ? model_access::value(*model) : 0.0;
}

void HZXParamScalar::setValueImmediatelyDuringCreateInitPatch(double value) {
    // Unlike setValueWithUndoGroupNoDispatch, this does not compare with the old value: the module
    // is marked changed even when the number is the same.
    runOnRenderQueueSync([&] {
        if (core()) {
            core()->setParamNumberValue(entityId(), value);
        }
        markParamsChangedSinceLastFrame();
    });
    // The view is updated directly and not through the main queue, so the caller has to be on the
    // main thread.
    if (auto* presenter = dynamic_cast<HZXParamScalarPresenter*>(presenter_.data())) {
        presenter->valueUpdated(value, *this);
    }
}

void HZXParamScalar::saveInternalParamValue(double value) {
    // Only the model changes. If the core is present, the next copyInfoFromCore replaces this
    // value with the core's.
    if (auto model = model_access::as<HZXModelParamScalar>(modelObject())) {
        model_access::setValue(*model, value);
    }
}

double HZXParamScalar::defaultValue() const {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    return options ? options->defaultValue.value_or(0.0) : 0.0;
}

void HZXParamScalar::setDefaultValue(double value) {
    if (std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions()) {
        // Changes the view options only; the core learns of a new default when copyInfoToCore
        // runs.
        options->setDefaultValue(value);
    }
}

void HZXParamScalar::setEnabled(bool enabled) {
    // enabled_ starts as false, so the first setEnabled(true), made in initWithName, passes this
    // test.
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (auto* knobView = dynamic_cast<HZXControlKnobView*>(view())) {
        // Only the knob inside the view is switched, not the whole view. Without a view the flag
        // alone changes.
        if (QWidget* knob = knobView->knob()) {
            knob->setEnabled(enabled);
        }
    }
}

void HZXParamScalar::mutateNotificationHandler(const QRVNNotification& notification) {
    // The random draw comes last, so it is made only for parameters that are visible to variation,
    // in use and in a connected module. A parameter without a delegate fails the second test.
    if (isInternal() || !isInUse() || !moduleIsConnected() || !shouldBeSelectedForGeneration()) {
        return;
    }
    const double next = randomValueNear(getValueFromRenderThread(), 0.4);
    setValueWithUndoGroupNoDispatch(next, undoGroupFromUserInfo(notification.userInfo));
}

void HZXParamScalar::resetNotificationHandler(const QRVNNotification& notification) {
    // Internal parameters hold module state rather than a user's setting and keep it. Unlike
    // variation, the reset also reaches parameters that are unused or whose module is not
    // connected.
    if (isInternal()) {
        return;
    }
    setValueWithUndoGroupNoDispatch(defaultValue(), undoGroupFromUserInfo(notification.userInfo));
}

bool HZXParamScalar::isInUse() const {
    std::shared_ptr<HZXPropertyDelegate> owner = delegate();
    // Without a delegate the answer is no, which keeps the parameter out of random variation.
    return owner && owner->isUsingProperty(*this);
}

bool HZXParamScalar::moduleIsConnected() const {
    std::shared_ptr<HZXPropertyDelegate> owner = delegate();
    return owner && owner->hasConnectedOrNormalledOutputPorts();
}

double HZXParamScalar::selectionChanceModifier() const {
    std::shared_ptr<HZXPropertyDelegate> owner = delegate();
    if (!owner) {
        return 0.0;
    }
    return owner->extraLikelihoodToGenerateVariationsForProperty(*this).value_or(0.0);
}

bool HZXParamScalar::shouldBeSelectedForGeneration() const {
    // A modifier of 0.0 passes when the draw is below 0.3, a modifier of 0.5 when it is below 0.8.
    // At -0.3 or less the parameter is never chosen.
    return selectionChanceModifier() + 0.3 > randomNumberInRange(0.0, 1.0);
}

double HZXParamScalar::randomValueNear(double value, double range) const {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    const double min = options ? options->minValueAsNumber() : 0.0;
    const double max = options ? options->maxValueAsNumber() : 0.0;
    // Half of the point that lies the fraction `range` of the way from min to max.
    const double half = 0.5 * scaleValueFromRangeToRange(range, 0.0, 1.0, min, max);
    // The window reaches `half` to each side of the value. With bounds 0 and 10 and a range of
    // 0.4, half is 2, so a value of 5 draws from 3 to 7.
    double hi = value + half;
    double lo = value - half;
    if (hi > max) {
        // A window that passes a bound is shifted back inside, not cut, so it keeps its width.
        // With the same bounds, 9 gives 7 to 11 and becomes 6 to 10; 1 gives -1 to 3 and becomes 0
        // to 4. The inner max and min matter only when the window is wider than the whole range.
        lo = std::max(min, lo - (hi - max));
        hi = max;
    } else if (min > lo) {
        hi = std::min(hi + (min - lo), max);
        lo = min;
    }
    return randomNumberInRange(lo, hi);
}

void HZXParamScalar::setValueWithUndoGroupNoDispatch(double value, const HZXUndoGroupRef& group) {
    const std::shared_ptr<HZXCore>& bridge = core();
    if (!bridge) {
        return;
    }
    const double old = bridge->getParamNumberValue(entityId());
    // NaN on either side counts as a change, so the write goes ahead. Equal numbers, 0.0 and -0.0
    // among them, stop here: no undo step is added and the module is not marked changed.
    const bool differs = std::isnan(value) || std::isnan(old) || value != old;
    if (!differs) {
        return;
    }
    if (group) {
        // The old value was read before the write below. It is boxed as a double because
        // setValueFromUndo accepts exactly that type.
        group->addUndoWithTarget(std::static_pointer_cast<HZXParamScalar>(shared_from_this()),
                                 &HZXParamScalar::setValueFromUndo, "setValueFromUndo:", std::any(old));
    }
    bridge->setParamNumberValue(entityId(), value);
    // This write does not come from a core event, so the method itself sees to the view's update
    // and the module's change mark.
    presentSetValueFromCore(value);
}

void HZXParamScalar::setValueFromUndo(const std::any& oldValue) {
    // The pointer form gives null for any other boxed type, an int for example, and the undo step
    // is then ignored instead of throwing.
    const double* old = std::any_cast<double>(&oldValue);
    if (!old) {
        return;
    }
    const double value = *old;
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) {
        // Going through the same setter records the opposite step, which makes redo work: after a
        // change from 0.2 to 0.7, undo writes 0.2 and puts 0.7 into the new group. The call is
        // synchronous so that this step is in the group before the composite block ends.
        runOnRenderQueueSync([&] { setValueWithUndoGroupNoDispatch(value, group); });
    });
}

PropertyRef HZXParamScalarSnapshots::createModelObject() {
    return createParamModelInOwner<HZXModelParamScalarSnapshots>(*this);
}

void HZXParamScalarSnapshots::setDefaultValuesInModelObject() {
    std::shared_ptr<HZXControlKnobViewOptions> options = viewOptions();
    auto model = model_access::as<HZXModelParamScalarSnapshots>(modelObject());
    if (!model || !options || !options->defaultValue) {
        return;
    }
    const double value = *options->defaultValue;
    model_access::setValue(*model, value);
    // The current value and all four slots start out equal, so no slot is left without a defined
    // value.
    for (int slot = 0; slot < 4; ++slot) {
        model_access::setSnapshotValue(*model, slot, value);
    }
}

void HZXParamScalarSnapshots::copyInfoToCore() {
    // The base class registers the presenter and sets value, default and range under the same id;
    // the snapshot values are added to that.
    HZXParamScalar::copyInfoToCore();
    auto model = model_access::as<HZXModelParamScalarSnapshots>(modelObject());
    if (!model || !core()) {
        return;
    }
    core()->setParamNumberSnapshotValues(entityId(), model_access::snapshotValue(*model, 0), model_access::snapshotValue(*model, 1),
                                         model_access::snapshotValue(*model, 2), model_access::snapshotValue(*model, 3));
}

void HZXParamScalarSnapshots::copyInfoFromCore() {
    HZXParamScalar::copyInfoFromCore();
    auto model = model_access::as<HZXModelParamScalarSnapshots>(modelObject());
    if (!model || !core()) {
        return;
    }
    for (std::uint8_t slot = 0; slot < 4; ++slot) {
        // Slots 0 to 3 match the argument order in copyInfoToCore; both methods must keep the same
        // order or values would change places over a save and load.
        model_access::setSnapshotValue(*model, slot, core()->getParamNumberSnapshotValue(entityId(), slot));
    }
}

QWidget* HZXParamScalarSnapshots::createView() {
    QWidget* made = HZXParamScalar::createView();
    // If the base class made no view, the cast gives null and null is returned. Otherwise the knob
    // gets its target here, which needs this object to be owned by a shared pointer.
    if (auto* knobView = dynamic_cast<HZXControlKnobView*>(made)) {
        knobView->setParam(std::static_pointer_cast<HZXParamScalar>(shared_from_this()));
    }
    return made;
}

// The same cast as in the default and copy methods, so a model accepted here is one they will not
// skip.
bool HZXParamScalar::acceptsModelObject(const PropertyRef& model) const { return hzx_model_access::as<HZXModelParamScalar>(model) != nullptr; }

// A model that fails this cast would make the methods above leave out its snapshot values.
bool HZXParamScalarSnapshots::acceptsModelObject(const PropertyRef& model) const { return hzx_model_access::as<HZXModelParamScalarSnapshots>(model) != nullptr; }
