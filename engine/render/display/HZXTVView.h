// HZXTVView: an OpenGL window that is a renderer destination. Connected to a renderer, it owns a
// context sharing the renderer's GL objects, keeps the last synth and scaled images and, every
// frame on the destinations' queue, draws them under its context lock: after waiting (on the GPU)
// for the renderer's frame fence, once the default framebuffer is complete, with its settings
// applied once. Subclasses draw in redraw(). Sizes and scale are written on the GUI thread and read
// by the draw as atomics; the images live on the destinations' queue only.
#pragma once

#include "engine/render/display/HZXOpenGLView.h"
#include "engine/render/renderer/HZXRendererDestination.h"

#include <QImage>
#include <QSizeF>

#include <atomic>
#include <memory>
#include <optional>

class QRVNDispatch;

class HZXTVView : public HZXOpenGLView, public HZXRendererDestination {
public:
    struct FrameSize {
        double width = 0, height = 0;
    };

    ~HZXTVView() override;
    void setup() override;

    // HZXRendererDestination (destinations' queue).
    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    void rendererReshaped() override { clearImages(); }
    void connectRenderer(HZXRenderer* renderer) override;
    void disconnectRenderer(HZXRenderer* renderer) override;
    bool shouldConfirmQuit() override { return false; }

    // The window's size in device pixels; zero before it has a size.
    QSizeF scaledFrameSize() const;
    // Device pixels per point; 1 when either width is 0.
    double calculatedBackingScaleFactor() const;
    void backingStoreScaleUpdated() override;
    // Stays true once true; else asks GL about the current (default) framebuffer.
    bool isFramebufferComplete();
    void lazySetupOpenGLSettings();
    void clearImages();

    // Screenshots: the next frame this view presents is read back (from its own framebuffer, so
    // other windows over it do not matter) and kept until taken. Only a requested frame is read.
    void requestFrameCapture() { captureRequested_.store(true); }
    // The captured frame, once there is one (taken: the next call answers none).
    std::optional<QImage> takeCapturedFrame();

    bool rendererConnected() const { return rendererConnected_.load(); }
    bool openGLSettingsComplete() const { return openGLSettingsComplete_; }
    const std::shared_ptr<KXImage>& synthImage() const { return synthImage_; }
    const std::shared_ptr<KXImage>& scaledImage() const { return scaledImage_; }
    FrameSize currentFrameSize() const { return currentFrameSize_.load(); }
    double scaleFactor() const { return scaleFactor_.load(); }

protected:
    HZXTVView() = default;

    virtual void setupOpenGLSettings() {}
    virtual void redraw(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
        (void)synth;
        (void)scaled;
    }
    // The status of the current framebuffer (a seam for tests of the skipped frames).
    virtual bool framebufferStatusComplete();
    // Reshape: the windowing system's size change.
    void resizeEvent(QResizeEvent* event) override;
    // Shows what was drawn (a swap without waiting for the display).
    void present();
    // Runs `task` with the context current and locked on the queue that draws, or here when there is
    // none; for freeing a view tree in the context that made it.
    template <class Task>
    void withContextOnDrawingQueue(Task&& task);
    void runOnDrawingQueue(const std::function<void()>& task);

    HZXRenderer* renderer() const { return renderer_.load(); }

private:
    bool createSharedOpenGLContextFrom(QOpenGLContext* shared);

    std::atomic<bool> rendererConnected_{false};
    bool openGLSettingsComplete_ = false;
    bool framebufferComplete_ = false;
    std::shared_ptr<KXImage> synthImage_;
    std::shared_ptr<KXImage> scaledImage_;
    std::atomic<FrameSize> currentFrameSize_{};
    std::atomic<double> scaleFactor_{1.0};
    std::atomic<HZXRenderer*> renderer_{nullptr};
    std::weak_ptr<QRVNDispatch> drawingQueue_;
    std::atomic<bool> captureRequested_{false};
    std::mutex captureMutex_;
    std::optional<QImage> captured_;
};

template <class Task>
void HZXTVView::withContextOnDrawingQueue(Task&& task) {
    runOnDrawingQueue([&] {
        std::lock_guard<std::mutex> lock(contextLock_);
        if (makeCurrentContext()) {
            task();
            return;
        }
        // Our context cannot be current here (its queue is gone): with no context current the GL
        // calls of the task do nothing, rather than reach another context's objects by name.
        QOpenGLContext* previous = QOpenGLContext::currentContext();
        QSurface* surface = previous ? previous->surface() : nullptr;
        if (previous) previous->doneCurrent();
        task();
        if (previous && surface) previous->makeCurrent(surface);
    });
}
