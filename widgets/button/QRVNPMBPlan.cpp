/*
 * Builds a selection change in which the last call for an item decides its list.
 */
#include "widgets/button/QRVNPMBPlan.h"

#include <algorithm>

void QRVNPMBPlan::select(const QRVNPMBItemPointer& item) {
    toSelect.push_back(item);
    std::erase(toDeselect, item);
}

void QRVNPMBPlan::deselect(const QRVNPMBItemPointer& item) {
    toDeselect.push_back(item);
    std::erase(toSelect, item);
}
