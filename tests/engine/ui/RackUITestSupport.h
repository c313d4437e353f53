#pragma once
// A rack of test modules in a real rack window: the real rack controller with its render queue and
// renderer, the rack container with its overlay controller, and the installed control views. Every
// module's panel is laid out in a column; the patch is a solid into the main output, two pass-throughs,
// a mix and a control counter, with the second pass's input normalled to the solid.

#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/UndoManager.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/ui/HZXControlPortView.h"
#include "engine/ui/HZXControlViews.h"
#include "engine/ui/HZXOverlayController.h"
#include "engine/ui/HZXRackContainerView.h"
#include "tests/engine/model/patch/TestModules.h"
#include "tests/engine/ui/UITestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rack_ui {

using namespace test_modules;

// The application's patch class in miniature, with a panel column per module.
class RackUIPatch : public HZXPatch {
public:
    int extraPasses = 0;
    void createInitPatch() override {
        auto solid = as<HZXSolidController>(createModule("Solid", "solid"));
        createModule("Pass", "pass0");
        createModule("Pass", "pass1");
        createModule("Mix", "mix");
        createModule("Counter", "counter");
        for (int i = 0; i < extraPasses; ++i) createModule("Pass", QString("extra%1").arg(i));
        auto out = as<HZXOutputController>(createModule("Output", "mainOut"));
        out->in->connectTo(solid->out, nullptr);
    }
    void createNormals() override {
        auto modules = modulesByName();
        auto solid = modules.count("solid") ? as<HZXSolidController>(modules.at("solid")) : nullptr;
        auto pass1 = modules.count("pass1") ? as<HZXPassController>(modules.at("pass1")) : nullptr;
        if (solid && pass1) pass1->in->normalTo(solid->out);
    }
    void positionModule(const std::shared_ptr<HZXModuleController>& module) override {
        QWidget* panel = module->view();
        if (!panel) return;
        const int column = placed_++;
        panel->setGeometry(10 + (column % 11) * 105, 10 + (column / 11) * 290, 100, 280);
        module->setupView(panel);
    }

private:
    int placed_ = 0;
};

class App : public HZXRackDelegate {
public:
    std::shared_ptr<HZXDatabase> db;
    std::shared_ptr<HZXDatabase> database() override { return db; }
    void rackWillLoadPatch() override {}
    void rackDidLoadPatch(const std::shared_ptr<HZXPatch>&) override {}
};

inline void runMainQueue() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

class RackUI : public ::testing::Test {
protected:
    virtual int extraPasses() const { return 0; }
    void SetUp() override {
        ui_test::registerApplicationColours();
        registerTestModules();
        HZXGlobalSettings::setCableColoring(1);
        HZXControlViews::install();
        ASSERT_TRUE(dir.isValid());
        app = std::make_shared<App>();
        app->db = HZXDatabase::databaseWithURL(dir.filePath("library.sqlite"));
        ASSERT_TRUE(app->db && app->db->isOpen());
        auto config = std::make_shared<HZXRackConfig>();
        config->setCurrentPatchVersion(5);
        const int extra = extraPasses();
        config->setPatchClass([extra] {
            auto patch = std::make_shared<RackUIPatch>();
            patch->extraPasses = extra;
            return patch;
        });
        rack = HZXRackController::create(config, app);
        renderer = HZXRenderer::create(rack->renderQueue());
        ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with xcb)";
        HZXRendererRackLink::connect(renderer, rack);

        container = QRVNSetupView::create<HZXRackContainerView>();
        container->resize(1170, 609);
        overlay = std::make_shared<HZXOverlayController>(rack, container->overlayView());
        normalsClock = std::make_shared<ui_test::HandClock>();
        overlay->normals().setClock(normalsClock->clock);
        rack->setContainerView(container->rackView(), overlay);
        rack->resumeWorkingPatch();
        settle();
        container->show();
        runMainQueue();
        HZXPatchChangeManager::clearChanges();
    }
    void TearDown() override {
        if (renderer) renderer->stop();
        settle();
        rack.reset();
        renderer.reset();
        delete container;
        overlay.reset();
        HZXControlViews::uninstall();
        HZXPatchChangeManager::clearChanges();
        runMainQueue();
    }
    // Lets the render queue's work and what it hands the main queue run.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            rack->renderQueue()->dispatchSyncToQueue([] {});
            runMainQueue();
        }
    }
    template <class T>
    std::shared_ptr<T> module(const char* name) {
        return as<T>(rack->workingPatchController()->modulesByName().at(name));
    }
    static HZXControlPortView* jack(const std::shared_ptr<HZXPort>& port) {
        return dynamic_cast<HZXControlPortView*>(port->view());
    }
    static QPointF socket(const std::shared_ptr<HZXPort>& port) {
        HZXControlPortView* j = jack(port);
        return j->mapToGlobal(j->portCenterLocal());
    }
    QPointF emptySpace() const { return container->mapToGlobal(QPointF(1100, 590)); }
    // Sends a mouse event to a widget at a global position.
    static void sendAt(QWidget* w, QEvent::Type type, QPointF global, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers = {}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, w->mapFromGlobal(global), global, button, buttons, modifiers);
        QApplication::sendEvent(w, &event);
    }
    // Presses the jack of `from`, moves over the way and releases at `to` (events go to the pressed jack,
    // as a real pointer's do), then lets the patch change settle.
    void dragCable(const std::shared_ptr<HZXPort>& from, QPointF to, Qt::KeyboardModifiers pressModifiers = {}) {
        HZXControlPortView* start = jack(from);
        const QPointF a = socket(from);
        sendAt(start, QEvent::MouseButtonPress, a, Qt::LeftButton, pressModifiers);
        for (int step = 1; step <= 4; ++step) {
            sendAt(start, QEvent::MouseMove, a + (to - a) * (step / 4.0), Qt::LeftButton);
        }
        sendAt(start, QEvent::MouseButtonRelease, to, Qt::NoButton);
        settle();
    }
    static std::optional<std::string> sourceIdOf(const std::shared_ptr<HZXPortIn>& input) {
        auto model = std::dynamic_pointer_cast<PortIn>(input->modelObject());
        return model ? model->inputID() : std::nullopt;
    }
    static std::string idOf(const std::shared_ptr<HZXPort>& port) { return port->modelObject()->uuid(); }
    std::size_t cableCount() const { return overlay->cables().cables().size(); }
    UndoManager& undo() { return HZXPatchChangeManager::undoManager(); }

    QTemporaryDir dir;
    std::shared_ptr<App> app;
    std::shared_ptr<HZXRackController> rack;
    std::shared_ptr<HZXRenderer> renderer;
    HZXRackContainerView* container = nullptr;
    std::shared_ptr<HZXOverlayController> overlay;
    std::shared_ptr<ui_test::HandClock> normalsClock;
};

}  // namespace rack_ui
