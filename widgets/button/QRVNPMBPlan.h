#pragma once
// A planned change of a popup-menu button's selection: the items to select and the items to deselect, in
// order. An item is in at most one of the two lists. GUI thread.

#include "widgets/button/QRVNPMBItem.h"

#include <vector>

class QRVNPMBPlan {
public:
    // Adds the item to toSelect and takes it out of toDeselect.
    void select(const QRVNPMBItemPointer& item);
    // Adds the item to toDeselect and takes it out of toSelect.
    void deselect(const QRVNPMBItemPointer& item);
    bool hasChanges() const { return !toSelect.empty() || !toDeselect.empty(); }

    std::vector<QRVNPMBItemPointer> toSelect;
    std::vector<QRVNPMBItemPointer> toDeselect;
};
