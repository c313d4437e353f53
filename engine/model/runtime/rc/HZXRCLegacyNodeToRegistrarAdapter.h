#pragma once
// The registration walk that runs after every patch load: every control node with a target view becomes
// one collection (nothing below it is looked at), whose targets are the action nodes at and below it,
// highest display priority first; the whole list goes to the registrar once. The records are made fresh
// by each walk, each target with a new sender. Main thread, while the renderer is stopped.

#include "engine/model/runtime/rc/HZXRCAddressSpaceRegistrar.h"
#include "engine/model/runtime/rc/HZXRCCollectionInfo.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"

#include <memory>
#include <optional>
#include <vector>

class HZXRCLegacyNodeToRegistrarAdapter {
public:
    explicit HZXRCLegacyNodeToRegistrarAdapter(std::weak_ptr<HZXRCAddressSpaceRegistrar> registrar);

    // Walks from the node, then hands the collections to the registrar.
    void buildWithNodeAdapter(const HZXRCLegacyNodeAdapter::Ref& node);
    void gatherCollectionInfoRecursivelyFrom(const HZXRCLegacyNodeAdapter::Ref& node);
    // Hands the collections gathered so far to the registrar, if it is still there.
    void registerCollections();

    const std::vector<HZXRCCollectionInfo>& collections() const { return collections_; }

    // The node's display name, after its parent's ("Oscillator A - Mod") unless the parent has none or the
    // same one.
    static std::optional<QString> displayNameForNode(const HZXRCLegacyNodeAdapter& node);

private:
    std::weak_ptr<HZXRCAddressSpaceRegistrar> registrar_;
    std::vector<HZXRCCollectionInfo> collections_;
};
