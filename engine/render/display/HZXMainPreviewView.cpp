/*
 * Draws the synth and output images through an inner view tree and feeds it left-button mouse
 * events. setup() makes a mailbox and its sender, so events can be posted before the tree exists.
 * The first draw creates the tree and hands it the mailbox, while the sender stays with the view.
 * Each draw then passes on whichever images are present, and redraw() presents the result only if
 * there was at least one.
 */
#include "engine/render/display/HZXMainPreviewView.h"

#include "engine/core/hzx_feature_flags.h"
#include "platform/kestrix/KXImage.h"

#include <QMouseEvent>
#include <QOpenGLFunctions>

namespace {
constexpr unsigned kGlDither = 0x0BD0;
constexpr unsigned kGlBlend = 0x0BE2;
constexpr unsigned kGlSrcAlpha = 0x0302;
constexpr unsigned kGlOneMinusSrcAlpha = 0x0303;
constexpr unsigned kGlColorBufferBit = 0x4000;
}  // namespace

void HZXMainPreviewView::setup() {
    HZXTVView::setup();
    mailbox_ = hzx_main_preview_view_mailbox_create();
    // The sender is taken here, while the view still holds the mailbox; after lazyLoadInner() the
    // pointer is null.
    sender_ = hzx_main_preview_view_mailbox_get_sender(mailbox_);
}

HZXMainPreviewView::~HZXMainPreviewView() {
    endFirstDrawPreparation();
    if (inner_) {
        withContextOnDrawingQueue([this] { hzx_main_preview_view_free(inner_); });
        inner_ = nullptr;
    }
    hzx_main_preview_view_sender_free(sender_);
    // Still holds a mailbox only if no tree was ever created. Otherwise the tree owns it and the
    // pointer was cleared on the hand-over, so it is not freed twice.
    hzx_main_preview_view_mailbox_free(mailbox_);
}

void HZXMainPreviewView::setupOpenGLSettings() {
    QOpenGLFunctions* gl = context_->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glDisable(kGlDither);
    gl->glEnable(kGlBlend);
    // Plain alpha blending: white at alpha 0.5 over black gives 0.5 x 1 + 0.5 x 0 = 0.5, a mid
    // grey.
    gl->glBlendFunc(kGlSrcAlpha, kGlOneMinusSrcAlpha);
}

void HZXMainPreviewView::lazyLoadInner() {
    if (inner_) {
        return;
    }
    // The events posted until now wait in the mailbox the tree takes over.
    inner_ = hzx_main_preview_view_create(mailbox_);
    mailbox_ = nullptr;
}

void HZXMainPreviewView::redraw(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    if (!drawPicture(synth, scaled)) {
        return;
    }
    context_->functions()->glFlush();
    present();
}

bool HZXMainPreviewView::drawPicture(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    // Runs before the image checks, so even a draw without images creates the tree and hands over
    // the mailbox, though it returns false.
    lazyLoadInner();
    if (synth) {
        const KXSize size = synth->dimensions();
        hzx_main_preview_view_set_synth_image(inner_, synth->texture(), size.width, size.height);
    }
    if (scaled) {
        const KXSize size = scaled->dimensions();
        hzx_main_preview_view_set_output_image(inner_, scaled->texture(), size.width, size.height);
    }
    if (!synth && !scaled) {
        return false;
    }
    QOpenGLFunctions* gl = context_->functions();
    if (feature_check_hd() || feature_check_preview_ui()) {
        gl->glClear(kGlColorBufferBit);
    }
    const FrameSize size = frameSizeToDraw();
    hzx_main_preview_view_set_frame_size(inner_, size.width, size.height);
    hzx_main_preview_view_set_scale_factor(inner_, scaleFactor());
    hzx_main_preview_view_draw(inner_);
    return true;
}

void HZXMainPreviewView::mousePressEvent(QMouseEvent* event) { forwardEvent(event); }
void HZXMainPreviewView::mouseReleaseEvent(QMouseEvent* event) { forwardEvent(event); }
void HZXMainPreviewView::mouseMoveEvent(QMouseEvent* event) { forwardEvent(event); }

void HZXMainPreviewView::forwardEvent(QMouseEvent* event) {
    // Stays -1 for whatever is not to be forwarded, such as a right-button press.
    int type = -1;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // button() is the one button that caused the event, whereas the move case looks at
            // buttons(), the set held down. There, no button or left alone leaves nothing after
            // the mask; left and right together leave right, and the move is dropped.
            if (event->button() == Qt::LeftButton) type = 1;
            break;
        case QEvent::MouseButtonRelease:
            if (event->button() == Qt::LeftButton) type = 2;
            break;
        case QEvent::MouseMove:
            // a plain move or a drag with the left button only
            if ((event->buttons() & ~Qt::MouseButtons(Qt::LeftButton)) == Qt::NoButton) type = 0;
            break;
        default:
            break;
    }
    if (type < 0) {
        return;
    }
    const QPointF point = event->position();
    // Qt measures y down from the top and the tree up from the bottom: in a view 300 high, y 20 is
    // sent as 280.
    postEvent(type, point.x(), double(height()) - point.y());
}

void HZXMainPreviewView::postEvent(int type, double x, double y) {
    hzx_main_preview_view_sender_send_event(sender_, type, x, y);
}
