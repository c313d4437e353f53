/*
 * Gives pull tests modules whose output can be worked out by hand. In setup a module creates its
 * ports and, for the colour source, its parameters; the static hook turns parameter values into
 * state, and the per-frame hook moves images or numbers from input ports to output ports. The base
 * class counts hook calls, so overrides call it first to keep the counts right. Patches can name
 * these classes once registerTestModules has run, and the delegate supplies core, version, size
 * and context while it collects the modules it is given.
 */
#pragma once
// Small module classes that drive the pull in tests: a solid colour source, a pass-through, a mean of two
// images, a control counter and the output module, plus a patch delegate standing in for the rack.
#include "engine/model/patch/HZXModuleTypeRegistry.h"
#include "engine/model/patch/HZXPatch.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/render/HZXFilterAverage2.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"

#include <atomic>
#include <vector>

namespace test_modules {

// Counts its hooks; every test module derives from it.
class CountingModule : public HZXModuleController {
public:
    // Atomic, so a test may read the counts while the hooks run on another thread. The two vectors
    // below have no such protection.
    std::atomic<int> staticCalls{0};
    std::atomic<int> perFrameCalls{0};
    std::vector<std::int32_t> upgradeSawVersion;
    std::vector<QString> dropOnUpgrade;
    void setStaticParams() override { ++staticCalls; }
    void setPerFrameParameters(double) override { ++perFrameCalls; }
    // Ignores the target version and notes the version the patch reports at the moment of the
    // call, which shows a test whether the upgrade runs before or after the patch's version is
    // raised. Names in dropOnUpgrade must be filled in before the upgrade to have an effect.
    void upgradeModuleToPatchVersion(std::int32_t) override {
        upgradeSawVersion.push_back(patchVersion());
        for (const auto& name : dropOnUpgrade) removePropertyFromModelObjectWithName(name);
    }
};

// The module must already be owned by a shared_ptr, because shared_from_this has nothing to share
// otherwise; hence the calls from setup and not from a constructor. Default and 0 to 1 range are
// set before the param joins the module.
inline std::shared_ptr<HZXParamScalar> scalar(HZXModuleController& module, const QString& name, double initial) {
    auto param = HZXParam::paramWithName<HZXParamScalar>(name, module.shared_from_this());
    auto options = std::make_shared<HZXControlKnobViewOptions>();
    options->setDefaultValue(initial);
    options->minValue = 0.0;
    options->maxValue = 1.0;
    param->setViewOptions(options);
    module.addParam(param);
    return param;
}

// The colour is worked out in the static hook and only published in the per-frame hook, so frames
// pulled before the first static call show black.
class HZXSolidController : public CountingModule {
public:
    std::shared_ptr<HZXParamScalar> red, green, blue;
    std::shared_ptr<HZXPortOut> out;
    std::shared_ptr<KXColor> color = KXColor::blackColor();
    QString displayName() const override { return "Solid"; }
    void setup() override {
        red = scalar(*this, "red", 1.0);
        green = scalar(*this, "green", 0.0);
        blue = scalar(*this, "blue", 0.0);
        out = addPortOutput("out", "Out");
    }
    // Looks the values up by name, so the three strings must match those given in setup. A changed
    // parameter reaches the output after the next static call, not on the next frame alone.
    void setStaticParams() override {
        CountingModule::setStaticParams();
        color = KXColor::colorWithRed(scalarValue("red"), scalarValue("green"), scalarValue("blue"));
    }
    void setPerFrameParameters(double t) override {
        CountingModule::setPerFrameParameters(t);
        out->setImage(color);
    }
};

class HZXPassController : public CountingModule {
public:
    std::shared_ptr<HZXPortIn> in;
    std::shared_ptr<HZXPortOut> out;
    void setup() override {
        in = addPortInput("in", "In");
        out = addPortOutput("out", "Out");
    }
    void setPerFrameParameters(double t) override {
        CountingModule::setPerFrameParameters(t);
        out->setImage(in->image());
    }
};

class HZXMixController : public CountingModule {
public:
    std::shared_ptr<HZXPortIn> a, b;
    std::shared_ptr<HZXPortOut> out;
    std::shared_ptr<HZXFilterAverage2> filter;
    void setup() override {
        a = addPortInput("a", "A");
        b = addPortInput("b", "B");
        out = addPortOutput("out", "Out");
    }
    void setPerFrameParameters(double t) override {
        CountingModule::setPerFrameParameters(t);
        // Made on the first frame, when the context is needed, so setup can run without one.
        if (!filter) filter = KXFilter::filterWithContext<HZXFilterAverage2>(kestrixContext());
        filter->setInputA(a->image());
        filter->setInputB(b->image());
        out->setImage(filter);  // the same filter object every frame: the loop must see last frame's picture
    }
};

// Adds one per pull: an input of 0 leaves a chain of three counters as 3, so a module run twice or
// skipped in a frame shows up in the number.
class HZXCounterController : public CountingModule {
public:
    std::shared_ptr<HZXPortIn> in;
    std::shared_ptr<HZXPortOut> out;
    void setup() override {
        in = addPortInput("in", "In", HZXPortContentTypeControl);
        out = addPortOutput("out", "Out", HZXPortContentTypeControl);
    }
    void setPerFrameParameters(double t) override {
        CountingModule::setPerFrameParameters(t);
        out->setControlValue(in->controlValue() + 1.0);
    }
};

class HZXOutputController : public CountingModule {
public:
    std::shared_ptr<HZXPortIn> in;
    std::shared_ptr<HZXPortOut> compositeOut;
    void setup() override {
        in = addPortInput("in", "In");
        compositeOut = addPortOutput("compositeOut", "Composite");
    }
    void setPerFrameParameters(double t) override {
        CountingModule::setPerFrameParameters(t);
        compositeOut->setImage(in->image());
    }
};

// The strings are what module types resolve to: Module::getControllerClassName turns "DualLFO"
// into "HZXDualLFOController", so a record of type "Solid" needs "HZXSolidController" here.
inline void registerTestModules() {
    auto& registry = HZXModuleTypeRegistry::shared();
    registry.registerClass<HZXSolidController>("HZXSolidController");
    registry.registerClass<HZXPassController>("HZXPassController");
    registry.registerClass<HZXMixController>("HZXMixController");
    registry.registerClass<HZXCounterController>("HZXCounterController");
    registry.registerClass<HZXOutputController>("HZXOutputController");
}

// The rack's side of the patch, without the rack controller: a core, an optional render queue and the GL
// context.
class TestPatchDelegate : public HZXPatchDelegate {
public:
    std::shared_ptr<HZXCore> theCore = HZXCore::create();
    // Both start null; a test that renders fills them in before the patch asks for them.
    std::shared_ptr<QRVNDispatch> queue;
    std::shared_ptr<KXContext> context;
    HZXRCLegacyNodeAdapter::Ref root = HZXRCLegacyNodeAdapter::node();
    std::int32_t version = 5;
    // Holds shared pointers and is not shortened by removeModuleController, so a module stays
    // alive and listed here until the delegate goes or the test clears the list.
    std::vector<std::shared_ptr<HZXModuleController>> added;

    std::shared_ptr<HZXCore> core() const override { return theCore; }
    std::shared_ptr<HZXDatabase> database() const override { return nullptr; }
    std::int32_t currentPatchVersion() const override { return version; }
    std::shared_ptr<QRVNDispatch> renderQueue() const override { return queue; }
    double rendererWidth() const override { return 640.0; }
    double rendererHeight() const override { return 480.0; }
    QOpenGLContext* rendererOpenGLContext() const override { return context ? context->openGLContext() : nullptr; }
    QSurfaceFormat rendererPixelFormat() const override { return QSurfaceFormat(); }
    std::shared_ptr<KXContext> kestrixContext() const override { return context; }
    QString mainOutputControllerName() const override { return "mainOut"; }
    void addModuleController(const std::shared_ptr<HZXModuleController>& module) override { added.push_back(module); }
    void removeModuleController(const std::shared_ptr<HZXModuleController>&) override {}
    HZXRCLegacyNodeAdapter::Ref controlNode() const override { return root; }
    void portMouseEvent(HZXPort&, const HZXControlPortMouseEvent&) override {}
};

// Gives null when the module is of another class or is null itself; otherwise the result shares
// ownership with the argument.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<HZXModuleController>& module) {
    return std::dynamic_pointer_cast<T>(module);
}

}  // namespace test_modules
