#pragma once
// A node of the remote-control tree: the rack's unnamed root, the patch's "synth", one node per module,
// one per parameter, and the action leaves ("set", "reset", "increment", ...). A node's address is the
// names of its ancestors followed by its own ("/synth/oscillatorA/shape/set"); it is rebuilt for the whole
// subtree whenever a name or a parent changes. Nodes own their children and their overlay view; the parent
// and the target view are weak. A node owns an engine node target from its first action on; once per frame
// the renderer's remote-control step drains the tree into the actions. Built, changed and walked on the main
// thread while the renderer is stopped; drained on the render queue.

#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/rc/HZXRCNodeTargetWrapper.h"
#include "engine/model/runtime/rc/QRVNControlAddress.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class HZXRCLegacyNodeAdapter : public std::enable_shared_from_this<HZXRCLegacyNodeAdapter> {
public:
    using Ref = std::shared_ptr<HZXRCLegacyNodeAdapter>;

    HZXRCLegacyNodeAdapter();
    ~HZXRCLegacyNodeAdapter();
    // A node with no name, display name, children, parent or action.
    static Ref node();

    const std::optional<QString>& name() const { return name_; }
    void setName(std::optional<QString> name);
    const std::optional<QString>& displayName() const { return displayName_; }
    void setDisplayName(std::optional<QString> displayName) { displayName_ = std::move(displayName); }

    // Sets this node as the child's parent and appends it; none is ignored.
    void addChild(const Ref& child);
    Ref addChildWithName(const QString& name);
    // The first child with that name, or none.
    Ref childWithName(const QString& name) const;
    // Clears the child's parent and removes it; none or a stranger is ignored.
    void removeChild(const Ref& child);
    // Asks the parent to remove this node; nothing without one.
    void removeFromParent();
    const std::vector<Ref>& children() const { return children_; }
    Ref parent() const { return parent_.lock(); }

    // Keeps the action; none is ignored (the old one stays). The first action makes the node target.
    void setAction(std::shared_ptr<HZXRCAction> action);
    const std::shared_ptr<HZXRCAction>& action() const { return action_; }
    // Delivers one message to the action. Render queue.
    void deliverMessage(HZXRCMessage message) const;
    // The node target, none before the first action.
    const HZXRCNodeTargetWrapper* nodeTarget() const { return nodeTarget_.get(); }

    // This node (when it has an action) and its descendants with actions, depth first in child order,
    // then sorted by display priority, highest first; equal priorities keep that order.
    std::vector<Ref> gatherChildrenWithActionsSorted() const;
    // Drains this node's target into its action (at most 300 messages), then every child's, recursively.
    // Returns how many messages were delivered. Render queue; allocates nothing.
    std::size_t checkRecursivelyForMessages();

    // The overlay drawn over the control in remote-control mode; owned (deleted with the node, later on the
    // GUI thread while a view hierarchy holds it).
    void setOverlayView(QWidget* view);
    QWidget* overlayView() const { return overlayView_.data(); }
    // The control view the overlay belongs to; weak.
    void setTargetView(QWidget* view) { targetView_ = view; }
    QWidget* targetView() const { return targetView_.data(); }

    std::uint64_t displayPriority() const { return displayPriority_; }
    void setDisplayPriority(std::uint64_t priority) { displayPriority_ = priority; }

    // The path components and the path ("/" for none).
    const QRVNControlAddress::Ref& address() const { return address_; }
    const QStringList& addressComponents() const { return address_->components(); }
    QString addressPath() const { return address_->path(); }

    // For debugging output: "<QRVNRCNodeAdapter: display name, else name, else Unnamed>".
    QString description() const;

private:
    void setParent(const Ref& parent);
    void updateAddress();

    std::unique_ptr<HZXRCNodeTargetWrapper> nodeTarget_;
    std::optional<QString> name_;
    std::optional<QString> displayName_;
    std::shared_ptr<HZXRCAction> action_;
    QRVNControlAddress::Ref address_;
    std::uint64_t displayPriority_ = 0;
    std::vector<Ref> children_;
    QPointer<QWidget> overlayView_;
    QPointer<QWidget> targetView_;
    std::weak_ptr<HZXRCLegacyNodeAdapter> parent_;
};

// The path components of a node: its ancestors' names followed by its own; none for no node.
QStringList QRVNRCNodePathComponents(const HZXRCLegacyNodeAdapter* node);
// Appends the node when it has an action, then gathers each child in order (pre-order, depth first).
void QRVNRCGatherNodesWithActionsInternal(const HZXRCLegacyNodeAdapter::Ref& node, std::vector<HZXRCLegacyNodeAdapter::Ref>& nodes);
