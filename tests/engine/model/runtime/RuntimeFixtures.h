#pragma once
// Fixtures of the property tests: a module controller stand-in that is the delegate of its parameters and
// ports, recording fakes of the control views, and a rack-like harness with a real core bridge, a real
// render queue and the real main queue.

#include "engine/model/runtime/core/HZXCore.h"
#include "engine/model/runtime/ports/HZXPort.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/model/runtime/properties/HZXParamNotifications.h"
#include "engine/model/runtime/properties/HZXPropertyDelegate.h"
#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/views/HZXControlKnobView.h"
#include "engine/model/runtime/views/HZXControlPortView.h"
#include "tests/engine/model/runtime/RuntimeTestSupport.h"

#include <atomic>
#include <memory>
#include <vector>

// Records what a scalar parameter shows it and stands in for the knob view of the rack interface.
class FakeKnobView : public HZXControlKnobView {
public:
    explicit FakeKnobView(const HZXControlKnobViewOptions& options) : label(options.label) {}
    void valueUpdated(double value, HZXParamScalar&) override { values.push_back(value); }
    void setParam(const std::weak_ptr<HZXParamScalar>& p) override { param = p; }
    void showValueLabelWithAutohide() override { ++labelShown; }
    QWidget* knob() override { return &knobWidget; }

    QString label;
    std::vector<double> values;
    std::weak_ptr<HZXParamScalar> param;
    int labelShown = 0;
    QWidget knobWidget;
};

// Records the options a jack view was built from.
class FakeJackView : public QWidget {
public:
    explicit FakeJackView(const HZXControlPortViewOptions& options, bool output)
        : label(options.label), types(options.supportedContentTypes), delegate(options.delegate), isOutput(output) {}
    QString label;
    std::uint64_t types;
    std::weak_ptr<HZXControlPortDelegate> delegate;
    bool isOutput;
};

class FakeModule : public HZXParamDelegate, public HZXPortDelegate {
public:
    std::shared_ptr<HZXCore> core() const override { return bridge; }
    ModuleRef modelObject() const override { return model; }
    std::shared_ptr<QRVNDispatch> renderQueue() const override { return render; }
    bool hasConnectedOrNormalledOutputPorts() const override { return connected; }
    bool isUsingProperty(const HZXProperty&) const override { return using_; }
    std::optional<double> extraLikelihoodToGenerateVariationsForProperty(const HZXProperty&) const override {
        return extraLikelihood;
    }
    HZXRCLegacyNodeAdapter::Ref controlNode() const override { return node; }
    void setParamsChangedSinceLastFrame(bool changed) override { paramsChanged.store(changed); }
    std::vector<std::shared_ptr<HZXPort>> normalsForPort(const HZXPort&) const override { return normals; }
    bool portOutIsNormalledOrConnected(const HZXPortOut& port) const override {
        return outputsNormalled || port.isConnected();
    }
    void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) override {
        mouseEvents.push_back({&port, event.type});
    }

    std::shared_ptr<HZXCore> bridge;
    ModuleRef model = std::make_shared<HZXModelModule>();
    std::shared_ptr<QRVNDispatch> render;
    bool connected = true;
    bool using_ = true;
    std::optional<double> extraLikelihood;
    HZXRCLegacyNodeAdapter::Ref node = HZXRCLegacyNodeAdapter::node();
    std::atomic<bool> paramsChanged{false};
    std::vector<std::shared_ptr<HZXPort>> normals;
    bool outputsNormalled = false;
    struct MouseEvent {
        HZXPort* port;
        std::uint8_t type;
    };
    std::vector<MouseEvent> mouseEvents;
};

// A rack in miniature: the core bridge and the render queue, and one module.
class RackHarness {
public:
    RackHarness() {
        HZXPatchChangeManager::clearChanges();
        render = QRVNDispatch::dispatchWithSerialQueue("Render");
        core = HZXCore::create();
        module = std::make_shared<FakeModule>();
        module->bridge = core;
        module->render = render;
        module->node->setName(QStringLiteral("module"));
        HZXControlKnobView::setMaker([](const HZXControlKnobViewOptions& options) { return new FakeKnobView(options); });
        HZXControlPortInputView::setMaker([](const HZXControlPortViewOptions& o) { return new FakeJackView(o, false); });
        HZXControlPortOutputView::setMaker([](const HZXControlPortViewOptions& o) { return new FakeJackView(o, true); });
    }
    ~RackHarness() {
        drainMainQueue();
        drainQueue(*render);
        drainMainQueue();
        HZXPatchChangeManager::clearChanges();
        render->dispatchSyncToQueue([&] { core->cleanup(); });
        HZXControlKnobView::setMaker({});
        HZXControlPortInputView::setMaker({});
        HZXControlPortOutputView::setMaker({});
    }

    // One frame: the core applies its events, then the main queue runs what the frame handed it.
    void frame() {
        render->dispatchSyncToQueue([&] { core->update(); });
        drainMainQueue();
    }
    // What the module controller does after setup: every property registers on the render queue.
    void registerWithCore(const std::shared_ptr<HZXProperty>& property) {
        drainQueue(*render);  // the parameters' notification registrations run first
        render->dispatchSyncToQueue([&] { property->copyInfoToCore(); });
    }
    double coreValue(std::uint16_t id) {
        double v = 0;
        render->dispatchSyncToQueue([&] { v = core->getParamNumberValue(id); });
        return v;
    }
    // What the application's randomise and reset commands do.
    void postOnRenderQueue(const char* notification, const QString& groupName) {
        auto group = HZXUndoComposite::groupWithName(groupName);
        render->dispatchSyncToQueue([&] {
            QRVNNotificationCenter::defaultCenter().post(QString::fromLatin1(notification), nullptr,
                                                         userInfoWithUndoGroup(group));
        });
        HZXPatchChangeManager::registerUndoGroupAsyncOnMainQueue(group);
        drainMainQueue();
    }
    UndoManager& undo() { return HZXPatchChangeManager::undoManager(); }

    std::shared_ptr<QRVNDispatch> render;
    std::shared_ptr<HZXCore> core;
    std::shared_ptr<FakeModule> module;
};
