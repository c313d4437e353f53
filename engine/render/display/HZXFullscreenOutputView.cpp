/*
 * Draws the scaled image through an inner view tree and blanks the cursor while the pointer is
 * inside. The first draw that has an image creates the tree; disconnectRenderer() or the
 * destructor frees it through withContextOnDrawingQueue(). Each draw hands the tree the image,
 * frame size, scale factor and content mode again, so nothing has to be pushed to it between
 * draws.
 */
#include "engine/render/display/HZXFullscreenOutputView.h"

#include "platform/kestrix/KXImage.h"

#include <QCursor>
#include <QEvent>
#include <QOpenGLFunctions>

namespace {
constexpr unsigned kGlDither = 0x0BD0;
constexpr unsigned kGlColorBufferBit = 0x4000;
}  // namespace

void HZXFullscreenOutputView::setup() {
    HZXTVView::setup();
    mouseInBounds_ = false;
}

HZXFullscreenOutputView::~HZXFullscreenOutputView() {
    endFirstDrawPreparation();
    setMouseInBounds(false);
    if (inner_) {
        withContextOnDrawingQueue([this] { hzx_fullscreen_view_free(inner_); });
        inner_ = nullptr;
    }
}

void HZXFullscreenOutputView::disconnectRenderer(HZXRenderer* renderer) {
    HZXTVView::disconnectRenderer(renderer);
    if (!inner_) {
        return;
    }
    withContextOnDrawingQueue([this] { hzx_fullscreen_view_free(inner_); });
    // Cleared so that the destructor does not free the tree again; a later draw with an image
    // would create a new one.
    inner_ = nullptr;
    // The window is ordered out (its surface destroyed) next: the context lets go of it first.
    std::lock_guard<std::mutex> lock(contextLock_);
    // doneCurrent() leaves the calling thread with no current context at all, so it is called only
    // when the current one is this view's.
    if (context_ && QOpenGLContext::currentContext() == context_.get()) {
        context_->doneCurrent();
    }
}

void HZXFullscreenOutputView::setupOpenGLSettings() {
    QOpenGLFunctions* gl = context_->functions();
    gl->glClearColor(0, 0, 0, 1);
    // OpenGL starts with dithering enabled.
    gl->glDisable(kGlDither);
}

void HZXFullscreenOutputView::lazyLoadInner() {
    if (!inner_) {
        hzx_fullscreen_view_create(&inner_);
    }
}

void HZXFullscreenOutputView::redraw(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    if (!drawPicture(synth, scaled)) {
        return;
    }
    context_->functions()->glFlush();
    present();
}

bool HZXFullscreenOutputView::drawPicture(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>& scaled) {
    // This returns before lazyLoadInner(), so a draw without a scaled image creates no tree, and
    // redraw() then presents nothing.
    if (!scaled) {
        return false;
    }
    lazyLoadInner();
    QOpenGLFunctions* gl = context_->functions();
    // The clear colour is black, which fills whatever part of the frame the picture leaves
    // uncovered.
    gl->glClear(kGlColorBufferBit);
    const KXSize size = scaled->dimensions();
    hzx_fullscreen_view_set_image(inner_, scaled->texture(), size.width, size.height);
    const FrameSize frame = frameSizeToDraw();
    hzx_fullscreen_view_set_frame_size(inner_, frame.width, frame.height);
    hzx_fullscreen_view_set_scale_factor(inner_, scaleFactor());
    hzx_fullscreen_view_set_content_scale_mode(inner_, contentScaleMode());
    hzx_fullscreen_view_draw(inner_);
    return true;
}

bool HZXFullscreenOutputView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            setMouseInBounds(true);
            break;
        case QEvent::Leave:
        // A window can be hidden with the pointer still over it, so Hide counts as leaving and
        // gives the cursor back.
        case QEvent::Hide:
            setMouseInBounds(false);
            break;
        default:
            break;
    }
    return HZXTVView::event(event);
}

void HZXFullscreenOutputView::setMouseInBounds(bool inside) {
    mouseInBounds_ = inside;
    updateCursorHiding();
}

void HZXFullscreenOutputView::updateCursorHiding() {
    if (mouseInBounds_) {
        setCursor(Qt::BlankCursor);
    } else {
        unsetCursor();
    }
}
