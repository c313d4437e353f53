/*
 * Maintains a tree of named nodes, derives their addresses from it and passes waiting remote
 * messages to their actions. A link has two ends, the parent's strong list and the child's weak
 * pointer, which addChild and removeChild change together. A new name or parent ends in
 * updateAddress, which works downwards from the changed node. The message drain and the gathering
 * of action nodes walk the same child lists, so the tree must stay unchanged while either runs.
 */
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"

#include <algorithm>

// address_ is never null, even before a name is set, so updateAddress can read a parent's address
// without a check.
HZXRCLegacyNodeAdapter::HZXRCLegacyNodeAdapter() : address_(QRVNControlAddress::addressWithComponents({})) {}

HZXRCLegacyNodeAdapter::~HZXRCLegacyNodeAdapter() {
    for (const Ref& child : children_) {
        // A child held elsewhere can outlive this node. It loses its parent link here but keeps
        // its last address until it is renamed or given a new parent.
        child->parent_.reset();
    }
    // Without a Qt parent nobody else would delete the overlay. If its host has already deleted
    // it, the QPointer is null and both branches are skipped.
    if (overlayView_ && !overlayView_->parent()) {
        delete overlayView_.data();
    } else if (overlayView_) {
        // Shown over its host: it goes from there on the GUI thread, unless the host takes it first. Left to
        // the host it would be given back to nobody when the overlays are hidden.
        overlayView_->deleteLater();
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

// Follows the parent links up to the root instead of reading the cached address_. Names are
// appended as the recursion returns, so the root's comes first, and an unnamed node adds nothing.
QStringList QRVNRCNodePathComponents(const HZXRCLegacyNodeAdapter* node) {
    if (!node) {
        return {};
    }
    const HZXRCLegacyNodeAdapter::Ref parent = node->parent();
    QStringList components = QRVNRCNodePathComponents(parent.get());
    if (node->name()) {
        components.append(*node->name());
    }
    return components;
}

void HZXRCLegacyNodeAdapter::updateAddress() {
    // The parent's address is already up to date (a change rebuilds from the changed node down).
    QStringList components;
    if (Ref parent = parent_.lock()) {
        components = parent->address_->components();
    }
    if (name_) {
        components.append(*name_);
    }
    // Must be set before the loop, since each child builds on its parent's address_. Renaming "a"
    // to "b" above a child "set" gives ["b"] here, then ["b", "set"] in the child.
    address_ = QRVNControlAddress::addressWithComponents(std::move(components));
    for (const Ref& child : children_) {
        child->updateAddress();
    }
}

QString HZXRCLegacyNodeAdapter::description() const {
    const QString shown = displayName_ ? *displayName_ : name_ ? *name_ : QStringLiteral("Unnamed");
    return QStringLiteral("<QRVNRCNodeAdapter: %1>").arg(shown);
}

// Does not look for an earlier link: a child that hangs under another node has to leave it with
// removeFromParent first, or both lists will hold it. This node must itself be owned by a
// shared_ptr, as node() provides, because shared_from_this throws otherwise.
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
    // A later action reuses the existing target, so a pointer obtained from nodeTarget() stays
    // valid across the change.
    if (!nodeTarget_) {
        nodeTarget_ = std::make_unique<HZXRCNodeTargetWrapper>();
    }
    nodeTarget_->setAction(action_);
}

void QRVNRCGatherNodesWithActionsInternal(const HZXRCLegacyNodeAdapter::Ref& node, std::vector<HZXRCLegacyNodeAdapter::Ref>& nodes) {
    if (!node) {
        return;
    }
    if (node->action()) {
        nodes.push_back(node);
    }
    for (const HZXRCLegacyNodeAdapter::Ref& child : node->children()) {
        QRVNRCGatherNodesWithActionsInternal(child, nodes);
    }
}

std::vector<HZXRCLegacyNodeAdapter::Ref> HZXRCLegacyNodeAdapter::gatherChildrenWithActionsSorted() const {
    std::vector<Ref> nodes;
    // In a const method shared_from_this gives a pointer to const, which the gather function does
    // not take. The cast is needed for that alone; the walk changes no node.
    QRVNRCGatherNodesWithActionsInternal(std::const_pointer_cast<HZXRCLegacyNodeAdapter>(shared_from_this()), nodes);
    // Stable, so ties keep tree order: nodes a, b, c, d with priorities 0, 5, 0, 5 come out as b,
    // d, a, c.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Ref& a, const Ref& b) { return a->displayPriority() > b->displayPriority(); });
    return nodes;
}

// The count covers the whole subtree: 2 messages here and 3 and 0 in two children return 5. An
// action called from here must not add or remove nodes, as that could invalidate the loop over
// children_.
std::size_t HZXRCLegacyNodeAdapter::checkRecursivelyForMessages() {
    std::size_t delivered = 0;
    if (nodeTarget_ && action_) {
        delivered += nodeTarget_->drainInto([this](HZXRCMessage message) { deliverMessage(message); });
    }
    for (const Ref& child : children_) {
        delivered += child->checkRecursivelyForMessages();
    }
    return delivered;
}

void HZXRCLegacyNodeAdapter::deliverMessage(HZXRCMessage message) const {
    if (action_) {
        action_->handleMessage(message);
    }
}

void HZXRCLegacyNodeAdapter::setOverlayView(QWidget* view) {
    // Setting the same view again must stop here, or a parentless overlay would be deleted and
    // then stored as a dangling pointer.
    if (overlayView_ == view) {
        return;
    }
    // A replaced overlay that has a Qt parent is left for that parent to delete.
    if (overlayView_ && !overlayView_->parent()) {
        delete overlayView_.data();
    }
    overlayView_ = view;
}
