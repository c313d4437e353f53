// Remote-control mode over a synth-window-sized rack of 100 knob-like controls, each with its overlay:
// entering the mode (popup shown, browse page built, every overlay shown and painted) and one mapping
// change arriving from the engine (the store's change, the posted refreshes, the repaint). On the GUI
// thread, offscreen; each repetition times one operation, so the statistics are per operation.
// Run with QT_QPA_PLATFORM=offscreen.

#include "remote_ui/midi/QRVNRCMidiEndpoints.h"
#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiMappings.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"
#include "remote_ui/midi/QRVNRCMidiUI.h"
#include "remote_ui/midi/QRVNRCMidiViewGatewayCocoa.h"
#include "remote_ui/rc/QRVNRCState.h"
#include "remote_ui/rc/QRVNRCUI.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kControls = 100;

struct NoPopupController : QRVNRCUIController {
    void popupWasClosed() override {}
    void popupDidPressDelete() override {}
};

struct Rig {
    QWidget synth;
    std::shared_ptr<QRVNRCState> rc = QRVNRCState::state();
    std::shared_ptr<QRVNRCMidiMappings> mappings = std::make_shared<QRVNRCMidiMappings>();
    std::shared_ptr<QRVNRCMidiEndpoints> endpoints = std::make_shared<QRVNRCMidiEndpoints>();
    std::shared_ptr<QRVNRCMidiState> state = QRVNRCMidiState::create(rc->addressSpace(), rc->selection(), mappings, endpoints);
    std::shared_ptr<NoPopupController> popupController = std::make_shared<NoPopupController>();
    std::shared_ptr<QRVNRCViewGatewayCocoa> popup = std::make_shared<QRVNRCViewGatewayCocoa>(
        popupController, QRVNRCTheme::theme(), [] { return QRVNRCPopupViewModel{QStringLiteral("MIDI")}; });
    std::shared_ptr<QRVNRCMidiViewGatewayCocoa> gateway = std::make_shared<QRVNRCMidiViewGatewayCocoa>(popup);
    std::shared_ptr<QRVNRCMidiUI> midi = QRVNRCMidiUI::create(state, gateway, nullptr);
    std::shared_ptr<QRVNRCUI> rcui = QRVNRCUI::create(rc, popup);
    std::vector<QRVNRCCollectionIdRef> ids;
    std::uint64_t nextMappingId = 0;

    Rig() {
        synth.resize(1170, 609);
        rcui->addProtocolUI(midi);
        std::vector<QRVNRCStateCollectionRegInfo> infos;
        for (int i = 0; i < kControls; ++i) {
            ids.push_back(QRVNRCCollectionId::collectionId());
            const QString path = QStringLiteral("/knob%1").arg(i);
            infos.push_back({ids.back(), QStringLiteral("Knob %1").arg(i), path, {{QStringLiteral("Knob %1 Set").arg(i), path + "/set", 0}}});
        }
        rc->addressSpace()->registerCollections(infos);
        for (int i = 0; i < kControls; ++i) {
            rc->addressSpace()->registerAddress(std::uint16_t(i + 1), QStringLiteral("/knob%1/set").arg(i));
            auto* host = new QWidget(&synth);
            host->setGeometry((i % 10) * 115 + 5, (i / 10) * 60 + 2, 110, 56);
            auto* overlay = QRVNSetupView::create<QRVNRCMidiOverlayViewCircle>();
            overlay->setCircleWidth(50);
            overlay->setCircleOffset({0, 8});
            gateway->registerOverlayView({ids[std::size_t(i)], overlay, host});
        }
        synth.show();
        popup->setParentWindow(&synth);
        settle();
    }
    // Three turns of the event loop. processEvents() outside a running loop leaves objects given to
    // deleteLater() alive, which the program's loop frees at the end of its turn: free them as it does.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void changeOneMapping() {
        QRVNRCMidiMapping m;
        m.mappingId = nextMappingId++;
        m.address = 1;
        m.input = std::make_shared<QRVNRCMidiInputCC>(1, std::uint8_t(m.mappingId % 128));
        mappings->createMapping(m);
        settle();
    }
};

Rig& rig() {
    static Rig* instance = new Rig;   // lives for the process, like the synth window
    return *instance;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double p99(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.99))];
}

void BM_EnterRCMode(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        r.rcui->enterRCMode();
        Rig::settle();
        state.SetIterationTime(seconds(start));
        r.rcui->leaveRCMode();
        Rig::settle();
    }
}
BENCHMARK(BM_EnterRCMode)->UseManualTime()->Iterations(1)->Repetitions(40)->ComputeStatistics("p99", p99)
    ->Unit(benchmark::kMillisecond);

void BM_MappingChangeFromTheEngine(benchmark::State& state) {
    Rig& r = rig();
    r.rcui->enterRCMode();
    Rig::settle();
    r.midi->overlayForCollectionWasSelected(r.ids.front());   // its row is on the browse page
    Rig::settle();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        r.changeOneMapping();
        state.SetIterationTime(seconds(start));
    }
    r.rcui->leaveRCMode();
    Rig::settle();
}
BENCHMARK(BM_MappingChangeFromTheEngine)->UseManualTime()->Iterations(1)->Repetitions(200)->ComputeStatistics("p99", p99)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
