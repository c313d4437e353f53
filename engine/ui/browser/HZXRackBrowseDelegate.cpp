/*
 * Locks the weak controller for the length of one call and forwards only a non-null patch.
 */
#include "engine/ui/browser/HZXRackBrowseDelegate.h"

#include "engine/model/Patch.h"
#include "engine/model/patch/HZXRackController.h"

void HZXRackBrowseDelegate::loadPatch(const std::shared_ptr<Patch>& patch)
{
    if (auto rack = rack_.lock(); rack && patch)
        rack->switchToPatch(patch);
}
