// HZXTVView: an OpenGL window that is a renderer destination. Connected to a renderer, it owns a
// context sharing the renderer's GL objects, keeps the last synth and scaled images and, every
// frame on the destinations' queue, draws them under its context lock: after waiting (on the GPU)
// for the renderer's frame fence, once the default framebuffer is complete, with its settings
// applied once. Subclasses draw in drawPicture() and present in redraw(). Sizes and scale are
// written on the GUI thread and read by the draw as atomics; the images live on the destinations'
// queue only.
//
// A view connected before its window exists (the rack window's preview, shown when the splash ends)
// makes its first draw ahead, off the frame loop: drivers such as llvmpipe generate a program's machine
// code at its first draw with each draw state, in the context that draws, which on a cold shader cache
// takes tens of milliseconds. With the first frame's images, a thread of the view's own takes the
// context, draws the picture once into an offscreen surface of the window's format (its view tree,
// settings and programs are the ones later frames use) and hands the context back. Frames meanwhile
// leave the view alone; nothing waits for the preparation. A view whose window is already there when it
// connects, or for which no offscreen surface can be made, draws its first picture in a frame.
#pragma once

#include "engine/render/display/HZXOpenGLView.h"
#include "engine/render/renderer/HZXRendererDestination.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QSizeF>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <optional>
#include <thread>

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

    // Frames that drew this view's first picture in its context (so built and first ran its programs
    // there): 0 when that draw was prepared ahead, else 1.
    int firstDrawsInFrames() const { return firstDrawsInFrames_.load(); }
    // The first draw was made ahead of the frames.
    bool firstDrawPrepared() const { return firstDrawPrepared_.load(); }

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
    // Draws the picture into the current framebuffer without presenting it, true when it drew: redraw()
    // of a subclass presents what this drew; the first draw made ahead calls it alone.
    virtual bool drawPicture(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
        (void)synth;
        (void)scaled;
        return false;
    }
    // Waits for a first draw under way ahead and ends its thread: before what it uses goes (each
    // subclass's destructor and disconnection first).
    void endFirstDrawPreparation();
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
    // True inside drawPicture() when it is the first draw made ahead (on the preparation's thread).
    bool drawingAhead() const { return drawingAhead_; }
    // The size a draw lays the picture out for: the window's, or while the first draw is made ahead of a
    // window that has no size yet, a stand-in (an empty picture would draw nothing, and make no code).
    FrameSize frameSizeToDraw() const;

private:
    // Where the first draw stands: not made ahead, waiting for the first frame's images, being drawn
    // ahead (the preparation owns the context, the tree and the settings), or done.
    enum class FirstDraw { InAFrame, AwaitingImages, DrawingAhead, Done };

    bool createSharedOpenGLContextFrom(QOpenGLContext* shared);
    // Before the window exists: a surface and a thread for drawing the first picture ahead.
    void beginFirstDrawPreparation();
    void prepareFirstDraw();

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

    std::atomic<FirstDraw> firstDraw_{FirstDraw::InAFrame};
    bool firstDrawMade_ = false;  // the context has drawn the picture (destinations' queue, or the preparation)
    bool drawingAhead_ = false;   // set by the preparation while it draws, under contextLock_
    std::atomic<int> firstDrawsInFrames_{0};
    std::atomic<bool> firstDrawPrepared_{false};
    std::unique_ptr<QOffscreenSurface> preparationSurface_;
    std::thread preparationThread_;
    std::mutex preparationMutex_;
    std::condition_variable preparationWake_;
    bool preparationCancelled_ = false;  // under preparationMutex_
    std::shared_ptr<KXImage> preparationSynth_, preparationScaled_;  // under preparationMutex_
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
