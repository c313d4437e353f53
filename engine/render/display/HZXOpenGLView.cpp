#include "engine/render/display/HZXOpenGLView.h"

#include <QScreen>
#include <QThread>

HZXOpenGLView::HZXOpenGLView() {
    setSurfaceType(QSurface::OpenGLSurface);
}

HZXOpenGLView::~HZXOpenGLView() = default;

void HZXOpenGLView::setup() {
    // A move to a screen with another backing scale.
    QObject::connect(this, &QWindow::screenChanged, this, [this](QScreen*) { scaleDidChange(); });
}

bool HZXOpenGLView::makeCurrentContext() {
    if (!context_ || !handle()) {
        return false;
    }
    if (QOpenGLContext::currentContext() == context_.get() && context_->surface() == this) {
        return true;
    }
    if (!context_->thread()) {
        context_->moveToThread(QThread::currentThread());  // left by a thread that drew with it before
    }
    return context_->makeCurrent(this);
}
