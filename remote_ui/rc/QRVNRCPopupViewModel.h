#pragma once
// The popup's title model: "Remote Control", or the display name of the browsed collection. GUI thread.

#include "remote_ui/rc/QRVNRCAddressSpace.h"
#include "remote_ui/rc/QRVNRCSelectionState.h"

#include <QString>

#include <functional>
#include <optional>

struct QRVNRCPopupViewModel {
    std::optional<QString> title;   // none in the default view model
    static QRVNRCPopupViewModel defaultViewModel() { return {}; }
};

using QRVNRCPopupViewModelQuery = std::function<QRVNRCPopupViewModel()>;

QRVNRCPopupViewModel QRVNRCPopupQueryViewModel(const QRVNRCAddressSpace& addressSpace, const QRVNRCSelectionState& selection);
