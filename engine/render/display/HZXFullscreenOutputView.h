// HZXFullscreenOutputView: the picture of a fullscreen output: the scaled (output) image over the
// whole window, fitted proportionally (0) or stretched (1), through the fullscreen view tree that it
// creates at its first draw and frees when the renderer lets it go. The cursor is hidden while the
// pointer is inside.
#pragma once

#include "engine/render/display/HZXTVView.h"
#include "engine/render/views/hzx_ui.h"

#include <atomic>
#include <cstdint>

class HZXFullscreenOutputView : public HZXTVView {
public:
    ~HZXFullscreenOutputView() override;
    void setup() override;

    void disconnectRenderer(HZXRenderer* renderer) override;

    uint8_t contentScaleMode() const { return contentScaleMode_.load(); }
    // Used from the next draw.
    void setContentScaleMode(uint8_t mode) { contentScaleMode_.store(mode); }
    bool mouseInBounds() const { return mouseInBounds_; }
    void setMouseInBounds(bool inside);
    void lazyLoadInner();
    bool hasInner() const { return inner_ != nullptr; }

protected:
    friend class HZXOpenGLView;
    HZXFullscreenOutputView() = default;

    void setupOpenGLSettings() override;
    void redraw(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    bool drawPicture(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    bool event(QEvent* event) override;
    void updateCursorHiding();

private:
    std::atomic<uint8_t> contentScaleMode_{1};
    bool mouseInBounds_ = false;
    HZXFullscreenInner* inner_ = nullptr;
};
