#pragma once
// The popup panel's window and key delegate: turns the panel closing and the Delete key into calls on the
// user-interface controller, held weakly. GUI thread.

#include "remote_ui/rc/QRVNRCPopupPanelKeyDelegate.h"
#include "remote_ui/rc/QRVNRCPopupWindowDelegate.h"
#include "remote_ui/rc/QRVNRCUIController.h"

#include <memory>

class QRVNRCPopupController : public QRVNRCPopupWindowDelegate, public QRVNRCPopupPanelKeyDelegate {
public:
    explicit QRVNRCPopupController(std::weak_ptr<QRVNRCUIController> delegate) : delegate_(std::move(delegate)) {}
    void windowWillClose() override {
        if (auto d = delegate_.lock())
            d->popupWasClosed();
    }
    void didPressDelete() override {
        if (auto d = delegate_.lock())
            d->popupDidPressDelete();
    }

private:
    std::weak_ptr<QRVNRCUIController> delegate_;
};
