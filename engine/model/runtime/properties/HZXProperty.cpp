/*
 * Holds the state that the property kinds share and calls their hooks in a fixed order.
 * initWithName comes first, as it supplies the core that copyInfoToCore needs; without a core,
 * registration does nothing. The mutex covers the two names alone, so the other fields rely on
 * callers keeping to the right thread.
 */
#include "engine/model/runtime/properties/HZXProperty.h"

HZXProperty::HZXProperty() = default;

HZXProperty::~HZXProperty() = default;

void HZXProperty::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    setName(name);
    delegate_ = delegate;
    core_ = delegate ? delegate->core() : nullptr;
}

void HZXProperty::copyInfoToCore() {
    if (!core_) {
        return;
    }
    if (holdsEntityId_) {
        core_->releaseEntityId(entityId_);
    }
    entityId_ = core_->createEntityId();
    holdsEntityId_ = true;
}

void HZXProperty::copyInfoFromCore() {}

void HZXProperty::cleanUp() {
    if (!holdsEntityId_) {
        return;
    }
    // Cleared before the release and even without a core, so a repeated call stops at the check
    // above.
    holdsEntityId_ = false;
    if (core_) {
        core_->releaseEntityId(entityId_);
    }
}

void HZXProperty::setModelObject(PropertyRef modelObject) {
    modelObject_ = std::move(modelObject);
    modelObjectAttached();
}

void HZXProperty::attachNewModelObject() {
    PropertyRef created = createModelObject();
    if (!created) {
        return;
    }
    // Attached before the defaults are set, so that the hook finds the new object through
    // modelObject().
    attachModelObject(std::move(created));
    setDefaultValuesInModelObject();
}

QWidget* HZXProperty::defaultView() {
    // view_ is a QPointer and turns null when Qt deletes the widget, which leads to a new
    // createView.
    if (view_) {
        return view_.data();
    }
    QWidget* made = createView();
    view_ = made;
    return made;
}

QString HZXProperty::name() const {
    std::lock_guard lock(namesMutex_);
    return name_;
}

void HZXProperty::setName(const QString& name) {
    std::lock_guard lock(namesMutex_);
    name_ = name;
}

std::optional<QString> HZXProperty::displayName() const {
    std::lock_guard lock(namesMutex_);
    return displayName_;
}

void HZXProperty::setDisplayName(const QString& displayName) {
    std::lock_guard lock(namesMutex_);
    displayName_ = displayName;
}

void HZXProperty::runOnRenderQueueSync(const QRVNTask& task) const {
    std::shared_ptr<HZXPropertyDelegate> owner = delegate_.lock();
    std::shared_ptr<QRVNDispatch> queue = owner ? owner->renderQueue() : nullptr;
    // Waiting on the render queue from the render queue itself would never end, so the task runs
    // in place.
    if (!queue || queue->queue()->isCurrent()) {
        task();
        return;
    }
    queue->dispatchSyncToQueue(task);
}

void HZXProperty::runOnRenderQueueAsync(QRVNTask task) const {
    std::shared_ptr<HZXPropertyDelegate> owner = delegate_.lock();
    std::shared_ptr<QRVNDispatch> queue = owner ? owner->renderQueue() : nullptr;
    // Without a queue the task has finished by the time this returns, so a caller must not hold a
    // lock that the task takes.
    if (!queue) {
        task();
        return;
    }
    queue->dispatchAsyncToQueue(std::move(task));
}
