#pragma once
// The popup gateway with page navigation: what the protocol user interfaces push their pages through.
// Pages are widgets; the navigation owns a page while it is on its stack. GUI thread.

#include "remote_ui/rc/QRVNRCPopupViewGateway.h"

class QWidget;

class QRVNRCViewGateway : public QRVNRCPopupViewGateway {
public:
    virtual void navigateTo(QWidget* view) = 0;
    virtual void navigateBack() = 0;
    virtual void resetNavigationAndNavigateTo(QWidget* view) = 0;
};
