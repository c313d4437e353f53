// Per-frame cost of reading a value curve and stepping the processors.

#include "foundation/mapping/QRVNMapping.h"
#include "foundation/processors/QRVNProcessorEdgeDetector.h"
#include "foundation/processors/QRVNProcessorSlew.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MappingValueAtPositionWithDeadZones(benchmark::State& state)
{
    auto mapping = QRVNMapping::mappingWithFunction(QRVNMappingFunctionQuadIn);
    mapping->addDeadZonesAtPositions(std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}, 0.04);
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapping->valueAtPosition(x));
        // Each step moves x on, so the reads sweep the curve from 0 to 1 in about 8,130
        // iterations, dead zones included, instead of timing one position.
        x += 0.000123;
        if (x > 1.0)
            x = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MappingValueAtPositionWithDeadZones);

void BM_ProcessorsStep(benchmark::State& state)
{
    QRVNProcessorEdgeDetector edge;
    QRVNProcessorSlew slew;
    slew.setRiseSpeed(2.0);
    double input = 0.0;
    for (auto _ : state) {
        // A sawtooth: the input climbs by 0.01 until it has passed 1.0, then drops to 0, so the
        // detector and the slew see both a long rise and a sudden fall.
        input = input > 1.0 ? 0.0 : input + 0.01;
        edge.updateForInput(input);
        slew.setInput(input);
        // The elapsed time is a fixed 60 Hz frame, independent of how fast the loop runs.
        benchmark::DoNotOptimize(slew.updateForTimeElapsed(1.0 / 60.0));
        benchmark::DoNotOptimize(edge.gate());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessorsStep);

} // namespace

BENCHMARK_MAIN();
