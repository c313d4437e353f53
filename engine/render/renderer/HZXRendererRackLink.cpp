/*
 * Joins the renderer and the rack controller through one object that locks its pointer to the side
 * concerned for the length of each call. The frame's calls, such as updateCore, updateForDraw and
 * finalOutput, go to the rack; starting, stopping, sizes, captures and GL queries go to the
 * renderer. When the side called is gone, commands do nothing and queries return a fallback. The
 * stored output size involves neither side and goes through the user defaults.
 */
#include "engine/render/renderer/HZXRendererRackLink.h"

#include "engine/core/hzx_feature_flags.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/renderer/HZXOutputDimensions.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXSingleFrameCapture.h"

// The renderer keeps the link weakly, so its rack() turns null once nothing else owns the link.
// Either argument may be null; that side is then skipped.
std::shared_ptr<HZXRendererRackLink> HZXRendererRackLink::connect(const std::shared_ptr<HZXRenderer>& renderer,
                                                                  const std::shared_ptr<HZXRackController>& rack) {
    auto link = std::make_shared<HZXRendererRackLink>(renderer, rack);
    if (renderer) renderer->setRack(link);
    if (rack) rack->connectToRenderer(link);
    return link;
}

HZXRendererRackLink::HZXRendererRackLink(const std::shared_ptr<HZXRenderer>& renderer,
                                         const std::shared_ptr<HZXRackController>& rack)
    : renderer_(renderer), rack_(rack) {}

void HZXRendererRackLink::updateCore() {
    if (auto rack = rack_.lock()) rack->updateCore();
}

void HZXRendererRackLink::updateForDraw(double time) {
    if (auto rack = rack_.lock()) rack->updateForDraw(time);
}

std::shared_ptr<KXDrawable> HZXRendererRackLink::finalOutput() const {
    auto rack = rack_.lock();
    return rack ? rack->finalOutput() : nullptr;
}

void HZXRendererRackLink::rendererDimensionsChanged(double width, double height) {
    if (auto rack = rack_.lock()) rack->rendererDimensionsChanged(width, height);
}

void HZXRendererRackLink::stop() {
    if (auto renderer = renderer_.lock()) renderer->stop();
}

void HZXRendererRackLink::start() {
    if (auto renderer = renderer_.lock()) renderer->start();
}

void HZXRendererRackLink::setupKestrixWithRenderingDimensions(QSizeF size) {
    if (auto renderer = renderer_.lock()) renderer->setupKestrixWithRenderingDimensions(size);
}

void HZXRendererRackLink::setDimensionsBetweenFrames(QSizeF size) {
    if (auto renderer = renderer_.lock()) renderer->setDimensionsBetweenFrames(size);
}

void HZXRendererRackLink::destinationsReshaped() {
    if (auto renderer = renderer_.lock()) renderer->destinationsReshaped();
}

void HZXRendererRackLink::captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block) {
    if (auto renderer = renderer_.lock()) {
        renderer->captureSynthFrameAndPerformBlock(block);
    } else if (block) {
        block(HZXSingleFrameCapture::createDefaultImage());
    }
}

QSizeF HZXRendererRackLink::dimensions() const {
    auto renderer = renderer_.lock();
    // QSizeF() is the invalid size, -1 by -1, so isValid() tells a caller that the renderer is
    // gone; outputDims falls back to a usable 640 by 480 instead.
    return renderer ? renderer->dimensions() : QSizeF();
}

QSizeF HZXRendererRackLink::outputDims() const {
    auto renderer = renderer_.lock();
    return renderer ? renderer->outputDims() : QSizeF(640.0, 480.0);
}

void HZXRendererRackLink::setOutputDims(QSizeF size) {
    if (auto renderer = renderer_.lock()) renderer->setOutputDims(size);
}

QSizeF HZXRendererRackLink::storedOutputDims() const {
    return HZXLoadOutputDimensionsFromUserDefaults();
}

// Does not call the renderer; setOutputDims is the call that reaches it.
void HZXRendererRackLink::storeOutputDims(QSizeF size) {
    HZXSaveOutputDimensionsToUserDefaults(size.width(), size.height());
}

// The raw pointer carries no ownership and the lock on the renderer ends with the return, so the
// caller must keep the renderer alive while using it.
QOpenGLContext* HZXRendererRackLink::openGLContext() const {
    auto renderer = renderer_.lock();
    return renderer ? renderer->openGLContext() : nullptr;
}

QSurfaceFormat HZXRendererRackLink::openGLPixelFormat() const {
    auto renderer = renderer_.lock();
    return renderer ? renderer->openGLPixelFormat() : QSurfaceFormat();
}

std::shared_ptr<KXContext> HZXRendererRackLink::kestrixContext() const {
    auto renderer = renderer_.lock();
    return renderer ? renderer->kestrixContext() : nullptr;
}

std::shared_ptr<KXFilter> HZXRendererRackLink::frameReaderForWarming() const {
    auto renderer = renderer_.lock();
    return renderer ? renderer->frameReaderForWarming() : nullptr;
}
