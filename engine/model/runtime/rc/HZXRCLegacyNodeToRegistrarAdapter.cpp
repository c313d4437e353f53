/*
 * Flattens a node tree into collection records and passes them to a registrar in one call. The
 * recursive walk appends to collections_ depth first, and the registration step reads that same
 * member, so gathering has to come first. A node without a target view adds no record of its own
 * and just passes the walk on to its children.
 */
#include "engine/model/runtime/rc/HZXRCLegacyNodeToRegistrarAdapter.h"

HZXRCLegacyNodeToRegistrarAdapter::HZXRCLegacyNodeToRegistrarAdapter(std::weak_ptr<HZXRCAddressSpaceRegistrar> registrar)
    : registrar_(std::move(registrar)) {}

void HZXRCLegacyNodeToRegistrarAdapter::buildWithNodeAdapter(const HZXRCLegacyNodeAdapter::Ref& node) {
    gatherCollectionInfoRecursivelyFrom(node);
    registerCollections();
}

std::optional<QString> HZXRCLegacyNodeToRegistrarAdapter::displayNameForNode(const HZXRCLegacyNodeAdapter& node) {
    const std::optional<QString>& own = node.displayName();
    const HZXRCLegacyNodeAdapter::Ref parent = node.parent();
    if (!parent) {
        return own;
    }
    const std::optional<QString>& parentName = parent->displayName();
    // A child "Filter" under a parent "Filter" shows as "Filter", not "Filter - Filter".
    if (!parentName || parentName == own) {
        return own;
    }
    if (!own) {
        // A caption of "Oscillator A - " helps nobody: a node without a name of its own shows its parent's.
        return parentName;
    }
    // The two-argument arg() fills both places in one pass, so a parent name that itself contains
    // "%2" is left as it is; two chained calls would replace it.
    return QStringLiteral("%1 - %2").arg(*parentName, *own);
}

void HZXRCLegacyNodeToRegistrarAdapter::gatherCollectionInfoRecursivelyFrom(const HZXRCLegacyNodeAdapter::Ref& node) {
    if (!node) {
        return;
    }
    if (node->targetView()) {
        HZXRCCollectionInfo collection;
        collection.displayName = displayNameForNode(*node);
        collection.hostView = node->targetView();
        collection.overlayView = node->overlayView();
        collection.path = node->addressPath();
        for (const HZXRCLegacyNodeAdapter::Ref& target : node->gatherChildrenWithActionsSorted()) {
            const HZXRCNodeTargetWrapper* nodeTarget = target->nodeTarget();
            std::unique_ptr<HZXRCMessageSenderWrapper> sender = nodeTarget ? nodeTarget->getSender() : nullptr;
            // A target without a sender is left out, but its collection is still added, even when
            // targets ends up empty.
            if (!sender) {
                continue;
            }
            HZXRCTargetInfo info;
            info.capabilities = target->action()->capabilities();
            // The target keeps its plain name; only the collection's name gets the parent's in
            // front.
            info.displayName = target->displayName();
            info.path = target->addressPath();
            info.sender = std::move(sender);
            collection.targets.push_back(std::move(info));
        }
        collections_.push_back(std::move(collection));
        return;
    }
    // The children are copied: nothing may change the tree during the walk, but a copy costs nothing here.
    const std::vector<HZXRCLegacyNodeAdapter::Ref> children = node->children();
    for (const HZXRCLegacyNodeAdapter::Ref& child : children) {
        gatherCollectionInfoRecursivelyFrom(child);
    }
}

void HZXRCLegacyNodeToRegistrarAdapter::registerCollections() {
    // The lock keeps the registrar alive for the whole call.
    if (std::shared_ptr<HZXRCAddressSpaceRegistrar> registrar = registrar_.lock()) {
        registrar->registerCollections(collections_);
    }
}
