// The LFO and the dual LFO on a real patch: rates along the curve, the sine and ramps frame by frame
// whatever the frame time, the sync snap values only with their flag, skew, resets on rising edges,
// free and linked modes with B's label, negative linked phases, saved phases and version-0 upgrades.
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/dual_lfo/VexelDualLFO.h"
#include "app/modules/dual_lfo/VexelProcessorRampLFO.h"
#include "app/modules/lfo/VexelLFO.h"
#include "app/modules/lfo/VexelLFORateMapping.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/Module.h"
#include "engine/model/ParamScalar.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "foundation/mapping/QRVNMapping.h"
#include "widgets/led/QRVNLEDView.h"

#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

using namespace vexel_test;

namespace {

constexpr double kPi = 3.141592653589793;
// Seconds of movement the tests expect from each evaluation, about 1/60. Expected phases are rate
// times this value, so 0.5952 Hz moves a phase by 0.00992 of a cycle per pull.
constexpr double kStep = 0.016666667;

// Sets a parameter straight to a knob position, not to a value in hertz; the rate follows from the
// curve at the next pull. The cast result is used unchecked, so `name` must belong to a scalar
// parameter.
void setKnob(const std::shared_ptr<HZXModuleController>& module, const QString& name, double value) {
    std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name))->setValueImmediatelyDuringCreateInitPatch(value);
}

}  // namespace

// Adds to the module fixture a way to evaluate one output at a time, plus two ways to wait for
// work posted to the main queue. One pull stands for one frame: the tests count calls to predict
// phases, so an extra pull shifts every later expectation.
class ModulationModulesTest : public ModuleTest {
protected:
    // One evaluation of `module` as the pull reaches it through its control output `port`.
    double pullControl(const std::shared_ptr<HZXPatch>& patch, const std::string& name, const QString& port,
                       double time = 0) {
        // Both flags are cleared on every controller, connected sources included, so that this
        // call counts as a new frame and does not meet the state left by the previous pull.
        for (const auto& m : patch->moduleControllers()) {
            m->setReadyToDraw(false);
            m->setVisited(false);
        }
        auto content = module<HZXModuleController>(patch, name)->updateForDraw(time, port, HZXPortContentTypeControl);
        const double* value = std::get_if<double>(&content);
        // Content of another type becomes NaN, which fails any EXPECT_NEAR, so a missing output
        // cannot pass as 0.
        return value ? *value : std::nan("");
    }
    // Runs the main queue until everything posted before this call has run.
    static bool drainMainQueue() {
        // The flag is shared with the posted block because the block may still be queued when the
        // wait times out and this function returns.
        auto ran = std::make_shared<std::atomic<bool>>(false);
        QRVNDispatch::dispatchAsyncToMainQueue([ran] { ran->store(true); });
        return processUntil([ran] { return ran->load(); });
    }
    // Runs main-queue work until `done` holds, within a generous deadline.
    static bool processUntil(const std::function<bool()>& done) {
        // The limit is ten seconds. `done` is asked once more on return, so it must be repeatable,
        // and false means the condition still did not hold at the deadline.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

// Pins the knob-to-hertz curve at chosen positions, then checks that the snap positions land on
// powers of two.
TEST_F(ModulationModulesTest, theRateCurveAndItsSyncSnapValues) {
    auto mapping = VexelLFORate::makeRateMapping();
    struct Case {
        double knob, hertz;
    };
    for (const auto& c : {Case{0, 0.002}, Case{0.1, 0.016}, Case{0.5, 0.5952}, Case{0.6, 0.74}, Case{1, 10}}) {
        EXPECT_NEAR(mapping->valueAtPosition(c.knob), c.hertz, 1e-9) << "knob " << c.knob;
    }
    const auto& snaps = VexelLFORate::syncSnapValues();
    ASSERT_EQ(snaps.size(), 14u);
    EXPECT_EQ(snaps.front(), 0.0);
    EXPECT_EQ(snaps.back(), 1.0);
    // The two end entries are left out: positions 0 and 1 are the ends of the curve, 0.002 and 10
    // Hz, not powers of two. Entry 1 gives 2^-8 and entry 12 gives 2^3. The tolerance scales with
    // the rate so that slow entries are held as tightly as fast ones.
    for (size_t i = 1; i + 1 < snaps.size(); ++i) {
        const double expected = std::pow(2.0, double(i) - 9.0);  // 1/256 .. 8 Hz
        EXPECT_NEAR(mapping->valueAtPosition(snaps[i]), expected, expected * 2e-4) << "snap " << i;
    }
}

TEST_F(ModulationModulesTest, theLFOsKnobsSnapOnlyWithTheSyncFlag) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "flag on" : "flag off");
        // The flag is global and is set before the patch loads, so the modules are built with it
        // in place.
        feature_set_lfo_120bpm_sync(on);
        auto patch = load();
        auto lfo = module<VexelLFO>(patch, "lfo");
        auto dual = module<VexelDualLFO>(patch, "duallfo");
        ASSERT_TRUE(lfo && dual);
        const auto freq = std::dynamic_pointer_cast<HZXParamScalar>(lfo->params().at("freq"))->viewOptions();
        EXPECT_EQ(freq->type, 1) << "shown as a frequency";
        EXPECT_EQ(bool(freq->snapValues), on);
        for (const char* name : {"controlA", "controlB"}) {
            const auto options = std::dynamic_pointer_cast<HZXParamScalar>(dual->params().at(name))->viewOptions();
            EXPECT_EQ(bool(options->snapValues), on) << name;
            if (on) {
                EXPECT_EQ(*options->snapValues, VexelLFORate::syncSnapValues()) << name;
            }
        }
        // The patch is torn down inside the loop so that the next pass starts with newly built
        // modules under the other flag value.
        patch->removeAllModules();
        patches.clear();
    }
    // Puts the flag back to off for the tests that run after this one in the same process.
    feature_set_lfo_120bpm_sync(false);
}

TEST_F(ModulationModulesTest, theLFOStepsASineOneSixtiethOfASecondPerFrameWhateverTheTime) {
    auto patch = load();
    auto lfo = module<VexelLFO>(patch, "lfo");
    ASSERT_TRUE(lfo);
    EXPECT_EQ(lfo->displayName(), "LFO C");
    const double step = 0.5952 * kStep;
    // The phase moves before the output is computed: the first pull already gives sin(2π ·
    // 0.00992), not sin(0). The second passes an earlier time, 0.001 after 123, and still lands
    // exactly two steps in.
    EXPECT_NEAR(pullControl(patch, "lfo", "out", 123.0), std::sin(2 * kPi * step), 1e-6) << "the sine after one frame";
    EXPECT_NEAR(lfo->scaledFreq(), 0.5952, 1e-9);
    EXPECT_NEAR(pullControl(patch, "lfo", "out", 0.001), std::sin(2 * kPi * 2 * step), 1e-6) << "frame time not used";

    struct Case {
        double knob;
        int framesPerCycle;
    };
    // Frames per cycle are 60 divided by the rate: 10 Hz takes 6 and 0.002 Hz takes 30000, so
    // these are the two ends of the knob.
    for (const auto& c : {Case{1, 6}, Case{0, 30000}}) {
        setKnob(lfo, "freq", c.knob);
        // One pull under the new knob position comes first, so the start phase is taken with the
        // new rate already in use.
        pullControl(patch, "lfo", "out");
        const double start = lfo->previousPhase();
        for (int i = 0; i < c.framesPerCycle; ++i) pullControl(patch, "lfo", "out");
        // Adding 1 keeps the difference positive when the phase has wrapped. Rounding may leave it
        // just short of a cycle or just past it, at 0.99999 or 0.00001, so the distance to the
        // nearer end is compared.
        const double turned = std::fmod(lfo->previousPhase() - start + 1.0, 1.0);
        EXPECT_NEAR(std::min(turned, 1.0 - turned), 0.0, 1e-5) << "a whole cycle in " << c.framesPerCycle << " frames";
    }
}

TEST_F(ModulationModulesTest, theLEDsFollowTheOutputsOnTheMainQueue) {
    auto patch = load();
    auto lfo = module<VexelLFO>(patch, "lfo");
    auto dual = module<VexelDualLFO>(patch, "duallfo");
    auto* led = new QRVNLEDView();
    auto* ledA = new QRVNLEDView();
    auto* ledB = new QRVNLEDView();
    lfo->setLedView(led);
    dual->setLedViews(ledA, ledB);
    const double out = pullControl(patch, "lfo", "out");
    const double outA = pullControl(patch, "duallfo", "outA");
    // Output -1 to 1 maps to brightness 0 to 1. The value arrives through the main queue, so it is
    // waited for rather than read right after the pull.
    EXPECT_TRUE(processUntil([&] { return std::abs(led->brightness() - (out * 0.5 + 0.5)) < 1e-9; }));
    EXPECT_TRUE(processUntil([&] { return std::abs(ledA->brightness() - (outA * 0.5 + 0.5)) < 1e-9; }));
    delete led;  // a gone LED receives nothing
    // Pulling and then running the queue gives an update for the deleted LED its chance to run.
    // There is no expectation: the step passes if nothing touches the freed widget.
    pullControl(patch, "lfo", "out");
    QCoreApplication::processEvents();
    delete ledA;
    delete ledB;
}

TEST(VexelDualLFOSkew, aTrianglePeakingAtTheSkew) {
    struct Case {
        double v, skew, expected;
    };
    // Below the skew the value is v / skew, above it (1 - v) / (1 - skew): 0.1 / 0.2 and 0.4 / 0.8
    // both give 0.5. Skews 0 and 1 leave a single slope, where the other side's divisor would be
    // zero.
    const Case cases[] = {{0.25, 0.5, 0.5}, {0.75, 0.5, 0.5}, {0.5, 0.5, 1.0}, {0.2, 0, 0.8},
                          {0.2, 1, 0.2},    {0.1, 0.2, 0.5},  {0.6, 0.2, 0.5}, {0.0, 0.3, 0.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(VexelDualLFO::skewValue(c.v, c.skew), c.expected, 1e-12) << "v " << c.v << " skew " << c.skew;
    }
}

TEST(VexelProcessorRampLFO, resetsOnARisingEdgeReachingTheThreshold) {
    auto ramp = VexelProcessorRampLFO::processor();
    ramp->setFrequency(1.0);
    for (int i = 0; i < 10; ++i) ramp->updateForTimeElapsed(0.05);
    EXPECT_NEAR(ramp->phase(), 0.5, 1e-9);
    struct Step {
        double reset, phase;
        const char* why;
    };
    // The rows depend on their order, since each reset value is judged against the one before:
    // 0.05 to 0.5 is a rise of 0.45, and 0.5 to 0.6 one of 0.1. A reset sets the phase to zero and
    // the same update then adds its step, hence 0.05 and not 0.
    const Step steps[] = {{1.0, 0.05, "0 to 1 resets: one step after zero"},
                          {1.0, 0.10, "a constant 1 resets no more"},
                          {0.0, 0.15, "falling does nothing"},
                          {0.05, 0.20, "a rise below 0.1 does not reset"},
                          {0.5, 0.05, "a rise reaching 0.1 resets"},
                          {0.6, 0.05, "and a further rise resets again"}};
    for (const auto& s : steps) {
        ramp->setReset(s.reset);
        EXPECT_NEAR(ramp->updateForTimeElapsed(0.05), s.phase, 1e-9) << s.why;
    }
}

TEST_F(ModulationModulesTest, theDualLFOsRampsSkewModulationAndReset) {
    auto patch = load();
    auto dual = module<VexelDualLFO>(patch, "duallfo");
    ASSERT_TRUE(dual);
    EXPECT_EQ(dual->displayName(), "Dual LFO");
    const double rate = 0.5952 * kStep;
    // Skew 0.5: a triangle, 2v on the way up.
    EXPECT_NEAR(pullControl(patch, "duallfo", "outA"), 2 * (2 * rate) - 1, 1e-6);
    setKnob(dual, "skewA", 1.0);
    // The same number as before, reached differently: the phase is now 2 · rate, and at skew 1 the
    // ramp passes it through undoubled. Both frames give 2 · 0.01984 - 1 = -0.96032.
    EXPECT_NEAR(pullControl(patch, "duallfo", "outA"), 2 * (2 * rate) - 1, 1e-6) << "second frame, rising ramp";
    EXPECT_NEAR(dual->lfoA()->phase(), 2 * rate, 1e-9);

    // Modulation at full amount with +1 on the input moves A's knob position by 0.5.
    auto mod = plugSource(patch, "duallfo", "modInA", "value");
    mod->value = 1.0;
    setKnob(dual, "modAmountA", 1.0);
    setKnob(dual, "controlA", 0.1);
    pullControl(patch, "duallfo", "outA");
    EXPECT_NEAR(dual->lfoA()->frequency(), 0.74, 1e-9) << "rate at knob 0.6";
    // 0.1 + 10 · 0.5 would put the knob at 5.1, so the position has to be limited to 1 before the
    // curve is read.
    mod->value = 10.0;
    pullControl(patch, "duallfo", "outA");
    EXPECT_NEAR(dual->lfoA()->frequency(), 10.0, 1e-9) << "clamped to the top of the curve";

    auto reset = plugSource(patch, "duallfo", "resetA", "value");
    // This pull lets the module see the reset input before it rises, so the change to 1 in the
    // next one counts as an edge. The modulation is still at 10, which keeps A at 10 Hz.
    pullControl(patch, "duallfo", "outA");
    reset->value = 1.0;
    pullControl(patch, "duallfo", "outA");
    EXPECT_NEAR(dual->lfoA()->phase(), 10.0 * kStep, 1e-9) << "a rising reset: one step after zero";
}

TEST_F(ModulationModulesTest, linkedModeRunsBOffsetFromAAndSwitchesItsLabel) {
    auto patch = load();
    auto dual = module<VexelDualLFO>(patch, "duallfo");
    ASSERT_TRUE(dual && dual->controlValueLabelB());
    // The knob views hand their values to the labels.
    dual->controlValueLabelA()->setScalarValue(0.5);
    dual->controlValueLabelB()->setScalarValue(0.25);
    pullControl(patch, "duallfo", "outB");
    // The label is expected not to change here, so waiting for a condition would succeed at once
    // and prove nothing. Draining the queue makes sure any posted label update has run first.
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(dual->controlValueLabelB()->isInPhaseMode());
    EXPECT_TRUE(dual->controlValueLabelB()->text().contains("Hz")) << dual->controlValueLabelB()->text().toStdString();

    std::dynamic_pointer_cast<HZXParamChoice>(dual->params().at("controlMode"))->setValueImmediately(1);
    setKnob(dual, "controlB", 0.25);
    for (int frame = 0; frame < 5; ++frame) {
        // A's phase is read before the pull because B is placed from where A stood, then moved by
        // one step at A's rate. With A at 0.1 and an offset of 0.25, B ends at 0.35 + 0.00992 =
        // 0.35992.
        const double phaseA = dual->lfoA()->phase();
        pullControl(patch, "duallfo", "outB");
        const double expectedB = std::fmod(float(phaseA + 0.25), 1.0f) + dual->lfoA()->frequency() * kStep;
        EXPECT_NEAR(dual->lfoB()->phase(), expectedB, 1e-6) << "frame " << frame;
        EXPECT_NEAR(dual->lfoB()->frequency(), dual->lfoA()->frequency(), 0);
    }
    // The module's own mode can be read right after the pull, while the label follows later
    // through the main queue.
    EXPECT_TRUE(dual->isInPhaseMode());
    ASSERT_TRUE(processUntil([&] { return dual->controlValueLabelB()->isInPhaseMode(); }));
    EXPECT_TRUE(dual->controlValueLabelB()->text().contains("%")) << dual->controlValueLabelB()->text().toStdString();
    EXPECT_TRUE(dual->controlValueLabelA()->text().contains("Hz")) << "A keeps its rate";

    std::dynamic_pointer_cast<HZXParamChoice>(dual->params().at("controlMode"))->setValueImmediately(0);
    pullControl(patch, "duallfo", "outB");
    ASSERT_TRUE(processUntil([&] { return !dual->controlValueLabelB()->isInPhaseMode(); }));
    EXPECT_TRUE(dual->controlValueLabelB()->text().contains("Hz")) << "a frequency again in Free mode";
}

TEST_F(ModulationModulesTest, aNegativeLinkedPhaseIsWrappedIntoTheCycle) {
    auto patch = load();
    auto dual = module<VexelDualLFO>(patch, "duallfo");
    std::dynamic_pointer_cast<HZXParamChoice>(dual->params().at("controlMode"))->setValueImmediately(1);
    setKnob(dual, "controlB", 0.0);
    setKnob(dual, "modAmountB", -1.0);
    auto mod = plugSource(patch, "duallfo", "modInB", "value");
    mod->value = 1.0;  // mB = -0.5
    auto* ledB = new QRVNLEDView();
    dual->setLedViews(nullptr, ledB);
    // The phase 0.50992 is just past the peak of the triangle, so the skewed value is 0.98016 and
    // the output 0.96032. The LED shows the skewed value itself, before it is stretched to -1 to
    // 1.
    const double outB = pullControl(patch, "duallfo", "outB");
    const double expected = 0.5 + 0.5952 * kStep;  // -0.5 wrapped, then one step
    EXPECT_NEAR(dual->lfoB()->phase(), expected, 1e-6);
    EXPECT_NEAR(outB, 2 * VexelDualLFO::skewValue(expected, 0.5) - 1, 1e-6) << "not 0";
    ASSERT_TRUE(processUntil([&] { return ledB->brightness() > 0.0; }));
    EXPECT_NEAR(ledB->brightness(), VexelDualLFO::skewValue(expected, 0.5), 1e-6);
    delete ledB;
    struct Case {
        float in, out;
    };
    // The range includes 0 but not 1. The last case is the delicate one: -1e-9f + 1 rounds to
    // exactly 1.0f in single precision, so adding one cycle is not enough and the result must
    // still come back as 0.
    for (const auto& c : {Case{-0.25f, 0.75f}, Case{-1.0f, 0.0f}, Case{1.0f, 0.0f}, Case{0.3f, 0.3f}, Case{-1e-9f, 0.0f}}) {
        const float wrapped = VexelDualLFO::wrapPhase(c.in);
        EXPECT_NEAR(wrapped, c.out, 1e-6) << c.in;
        EXPECT_TRUE(wrapped >= 0.0f && wrapped < 1.0f) << c.in;
    }
}

TEST_F(ModulationModulesTest, phasesSurviveASaveAndVersionZeroModulesStartFromDefaults) {
    auto first = load();
    auto lfo = module<VexelLFO>(first, "lfo");
    auto dual = module<VexelDualLFO>(first, "duallfo");
    // Moved away from the default 0.5, so that a kept knob and a reset one can be told apart after
    // loading.
    setKnob(lfo, "freq", 0.9);
    for (int i = 0; i < 7; ++i) {
        pullControl(first, "lfo", "out");
        pullControl(first, "duallfo", "outA");
    }
    const double phase = lfo->previousPhase(), phaseA = dual->lfoA()->phase(), phaseB = dual->lfoB()->phase();
    // With a phase of zero, the kept and the dropped cases below would look the same.
    ASSERT_GT(phase, 0.0);
    first->prepareToBeSaved();
    const auto bytes = UrbaCoder::archivedDataWithRootObject(first->modelObject());

    struct Case {
        std::int32_t version;
        bool kept;
    };
    // The same bytes are decoded afresh for each version, because loading can change the model.
    // Only the version number differs between the cases, so it alone decides whether the stored
    // state is kept.
    for (const auto& c : {Case{5, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE("stored version " + std::to_string(c.version));
        QRVNError error;
        auto model = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error));
        ASSERT_TRUE(model);
        model->setPatchVersion(c.version);
        // Counted before loading, since a version-0 load replaces the ports in this same model.
        const size_t dualPorts = model->moduleByName("duallfo")->ports().size();
        auto loaded = load(model);
        auto lfo2 = module<VexelLFO>(loaded, "lfo");
        auto dual2 = module<VexelDualLFO>(loaded, "duallfo");
        ASSERT_TRUE(lfo2 && dual2);
        // Phases are compared before any pull on the loaded patch, as a pull would already move
        // them by a step.
        EXPECT_NEAR(lfo2->previousPhase(), c.kept ? phase : 0.0, 1e-12);
        EXPECT_NEAR(dual2->lfoA()->phase(), c.kept ? phaseA : 0.0, 1e-12);
        EXPECT_NEAR(dual2->lfoB()->phase(), c.kept ? phaseB : 0.0, 1e-12);
        EXPECT_NEAR(lfo2->scalarValue("freq"), c.kept ? 0.9 : 0.5, 1e-12);
        if (!c.kept) {
            // Six before and six after: had setup added its ports to the stored ones, the second
            // count would be twelve.
            EXPECT_EQ(dualPorts, 6u);
            // The stored ports went; setup made fresh ones (six, with new ids).
            EXPECT_EQ(model->moduleByName("duallfo")->ports().size(), 6u);
        }
    }
}
