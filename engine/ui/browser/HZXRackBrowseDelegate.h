#pragma once
// Hands the patch chosen in the browser to the rack controller (which loads it as the working patch). Holds
// the controller weakly: after it has gone, a choice does nothing. GUI thread.

#include "engine/ui/browser/HZXBrowsePanelDelegate.h"

#include <memory>

class HZXRackController;

class HZXRackBrowseDelegate : public HZXBrowsePanelDelegate {
public:
    explicit HZXRackBrowseDelegate(std::weak_ptr<HZXRackController> rack) : rack_(std::move(rack)) {}
    void loadPatch(const std::shared_ptr<Patch>& patch) override;

private:
    std::weak_ptr<HZXRackController> rack_;
};
