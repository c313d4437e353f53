#pragma once
// What the renderer hands its two images to every frame: the preview and fullscreen views, the
// fullscreen outputs, the video server, the single-frame capture. update runs on the destinations' serial
// queue while the render queue waits: a destination must never submit synchronously to the render queue
// from it. The images may be none (no frame yet, or no GL context).
#include <memory>

class HZXRenderer;
class KXImage;

class HZXRendererDestination {
public:
    virtual ~HZXRendererDestination() = default;
    // The synth image (rendering size, sRGB) and the scaled image (output size, after the output filter).
    virtual void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) = 0;
    virtual void rendererReshaped() = 0;
    virtual void connectRenderer(HZXRenderer* renderer) = 0;
    virtual void disconnectRenderer(HZXRenderer* renderer) = 0;
    // True when quitting now would interrupt something the user relies on.
    virtual bool shouldConfirmQuit() = 0;
};
