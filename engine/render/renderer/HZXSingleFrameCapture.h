#pragma once
// A destination that keeps the last synth and output images, so that a still of the running patch can be
// taken at any time (patch previews, the shell's still capture). Before any frame both captures answer a
// black 640 by 480 image. The pair is written whole under a short lock on the destinations queue (two
// pointer copies, nothing allocated per frame) and read whole; the conversion into a picture runs through
// the converter the renderer installs, which reads the GPU image back on the render queue.
#include "engine/render/renderer/HZXRendererDestination.h"

#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

class HZXSingleFrameCapture : public HZXRendererDestination {
public:
    using Converter = std::function<QImage(const std::shared_ptr<KXImage>&)>;

    HZXSingleFrameCapture();

    QImage captureFrameSynth();
    QImage captureFrameOutput();
    // Each calls the block with that picture, synchronously on the caller's thread.
    void captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block);
    void captureOutputFrameAndPerformBlock(const std::function<void(const QImage&)>& block);
    static QImage createDefaultImage();

    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    void rendererReshaped() override {}
    void connectRenderer(HZXRenderer*) override {}
    void disconnectRenderer(HZXRenderer*) override {}
    bool shouldConfirmQuit() override { return false; }

    void setConverter(Converter converter);
    std::shared_ptr<KXImage> frameSynth() const;
    std::shared_ptr<KXImage> frameOutput() const;
    const QImage& defaultImage() const { return defaultImage_; }

private:
    QImage convert(const std::shared_ptr<KXImage>& image);

    mutable std::mutex mutex_;
    std::shared_ptr<KXImage> frameSynth_;
    std::shared_ptr<KXImage> frameOutput_;
    Converter converter_;
    QImage defaultImage_;
};
