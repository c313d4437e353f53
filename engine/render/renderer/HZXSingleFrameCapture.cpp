/*
 * Keeps the newest synth and output images under one mutex and turns either into a QImage on
 * demand. A capture copies the image pointer out under the lock, then convert locks again for the
 * converter alone, so the two may come from different moments. The black default picture stands in
 * when either is missing or the conversion gives a null image.
 */
#include "engine/render/renderer/HZXSingleFrameCapture.h"

#include "platform/kestrix/KXImage.h"

HZXSingleFrameCapture::HZXSingleFrameCapture() : defaultImage_(createDefaultImage()) {}

QImage HZXSingleFrameCapture::createDefaultImage() {
    QImage image(640, 480, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    return image;
}

void HZXSingleFrameCapture::update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A null argument leaves the earlier image in place, so the two kept images can come from
    // different updates.
    if (synth) {
        frameSynth_ = synth;
    }
    if (scaled) {
        frameOutput_ = scaled;
    }
}

void HZXSingleFrameCapture::setConverter(Converter converter) {
    std::lock_guard<std::mutex> lock(mutex_);
    converter_ = std::move(converter);
}

std::shared_ptr<KXImage> HZXSingleFrameCapture::frameSynth() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameSynth_;
}

std::shared_ptr<KXImage> HZXSingleFrameCapture::frameOutput() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frameOutput_;
}

QImage HZXSingleFrameCapture::convert(const std::shared_ptr<KXImage>& image) {
    Converter converter;
    {
        // Copied so that the converter runs unlocked: the mutex is not recursive, and a slow
        // conversion would hold up update.
        std::lock_guard<std::mutex> lock(mutex_);
        converter = converter_;
    }
    if (!image || !converter) {
        return defaultImage_;
    }
    QImage picture = converter(image);
    return picture.isNull() ? defaultImage_ : picture;
}

QImage HZXSingleFrameCapture::captureFrameSynth() {
    return convert(frameSynth());
}

QImage HZXSingleFrameCapture::captureFrameOutput() {
    return convert(frameOutput());
}

void HZXSingleFrameCapture::captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block) {
    if (block) {
        block(captureFrameSynth());
    }
}

void HZXSingleFrameCapture::captureOutputFrameAndPerformBlock(const std::function<void(const QImage&)>& block) {
    if (block) {
        block(captureFrameOutput());
    }
}
