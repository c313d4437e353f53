/*
 * Starts from the default title and replaces it only when a collection is browsed and the address
 * space has a name for it.
 */
#include "remote_ui/rc/QRVNRCPopupViewModel.h"

QRVNRCPopupViewModel QRVNRCPopupQueryViewModel(const QRVNRCAddressSpace& addressSpace, const QRVNRCSelectionState& selection) {
    QRVNRCPopupViewModel model{QStringLiteral("Remote Control")};
    if (const auto id = selection.queryBrowsingCollectionId())
        if (auto name = addressSpace.queryDisplayNameForCollection(id))
            model.title = *name;
    return model;
}
