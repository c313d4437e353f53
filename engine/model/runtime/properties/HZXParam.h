#pragma once
// Base of every parameter controller: a property with a node in the remote-control tree (named after the
// parameter, hung under its module's node), an internal flag, and the marking of its module as changed.
// Main thread, except markParamsChangedSinceLastFrame (also the render queue).

#include "engine/model/runtime/properties/HZXProperty.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"

#include <atomic>

class HZXParam : public HZXProperty {
public:
    // paramWithName:andDelegate:
    template <class T>
    static std::shared_ptr<T> paramWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
        return HZXProperty::make<T>(name, delegate);
    }

    // The base initialisation, then a new remote-control node named after the parameter.
    void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) override;
    // The base clean-up (id released), then setModelObject with none. The node stays: the patch removes
    // its whole subtree.
    void cleanUp() override;
    // Sets the display name and gives it to the node too.
    void setDisplayName(const QString& displayName) override;

    // True in the base; the kinds compare their value with their default.
    virtual bool isAtDefaultValue() const { return true; }
    // Tells the module to run its static hook in the next pull.
    void markParamsChangedSinceLastFrame();

    // Detaches the current node from its parent, keeps the new one and hangs it under the module's node.
    void setControlNode(HZXRCLegacyNodeAdapter::Ref node);
    // The parameter is then not remote-controllable; harmless twice.
    void removeControlNode() { setControlNode(nullptr); }
    const HZXRCLegacyNodeAdapter::Ref& controlNode() const { return controlNode_; }
    // The overlay drawn over the control in remote-control mode (owned by the node).
    void setOverlayView(QWidget* view);
    // The control view the overlay belongs to.
    void setOverlayTargetView(QWidget* view);

    // An internal parameter holds module state: randomise and reset pass it by and it gets no mutation
    // probability in the core.
    bool isInternal() const { return isInternal_.load(); }
    void setIsInternal(bool internal) { isInternal_.store(internal); }

protected:
    // A weak self of the concrete kind, for callbacks that must not keep the parameter alive.
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::atomic<bool> isInternal_{false};
    HZXRCLegacyNodeAdapter::Ref controlNode_;
};
