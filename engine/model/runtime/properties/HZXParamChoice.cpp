/*
 * Runs a parameter that holds one index into a list of labels: the model object stores the index,
 * the view options hold labels and default. A choice made on the bound button reaches setValue
 * through the "value" key; undo, reset and remote increment have their own entry points, and they
 * all end in setValueWithUndoGroupNoDispatch, which writes the model. The model observer then
 * announces the key on the main queue, so that the button follows. Only the initial default is
 * written to the model directly.
 */
#include "engine/model/runtime/properties/HZXParamChoice.h"

#include "engine/model/runtime/properties/HZXParamNotifications.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "engine/model/runtime/views/HZXControlViewLook.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/utils/QRVNColor.h"
#include "foundation/utils/QRVNDispatch.h"

#if HZX_RUNTIME_HAS_CHOICE_BUTTON
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/button/QRVNChoiceButton.h"

#include <QVBoxLayout>
#endif

#include <QtGlobal>

#include <cstdint>

namespace model_access = hzx_model_access;

HZXParamChoice::HZXParamChoice() {
    // Reading the key gives the index corrected for the button, not the raw stored one; writing it
    // takes the asynchronous path with undo.
    registerKey(
        QStringLiteral("value"), [this] { return QVariant(checkedIndexForButton()); },
        [this](const QVariant& index) { setValue(index.toInt()); });
}

void HZXParamChoice::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    // Comes first because it makes the node that the increment action and the overlay below are
    // attached to.
    HZXParam::initWithName(name, delegate);
    auto options = HZXParamChoiceViewOptions::defaultOptions();
    // A delegate that is not observable gives null here, and bindButton then has no fallback
    // target.
    options->delegate.set(dynamic_cast<WQObservable*>(delegate.get()));
    setViewOptions(std::move(options));

    if (const HZXRCLegacyNodeAdapter::Ref& node = controlNode()) {
        HZXRCLegacyNodeAdapter::Ref increment = node->addChildWithName(QStringLiteral("increment"));
        increment->setDisplayName(QStringLiteral("Increment"));
        std::weak_ptr<HZXParamChoice> weak = weakSelf<HZXParamChoice>();
        // Only the switch to on counts; otherwise a press and its release would step twice. The
        // weak reference keeps the node's action from holding the parameter.
        increment->setAction(HZXRCActionGate::actionWithBlock([weak](bool on) {
            if (!on) {
                return;
            }
            if (auto self = weak.lock()) {
                self->incrementFromRemoteControl();
            }
        }));
    }
    setOverlayView(HZXRCOverlayViews::rectangleOverlay(6.0));
    registerForReset();
}

void HZXParamChoice::registerForReset() {
    std::weak_ptr<HZXParamChoice> weak = weakSelf<HZXParamChoice>();
    runOnRenderQueueAsync([weak] {
        std::shared_ptr<HZXParamChoice> self = weak.lock();
        if (!self) {
            return;
        }
        // cleanUp may have run before this block got its turn. The flag, read under the same
        // mutex, then stops a registration that cleanUp could no longer end.
        std::lock_guard lock(self->observationMutex_);
        if (self->observationEnded_) {
            return;
        }
        self->resetObservation_ = QRVNNotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION), nullptr,
            [weak](const QRVNNotification& notification) {
                if (auto param = weak.lock()) {
                    param->resetNotificationHandler(notification);
                }
            });
    });
}

PropertyRef HZXParamChoice::createModelObject() {
    auto model = std::make_shared<HZXModelParamChoice>();
    model_access::setName(*model, name());
    if (auto owner = delegate()) {
        if (ModuleRef module = owner->modelObject()) {
            model_access::addParam(*module, model);
        }
    }
    return model;
}

// Points the view options at this parameter's own "value" key, so that bindButton binds to it
// rather than to the delegate.
void HZXParamChoice::modelObjectAttached() {
    if (std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions()) {
        options->valueObject.set(this);
        options->valueKeyPath = QStringLiteral("value");
    }
    auto model = model_access::as<HZXModelParamChoice>(modelObject());
    std::weak_ptr<HZXParamChoice> weak = weakSelf<HZXParamChoice>();
    // Replacing the observer ends the previous observation.
    modelObjectObserver_ = std::make_unique<HZXObserver>(std::shared_ptr<void>(model), [weak] {
        // The observer runs on the thread that wrote the value, while the button is updated on the
        // main queue. The index is read only when the announcement is made, so after two quick
        // writes both announcements may already give the second value.
        QRVNDispatch::dispatchAsyncToMainQueue([weak] {
            if (auto self = weak.lock()) {
                self->didChangeValueForKey(QStringLiteral("value"));
            }
        });
    });
}

// Writes without an undo step and without marking the module as changed. Without a default index
// the model keeps the value it has.
void HZXParamChoice::setDefaultValuesInModelObject() {
    std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions();
    auto model = model_access::as<HZXModelParamChoice>(modelObject());
    if (!model || !options || !options->defaultIndex) {
        return;
    }
    model_access::setValue(*model, *options->defaultIndex);
}

QWidget* HZXParamChoice::createView() {
#if HZX_RUNTIME_HAS_CHOICE_BUTTON
    std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions();
    const QStringList labels = options ? options->labels : QStringList();
    QRVNChoiceButton* button = QRVNButtonContainer::buttonWithTitles<QRVNChoiceButton>(labels);
    button->setSharedTheme(classTheme());
    bindButton(*button);
    auto* container = new QWidget();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button);
    // The overlay belongs to the container, not to the button inside it.
    setOverlayTargetView(container);
    return container;
#else
    return nullptr;
#endif
}

// With a key path the button is bound to the value object or, failing that, to the delegate.
// Without one it is only set once to the default index.
void HZXParamChoice::bindButton(QRVNChoiceButton& button) {
#if HZX_RUNTIME_HAS_CHOICE_BUTTON
    std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions();
    if (options && options->valueKeyPath) {
        WQObservable* target = options->valueObject.get();
        if (!target) {
            target = options->delegate.get();
        }
        if (!target) {
            qWarning("Value Key Path set on HZXParamChoice without a delegate or valueObject");
            return;
        }
        button.bind(QStringLiteral("selectedIndex"), target, *options->valueKeyPath);
        return;
    }
    const int index = options && options->defaultIndex ? *options->defaultIndex : 0;
    // The range test must come before the cast, as -1 would become a huge unsigned index. With
    // three labels, a default of 5 selects 0.
    button.setSelectedIndex(static_cast<std::uint64_t>(index >= 0 && index < numberOfChoices() ? index : 0));
#else
    (void)button;
#endif
}

std::shared_ptr<QRVNButtonTheme> HZXParamChoice::theme() {
#if HZX_RUNTIME_HAS_CHOICE_BUTTON
    // A copy, so that the changes below do not alter the base theme.
    std::shared_ptr<QRVNButtonTheme> theme = HZXControlViewLook::buttonBaseTheme()->copy();
    theme->font = QRVNFontExtensions::systemFontOfSize(12);
    theme->padding = QMarginsF(7, 5, 7, 5);
    theme->imageSpacing = 2;
    return theme;
#else
    return nullptr;
#endif
}

std::shared_ptr<QRVNButtonTheme> HZXParamChoice::altTheme() {
#if HZX_RUNTIME_HAS_CHOICE_BUTTON
    std::shared_ptr<QRVNButtonTheme> alt = theme();
    alt->textColor = QRVNColor::lighten(alt->textColor, 0.4);
    alt->textColorHover = QRVNColor::lighten(alt->textColorHover, 0.4);
    return alt;
#else
    return nullptr;
#endif
}

// Without a default index any value counts as the default, although defaultIndex then answers 0.
bool HZXParamChoice::isAtDefaultValue() const {
    std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions();
    if (!options || !options->defaultIndex) {
        return true;
    }
    return *options->defaultIndex == value();
}

void HZXParamChoice::cleanUp() {
    HZXParam::cleanUp();
    // Declared outside the locked block, so the observation ends when the method returns, after
    // the mutex has been released.
    QRVNNotificationObservation ended;
    {
        std::lock_guard lock(observationMutex_);
        observationEnded_ = true;
        ended = std::move(resetObservation_);
    }
#if HZX_RUNTIME_HAS_CHOICE_BUTTON
    // The button inside the container stops following this parameter; views are touched on the main queue.
    QPointer<QWidget> container = view();
    // Captures no parameter, so the block may run after this one is gone; the guarded pointer
    // turns null if the container is deleted first.
    QRVNDispatch::dispatchAsyncToMainQueue([container] {
        if (!container) {
            return;
        }
        // The button class has no meta-object of its own: find it by its C++ type.
        for (QWidget* child : container->findChildren<QWidget*>()) {
            if (auto* button = dynamic_cast<QRVNChoiceButton*>(child)) {
                button->unbindEverything();
            }
        }
    });
#endif
}

// The raw stored index, which may lie outside the labels; 0 without a model.
int HZXParamChoice::value() const {
    auto model = model_access::as<HZXModelParamChoice>(modelObject());
    return model ? model_access::value(*model) : 0;
}

int HZXParamChoice::numberOfChoices() const {
    std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions();
    return options ? static_cast<int>(options->labels.size()) : 0;
}

// Corrects only what is shown and leaves the model alone. With three labels, a stored 7 and a
// default of 1 it gives 1; with a default of 4 it gives 0.
int HZXParamChoice::checkedIndexForButton() const {
    const int count = numberOfChoices();
    const int current = value();
    if (current >= 0 && current < count) {
        return current;
    }
    const int fallback = defaultIndex();
    return fallback >= 0 && fallback < count ? fallback : 0;
}

int HZXParamChoice::defaultIndex() const {
    std::shared_ptr<HZXParamChoiceViewOptions> options = viewOptions();
    return options ? options->defaultIndex.value_or(0) : 0;
}

// The group is handed to the undo manager from inside the render queue block, after the change, so
// that it already contains the step. This happens even if the parameter has gone or the index was
// the same, and the group then gets no step here.
void HZXParamChoice::setValue(int index) {
    auto group = HZXUndoComposite::groupWithName(QStringLiteral("Edit %1").arg(displayName().value_or(QString())));
    std::weak_ptr<HZXParamChoice> weak = weakSelf<HZXParamChoice>();
    runOnRenderQueueAsync([weak, index, group] {
        if (auto self = weak.lock()) {
            self->setValueWithUndoGroupNoDispatch(index, group);
        }
        HZXPatchChangeManager::registerUndoGroupAsyncOnMainQueue(group);
    });
}

void HZXParamChoice::setValueWithUndoGroup(int index, const HZXUndoGroupRef& group) {
    // Capturing by reference is sound because the call waits for the block to finish.
    runOnRenderQueueSync([&] { setValueWithUndoGroupNoDispatch(index, group); });
}

// Must already run where model writes are allowed, since it does not change queue. An unchanged
// index returns early, with no undo step and no mark on the module; a null group makes the change
// without undo.
void HZXParamChoice::setValueWithUndoGroupNoDispatch(int index, const HZXUndoGroupRef& group) {
    auto model = model_access::as<HZXModelParamChoice>(modelObject());
    if (!model) {
        return;
    }
    const int old = model_access::value(*model);
    if (index == old) {
        return;
    }
    if (group) {
        // The old index is stored as an int, the exact type that setValueFromUndo asks for; with
        // another type the undo would do nothing.
        group->addUndoWithTarget(std::static_pointer_cast<HZXParamChoice>(shared_from_this()),
                                 &HZXParamChoice::setValueFromUndo, "setValueFromUndo:", std::any(old));
    }
    model_access::setValue(*model, index);
    markParamsChangedSinceLastFrame();
}

void HZXParamChoice::setValueFromUndo(const std::any& oldIndex) {
    const int* old = std::any_cast<int>(&oldIndex);
    if (!old) {
        return;
    }
    const int index = *old;
    // The write goes through a new group that records the value being replaced, which makes redo
    // work. After a change from 2 to 5, undo writes 2 and records 5.
    HZXPatchChangeManager::performWithCompositeUndo(
        [&](const HZXUndoGroupRef& group) { setValueWithUndoGroup(index, group); });
}

void HZXParamChoice::resetNotificationHandler(const QRVNNotification& notification) {
    if (isInternal()) {
        return;
    }
    // The group travels in the notification, so this step joins the others recorded in that same
    // group.
    setValueWithUndoGroupNoDispatch(defaultIndex(), undoGroupFromUserInfo(notification.userInfo));
}

void HZXParamChoice::incrementFromRemoteControl() {
    const int count = numberOfChoices();
    if (count <= 0) {
        // No labels: there is no next choice.
        return;
    }
    // A stored index outside the labels steps to a valid one too; the step is taken in 64 bits so that
    // the largest stored index does not overflow.
    std::int64_t next = (static_cast<std::int64_t>(value()) + 1) % count;
    // The remainder takes the sign of the stored index. With three labels, a stored -5 gives -4 %
    // 3 = -1 and then 2; a stored 2 wraps to 0.
    if (next < 0) {
        next += count;
    }
    // No group is passed, so a remote step cannot be undone.
    setValueWithUndoGroupNoDispatch(static_cast<int>(next), nullptr);
}

bool HZXParamChoice::acceptsModelObject(const PropertyRef& model) const { return hzx_model_access::as<HZXModelParamChoice>(model) != nullptr; }
