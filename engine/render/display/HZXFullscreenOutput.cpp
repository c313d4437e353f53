/*
 * Builds a fullscreen output for a display id and carries it through its shutdown. The factory
 * finds the screen, then makes the view and the window that shows it. From then on the renderer's
 * calls go straight to the view, while clicks and Escape come back from the window and go on to
 * the delegate. Shutdown takes two steps: deactivate() marks and hides, and disconnectRenderer()
 * posts the rest to the main queue. Whether the rack window shares the display is worked out from
 * the screens object and cached in an atomic.
 */
#include "engine/render/display/HZXFullscreenOutput.h"

#include "engine/render/display/HZXFullscreenOutputView.h"
#include "engine/render/display/HZXFullscreenWindow.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QScreen>

HZXFullscreenOutput::HZXFullscreenOutput(HZXFullscreenOutputDelegate* delegate, uint32_t displayID,
                                         QWindow* synthWindow, const HZXScreens& screens)
    : delegate_(delegate), synthWindow_(synthWindow), displayID_(displayID), screens_(screens) {}

std::shared_ptr<HZXFullscreenOutput> HZXFullscreenOutput::create(HZXFullscreenOutputDelegate* delegate,
                                                                 uint32_t displayID, QWindow* synthWindow,
                                                                 const HZXScreens& screens) {
    if (displayID == 0) {
        return nullptr;
    }
    for (const HZXScreenInfo& screen : screens.screens()) {
        if (screen.displayID != displayID) {
            continue;
        }
        // The shared_ptr owns the output from the start because disconnectRenderer() needs
        // weak_from_this(). std::make_shared cannot reach the private constructor.
        std::shared_ptr<HZXFullscreenOutput> output(new HZXFullscreenOutput(delegate, displayID, synthWindow, screens));
        output->outputView_ = HZXOpenGLView::create<HZXFullscreenOutputView>();
        if (screen.screen) {
            output->outputView_->setScreen(screen.screen);
        }
        output->outputView_->resize(screen.geometry.size());
        output->outputView_->setContentScaleMode(1);
        output->fullScreenWindow_ =
            std::make_unique<HZXFullscreenWindow>(screen.geometry, output.get(), output->outputView_);
        output->refreshSynthScreen();
        if (synthWindow) {
            // The view is the connection's context object and is deleted later through the event
            // loop, so a signal can still come after the output is gone. The weak pointer covers
            // that case without keeping the output alive.
            std::weak_ptr<HZXFullscreenOutput> weak = output;
            QObject::connect(synthWindow, &QWindow::screenChanged, output->outputView_.get(), [weak](QScreen*) {
                if (auto self = weak.lock()) self->refreshSynthScreen();
            });
        }
        return output;
    }
    return nullptr;
}

HZXFullscreenOutput::~HZXFullscreenOutput() {
    if (fullScreenWindow_) {
        // The window holds this output as a raw delegate pointer, so it is cleared before the
        // members are torn down.
        fullScreenWindow_->setDisplayManagerDelegate(nullptr);
    }
}

void HZXFullscreenOutput::deactivate() {
    status_.store(kStatusDeactivated);
    fullScreenWindow_->hide();
}

void HZXFullscreenOutput::setContentScaleMode(uint8_t mode) {
    outputView_->setContentScaleMode(mode);
}

bool HZXFullscreenOutput::isOnSynthScreen() const {
    if (!synthWindow_) {
        return false;
    }
    const uint32_t synthDisplay = screens_.displayIDForWindow(synthWindow_);
    // Id 0 means no display, so an unknown screen never counts as a match.
    return synthDisplay != 0 && synthDisplay == displayID_;
}

void HZXFullscreenOutput::update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    outputView_->update(synth, scaled);
}

void HZXFullscreenOutput::rendererReshaped() {
    outputView_->rendererReshaped();
}

void HZXFullscreenOutput::connectRenderer(HZXRenderer* renderer) {
    outputView_->connectRenderer(renderer);
}

void HZXFullscreenOutput::disconnectRenderer(HZXRenderer* renderer) {
    outputView_->disconnectRenderer(renderer);
    std::weak_ptr<HZXFullscreenOutput> weakSelf = weak_from_this();
    // The view has freed its tree by now; the window work must wait for the GUI thread. If the
    // output dies before the block runs, neither the window nor the delegate is touched.
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        self->fullScreenWindow_->orderOut();
        if (self->delegate_) {
            self->delegate_->outputFinishedDeactivation(self.get());
        }
    });
}

void HZXFullscreenOutput::mouseDownFromWindow(QEvent*, HZXFullscreenWindow*) {
    if (delegate_) delegate_->mouseDownOrEscapeOnFullscreenOutput(this);
}

void HZXFullscreenOutput::didPressEscapeFromWindow(HZXFullscreenWindow*) {
    if (delegate_) delegate_->mouseDownOrEscapeOnFullscreenOutput(this);
}
