#pragma once
// The area of the popup that shows the current page. A press inside a page never moves the panel.
// GUI thread.

#include "foundation/views/QRVNSetupView.h"

class QRVNRCNavigationView : public QRVNSetupView {
public:
    using QRVNSetupView::QRVNSetupView;
    bool mouseDownCanMoveWindow() const { return false; }

protected:
    void setup() override;
    void mousePressEvent(QMouseEvent* event) override;
};
