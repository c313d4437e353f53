// GUI-thread time per knob drag event in a rack the size of the synth window (1170 by 609) holding 22
// modules with 6 knobs and 2 jacks each and 21 cables, many of them hanging over knobs; the renderer runs
// frames on its render queue meanwhile. Each measured event is one mouse move handled by the knob (the
// drag rules, the value label, the drag event posted to the core's queue) followed by the repaint of what
// it dirtied (knob, label and the cables above them), flushed to the window. Prints the median and the
// 99th percentile over repeated runs. Run under an X display (xvfb-run) with QT_QPA_PLATFORM=xcb.
#include "tests/engine/model/patch/TestModules.h"

#include "bench/support/BenchRendererShutdown.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/ui/HZXControlKnobViewImpl.h"
#include "engine/ui/HZXControlViews.h"
#include "engine/ui/HZXOverlayController.h"
#include "engine/ui/HZXRackContainerView.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNDispatch.h"
#include "widgets/knob/QRVNKnob.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace test_modules;

namespace {

constexpr int kModules = 22;
constexpr int kKnobsPerModule = 6;

// Six snapshot-capable knobs (the application's kind: their views send drags to the core) and two jacks.
class HZXKnobBankController : public CountingModule {
public:
    std::shared_ptr<HZXPortIn> in;
    std::shared_ptr<HZXPortOut> out;
    std::vector<std::shared_ptr<HZXParamScalarSnapshots>> knobs;
    void setup() override {
        for (int i = 0; i < kKnobsPerModule; ++i) {
            auto param = HZXParam::paramWithName<HZXParamScalarSnapshots>(QString("k%1").arg(i), shared_from_this());
            auto options = std::make_shared<HZXControlKnobViewOptions>();
            options->setDefaultValue(0.5);
            options->minValue = 0.0;
            options->maxValue = 1.0;
            options->type = 2;
            param->setViewOptions(options);
            param->setDisplayName(QString("Knob %1").arg(i));
            addParam(param);
            knobs.push_back(param);
        }
        in = addPortInput("zin", "In");
        out = addPortOutput("zout", "Out");
    }
    void setPerFrameParameters(double t) override {
        CountingModule::setPerFrameParameters(t);
        out->setImage(in->image());
    }
};

class BenchPatch : public HZXPatch {
public:
    void createInitPatch() override {
        auto solid = as<HZXSolidController>(createModule("Solid", "solid"));
        std::vector<std::shared_ptr<HZXKnobBankController>> banks;
        for (int i = 0; i < kModules - 2; ++i) banks.push_back(as<HZXKnobBankController>(createModule("KnobBank", QString("bank%1").arg(i))));
        auto out = as<HZXOutputController>(createModule("Output", "mainOut"));
        banks.front()->in->connectTo(solid->out, nullptr);
        // Cables reach five panels on, so they hang across the knobs of the panels between.
        for (std::size_t i = 0; i + 5 < banks.size(); ++i) banks[i + 5]->in->connectTo(banks[i]->out, nullptr);
        for (std::size_t i = 1; i < 5; ++i) banks[i]->in->connectTo(banks[banks.size() - i]->out, nullptr);
        out->in->connectTo(banks.back()->out, nullptr);
    }
    void positionModule(const std::shared_ptr<HZXModuleController>& module) override {
        QWidget* panel = module->view();
        const int column = placed_++;
        panel->setGeometry(5 + (column % 11) * 105, 5 + (column / 11) * 300, 100, 295);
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

void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", data.path().toUtf8());
    QApplication application(argc, argv);
    QRVNDispatch::markMainQueue();
    registerTestModules();
    HZXModuleTypeRegistry::shared().registerClass<HZXKnobBankController>("HZXKnobBankController");
    addHZXThemeColor(kHZXThemePanelBackgroundColor, 0.12, 0.12, 0.13);
    addHZXThemeColor(kHZXThemePanelTextColor, 0.37, 0.35, 0.35);
    addHZXThemeColor(kHZXThemeButtonBackgroundColor, 0.18, 0.18, 0.19);
    HZXTheme::addColor(HZXTheme::brush(kHZXThemeButtonBackgroundColor), kHZXThemeRimColor);
    addHZXThemeColor(kHZXThemeGutterColor, 0, 0, 0);
    HZXControlViews::install();

    auto app = std::make_shared<App>();
    app->db = HZXDatabase::databaseWithURL(data.filePath("library.sqlite"));
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(5);
    config->setPatchClass([] { return std::make_shared<BenchPatch>(); });
    auto rack = HZXRackController::create(config, app);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    if (!renderer->kestrixContext()) {
        std::fprintf(stderr, "no OpenGL 3.3 core context (run under xvfb-run with QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }
    HZXRendererRackLink::connect(renderer, rack);
    auto* container = QRVNSetupView::create<HZXRackContainerView>();
    container->resize(1170, 609);
    auto overlay = std::make_shared<HZXOverlayController>(rack, container->overlayView());
    rack->setContainerView(container->rackView(), overlay);
    rack->resumeWorkingPatch();
    for (int i = 0; i < 3; ++i) {
        rack->renderQueue()->dispatchSyncToQueue([] {});
        for (int j = 0; j < 10; ++j) QApplication::processEvents();
    }
    container->show();
    for (int j = 0; j < 20; ++j) QApplication::processEvents();

    // A knob in the middle of the window, under the hanging cables.
    auto bank = as<HZXKnobBankController>(rack->workingPatchController()->modulesByName().at("bank6"));
    auto* view = dynamic_cast<HZXControlKnobViewImpl*>(bank->knobs[2]->view());
    if (!view) {
        std::fprintf(stderr, "the knob view was not built\n");
        return 1;
    }
    // VEXEL_BENCH_WITHOUT_CABLES=1 hides the overlay: the same events without the cables' share.
    if (qEnvironmentVariableIntValue("VEXEL_BENCH_WITHOUT_CABLES") == 1) {
        container->overlayView()->hide();
        for (int j = 0; j < 10; ++j) QApplication::processEvents();
    }
    QRVNKnob* knob = view->knobWidget();
    const QPointF centre = QRectF(knob->rect()).center();
    std::printf("rack: %zu cables, knob view at (%d, %d)\n", overlay->cables().cables().size(),
                view->mapTo(container, QPoint()).x(), view->mapTo(container, QPoint()).y());

    constexpr int kRuns = 5;
    constexpr int kEventsPerRun = 400;
    std::vector<double> medians, p99s, all;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        times.reserve(kEventsPerRun);
        view->setValue(0.5);
        QTimer::singleShot(0, knob, [&] {
            for (int i = 0; i < kEventsPerRun; ++i) {
                // Up and down, 30 points either side of the press, so the value keeps changing in the range.
                const double phase = i % 120;
                const double up = (phase < 60 ? phase : 120 - phase) - 30;
                const auto start = std::chrono::steady_clock::now();
                send(knob, QEvent::MouseMove, centre - QPointF(0, up + 1), Qt::LeftButton);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
                const auto end = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            send(knob, QEvent::MouseButtonRelease, centre, Qt::NoButton);
        });
        send(knob, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        for (int j = 0; j < 10; ++j) QApplication::processEvents();
        medians.push_back(percentile(times, 0.5));
        p99s.push_back(percentile(times, 0.99));
        all.insert(all.end(), times.begin(), times.end());
        std::printf("run %d: median %.3f ms, 99th percentile %.3f ms per drag event\n", run + 1, medians.back(), p99s.back());
    }
    std::printf("GUI-thread work per drag event over %d runs of %d events: median of run medians %.3f ms, "
                "median of run 99th percentiles %.3f ms (all events: median %.3f ms, 99th %.3f ms); target 2 ms\n",
                kRuns, kEventsPerRun, percentile(medians, 0.5), percentile(p99s, 0.5), percentile(all, 0.5),
                percentile(all, 0.99));
    renderer->stop();
    rack->renderQueue()->dispatchSyncToQueue([] {});
    delete container;
    bench_support::shutDownRenderer(renderer, rack);
    return 0;
}
