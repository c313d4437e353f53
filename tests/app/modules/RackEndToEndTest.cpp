// The factory rack end to end: the application's patch class in the rack controller, the renderer joined
// to it, the rack's container and overlay views with the real control views, frames run one at a time on
// the render queue. An LFO cabled by a real drag into the transform's rotation input moves the effective
// angle in every evaluated frame (and the picture with it); four snapshots saved with the pad's Save
// buttons and a drag through the pad's own mouse handling blend every knob of the rack bilinearly; undo
// of the drag brings back the pad's position, its LEDs and every knob, under the core's step name; the
// pad's LEDs light in the theme's "blue"; a drag on an oscillator's colour swatch moves its hue and saturation in
// the core, the picture with them, as one "Edit Color" step.
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/lfo/VexelLFO.h"
#include "app/modules/mixer/VexelMixer.h"
#include "app/modules/oscillator/VexelOscillator.h"
#include "app/modules/patch/VexelPatch.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "app/modules/transform/VexelTransform.h"
#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalar.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/model/runtime/views/HZXControlKnobViewOptions.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/UndoManager.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/remote/HZXRCMessage.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/ui/HZXColorPicker.h"
#include "engine/ui/HZXControlPortView.h"
#include "engine/ui/HZXOverlayController.h"
#include "engine/ui/HZXRackContainerView.h"
#include "engine/ui/HZXSnapshotPadView.h"
#include "engine/ui/HZXSnapshotPadXYPadView.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/utils/QRVNThrottle.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "tests/engine/ui/UITestSupport.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QOpenGLFunctions_3_3_Core>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

void runMainQueue() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

bool processUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void showPanel(int panel) {
    QRVNNotificationCenter::defaultCenter().post(VexelModuleController::kShowPanelChangeNotification, nullptr, {{"panel", panel}});
    runMainQueue();
}

class RackEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = std::make_shared<HZXRackConfig>();
        config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
        config->setPatchClass([] { return VexelPatch::make(); });
        rack = HZXRackController::create(config, nullptr);
        renderer = HZXRenderer::create(rack->renderQueue());
        link = HZXRendererRackLink::connect(renderer, rack);
        renderer->setupKestrixWithRenderingDimensions(QSizeF(64, 48));
        ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
        container = QRVNSetupView::create<HZXRackContainerView>();
        container->resize(1170, 609);
        overlay = std::make_shared<HZXOverlayController>(rack, container->overlayView());
        rack->setContainerView(container->rackView(), overlay);
        rack->newInitPatch();
        renderer->stop();
        container->show();
        runMainQueue();
        ASSERT_TRUE(rack->workingPatchController());
        HZXPatchChangeManager::clearChanges();
        frame();
    }
    void TearDown() override {
        if (renderer) renderer->stop();
        settle();
        rack.reset();
        renderer.reset();
        delete container;
        overlay.reset();
        HZXPatchChangeManager::clearChanges();
        runMainQueue();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            if (rack) rack->renderQueue()->dispatchSyncToQueue([] {});
            runMainQueue();
        }
    }
    // One evaluated frame, then what it handed the main queue.
    void frame() {
        rack->renderQueue()->dispatchSyncToQueue([&] { renderer->runOneFrameAt(time, 1.0 / 60.0); });
        time += 1.0 / 60.0;
        runMainQueue();
    }
    template <class T = VexelModuleController>
    std::shared_ptr<T> module(const char* name) {
        return std::dynamic_pointer_cast<T>(rack->workingPatchController()->modulesByName().at(name));
    }
    // The synth image of the last frame, as 8-bit RGBA.
    std::vector<std::uint8_t> lastPicture() {
        std::vector<std::uint8_t> rgba;
        rack->renderQueue()->dispatchSyncToQueue([&] {
            const auto image = renderer->lastSynthImage();
            if (!image) return;
            auto context = renderer->kestrixContext();
            const KXSize size = image->dimensions();
            rgba.resize(std::size_t(size.width) * std::size_t(size.height) * 4);
            auto& gl = context->functions();
            context->executeOpenGLNoContextSwitch([&] {
                gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
                gl.glActiveTexture(GL_TEXTURE0);
                gl.glBindTexture(GL_TEXTURE_RECTANGLE, image->texture());
                gl.glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
                gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
            });
        });
        return rgba;
    }
    // Every snapshot knob of the rack, by module and name.
    std::map<std::string, std::shared_ptr<HZXParamScalar>> snapshotKnobs() {
        std::map<std::string, std::shared_ptr<HZXParamScalar>> knobs;
        for (const auto& m : rack->workingPatchController()->moduleControllers()) {
            for (const auto& [name, property] : m->params()) {
                auto scalar = std::dynamic_pointer_cast<HZXParamScalarSnapshots>(property);
                if (scalar) knobs[m->name().value_or(QString()).toStdString() + "." + name.toStdString()] = scalar;
            }
        }
        return knobs;
    }
    static double valueOf(const std::shared_ptr<HZXParamScalar>& knob) { return knob->getValueFromRenderThread(); }
    UndoManager& undo() { return HZXPatchChangeManager::undoManager(); }

    std::shared_ptr<HZXRackController> rack;
    std::shared_ptr<HZXRenderer> renderer;
    std::shared_ptr<HZXRendererRackLink> link;
    HZXRackContainerView* container = nullptr;
    std::shared_ptr<HZXOverlayController> overlay;
    double time = 0;
};

TEST_F(RackEndToEnd, anLFOCabledToTheRotationInputTurnsThePictureEveryFrame) {
    showPanel(2);
    auto lfo = module<VexelLFO>("lfo");
    auto transform = module<VexelTransform>("transform");
    ASSERT_TRUE(lfo && transform);
    // A turned knob, so the control has something to swing (a transform at its defaults passes through).
    std::dynamic_pointer_cast<HZXParamScalar>(transform->params().at("angle"))->setValueFromRemoteControl(90);
    frame();

    // The cable, pulled from the LFO's jack and dropped on the rotation input's, as the pointer does.
    auto out = lfo->getPort("out");
    auto in = std::dynamic_pointer_cast<HZXPortIn>(transform->getPort("angleIn"));
    auto* start = dynamic_cast<HZXControlPortView*>(out->view());
    auto* end = dynamic_cast<HZXControlPortView*>(in->view());
    ASSERT_TRUE(start && end) << "the patch panel's jacks";
    const QPointF a = start->mapToGlobal(start->portCenterLocal()), b = end->mapToGlobal(end->portCenterLocal());
    auto sendAt = [](QWidget* w, QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, w->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, {});
        QApplication::sendEvent(w, &event);
    };
    sendAt(start, QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) sendAt(start, QEvent::MouseMove, a + (b - a) * (step / 4.0), Qt::LeftButton);
    sendAt(start, QEvent::MouseButtonRelease, b, Qt::NoButton);
    settle();
    ASSERT_TRUE(in->isConnected());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Patch Cable"));

    frame();
    std::vector<double> angles;
    std::vector<std::vector<std::uint8_t>> pictures;
    double previousOut = lfo->getPort("out")->controlValue();
    const double freq = lfo->scaledFreq();
    ASSERT_GT(freq, 0.0);
    for (int i = 0; i < 6; ++i) {
        frame();
        const double c = lfo->getPort("out")->controlValue();
        // The sine one 1/60 s step on from the last frame's (either branch of asin's ambiguity).
        const double phase = std::asin(std::clamp(previousOut, -1.0, 1.0)) / (2 * kPi);
        const double step = freq / 60.0;
        const double onA = std::sin(2 * kPi * (phase + step)), onB = std::sin(2 * kPi * (0.5 - phase + step));
        EXPECT_TRUE(std::abs(c - onA) < 1e-6 || std::abs(c - onB) < 1e-6) << "frame " << i << ": " << c;
        EXPECT_NE(c, previousOut) << "the LFO moves every frame";
        EXPECT_DOUBLE_EQ(transform->storedValues().angle, VexelTransform::effectiveValues(90, 1, 0, 0, c, {}, {}, {}).angle)
            << "frame " << i;
        angles.push_back(transform->storedValues().angle);
        pictures.push_back(lastPicture());
        previousOut = c;
    }
    for (std::size_t i = 1; i < angles.size(); ++i) {
        EXPECT_NE(angles[i], angles[i - 1]) << "the angle moves in frame " << i;
        EXPECT_NE(pictures[i], pictures[i - 1]) << "the picture turns in frame " << i;
    }
}

TEST_F(RackEndToEnd, aPadDragBlendsEveryKnobAndUndoBringsBackThePadAndTheKnobs) {
    showPanel(1);
    auto padModule = module<VexelSnapshotPad>("snapshotPad");
    ASSERT_TRUE(padModule && padModule->padView());
    HZXSnapshotPadView* panel = padModule->padView();
    HZXSnapshotPadXYPadView* xy = panel->xyPadView();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->disabled()) << "a new rack has no snapshots";

    const auto knobs = snapshotKnobs();
    ASSERT_GE(knobs.size(), 20u) << "the factory rack's knobs";
    // Four snapshots, each knob at another place in its range per slot, saved with the Save buttons.
    std::map<std::string, std::array<double, 4>> saved;
    for (int slot = 0; slot < 4; ++slot) {
        for (const auto& [name, knob] : knobs) {
            const auto options = knob->viewOptions();
            ASSERT_TRUE(options) << name;
            const double lo = options->minValueAsNumber(), hi = options->maxValueAsNumber();
            const double fraction = std::fmod(0.13 + 0.21 * slot + 0.07 * double(name.size() % 5), 1.0);
            knob->setValueFromRemoteControl(lo + (hi - lo) * fraction);
        }
        frame();
        for (const auto& [name, knob] : knobs) saved[name][std::size_t(slot)] = valueOf(knob);
        QRVNButtonSimple* save = panel->buttons()[std::size_t(slot)];
        ASSERT_TRUE(save->isVisible()) << "Save buttons on the knobs panel";
        const QPointF centre = QRectF(save->rect()).center();
        ui_test::send(save, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        ui_test::send(save, QEvent::MouseButtonRelease, centre, Qt::NoButton);
        frame();
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Save Snapshot")) << "slot " << slot;
    }
    ASSERT_TRUE(processUntil([&] {
        frame();
        return !panel->disabled();
    })) << "the first save turns the pad on";
    // Saved values differ per slot for every knob whose range allows it.
    std::size_t varied = 0;
    for (const auto& [name, values] : saved) varied += values[0] != values[1] || values[1] != values[3];
    EXPECT_GE(varied, knobs.size() - 2);

    // Where the pad stands now (the recording flashes over), and what every knob shows there.
    ASSERT_TRUE(processUntil([&] {
        frame();
        return std::none_of(panel->leds().begin(), panel->leds().end(), [](QRVNLEDView* led) { return led->isFlashing(); });
    }));
    const double x0 = panel->xValue(), y0 = panel->yValue();
    std::map<std::string, double> before;
    for (const auto& [name, knob] : knobs) before[name] = valueOf(knob);
    undo().removeAllActions();

    // A drag through the pad's own mouse handling, frames running between moves.
    auto clock = std::make_shared<ui_test::HandClock>();
    xy->throttle().setClock(clock->clock);
    const auto at = [&](double x, double y) { return QPointF(x * xy->width(), y * xy->height()); };
    ui_test::send(xy, QEvent::MouseButtonPress, at(0.9, 0.9), Qt::LeftButton);
    frame();
    for (int i = 1; i <= 5; ++i) {
        clock->advance(0.02);
        ui_test::send(xy, QEvent::MouseMove, at(0.9 - 0.14 * i, 0.9 - 0.1 * i), Qt::LeftButton);
        frame();
    }
    const QPointF end(0.2, 0.4);
    clock->advance(0.02);
    ui_test::send(xy, QEvent::MouseMove, at(end.x(), end.y()), Qt::LeftButton);
    frame();
    ui_test::send(xy, QEvent::MouseButtonRelease, at(end.x(), end.y()), Qt::NoButton);
    for (int i = 0; i < 3; ++i) frame();

    EXPECT_NEAR(panel->xValue(), end.x(), 0.01);
    EXPECT_NEAR(panel->yValue(), end.y(), 0.01);
    const double x = panel->xValue(), y = panel->yValue();
    const std::array<double, 4> weights = {(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y};
    for (const auto& [name, knob] : knobs) {
        const auto& v = saved.at(name);
        double blend = 0;
        for (std::size_t i = 0; i < 4; ++i) blend += weights[i] * v[i];
        const double value = valueOf(knob);
        EXPECT_NEAR(value, blend, 1e-6 * (1 + std::abs(blend))) << name;
        EXPECT_GE(value, *std::min_element(v.begin(), v.end()) - 1e-9) << name;
        EXPECT_LE(value, *std::max_element(v.begin(), v.end()) + 1e-9) << name;
    }
    // The LEDs show the weights through the pad's curve, in the theme's blue.
    for (std::size_t i = 0; i < 4; ++i) {
        const double w = weights[i];
        EXPECT_NEAR(panel->leds()[i]->brightness(), w * (2 - w), 1e-9) << "LED " << i;
        EXPECT_EQ(panel->leds()[i]->color(), HZXTheme::color(kHZXThemeBlue)) << "LED " << i;
    }

    // One step for the whole drag, named by the core; undo brings the pad and every knob back.
    ASSERT_TRUE(processUntil([&] { return undo().canUndo(); }));
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Snapshot Position"));
    undo().undo();
    ASSERT_TRUE(processUntil([&] {
        frame();
        return std::abs(panel->xValue() - x0) < 1e-9 && std::abs(panel->yValue() - y0) < 1e-9;
    })) << "the pad at " << panel->xValue() << ", " << panel->yValue();
    EXPECT_NEAR(xy->xValue(), x0, 1e-9);
    EXPECT_NEAR(xy->yValue(), y0, 1e-9);
    // What a save of the patch stores: the core's position read back into the pad's params.
    rack->renderQueue()->dispatchSyncToQueue([&] { padModule->copyInfoFromCore(); });
    const auto storedX = std::dynamic_pointer_cast<ParamScalar>(padModule->pad()->xParam()->modelObject());
    const auto storedY = std::dynamic_pointer_cast<ParamScalar>(padModule->pad()->yParam()->modelObject());
    ASSERT_TRUE(storedX && storedY);
    EXPECT_NEAR(storedX->value(), x0, 1e-9);
    EXPECT_NEAR(storedY->value(), y0, 1e-9);
    const std::array<double, 4> restored = {(1 - x0) * (1 - y0), x0 * (1 - y0), (1 - x0) * y0, x0 * y0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(panel->leds()[i]->brightness(), restored[i] * (2 - restored[i]), 1e-9);
    for (const auto& [name, knob] : knobs) EXPECT_NEAR(valueOf(knob), before.at(name), 1e-6 * (1 + std::abs(before.at(name)))) << name;
    EXPECT_TRUE(undo().canRedo());
    EXPECT_EQ(undo().redoActionName(), QStringLiteral("Change Snapshot Position"));
}

TEST_F(RackEndToEnd, aDragOnAnOscillatorsSwatchMovesItsColourInTheCoreAndThePictureAsOneStep) {
    showPanel(1);
    auto osc = module<VexelOscillator>("oscA");
    ASSERT_TRUE(osc && osc->colorPicker());
    HZXColorPicker* picker = osc->colorPicker();
    ASSERT_TRUE(picker->isVisible()) << "the swatch on the knobs panel";
    const auto hue = std::dynamic_pointer_cast<HZXParamScalar>(osc->params().at("colorizerHue"));
    const auto saturation = std::dynamic_pointer_cast<HZXParamScalar>(osc->params().at("colorizerSaturation"));
    ASSERT_TRUE(hue && saturation);
    // A colour with room to move: saturation half way.
    saturation->setValueFromRemoteControl(0.5);
    frame();
    frame();
    const double hue0 = valueOf(hue), sat0 = valueOf(saturation);
    ASSERT_NEAR(sat0, 0.5, 1e-9);
    const auto picture0 = lastPicture();
    undo().removeAllActions();

    // Left by 60 points and up by 45 through the swatch's own mouse handling, frames running between
    // moves: a popup's width (200) is once round the hue circle, its height (150) the saturation range.
    const QPointF at = picker->swatchRect().center();
    const std::vector<QPointF> moves = {{-10, 0}, {-30, -15}, {-60, -45}};
    std::vector<double> huesSeen;
    QTimer::singleShot(0, picker, [&] {
        for (const QPointF& m : moves) {
            ui_test::send(picker, QEvent::MouseMove, at + m, Qt::LeftButton);
            frame();
            huesSeen.push_back(valueOf(hue));
        }
        ui_test::send(picker, QEvent::MouseButtonRelease, at + moves.back(), Qt::NoButton);
    });
    ui_test::send(picker, QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) frame();

    // The hue wraps below 0; the core holds what the picker shows, frame by frame.
    const double expectedHue = std::fmod(hue0 - 0.3 + 1.0, 1.0);
    EXPECT_NEAR(valueOf(hue), expectedHue, 1e-6);
    EXPECT_NEAR(valueOf(saturation), sat0 + 0.3, 1e-6);
    EXPECT_NEAR(picker->hue(), expectedHue, 1e-6);
    EXPECT_NEAR(picker->saturation(), sat0 + 0.3, 1e-6);
    ASSERT_EQ(huesSeen.size(), moves.size());
    EXPECT_NEAR(huesSeen[0], std::fmod(hue0 - 0.05 + 1.0, 1.0), 1e-6) << "the core follows during the drag";
    EXPECT_NE(lastPicture(), picture0) << "the new colour is drawn";

    // One step for the drag; undo brings both knobs, the swatch and the picture back.
    ASSERT_TRUE(processUntil([&] { return undo().canUndo(); }));
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Edit Color"));
    undo().undo();
    ASSERT_TRUE(processUntil([&] {
        frame();
        return std::abs(valueOf(hue) - hue0) < 1e-9 && std::abs(valueOf(saturation) - sat0) < 1e-9;
    })) << "hue " << valueOf(hue) << ", saturation " << valueOf(saturation);
    EXPECT_NEAR(picker->hue(), hue0, 1e-9);
    EXPECT_NEAR(picker->saturation(), sat0, 1e-9);
}

// Drawn by the real renderer with the kaleidoscope and trails on, the whole chain and the trails fuse into
// the renderer's sRGB conversion. The GPU layer builds the programs of the chains one route switch or
// level away from what it draws, so once its builder has drained a switch draws its first frame with the
// passes of the frames before (nothing falls back to a pass per filter) and builds nothing in the frame.
TEST_F(RackEndToEnd, withTheKaleidoscopeAndTrailsOnARouteChangeBuildsNoProgramInAFrame) {
    const auto knob = [&](const char* module, const char* name) {
        return std::dynamic_pointer_cast<HZXParamScalar>(this->module(module)->params().at(name));
    };
    knob("kaleidoscope", "divisions")->setValueFromRemoteControl(4.25);
    knob("trails", "controlFbk")->setValueFromRemoteControl(0.5);
    frame();
    auto mixer = module<VexelMixer>("mixer");
    ASSERT_TRUE(mixer);
    const std::shared_ptr<VexelOscillator> oscs[3] = {module<VexelOscillator>("oscA"), module<VexelOscillator>("oscB"),
                                                      module<VexelOscillator>("oscC")};
    int combination = 0;
    const auto frameWith = [&] {
        for (int i = 0, digits = combination; i < 3; ++i, digits /= 3) {
            std::dynamic_pointer_cast<HZXParamChoice>(oscs[i]->params().at("modDest"))->setValueImmediately(digits % 3);
            oscs[i]->setParamsChangedSinceLastFrame(true);
        }
        frame();
    };
    auto context = renderer->kestrixContext();
    ASSERT_TRUE(context->buildsProgramsAhead());
    // Frames until the layer has planned the neighbours of what it draws and its builder built them, a few
    // frames in a row.
    const auto settle = [&] {
        QDeadlineTimer deadline(180000);
        for (int quiet = 0; quiet < 5;) {
            ASSERT_FALSE(deadline.hasExpired()) << "the builder did not drain";
            while (context->programBuildsOutstanding() > 0 && !deadline.hasExpired()) QThread::yieldCurrentThread();
            const auto queued = context->aheadChainsQueued();
            frameWith();
            const bool drained = context->aheadChainsWaiting() == 0 && context->programBuildsOutstanding() == 0 &&
                                 context->aheadChainsQueued() == queued;
            quiet = drained ? quiet + 1 : 0;
        }
    };
    settle();
    const auto programs = context->programsBuiltInFrames();
    ASSERT_GT(context->passesInLastFrame().fused, 0u);
    // One oscillator at a time (combination digits: A, B, C; 0 Shape, 1 Key, 2 Hue).
    for (int next : {1, 0, 2, 0, 3, 0, 6, 0, 9, 0, 18}) {
        const auto steady = context->passesInLastFrame();
        combination = next;
        frameWith();
        EXPECT_EQ(context->passesInLastFrame().fused, steady.fused) << "changing to " << next;
        EXPECT_EQ(context->passesInLastFrame().unfused, steady.unfused) << "changing to " << next;
        EXPECT_EQ(context->programsBuiltInFrames(), programs) << "changing to " << next;
        settle();
    }
}

TEST_F(RackEndToEnd, thePadsLEDsLightInTheThemesBlue) {
    showPanel(1);
    auto padModule = module<VexelSnapshotPad>("snapshotPad");
    HZXSnapshotPadView* panel = padModule->padView();
    // A saved snapshot turns the pad on; at (0, 0) slot 1 has the whole blend.
    QRVNButtonSimple* save = panel->buttons()[0];
    ui_test::send(save, QEvent::MouseButtonPress, QRectF(save->rect()).center(), Qt::LeftButton);
    ui_test::send(save, QEvent::MouseButtonRelease, QRectF(save->rect()).center(), Qt::NoButton);
    ASSERT_TRUE(processUntil([&] {
        frame();
        return !panel->disabled();
    }));
    padModule->pad()->padPositionUpdatesFromViewStarted();
    padModule->pad()->padPositionUpdatedFromView(0, 0);
    padModule->pad()->padPositionUpdatesFromViewComplete();
    ASSERT_TRUE(processUntil([&] {
        frame();
        return panel->leds()[0]->brightness() == 1.0 && !panel->leds()[0]->isFlashing();
    }));
    const QColor blue = HZXTheme::color(kHZXThemeBlue);
    EXPECT_NEAR(blue.redF(), 0.41, 0.005);
    EXPECT_NEAR(blue.greenF(), 0.73, 0.005);
    EXPECT_NEAR(blue.blueF(), 0.69, 0.005);
    QRVNLEDView* led = panel->leds()[0];
    EXPECT_EQ(led->color(), blue);
    QImage image(led->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    led->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The bulb's middle: the colour lightened by a tenth, so the blue's hue with each channel above it.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(middle.hueF(), blue.hueF(), 0.03) << middle.name().toStdString();
    EXPECT_GE(middle.redF(), blue.redF() - 0.02);
    EXPECT_GE(middle.greenF(), blue.greenF() - 0.02);
    EXPECT_GE(middle.blueF(), blue.blueF() - 0.02);
    EXPECT_GT(middle.greenF(), middle.redF() + 0.2) << "not grey or green-only";
    // A dark corner stays dark.
    QRVNLEDView* dark = panel->leds()[3];
    EXPECT_EQ(dark->brightness(), 0.0);
}

// Qt's complaints about objects touched from the wrong thread, while a test runs.
std::vector<QString>* threadWarnings = nullptr;
void recordThreadWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (threadWarnings && message.contains(QStringLiteral("another thread"))) threadWarnings->push_back(message);
}

TEST_F(RackEndToEnd, aRackReleasedDuringARecordingFlashFreesThePanelOnTheMainThread) {
    showPanel(1);
    auto padModule = module<VexelSnapshotPad>("snapshotPad");
    QPointer<HZXSnapshotPadView> panel = padModule->padView();
    QRVNButtonSimple* save = panel->buttons()[2];
    ui_test::send(save, QEvent::MouseButtonPress, QRectF(save->rect()).center(), Qt::LeftButton);
    ui_test::send(save, QEvent::MouseButtonRelease, QRectF(save->rect()).center(), Qt::NoButton);
    ASSERT_TRUE(processUntil([&] {
        frame();
        return panel->leds()[2]->isFlashing();
    }));
    padModule.reset();
    std::vector<QString> warnings;
    threadWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(recordThreadWarnings);
    // The rack lets its patch go on the render queue, so the pad module's last reference ends there.
    renderer->stop();
    rack.reset();
    renderer.reset();
    EXPECT_TRUE(processUntil([&] { return panel.isNull(); })) << "the panel is freed";
    runMainQueue();
    qInstallMessageHandler(previous);
    threadWarnings = nullptr;
    for (const auto& warning : warnings) ADD_FAILURE() << warning.toStdString();
}


// The stored parameter `name` of the module `module` in a patch model.
template <class T>
std::shared_ptr<T> storedParam(const std::shared_ptr<Patch>& patch, const char* module, const char* name) {
    for (const auto& m : patch->modules()) {
        if (m->name() != std::optional<std::string>(module)) continue;
        for (const auto& [id, param] : m->params()) {
            if (param && param->name() == std::optional<std::string>(name)) return std::dynamic_pointer_cast<T>(param);
        }
    }
    return nullptr;
}

// Two patches whose snapshot pads stand at different places, a remote control moving the pad's X every
// frame, a live switch from one to the other: the core has one pad, and until the swap every frame blends
// the running patch at its own pad's place, not at the place of the pad the load is building; from the swap
// on, every frame blends at the incoming pad's place.
TEST_F(RackEndToEnd, untilALiveSwitchSwapsEveryFrameBlendsAtTheRunningPatchsPad) {
    const char* const knobModule = "transform";
    const char* const knobName = "angle";
    ASSERT_TRUE(snapshotKnobs().count(std::string(knobModule) + "." + knobName)) << "a snapshot knob";
    const std::array<double, 4> stored = {10.0, 30.0, 60.0, 90.0};
    const double remoteX = 0.5;
    struct Pad {
        const char* patch;
        double x, y;
    };
    const Pad pads[] = {{"Pad Low", 0.25, 0.2}, {"Pad High", 0.75, 0.9}};
    const auto blendAt = [&](double y) {
        const double top = stored[0] + (stored[1] - stored[0]) * remoteX;
        const double bottom = stored[2] + (stored[3] - stored[2]) * remoteX;
        return top + (bottom - top) * y;
    };
    rack->workingPatchController()->prepareToBeSaved();
    std::vector<std::shared_ptr<Patch>> patches;
    for (const Pad& pad : pads) {
        auto patch = rack->workingPatchController()->modelObject()->copyAs<Patch>();
        patch->setUuid(HZXModelObject::generateNewID());
        patch->setName(pad.patch);
        auto knob = storedParam<ParamScalarSnapshots>(patch, knobModule, knobName);
        auto x = storedParam<ParamScalar>(patch, "snapshotPad", "x");
        auto y = storedParam<ParamScalar>(patch, "snapshotPad", "y");
        auto status = storedParam<ParamChoice>(patch, "snapshotPad", "snapshotStatus");
        ASSERT_TRUE(knob && x && y && status) << pad.patch;
        knob->setValue0(stored[0]);
        knob->setValue1(stored[1]);
        knob->setValue2(stored[2]);
        knob->setValue3(stored[3]);
        x->setValue(pad.x);
        y->setValue(pad.y);
        status->setValue(1);
        patches.push_back(patch);
    }
    ASSERT_TRUE(rack->loadPatch(patches[0]));
    renderer->stop();

    // Frames from a thread of their own, as the renderer's timer runs them during a load: each sends the
    // remote control's X to the working patch's pad, draws, and notes the patch drawn and the knob's value.
    struct Seen {
        const HZXPatch* patch;
        double value;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    std::atomic<bool> running{true};
    HZXRCMessage message{};
    message.kind = 1;
    message.value.number = remoteX;
    std::thread frames([&] {
        while (running.load()) {
            rack->renderQueue()->dispatchSyncToQueue([&] {
                const auto working = rack->workingPatchController();
                const auto modules = working->modulesByName();
                auto pad = std::dynamic_pointer_cast<VexelSnapshotPad>(modules.at("snapshotPad"));
                pad->pad()->xParam()->controlNode()->childWithName("set")->action()->handleMessage(message);
                renderer->runOneFrameAt(time, 1.0 / 60.0);
                time += 1.0 / 60.0;
                const auto knob = std::dynamic_pointer_cast<HZXParamScalar>(modules.at(knobModule)->params().at(knobName));
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back({working.get(), valueOf(knob)});
            });
        }
    });
    const auto framesSeen = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    };
    const auto waitForFrames = [&](std::size_t count) { return processUntil([&] { return framesSeen() >= count; }); };
    const HZXPatch* outgoing = rack->workingPatchController().get();
    EXPECT_TRUE(waitForFrames(3));
    const std::size_t started = framesSeen();
    ASSERT_TRUE(rack->loadPatch(patches[1]));
    const std::size_t returned = framesSeen();
    const HZXPatch* incoming = rack->workingPatchController().get();
    EXPECT_TRUE(waitForFrames(returned + 3));
    running.store(false);
    frames.join();
    renderer->stop();

    std::size_t outgoingDuringLoad = 0, offPad[2] = {0, 0};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const bool before = seen[i].patch == outgoing;
        ASSERT_TRUE(before || seen[i].patch == incoming) << "frame " << i;
        if (before && i >= started) ++outgoingDuringLoad;
        const double expected = blendAt(before ? pads[0].y : pads[1].y);
        if (std::abs(seen[i].value - expected) <= 1e-6) continue;
        if (offPad[before ? 0 : 1]++ == 0) {
            ADD_FAILURE() << "frame " << i << (before ? " before" : " after") << " the swap blended to " << seen[i].value
                          << ", not " << expected << " (the load began at frame " << started << ", returned at " << returned << ")";
        }
    }
    EXPECT_EQ(offPad[0], 0u) << "frames before the swap not blended at the running patch's pad";
    EXPECT_EQ(offPad[1], 0u) << "frames after the swap not blended at the incoming patch's pad";
    EXPECT_GT(outgoingDuringLoad, 0u) << "the running patch was drawn while the incoming one was built";
    EXPECT_GT(seen.size() - returned, 0u);
    // The incoming pad holds the core's pad: the stored place of the running patch's pad is read back from it.
    rack->renderQueue()->dispatchSyncToQueue([&] { rack->workingPatchController()->copyInfoFromCore(); });
    auto pad = module<VexelSnapshotPad>("snapshotPad");
    EXPECT_NEAR(std::dynamic_pointer_cast<ParamScalar>(pad->pad()->yParam()->modelObject())->value(), pads[1].y, 1e-9);
}

}  // namespace
