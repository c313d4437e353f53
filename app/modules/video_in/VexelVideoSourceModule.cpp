/*
 * Connects each output port to a video source and keeps the port's image and LED in step with it.
 * addSource ties together a picker, a presenter, two storages and the state; each frame the state
 * hands its latest image to the port, or none, which clears it. Calls back from a state are
 * matched to their source by the state's address. Sources must be added during setup, because the
 * frame hook walks sources_ without a lock and uses each state unchecked.
 */
#include "app/modules/video_in/VexelVideoSourceModule.h"

#include "app/modules/video_in/VexelVideoInputDefaults.h"
#include "app/modules/video_in/VexelVideoSourcePickerTheme.h"
#include "engine/model/patch/HZXModuleDelegate.h"
#include "engine/render/video_in/HZXParamVideoRefStorage.h"
#include "engine/render/video_in/HZXVideoInputState.h"
#include "engine/render/video_in/HZXVideoInputStatePresenter.h"
#include "engine/ui/HZXTheme.h"
#include "engine/ui/HZXVideoSourcePicker.h"
#include "foundation/extensions/QRVNImageExtensions.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/utils/QRVNFatal.h"
#include "widgets/led/QRVNLEDView.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

namespace {

// Held in a function so that it is built on first use. It stays empty unless a test sets it, and
// addSource passes it on either way.
HZXVideoInputManagerAggregate::ChildMaker& testMaker() {
    static HZXVideoInputManagerAggregate::ChildMaker maker;
    return maker;
}

std::shared_ptr<QSettings>& testSettings() {
    static std::shared_ptr<QSettings> settings;
    return settings;
}

// The presenter's hold on a picker: the picker is a widget the panel view owns and may free first, so
// the presenter talks to it through a guard and to nothing once it is gone.
class PickerGuard : public HZXVideoInputStatePresenterView {
public:
    // The presenter shares ownership of this guard but not of the picker, so the guard can outlive
    // the widget.
    explicit PickerGuard(HZXVideoSourcePickerIconOnly* picker) : picker_(picker) {}
    void addItemWithTitle(const QString& title) override {
        if (picker_) picker_->addItemWithTitle(title);
    }
    void removeItemAtIndex(int index) override {
        if (picker_) picker_->removeItemAtIndex(index);
    }
    void selectItemAtIndex(int index) override {
        if (picker_) picker_->selectItemAtIndex(index);
    }
    // Gives 0 once the picker is gone, so callers cannot tell that from the first item being
    // selected.
    int indexOfSelectedItem() const override { return picker_ ? picker_->indexOfSelectedItem() : 0; }
    void setSelectionHandler(std::function<void()> handler) override {
        if (picker_) picker_->setSelectionHandler(std::move(handler));
    }

private:
    QPointer<HZXVideoSourcePickerIconOnly> picker_;
};

}  // namespace

VexelVideoSourceModule::~VexelVideoSourceModule() {
    // A picker never laid into a panel is still ours; a picker is a widget and goes on the main thread.
    for (const Source& source : sources_) {
        // A parent means that a panel has taken the picker and will delete it; a null guard means
        // it has already gone.
        if (!source.picker || source.picker->parent()) continue;
        if (source.picker->thread() == QThread::currentThread()) {
            delete source.picker.data();
        } else {
            // Leaves the deletion to the event loop of the picker's own thread.
            source.picker->deleteLater();
        }
    }
}

void VexelVideoSourceModule::setInputManagerMakerForTests(HZXVideoInputManagerAggregate::ChildMaker maker) {
    testMaker() = std::move(maker);
}

void VexelVideoSourceModule::setSettingsForTests(std::shared_ptr<QSettings> settings) {
    testSettings() = std::move(settings);
}

// Needs a module already held by a shared_ptr, because shared_from_this is called here; it cannot
// run from a constructor. The returned reference lasts only until the next addSource, which may
// move the vector's elements.
VexelVideoSourceModule::Source& VexelVideoSourceModule::addSource(const QString& postfix, const QString& portName,
                                                                  bool titledPicker) {
    Source source;
    source.postfix = postfix;
    source.portName = portName;
    const auto theme = VexelVideoSourcePickerTheme();
    HZXVideoSourcePickerIconOnly* picker =
        titledPicker ? new HZXVideoSourcePicker(theme) : new HZXVideoSourcePickerIconOnly(theme);
    picker->setImageMonochrome(QRVNImageExtensions::imageOfDropdownArrow());
    source.picker = picker;
    auto presenter = std::make_shared<HZXVideoInputStatePresenter>(std::make_shared<PickerGuard>(picker));
    auto patchStorage = std::make_shared<HZXParamVideoRefStorage>(
        shared_from_this(), QStringLiteral("selectedID") + postfix, QStringLiteral("selectedName") + postfix,
        QStringLiteral("selectedType") + postfix);
    auto defaultStorage = VexelVideoInputDefaultsStorage(postfix, testSettings());
    // Shares the module's reference count while pointing at its delegate base, so no second owner
    // is created.
    std::shared_ptr<HZXVideoInputStateDelegate> self(shared_from_this(), static_cast<HZXVideoInputStateDelegate*>(this));
    // Sources are kept before the state exists: restoring the choice already asks for the LED.
    sources_.push_back(std::move(source));
    Source& kept = sources_.back();
    // kept.state is still null while create runs, so sourceForState finds nothing for a call made
    // from inside it. A choice restored then reaches the LED at layout, when addLEDToPort reads
    // the state.
    kept.state = HZXVideoInputState::create(self, QSizeF(rendererWidth(), rendererHeight()), presenter, patchStorage,
                                            defaultStorage, testMaker());
    return kept;
}

const VexelVideoSourceModule::Source* VexelVideoSourceModule::sourceForPort(const QString& portName) const {
    for (const Source& source : sources_) {
        if (source.portName == portName) return &source;
    }
    return nullptr;
}

// Compares addresses, so a source whose state is not set yet never matches.
VexelVideoSourceModule::Source* VexelVideoSourceModule::sourceForState(const HZXVideoInputState& state) {
    for (Source& source : sources_) {
        if (source.state.get() == &state) return &source;
    }
    return nullptr;
}

// Passes on null when the base makes no LED; the overload below relies on that to place its own.
QRVNLEDView* VexelVideoSourceModule::addLEDToPort(const std::shared_ptr<HZXPort>& port) {
    QRVNLEDView* led = VexelModuleController::addLEDToPort(port);
    if (!led) return nullptr;
    led->setPrerenderResolution(2);
    led->setColor(HZXTheme::color(QString::fromLatin1(kHZXThemeWhite)));
    return led;
}

QRVNLEDView* VexelVideoSourceModule::addLEDToPort(Source& source, QWidget* container, QPoint centre) {
    QRVNLEDView* led = addLEDToPort(getPort(source.portName));
    if (!led) {  // a port without a jack view in the panel: the LED at the given place
        led = QRVNLEDView::LEDWithColor(HZXTheme::color(QString::fromLatin1(kHZXThemeWhite)), 2);
        led->setParent(container);
        led->resize(led->sizeHint());
        // Turns the wanted centre into a top left corner, which needs the size set just before: an
        // LED 20 by 20 centred on (100, 50) goes to (90, 40).
        led->move(centre - QPoint(led->width() / 2, led->height() / 2));
        led->show();
    }
    source.led = led;
    setPortView(source.portName, led);
    // A choice made before the panel existed shows at once; a source without a state stays dark.
    updateLED(led, source.state && source.state->hasSelectedSource());
    return led;
}

void VexelVideoSourceModule::updateLED(QRVNLEDView* led, bool hasSelectedSource) {
    if (!led) return;
    led->setBrightness(hasSelectedSource ? kLitBrightness : 0.0);
}

void VexelVideoSourceModule::setPerFrameParameters(double) {
    for (const Source& source : sources_) {
        // Points into sources_, so the vector must not change while this loop runs.
        const QString* port = &source.portName;
        // The state calls the block before it returns, inside this hook, so the module is alive; two
        // pointers fit the function's own storage (nothing is allocated per frame).
        source.state->performActionWithLatestFrame([this, port](const std::shared_ptr<KXDrawable>& image) {
            if (image) {
                setPortImage(*port, image);
            } else {
                // Without this the port would keep showing the last frame after the source stops
                // giving any.
                clearPortImage(*port);
            }
        });
    }
}

void VexelVideoSourceModule::rendererDimensionsChanged(double width, double height) {
    // Later sizes only; the first one is given to the state when addSource creates it.
    for (const Source& source : sources_) source.state->setDimensions(QSizeF(width, height));
}

bool VexelVideoSourceModule::saveVideoSourcesWithCurrentPatch() {
    auto owner = delegate();
    // A module without a delegate answers false.
    return owner && owner->saveVideoSourcesWithCurrentPatch();
}

void VexelVideoSourceModule::clearPortImageForVideoInputState(HZXVideoInputState& state) {
    const Source* source = sourceForState(state);
    if (!source) return;
    const QString port = source->portName;
    auto queue = renderQueue();
    // On the render queue itself the port is cleared directly, since a synchronous dispatch to the
    // current queue would wait for itself. Without a queue there is nothing to wait for.
    if (!queue || queue->queue()->isCurrent()) {
        clearPortImage(port);
        return;
    }
    // The wait below is safe only where the render queue never waits: the main thread.
    if (!QRVNDispatch::isOnMainQueue()) {
        QRVNFatal("a video module's port is cleared from a thread other than the main thread; it waits for the "
                  "render queue, which may itself be waiting for that thread");
    }
    // Capturing the local name by reference works because the call returns only after the block
    // has run. On return the port is already empty.
    queue->dispatchSyncToQueue([this, &port] { clearPortImage(port); });
}

void VexelVideoSourceModule::hasSelectedSourceUpdated(bool hasSelectedSource, HZXVideoInputState& state) {
    // Calls for an unknown state are dropped, and updateLED ignores an LED that is not laid out
    // yet or already freed.
    if (Source* source = sourceForState(state)) updateLED(source->led, hasSelectedSource);
}
