#pragma once
// Joins a renderer and a rack controller, each through its own interface: the renderer pumps the rack
// every frame through HZXRendererRack, and the rack reaches the renderer through HZXRackRenderer. The rack
// keeps the link; the renderer holds it weakly, as it holds its rack.
//
// Threads: connect on the main thread, at launch; the forwarded calls on the threads their interfaces name.
#include "engine/model/patch/HZXRackRenderer.h"
#include "engine/render/renderer/HZXRendererRack.h"

#include <memory>

class HZXRackController;
class HZXRenderer;

class HZXRendererRackLink : public HZXRendererRack, public HZXRackRenderer {
public:
    // Makes the link, hands it to both sides and sets the renderer's output size (the stored one when the
    // "hd" feature is on, else 640 by 480).
    static std::shared_ptr<HZXRendererRackLink> connect(const std::shared_ptr<HZXRenderer>& renderer,
                                                        const std::shared_ptr<HZXRackController>& rack);

    HZXRendererRackLink(const std::shared_ptr<HZXRenderer>& renderer, const std::shared_ptr<HZXRackController>& rack);

    // HZXRendererRack (render queue).
    void updateCore() override;
    void updateForDraw(double time) override;
    std::shared_ptr<KXDrawable> finalOutput() const override;
    void rendererDimensionsChanged(double width, double height) override;

    // HZXRackRenderer.
    void stop() override;
    void start() override;
    void setupKestrixWithRenderingDimensions(QSizeF size) override;
    void setDimensionsBetweenFrames(QSizeF size) override;
    void destinationsReshaped() override;
    void captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block) override;
    QSizeF dimensions() const override;
    QSizeF outputDims() const override;
    void setOutputDims(QSizeF size) override;
    QSizeF storedOutputDims() const override;
    void storeOutputDims(QSizeF size) override;
    QOpenGLContext* openGLContext() const override;
    QSurfaceFormat openGLPixelFormat() const override;
    std::shared_ptr<KXContext> kestrixContext() const override;
    std::shared_ptr<KXFilter> frameReaderForWarming() const override;

private:
    std::weak_ptr<HZXRenderer> renderer_;
    std::weak_ptr<HZXRackController> rack_;
};
