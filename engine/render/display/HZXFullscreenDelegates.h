// The delegate protocols around fullscreen outputs. GUI thread only.
#pragma once

#include <memory>

class HZXFullscreenOutput;
class HZXFullscreenWindow;
class QEvent;

// Implemented by the display manager.
class HZXFullscreenOutputDelegate {
public:
    virtual ~HZXFullscreenOutputDelegate() = default;
    virtual void mouseDownOrEscapeOnFullscreenOutput(HZXFullscreenOutput* output) = 0;
    virtual void outputFinishedDeactivation(HZXFullscreenOutput* output) = 0;
};

// Implemented by the fullscreen output.
class HZXFullscreenWindowDelegate {
public:
    virtual ~HZXFullscreenWindowDelegate() = default;
    virtual void mouseDownFromWindow(QEvent* event, HZXFullscreenWindow* window) = 0;
    virtual void didPressEscapeFromWindow(HZXFullscreenWindow* window) = 0;
};

// Implemented by the shell: it connects the output to the renderer or disconnects it.
class HZXDisplayManagerDelegate {
public:
    virtual ~HZXDisplayManagerDelegate() = default;
    virtual void addFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) = 0;
    virtual void removeFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) = 0;
};
