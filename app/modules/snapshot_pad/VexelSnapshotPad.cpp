#include "app/modules/snapshot_pad/VexelSnapshotPad.h"

#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "engine/ui/HZXSnapshotPadView.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The pad controller's display: the panel while it exists (the controller may outlive it).
class PanelDisplay : public HZXSnapshotPadDisplay {
public:
    explicit PanelDisplay(HZXSnapshotPadView* view) : view_(view) {}
    void setXValue(double x) override {
        if (view_) view_->setXValue(x);
    }
    void setYValue(double y) override {
        if (view_) view_->setYValue(y);
    }
    void setDisabled(bool disabled) override {
        if (view_) view_->setDisabled(disabled);
    }
    void flashLEDForRecording(std::uint8_t slot) override {
        if (view_) view_->flashLEDForRecording(slot);
    }

private:
    QPointer<HZXSnapshotPadView> view_;
};

// The panel's gestures and Save clicks, to the pad controller.
class PadGestures : public HZXSnapshotPadViewDelegate {
public:
    explicit PadGestures(std::weak_ptr<HZXSnapshotPad> pad) : pad_(std::move(pad)) {}
    void padPositionUpdatesFromViewStarted() override {
        if (auto pad = pad_.lock()) pad->padPositionUpdatesFromViewStarted();
    }
    void padPositionUpdatedFromView(double x, double y) override {
        if (auto pad = pad_.lock()) pad->padPositionUpdatedFromView(x, y);
    }
    void padPositionUpdatesFromViewComplete() override {
        if (auto pad = pad_.lock()) pad->padPositionUpdatesFromViewComplete();
    }
    void writeButtonClicked(int index) override {
        if (auto pad = pad_.lock()) pad->writeButtonClicked(index);
    }

private:
    std::weak_ptr<HZXSnapshotPad> pad_;
};

}  // namespace

VexelSnapshotPad::VexelSnapshotPad() = default;

VexelSnapshotPad::~VexelSnapshotPad() {
    // The last reference can go on the render queue (a patch swap, the rack's release): the panel, its
    // glide timer and its LEDs' flash timers belong to the main thread and go there, with the gestures
    // object the panel still points at.
    if (QThread::currentThread() != qApp->thread()) {
        QRVNDispatch::dispatchAsyncToMainQueue(
            [view = padView_, gestures = std::shared_ptr<HZXSnapshotPadViewDelegate>(std::move(padViewDelegate_))] {
                if (!view) return;
                view->setDelegate(nullptr);
                delete view.data();
            });
        return;
    }
    if (padView_) padView_->setDelegate(nullptr);
    delete padView_.data();
}

void VexelSnapshotPad::setup() {
    auto* view = new HZXSnapshotPadView();
    padView_ = view;
    auto owner = delegate();
    auto pad = HZXSnapshotPad::create(shared_from_this(), owner ? owner->core() : nullptr, std::make_shared<PanelDisplay>(view));
    pad_.store(pad);
    padViewDelegate_ = std::make_unique<PadGestures>(pad);
    view->setDelegate(padViewDelegate_.get());
    if (auto node = controlNode()) {
        node->setTargetView(view);
        for (const auto& save : pad->saveSnapshotNodes()) node->addChild(save);
        node->setOverlayView(HZXRCOverlayViews::rectangleOverlay(0));
    }
}

void VexelSnapshotPad::copyInfoToCore() {
    VexelModuleController::copyInfoToCore();
    if (auto pad = pad_.load()) pad->copyInfoToCore();
}

void VexelSnapshotPad::didJoinWorkingPatch() {
    if (auto pad = pad_.load()) pad->copyInfoToCore();
}

void VexelSnapshotPad::copyInfoFromCore() {
    VexelModuleController::copyInfoFromCore();
    if (auto pad = pad_.load()) pad->copyInfoFromCore();
}

void VexelSnapshotPad::showViewsForPanel(int panel) {
    QWidget* view = viewNumber(0);
    if (panel == 2) {
        if (view) view->hide();
        return;
    }
    if (view) view->show();
    if (padView_) padView_->setSavingAllowed(panel != 0);
}

void VexelSnapshotPad::addViewsToContainer(QWidget* container) {
    if (QWidget* view = viewNumber(0); view && container) view->setParent(container);
}

void VexelSnapshotPad::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view || !padView_) return;
    view->dontDrawBordersBottom();
    view->dontDrawBordersRight();
    HZXModuleBorders borders = view->borders();
    borders.cornerRadii.bottomLeft = 1.0;
    borders.cornerRadii.bottomRight = 5.0;
    view->setBorders(borders);
    addModuleNameLabelToView(view);
    padView_->setParent(view);
    padView_->setGeometry(view->rect());
    padView_->show();
}

void VexelSnapshotPad::upgradeModuleToPatchVersion(std::int32_t) {
    // Called before the stored version is brought up to date: patchVersion() is still the stored one.
    if (patchVersion() >= 5) return;
    const auto model = modelObject();
    if (!model) return;
    // Older patches had no status: their pad comes up on. A stored status (a damaged or hand-made
    // file) is switched on rather than doubled.
    for (const auto& [uuid, param] : model->params()) {
        if (param && param->name() == std::optional<std::string>("snapshotStatus")) {
            if (auto choice = std::dynamic_pointer_cast<ParamChoice>(param)) {
                choice->setValue(1);
                addPropertyObject(QStringLiteral("snapshotStatus"), choice);
                return;
            }
        }
    }
    auto status = ParamChoice::make();
    status->setName(std::string("snapshotStatus"));
    status->setValue(1);
    model->addParam(status);
    addPropertyObject(QStringLiteral("snapshotStatus"), status);
}
