// Shared pieces of the module and patch-template tests: a patch delegate standing in for the rack (from
// the engine's own tests), a GPU context, stand-ins for the module types whose controllers are not built
// yet (with the ports the template's normals use), and reading a drawable back as floats.
#pragma once

#include "app/modules/base/VexelDefaultHue.h"
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/patch/VexelPatch.h"
#include "platform/kestrix/KXContext.h"
#include "tests/engine/model/patch/TestModules.h"

#include <QDeadlineTimer>
#include <QOpenGLFunctions_3_3_Core>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

namespace vexel_test {

// A module of a type whose controller does not exist yet: its type string, its ports and its views.
class StandInModule : public VexelModuleController, public VexelDefaultHue {
public:
    struct Shape {
        std::vector<QString> inputs, outputs;
        int views = 2;
    };
    static const std::map<QString, Shape>& shapes() {
        static const std::map<QString, Shape> table = {
            {"DualLFO", {{}, {"outA", "outB"}}},
            {"LFO", {{}, {"out"}}},
            {"VideoIn", {{}, {"compositeOut"}}},
            {"SignalProcessor", {}},
            {"SnapshotPad", {{}, {}, 1}},
            {"ExternalConnections", {}},
        };
        return table;
    }
    explicit StandInModule(QString type) : type_(std::move(type)) {}
    QString className() const override { return type_; }
    int numberOfViews() const override { return shapes().at(type_).views; }
    void setup() override {
        for (const auto& in : shapes().at(type_).inputs) addPortInput(in, in);
        for (const auto& out : shapes().at(type_).outputs) addPortOutput(out, out);
    }
    void setDefaultHueValue(double hue) override { defaultHue = hue; }
    std::optional<double> defaultHue;

private:
    QString type_;
};

// The template with stand-ins for the types not built yet.
class TemplateWithStandIns : public VexelPatch {
public:
    std::optional<HZXModuleClass> controllerClassForModuleType(const QString& type) const override {
        if (auto built = VexelPatch::controllerClassForModuleType(type)) return built;
        if (!StandInModule::shapes().count(type)) return std::nullopt;
        return HZXModuleClass{"Vexel" + type, [type] {
                                  return std::static_pointer_cast<HZXModuleController>(std::make_shared<StandInModule>(type));
                              }};
    }
};

// The rack's side with a renderer of the GPU context's size.
class SizedDelegate : public test_modules::TestPatchDelegate {
public:
    double width = 16, height = 8;
    double rendererWidth() const override { return width; }
    double rendererHeight() const override { return height; }
};

// A module whose output "out" carries a drawable the test sets, and "value" a control value.
class TestSource : public VexelModuleController {
public:
    std::shared_ptr<KXDrawable> image;
    double value = 0;
    QString className() const override { return QStringLiteral("TestSource"); }
    void setup() override {
        addPortOutput("out", "Out");
        addPortOutput("value", "Value", HZXPortContentTypeControl);
    }
    void setPerFrameParameters(double) override {
        setPortImage("out", image);
        setPortControl("value", value);
    }
};

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = std::make_shared<SizedDelegate>();
        delegate->context = KXContext::contextWithDimensions(KXSize{16, 8});
        ASSERT_TRUE(delegate->context) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
        ASSERT_TRUE(delegate->context->makeCurrentContext());
    }
    void TearDown() override {
        for (auto& patch : patches) patch->removeAllModules();
        patches.clear();
    }
    template <class P = TemplateWithStandIns>
    std::shared_ptr<P> load(std::shared_ptr<Patch> model = Patch::make()) {
        auto patch = std::make_shared<P>();
        patch->initWithDelegate(delegate, model);
        patch->createModuleControllersFromModelObject();
        patches.push_back(patch);
        return patch;
    }
    // A table case started afresh: a new context that builds programs ahead, and a rack loaded into it; null
    // when the context is missing or does not build ahead.
    std::shared_ptr<TemplateWithStandIns> loadBuildingProgramsAhead() {
        TearDown();
        SetUp();
        if (!delegate->context) return nullptr;
        delegate->context->setBuildsProgramsAhead(true);
        if (!delegate->context->buildsProgramsAhead()) return nullptr;
        return load();
    }
    template <class T>
    static std::shared_ptr<T> module(const std::shared_ptr<HZXPatch>& patch, const std::string& name) {
        const auto modules = patch->modulesByName();
        const auto found = modules.find(name);
        return found == modules.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
    }
    // The pixel at (x, y), y from the bottom row, as floats.
    std::array<float, 3> pixel(const std::shared_ptr<KXDrawable>& drawable, int x, int y) {
        auto& context = *delegate->context;
        auto image = drawable->drawWithContext(context);
        const KXSize size = image->dimensions();
        std::vector<float> rgba(size_t(size.width) * size_t(size.height) * 4);
        auto& gl = context.functions();
        context.executeOpenGLNoContextSwitch([&] {
            gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            gl.glActiveTexture(GL_TEXTURE0);
            gl.glBindTexture(GL_TEXTURE_RECTANGLE, image->texture());
            gl.glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, rgba.data());
            gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        });
        const int px = std::min(x, size.width - 1), py = std::min(y, size.height - 1);
        const size_t i = (size_t(py) * size_t(size.width) + size_t(px)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    // A source module joined to the patch, its "out" (or "value") plugged into `module`.`port`.
    std::shared_ptr<TestSource> plugSource(const std::shared_ptr<HZXPatch>& patch, const std::string& module,
                                           const QString& port, const QString& from = "out") {
        auto source = std::make_shared<TestSource>();
        source->initWithDelegateAndName(patch, QString("source%1").arg(++sources_), 5);
        patch->modelObject()->addModule(source->modelObject());
        patch->addModuleToInternalLists(source);
        auto target = this->module<HZXModuleController>(patch, module);
        auto in = std::dynamic_pointer_cast<HZXPortIn>(target->getPort(port));
        in->connectTo(std::dynamic_pointer_cast<HZXPortOut>(source->getPort(from)), nullptr);
        return source;
    }
    // One module's output drawn alone, as the pull would reach it.
    std::shared_ptr<KXDrawable> pullOutput(const std::shared_ptr<HZXPatch>& patch, const std::string& module,
                                           const QString& port, double time = 0) {
        for (const auto& m : patch->moduleControllers()) {
            m->setReadyToDraw(false);
            m->setVisited(false);
        }
        auto content = this->module<HZXModuleController>(patch, module)->updateForDraw(time, port, HZXPortContentTypeImage);
        auto* image = std::get_if<std::shared_ptr<KXDrawable>>(&content);
        return image ? *image : nullptr;
    }

    std::shared_ptr<SizedDelegate> delegate;
    int sources_ = 0;
    std::vector<std::shared_ptr<HZXPatch>> patches;
};

// Frames (`frame` draws one and ends it) until the layer has planned the chains one change away and the
// builder has built them, drained for five frames in a row: a chain's shape may still settle in its first
// frames (a kept picture's first frame, a specialised program taking over). A generous deadline for a
// loaded machine.
inline void settleProgramsAhead(KXContext& context, const std::function<void()>& frame) {
    const QDeadlineTimer deadline(180000);
    for (int quiet = 0; quiet < 5;) {
        ASSERT_FALSE(deadline.hasExpired()) << "the builder did not drain";
        while (context.programBuildsOutstanding() > 0 && !deadline.hasExpired()) QThread::yieldCurrentThread();
        const auto queued = context.aheadChainsQueued();
        frame();
        const bool drained = context.aheadChainsWaiting() == 0 && context.programBuildsOutstanding() == 0 &&
                             context.aheadChainsQueued() == queued;
        quiet = drained ? quiet + 1 : 0;
    }
}

}  // namespace vexel_test
