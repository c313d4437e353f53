/*
 * Gives a parameter its place in the remote-control tree and keeps its node in step with it. The
 * node is made at initialisation and can later be replaced or removed, so the methods that pass
 * something on to it first test that it is there.
 */
#include "engine/model/runtime/properties/HZXParam.h"

void HZXParam::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    HZXProperty::initWithName(name, delegate);
    HZXRCLegacyNodeAdapter::Ref node = HZXRCLegacyNodeAdapter::node();
    node->setName(name);
    node->setDisplayName(displayName());
    setControlNode(std::move(node));
}

void HZXParam::cleanUp() {
    HZXProperty::cleanUp();
    setModelObject(nullptr);
}

void HZXParam::setDisplayName(const QString& displayName) {
    HZXProperty::setDisplayName(displayName);
    if (controlNode_) {
        controlNode_->setDisplayName(displayName);
    }
}

void HZXParam::markParamsChangedSinceLastFrame() {
    if (auto delegate = delegateAs<HZXParamDelegate>()) {
        delegate->setParamsChangedSinceLastFrame(true);
    }
}

// The old node leaves its parent before the new one is hung, so the two are not siblings for a
// moment. With no delegate, or no module node yet, the new node is kept but stays unattached.
void HZXParam::setControlNode(HZXRCLegacyNodeAdapter::Ref node) {
    if (controlNode_) {
        controlNode_->removeFromParent();
    }
    controlNode_ = std::move(node);
    if (!controlNode_) {
        return;
    }
    if (auto delegate = delegateAs<HZXParamDelegate>()) {
        if (HZXRCLegacyNodeAdapter::Ref moduleNode = delegate->controlNode()) {
            moduleNode->addChild(controlNode_);
        }
    }
}

void HZXParam::setOverlayView(QWidget* view) {
    if (controlNode_) {
        controlNode_->setOverlayView(view);
    } else {
        // Without a node nobody owns the overlay.
        delete view;
    }
}

void HZXParam::setOverlayTargetView(QWidget* view) {
    if (controlNode_) {
        controlNode_->setTargetView(view);
    }
}
