#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"

#include <algorithm>

HZXRCLegacyNodeAdapter::HZXRCLegacyNodeAdapter() = default;

HZXRCLegacyNodeAdapter::~HZXRCLegacyNodeAdapter() {
    for (const Ref& child : children_) {
        child->parent_.reset();
    }
    if (overlayView_ && !overlayView_->parent()) {
        delete overlayView_.data();
    }
}

HZXRCLegacyNodeAdapter::Ref HZXRCLegacyNodeAdapter::node() {
    return std::make_shared<HZXRCLegacyNodeAdapter>();
}

void HZXRCLegacyNodeAdapter::setName(std::optional<QString> name) {
    if (name == name_) {
        return;
    }
    name_ = std::move(name);
    updateAddress();
}

void HZXRCLegacyNodeAdapter::setParent(const Ref& parent) {
    if (parent_.lock() == parent) {
        return;
    }
    parent_ = parent;
    updateAddress();
}

void HZXRCLegacyNodeAdapter::updateAddress() {
    QStringList components;
    if (Ref parent = parent_.lock()) {
        components = parent->address_;
    }
    if (name_) {
        components.append(*name_);
    }
    address_ = components;
    for (const Ref& child : children_) {
        child->updateAddress();
    }
}

QString HZXRCLegacyNodeAdapter::addressPath() const {
    return QStringLiteral("/") + address_.join(QLatin1Char('/'));
}

void HZXRCLegacyNodeAdapter::addChild(const Ref& child) {
    if (!child) {
        return;
    }
    children_.push_back(child);
    child->setParent(shared_from_this());
}

HZXRCLegacyNodeAdapter::Ref HZXRCLegacyNodeAdapter::addChildWithName(const QString& name) {
    Ref child = node();
    child->setName(name);
    addChild(child);
    return child;
}

HZXRCLegacyNodeAdapter::Ref HZXRCLegacyNodeAdapter::childWithName(const QString& name) const {
    for (const Ref& child : children_) {
        if (child->name_ && *child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

void HZXRCLegacyNodeAdapter::removeChild(const Ref& child) {
    if (!child) {
        return;
    }
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) {
        return;
    }
    // Keeps the child alive while its address is rebuilt.
    Ref keep = child;
    children_.erase(found);
    keep->setParent(nullptr);
}

void HZXRCLegacyNodeAdapter::removeFromParent() {
    if (Ref parent = parent_.lock()) {
        parent->removeChild(shared_from_this());
    }
}

void HZXRCLegacyNodeAdapter::setAction(std::shared_ptr<HZXRCAction> action) {
    if (!action) {
        return;
    }
    action_ = std::move(action);
}

void HZXRCLegacyNodeAdapter::deliverMessage(HZXRCMessage message) const {
    if (action_) {
        action_->handleMessage(message);
    }
}

void HZXRCLegacyNodeAdapter::setOverlayView(QWidget* view) {
    if (overlayView_ == view) {
        return;
    }
    if (overlayView_ && !overlayView_->parent()) {
        delete overlayView_.data();
    }
    overlayView_ = view;
}
