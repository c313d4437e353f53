// HZXMainPreviewView: the preview in the rack window. Shows the synth image (and, with the preview
// controls, the output image) through the preview view tree, which it creates lazily at the first
// draw, in its own context. Left-button presses, releases, moves and drags are posted to the tree's
// mailbox from the GUI thread (origin bottom-left, in points); other buttons are not forwarded.
// Its tree goes with the view, freed in the context that made it.
#pragma once

#include "engine/render/display/HZXTVView.h"
#include "engine/render/views/hzx_ui.h"

class QMouseEvent;

class HZXMainPreviewView : public HZXTVView {
public:
    ~HZXMainPreviewView() override;
    void setup() override;

    // Creates the tree from the mailbox when there is none yet.
    void lazyLoadInner();
    bool hasInner() const { return inner_ != nullptr; }

protected:
    friend class HZXOpenGLView;
    HZXMainPreviewView() = default;

    void setupOpenGLSettings() override;
    void redraw(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    bool drawPicture(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void forwardEvent(QMouseEvent* event);
    // Posts one event record to the tree (a seam for tests).
    virtual void postEvent(int type, double x, double y);

private:
    HZXMainPreviewInner* inner_ = nullptr;
    HZXMainPreviewSender* sender_ = nullptr;
    HZXMainPreviewMailbox* mailbox_ = nullptr;
};
