// What one repaint of a knob and of an LED costs, drawn live and from prerendered variants (the value
// moving every repaint, as under MIDI control). Run with QT_QPA_PLATFORM=offscreen.

#include "widgets/knob/QRVNKnob.h"
#include "widgets/knob/QRVNKnobDecorationGraduationMarks.h"
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

void BM_KnobRepaint(benchmark::State& state) {
    QRVNKnob knob;
    knob.resize(70, 70);
    knob.addDecoration(QRVNKnobDecorationGraduationMarks::decoration());
    knob.setPrerenderResolution(static_cast<std::uint64_t>(state.range(0)));
    QImage target(70, 70, QImage::Format_ARGB32_Premultiplied);
    double value = 0;
    knob.render(&target);   // the first draw builds what a prerendered knob keeps
    for (auto _ : state) {
        value = value >= 1 ? 0 : value + 0.013;
        knob.setValue(value);
        knob.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobRepaint)->Arg(0)->Arg(64);

void BM_LEDRepaint(benchmark::State& state) {
    QRVNLEDView led(Qt::red, static_cast<std::uint64_t>(state.range(0)));
    led.resize(20, 20);
    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    double brightness = 0;
    for (auto _ : state) {
        brightness = brightness >= 1 ? 0 : brightness + 0.013;
        led.setBrightness(brightness);
        led.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LEDRepaint)->Arg(0)->Arg(16);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
