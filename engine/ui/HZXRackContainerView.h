#pragma once
// The rack window's content: the rack view and, above it, the cable overlay, both filling the container
// and following its size. The application derives from it and adds its toolbar after the base setup.
// Main thread.

#include "engine/ui/HZXOverlayView.h"
#include "engine/ui/HZXRackView.h"
#include "foundation/views/QRVNSetupView.h"

class HZXRackContainerView : public QRVNSetupView {
public:
    explicit HZXRackContainerView(QWidget* parent = nullptr) : QRVNSetupView(parent) {}

    HZXRackView* rackView() const { return rackView_; }
    void setRackView(HZXRackView* view) { rackView_ = view; }
    HZXOverlayView* overlayView() const { return overlayView_; }
    void setOverlayView(HZXOverlayView* view) { overlayView_ = view; }

protected:
    void setup() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    HZXRackView* rackView_ = nullptr;
    HZXOverlayView* overlayView_ = nullptr;
};
