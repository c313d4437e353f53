#pragma once
// What the renderer pumps every frame: the rack controller, through HZXRendererRackLink. Kept as an
// interface here so the renderer's frame does not depend on the patch runtime.
#include <memory>

class KXDrawable;

class HZXRendererRack {
public:
    virtual ~HZXRendererRack() = default;
    // Render queue, every frame, in this order.
    virtual void updateCore() = 0;
    virtual void updateForDraw(double time) = 0;
    virtual std::shared_ptr<KXDrawable> finalOutput() const = 0;
    // The rendering size changed (called on the thread that changed it, while the timer is stopped).
    virtual void rendererDimensionsChanged(double width, double height) = 0;
};
