#pragma once
// Loads a patch chosen in the patch browser (the application hands it to the rack controller). GUI thread.

#include <memory>

class Patch;

class HZXBrowsePanelDelegate {
public:
    virtual ~HZXBrowsePanelDelegate() = default;
    virtual void loadPatch(const std::shared_ptr<Patch>& patch) = 0;
};
