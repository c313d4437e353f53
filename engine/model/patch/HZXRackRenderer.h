#pragma once
// What the rack controller needs of the renderer: stop it for a change of the rendering size and start it
// at the end of a load, set up its drawing for the working patch's size (or change that size between two
// frames), capture a still frame for a patch preview, and the output size, the GL context and the filter
// context it hands on to the modules. The renderer's side fills it (HZXRendererRackLink), so the patch runtime
// does not depend on the renderer.
//
// Threads: stop, start, setupKestrix, destinationsReshaped and the output size on the main thread;
// setDimensionsBetweenFrames on the render queue; the context getters on any thread; the capture block on
// the main queue.
#include <QImage>
#include <QSizeF>
#include <QSurfaceFormat>

#include <functional>
#include <memory>

class KXContext;
class KXFilter;
class QOpenGLContext;

class HZXRackRenderer {
public:
    virtual ~HZXRackRenderer() = default;

    virtual void stop() = 0;
    virtual void start() = 0;
    virtual void setupKestrixWithRenderingDimensions(QSizeF size) = 0;
    // Render queue, between two frames: the rendering size changes for the patch put in place in the same task
    // (the rack tells the patch); then, from the main thread, the renderer's destinations are told.
    virtual void setDimensionsBetweenFrames(QSizeF size) = 0;
    virtual void destinationsReshaped() = 0;
    // Calls the block with the next synth frame (a black 640 by 480 image before any frame).
    virtual void captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block) = 0;

    // The rendering size of the working patch.
    virtual QSizeF dimensions() const = 0;
    // The size frames are scaled to for the outputs, and the one kept in the user's settings.
    virtual QSizeF outputDims() const = 0;
    virtual void setOutputDims(QSizeF size) = 0;
    virtual QSizeF storedOutputDims() const = 0;
    virtual void storeOutputDims(QSizeF size) = 0;

    virtual QOpenGLContext* openGLContext() const = 0;
    virtual QSurfaceFormat openGLPixelFormat() const = 0;
    virtual std::shared_ptr<KXContext> kestrixContext() const = 0;
    // A filter reading a frame's end as the renderer reads it, for warming draws (render queue); none by default.
    virtual std::shared_ptr<KXFilter> frameReaderForWarming() const { return nullptr; }
};
