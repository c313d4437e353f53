// The oscillator, mixer and crossfader on real GL: the oscillator's colour and shaper factors, its phase
// step with snapping and sync correction, vertical sync, the camera source, its three routes (all wired,
// "Out" a choice among them, so that the GPU layer builds a switch's program ahead), its remote-control
// nodes and pixels against the raster formulas (bands at multiples of 60 Hz standing still); the
// mixer's three outputs with faders bypassed at 0 and 1; the crossfader with and without a cable on its
// control input.
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/crossfader/VexelCrossfader.h"
#include "app/modules/filters/VexelFilterColorizer.h"
#include "app/modules/filters/VexelFilterColorizerHueMod.h"
#include "app/modules/filters/VexelFilterKeyer.h"
#include "app/modules/filters/VexelFilterLayer.h"
#include "app/modules/filters/VexelFilterOscillator.h"
#include "app/modules/filters/VexelFilterShaper.h"
#include "app/modules/filters/VexelFilterYUVCombiner.h"
#include "app/modules/mixer/VexelMixer.h"
#include "app/modules/oscillator/VexelOscillator.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/render/HZXFilterCrossfader.h"
#include "engine/render/HZXFilterMax3.h"
#include "foundation/mapping/QRVNMapping.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXSelect.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <array>
#include <cmath>
#include <functional>

using namespace vexel_test;

namespace {

// Looks the param up by name and writes it at once. The name must belong to a scalar param, as the
// cast result is used unchecked. Unlike setChoice it leaves the module's changed flag alone, so a
// test that needs the flag sets it itself.
void setKnob(const std::shared_ptr<HZXModuleController>& module, const QString& name, double value) {
    std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name))->setValueImmediatelyDuringCreateInitPatch(value);
}

// Sets the index and also flags the module's params as changed since the last frame, so the next
// pull sees the new choice.
void setChoice(const std::shared_ptr<HZXModuleController>& module, const QString& name, int index) {
    std::dynamic_pointer_cast<HZXParamChoice>(module->params().at(name))->setValueImmediately(index);
    module->setParamsChangedSinceLastFrame(true);
}

// Gives the param itself, for tests that read its value, its enabled state or its view options. It
// is null if the param is not a scalar.
std::shared_ptr<HZXParamScalar> knob(const std::shared_ptr<HZXModuleController>& module, const QString& name) {
    return std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name));
}

double fract(double x) { return x - std::floor(x); }

// What a drawable stands for this frame: through selects (KXSelect) to the alternative their choices pick.
KXDrawable* chosen(KXDrawable* drawable) {
    // The depth limit of 8 ends the walk even if selects were to point at one another. A null
    // drawable, or a select whose choice is null, comes back as null.
    for (int depth = 0; drawable && drawable->asSelect() && depth < 8; ++depth) drawable = drawable->asSelect()->selected();
    return drawable;
}
KXDrawable* chosen(const std::shared_ptr<KXDrawable>& drawable) { return chosen(drawable.get()); }

}  // namespace

// Shared fixture for the tests that load the factory patch. It finds the oscillators by their
// module names, and frame() drives one of them without pulling the rest of the rack through the
// mixer.
class OscillatorMixerTest : public ModuleTest {
protected:
    std::shared_ptr<VexelOscillator> oscA(const std::shared_ptr<HZXPatch>& patch) { return module<VexelOscillator>(patch, "oscA"); }
    // The factory rack's three oscillators, A to C.
    std::array<std::shared_ptr<VexelOscillator>, 3> oscillators(const std::shared_ptr<HZXPatch>& patch) {
        return {module<VexelOscillator>(patch, "oscA"), module<VexelOscillator>(patch, "oscB"),
                module<VexelOscillator>(patch, "oscC")};
    }
    // Sets each oscillator's mod destination to a digit of `combination` in base 3, A's the lowest.
    static void setRoutes(const std::array<std::shared_ptr<VexelOscillator>, 3>& oscs, int combination) {
        // Peels off base-3 digits from the lowest up. For 6 the digits are 0, 2, 0, so B goes to
        // destination 2 while A and C go to 0. It writes the three choices on each call, so a
        // digit of 0 puts an oscillator back on the phase route.
        for (int i = 0, digits = combination; i < 3; ++i, digits /= 3) setChoice(oscs[size_t(i)], "modDest", digits % 3);
    }
    // One frame of the oscillator alone, its output drawn.
    std::shared_ptr<KXDrawable> frame(const std::shared_ptr<HZXPatch>& patch, int n, const std::string& name = "oscA") {
        // Frame n is pulled at n/60 seconds. The phase the tests expect steps by a fixed
        // 0.016666667 s per pulled frame instead, so a test may reuse or reorder frame numbers
        // without disturbing its phase arithmetic.
        return pullOutput(patch, name, "out", n / 60.0);
    }
};

// Checks the oscillator's static helpers, which need neither a patch nor a GL context, hence TEST
// and not TEST_F.
TEST(VexelOscillatorRules, colourFactorsSnappingAndRemoteControlParts) {
    struct Colour {
        double hue, sat;
        std::array<double, 3> rgb;
    };
    // Saturation mixes the pure hue with white: hue 0.25 is (0.5, 1, 0) at full saturation, so at
    // 0.5 it is halfway to white, (0.75, 1, 0.5). Hue 1 wraps round to the red of hue 0.
    for (const auto& c : {Colour{0, 1, {1, 0, 0}}, Colour{0.5, 1, {0, 1, 1}}, Colour{0.3, 0, {1, 1, 1}},
                          Colour{1.0 / 3.0, 1, {0, 1, 0}}, Colour{2.0 / 3.0, 1, {0, 0, 1}}, Colour{0.25, 0.5, {0.75, 1, 0.5}},
                          Colour{1.0, 1, {1, 0, 0}}}) {
        const auto rgb = VexelOscillator::rgbFactors(c.hue, c.sat);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-9) << "hue " << c.hue << " sat " << c.sat << " channel " << i;
    }
    // The reciprocal of 0.016666667, the frame time used for the phase step, so that a frame at R
    // Hz advances by one whole cycle. An exact 60 would miss the 1e-9 tolerance below.
    const double R = 59.99999880000003;
    struct Snap {
        double f, sync, expected;
    };
    // Snapping goes to the nearest multiple of R, and sync up to 1 is the share of the way there.
    // 80/R is about 1.33 and gives R, 100/R is about 1.67 and gives 2R. 0.1 Hz rounds down to 0.
    // Sync 2 counts as 1 here: unlimited, 90 Hz would overshoot 2R and land near 150.
    for (const auto& s : {Snap{59.88, 0, 59.88}, Snap{59.88, 0.5, (59.88 + R) / 2}, Snap{59.88, 1, R}, Snap{100, 1, 2 * R},
                          Snap{80, 1, R}, Snap{90, 2, 2 * R}, Snap{0.1, 1, 0}}) {
        EXPECT_NEAR(VexelOscillator::snappedFrequency(s.f, s.sync), s.expected, 1e-9) << s.f << " at sync " << s.sync;
    }
    // With fine and extra fine centred, coarse 0 does not give 0 but 7 * (0.03125 + 0.00390625) =
    // 0.24609375. Coarse 1 stops the same distance short of 7. That leaves the two finer parts
    // room to move both ways without leaving the knob's 7 rotations.
    EXPECT_DOUBLE_EQ(VexelOscillator::rotationsForGranular({0, 0.5, 0.5}), 0.24609375);
    EXPECT_DOUBLE_EQ(VexelOscillator::rotationsForGranular({1, 0.5, 0.5}), 6.75390625);
    // Fine and extra fine at 1 add their full half spans, 0.03125 and 0.00390625 of the 7
    // rotations, to the middle position 3.5.
    EXPECT_DOUBLE_EQ(VexelOscillator::rotationsForGranular({0.5, 1, 1}), 3.5 + 7 * (0.03125 + 0.00390625));
}

TEST_F(OscillatorMixerTest, theFactoryOscillatorsCarryTheirNamesMappingsAndKnobs) {
    auto patch = load();
    const char* names[] = {"oscA", "oscB", "oscC"};
    const char* displays[] = {"Oscillator A", "Oscillator B", "Oscillator C"};
    for (int i = 0; i < 3; ++i) {
        auto osc = module<VexelOscillator>(patch, names[i]);
        ASSERT_TRUE(osc) << names[i];
        EXPECT_EQ(osc->displayName(), displays[i]);
    }
    auto osc = oscA(patch);
    EXPECT_EQ(osc->frameSizeForViewNumber(0), QSize(199, 521));
    EXPECT_EQ(osc->frameSizeForViewNumber(1), QSize(178, 195));
    // Between rotations 1 and 2 the knob runs from 30 Hz at 180 Hz per rotation: 30 + 0.166 * 180
    // = 59.88.
    EXPECT_NEAR(osc->rotationsToFreqMapping()->valueAtPosition(1.166), 59.88, 1e-9);
    EXPECT_EQ(osc->rotationsToFreqMapping()->valueAtPosition(7.5), 0.0) << "outside its segments a mapping gives 0";
    const auto snaps = osc->frequencySnapRotations();
    ASSERT_EQ(snaps.size(), 16u);
    EXPECT_EQ(snaps[0], 0.0) << "0.1 Hz lies outside the map";
    // The inverse of the same segment: 59 Hz sits 29/180 of a rotation past 1.
    EXPECT_NEAR(snaps[2], 1 + (59.0 - 30) / 180, 1e-12);
    EXPECT_NEAR(snaps[15], 7.0, 1e-12);
    // The view has to snap at the very positions the module computes, so the two lists are
    // compared exactly.
    EXPECT_EQ(knob(osc, "frequency")->viewOptions()->snapValues, snaps);
    // A negative value makes a param less likely to be picked for a variation. Frequency and FM
    // depth carry one, while a param without special treatment, such as shape, gives 0.
    EXPECT_EQ(osc->extraLikelihoodToGenerateVariationsForProperty(*osc->params().at("frequency")), -0.15);
    EXPECT_EQ(osc->extraLikelihoodToGenerateVariationsForProperty(*osc->params().at("fmAmount")), -0.2);
    EXPECT_EQ(osc->extraLikelihoodToGenerateVariationsForProperty(*osc->params().at("shape")), 0.0);
    EXPECT_TRUE(osc->params().at("previousPhase")->isInternal());
    // The coarse part is the knob position as a share of its 7 rotations.
    EXPECT_EQ(osc->freqGranular().coarse, 1.166 / 7);
    // This is the width of the test renderer, the factor that later tests expect on frequencies
    // under vertical sync.
    EXPECT_EQ(osc->verticalCoefficient(), 16.0);
    ASSERT_TRUE(osc->hueSatParam()) << "the swatch's two-dimensional param exists once the module reached the core";
}

TEST_F(OscillatorMixerTest, staticFactorsFollowShapeModAndColour) {
    auto patch = load();
    auto osc = oscA(patch);
    // A -1 marks a value that is not checked for that case, since the key route is judged by its
    // keyer and the other routes by the shaper.
    struct Case {
        double shape;
        int dest;
        double sawTri, triSin, keyCenter;
    };
    // The lower half of the shape knob moves from saw to triangle and the upper half from triangle
    // to sine. Shape 0.75 therefore gives a full sawTriFactor and a triSinFactor of 0.5. On the
    // key route the same knob becomes the key's centre unchanged.
    for (const auto& c : {Case{0, 0, 0, 0, -1}, Case{0.5, 0, 1, 0, -1}, Case{1, 0, 1, 1, -1}, Case{0.75, 2, 1, 0.5, -1},
                          Case{0.3, 1, -1, -1, 0.3}}) {
        setKnob(osc, "shape", c.shape);
        setChoice(osc, "modDest", c.dest);
        frame(patch, 1);
        if (c.sawTri >= 0) {
            EXPECT_NEAR(osc->filterShaper()->control("sawTriFactor"), c.sawTri, 1e-9) << c.shape;
            EXPECT_NEAR(osc->filterShaper()->control("triSinFactor"), c.triSin, 1e-9) << c.shape;
        }
        if (c.keyCenter >= 0) {
            EXPECT_NEAR(osc->filterKeyer()->control("center"), c.keyCenter, 1e-9);
        }
    }
    // Mod on the phase scales by the frequency over (nearly) one sixtieth; on the hue it stays as set.
    setChoice(osc, "modDest", 0);
    setKnob(osc, "modAmount", 0.5);
    frame(patch, 2);
    // The knob's 0.5 arrives as 0.125 before scaling. At 59.88 Hz one frame holds about 0.998
    // cycles, so the shaper gets about 0.12475.
    EXPECT_NEAR(osc->filterShaper()->control("phaseModAmount"), 0.125 * 59.88 * 0.016666667, 1e-6);
    setChoice(osc, "modDest", 2);
    frame(patch, 3);
    // On the hue route the modulation must turn the hue and leave the waveform still, so the hue
    // shaper's own phase modulation is zero while the knob's value goes to the colorizer.
    EXPECT_EQ(osc->filterHueShaper()->control("phaseModAmount"), 0.0);
    EXPECT_NEAR(osc->filterColorizerHueMod()->control("hueModAmount"), 0.5, 1e-9);
    setKnob(osc, "fmAmount", 1);
    setKnob(osc, "colorizerHue", 0.5);
    setChoice(osc, "modDest", 0);
    frame(patch, 4);
    EXPECT_NEAR(osc->fmModAmount(), 990.0, 1e-9);
    // Hue 0.5 at full saturation is cyan, the same factors that rgbFactors gives, which shows that
    // the knobs reach the filter.
    EXPECT_NEAR(osc->filterColorizer()->control("rFactor"), 0.0, 1e-9);
    EXPECT_NEAR(osc->filterColorizer()->control("gFactor"), 1.0, 1e-9);
    EXPECT_NEAR(osc->filterColorizer()->control("bFactor"), 1.0, 1e-9);
    setKnob(osc, "sync", 2);
    frame(patch, 5);
    EXPECT_NEAR(osc->fmModAmount(), 990.0 * 16, 1e-9) << "vertical sync scales the depth by the renderer width";
}

TEST_F(OscillatorMixerTest, phaseStepsSnapsAndIsPulledToACycleBoundaryWhenSynced) {
    auto patch = load();
    auto osc = oscA(patch);
    const double R = 59.99999880000003, f = 59.88;
    frame(patch, 1);
    // The phase starts at 0, so after one frame it is the fractional part of the frame's cycles:
    // 59.88 * 0.016666667 is just under 1 and stays about 0.998.
    double expected = std::fmod(f * 0.016666667, 1.0);
    EXPECT_NEAR(osc->previousPhase(), expected, 1e-12);
    EXPECT_NEAR(osc->filterOsc()->control("frequency"), f, 1e-6);

    setKnob(osc, "sync", 0.5);
    frame(patch, 2);
    // Half sync steps with about 59.94 Hz, that is about 0.999 cycles. Added to 0.998 and wrapped,
    // the phase becomes about 0.997.
    expected = std::fmod(expected + (f + (R - f) * 0.5) * 0.016666667, 1.0);
    EXPECT_NEAR(osc->previousPhase(), expected, 1e-12) << "half sync steps with the frequency halfway to 60 Hz";
    EXPECT_NEAR(osc->filterOsc()->control("frequency"), f, 1e-6) << "the ramp gets the frequency before snapping";

    // Sync 1: no step, pulled by the correction speed (59.88 Hz maps to 0.1 + 0.9 (59.78 / 29999.9)).
    setKnob(osc, "sync", 1);
    // The speed is the share of the remaining distance covered in one frame. It rises linearly
    // from 0.1 at 0.1 Hz to 1 at 30000 Hz, and is about 0.1018 here.
    const double speed = 0.1 + 0.9 * (f - 0.1) / (30000 - 0.1);
    for (int n = 3; n < 6; ++n) {
        frame(patch, n);
        // The nearer cycle boundary attracts the phase. From about 0.997 it goes up towards 1,
        // closing about a tenth of the gap per frame, while a phase of 0.5 or less would sink
        // towards 0. The limits keep it within 0 and 1.
        expected = expected > 0.5 ? std::min(expected + speed * (1 - expected), 1.0) : std::max(0.0, expected - speed * expected);
        EXPECT_NEAR(osc->previousPhase(), expected, 1e-9) << "frame " << n;
        EXPECT_NEAR(osc->phaseCorrectionSpeed(), speed, 1e-9);
    }
    // At 30000 Hz and above the pull is immediate.
    setKnob(osc, "frequency", 6.5);
    frame(patch, 6);
    // At speed 1 the phase lands exactly on a boundary. Both ends are accepted because a pull
    // upwards stops at 1 and is not wrapped to 0.
    EXPECT_TRUE(osc->previousPhase() == 0.0 || osc->previousPhase() == 1.0) << osc->previousPhase();

    // The phase is stored for the next load.
    osc->saveInternalParams();
    // The param receives the running phase when saveInternalParams is called, so that call has to
    // come before the read.
    EXPECT_EQ(knob(osc, "previousPhase")->getValueImmediatelyDuringSetup(), osc->previousPhase());
}

TEST_F(OscillatorMixerTest, verticalSyncMultipliesByTheWidthAndStartsWithoutBlending) {
    auto patch = load();
    auto osc = oscA(patch);
    frame(patch, 1);
    EXPECT_NEAR(osc->filterOsc()->control("oldFrequency"), 59.88, 1e-6) << "the first frame never blends";
    setKnob(osc, "frequency", 1.5);  // 120 Hz
    frame(patch, 2);
    // The ramp runs from the previous frame's frequency to the new one. Without the blend a turned
    // knob would make the picture jump at the frame's top edge.
    EXPECT_NEAR(osc->filterOsc()->control("oldFrequency"), 59.88, 1e-6) << "a frequency change blends down the frame";
    EXPECT_NEAR(osc->filterOsc()->control("frequency"), 120, 1e-6);
    setKnob(osc, "sync", 2);
    frame(patch, 3);
    EXPECT_NEAR(osc->filterOsc()->control("frequency"), 120 * 16, 1e-6);
    // The old value was 120 and the new one is 1920. Blending between the two scales would sweep
    // through frequencies that belong to neither mode, so on a change of mode the old frequency is
    // set equal to the new one.
    EXPECT_NEAR(osc->filterOsc()->control("oldFrequency"), 120 * 16, 1e-6) << "switching into vertical sync does not blend";
    EXPECT_TRUE(osc->isVerticallySynced());
    frame(patch, 4);
    EXPECT_NEAR(osc->filterOsc()->control("oldFrequency"), 120 * 16, 1e-6);
    setKnob(osc, "sync", 0);
    frame(patch, 5);
    EXPECT_NEAR(osc->filterOsc()->control("oldFrequency"), 120, 1e-6) << "nor does switching out of it";
    EXPECT_FALSE(osc->isVerticallySynced());
    // Frequency modulation adds the control value times the depth.
    auto source = plugSource(patch, "oscA", "fmIn", "value");
    source->value = 0.5;
    setKnob(osc, "fmAmount", 1);
    frame(patch, 6);
    // The depth is 990 Hz at full knob, so a control value of 0.5 adds 495 and the ramp gets 615
    // Hz.
    EXPECT_NEAR(osc->filterOsc()->control("frequency"), 120 + 0.5 * 990, 1e-6);
}

TEST_F(OscillatorMixerTest, theThreeRoutesAreAlwaysWiredAndOutChoosesOne) {
    auto patch = load();
    auto osc = oscA(patch);
    auto mod = plugSource(patch, "oscA", "modIn");
    mod->image = KXColor::colorWithRed(0.7, 0.7, 0.7);
    setKnob(osc, "modAmount", 0.5);
    auto first = frame(patch, 1);
    // The output is one and the same drawable whichever route is chosen. The loop below checks
    // this again after each switch, and what it resolves to is read from chosenEnd().
    ASSERT_EQ(first, osc->out());
    EXPECT_EQ(osc->chosenEnd(), osc->filterColorizer().get());
    pixel(first, 2, 2);
    // Every route is wired from the start, whichever is chosen: the key route's keyer reads the ramp and
    // the modulation image, the hue route's shaper reads white for its phase.
    EXPECT_EQ(chosen(osc->filterKeyer()->input("input")), osc->filterOsc().get());
    EXPECT_EQ(chosen(osc->filterKeyer()->input("widthMod")), mod->image.get());
    EXPECT_EQ(chosen(osc->filterShaper()->input("inputPhaseMod")), mod->image.get());
    // The hue shaper's phase input is neither a filter nor the modulation image, so a picture on
    // "Mod In" cannot bend the waveform on this route.
    EXPECT_EQ(osc->filterHueShaper()->input("inputPhaseMod")->asFilter(), nullptr);
    EXPECT_NE(chosen(osc->filterHueShaper()->input("inputPhaseMod")), mod->image.get());
    EXPECT_EQ(chosen(osc->filterColorizerHueMod()->input("inputHueMod")), mod->image.get());
    // For a destination, the filter that ends its route and the filter that must feed that end.
    struct Route {
        int dest;
        KXDrawable* end;
        KXDrawable* endInput;
    };
    // The phase route comes last, so the loop also covers the way back to the route that the test
    // began with.
    const std::vector<Route> routes = {{1, osc->filterKeyColorizer().get(), osc->filterKeyer().get()},
                                       {2, osc->filterColorizerHueMod().get(), osc->filterHueShaper().get()},
                                       {0, osc->filterColorizer().get(), osc->filterShaper().get()}};
    for (const auto& r : routes) {
        setChoice(osc, "modDest", r.dest);
        auto out = frame(patch, 2 + r.dest);
        EXPECT_EQ(out, osc->out()) << "route " << r.dest;
        EXPECT_EQ(osc->currentRoute(), r.dest);
        EXPECT_EQ(osc->chosenEnd(), r.end) << "route " << r.dest;
        // The cast relies on the three route ends being filters, as the table above fills them in.
        EXPECT_EQ(chosen(static_cast<KXFilter*>(r.end)->input("input")), r.endInput) << "route " << r.dest;
        pixel(out, 2, 2);
    }
    // Mod at 0 turns no hue, whatever is on "Mod In": the hue route ends in the plain tint of the knobs'
    // colour, every pixel as the hue colorizer draws it under the empty image.
    setChoice(osc, "modDest", 2);
    setKnob(osc, "colorizerHue", 0.3);
    setKnob(osc, "colorizerSaturation", 0.8);
    setKnob(osc, "modAmount", 0);
    // The knobs were written with setKnob, which does not raise the changed flag.
    osc->setParamsChangedSinceLastFrame(true);
    auto plain = frame(patch, 12);
    EXPECT_FALSE(osc->isModulated());
    // With modulation off the route ends in another filter, the plain hue colorizer, and not in
    // the hue-modulating one that dest 2 chose above.
    EXPECT_EQ(osc->chosenEnd(), osc->filterHueColorizer().get());
    EXPECT_EQ(chosen(osc->filterShaper()->input("inputPhaseMod")), osc->emptyImage().get()) << "the phase route too";
    std::vector<std::array<float, 3>> tinted;
    // The pixels are read into plain numbers first, because the next step rewires the hue
    // colorizer by hand.
    for (int x = 0; x < 16; ++x) tinted.push_back(pixel(plain, x, 3));
    auto hue = osc->filterColorizerHueMod();
    // With the empty image as its modulation the hue-modulating colorizer must give the same tint
    // as the plain one, which is what allows the cheaper chain to stand in for it.
    hue->setInputHueMod(osc->emptyImage());
    float brightest = 0;
    for (int x = 0; x < 16; ++x) {
        const auto expected = pixel(hue, x, 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(tinted[size_t(x)][size_t(i)], expected[size_t(i)], 1e-3) << x << " channel " << i;
        brightest = std::max({brightest, expected[0], expected[1], expected[2]});
    }
    // Guards against an empty comparison: two black rows would agree pixel by pixel as well.
    EXPECT_GT(brightest, 0.3f);
}

// The factory rack's structural changes are choices the GPU layer sees (the oscillators' routes and
// modulation, the mixer's levels at exactly 0 or 1): from the chains it draws it builds the programs of
// the chains one change away ahead, on its builder. So once the builder has drained, a route switch, a
// level leaving 0 or 1 and modulation turned on each draw their first frame as the frames without a
// change draw (no pass more, fused as before), build nothing in the frame, and show the picture the
// chain draws unfused; then the new chain's neighbours are built in turn. No module warms anything.
// Pulled as a module alone (the mixer's "Max") and whole (as the renderer pulls it), as shipped, with
// the kaleidoscope and trails on, and with the main output fed back into oscillator A.
TEST_F(OscillatorMixerTest, afterTheBuilderDrainedTheRacksStructuralChangesDrawFusedAndBuildNothingInAFrame) {
    struct Case {
        const char* what;
        bool whole;
        bool effects;
        bool feedback;
    };
    for (const Case c : {Case{"the mixer pulled alone", false, false, false}, Case{"the rack pulled whole", true, false, false},
                         Case{"kaleidoscope and trails on", true, true, false},
                         Case{"main output fed back into oscillator A", true, false, true}}) {
        SCOPED_TRACE(c.what);
        auto patch = loadBuildingProgramsAhead();
        ASSERT_TRUE(patch) << "no context that builds programs ahead";
        auto& context = *delegate->context;
        auto mixer = module<VexelMixer>(patch, "mixer");
        ASSERT_TRUE(mixer);
        const auto oscs = oscillators(patch);
        auto mod = plugSource(patch, "oscC", "modIn");
        mod->image = KXColor::colorWithRed(0.7, 0.7, 0.7);
        setKnob(oscs[1], "modAmount", 0.5);  // B modulated by A (the factory normal)
        // A level strictly between 0 and 1 puts C's fader into the graph, so that moving it to 0
        // later is a change of structure and not just of a value.
        setKnob(mixer, "controlC", 0.5);
        if (c.effects) {
            setKnob(module<HZXModuleController>(patch, "kaleidoscope"), "divisions", 4.25);
            setKnob(module<HZXModuleController>(patch, "trails"), "controlFbk", 0.5);
        }
        if (c.feedback) setKnob(oscs[0], "modAmount", 0.5);  // the factory normal from the main output's copy
        // A turned picture gives the transform real work in the whole rack.
        if (c.whole) setKnob(module<HZXModuleController>(patch, "transform"), "angle", 30.0);
        int n = 0;
        int combination = 0;
        // One frame: its end, the picture read back, the frame's end.
        std::shared_ptr<KXDrawable> end;
        // Applies the routes, flags the modules as changed, pulls, reads a pixel and flushes, in
        // that order. The pixel read draws the graph, so it has to come before the flush that ends
        // the frame and completes its pass counts. The time moves on with n, which is not reset
        // between changes.
        const auto frameNow = [&] {
            setRoutes(oscs, combination);
            for (const auto& m : patch->moduleControllers()) m->setParamsChangedSinceLastFrame(true);
            end = c.whole ? patch->updateForDraw(++n / 60.0) : pullOutput(patch, "mixer", "maxOut", ++n / 60.0);
            EXPECT_TRUE(end);
            std::array<float, 3> p{};
            if (end) p = pixel(end, 5, 3);
            context.flush();
            return p;
        };
        // Settling draws frames through the same lambda, so the chain whose neighbours are
        // prepared is the one with the current routes and knob values.
        const auto settle = [&] { settleProgramsAhead(context, frameNow); };
        settle();
        // With no fused pass at all, the equalities below could hold without proving anything.
        ASSERT_GT(context.passesInLastFrame().fused, 0u) << "the chain did not fuse at all";
        // Taken once after the first settling and kept through the whole list, so a program built
        // inside a settling frame between two changes would also show up as a difference.
        const auto builtInFrames = context.programsBuiltInFrames();
        struct Change {
            const char* what;
            std::function<void()> apply;
        };
        // The changes pile up: nothing is reset between them except the routes that an "and back"
        // entry restores. A new entry therefore starts from the state the earlier ones left. A
        // combination of 1 moves A, and 6 moves B.
        const std::vector<Change> changes = {
            {"A to Key", [&] { combination = 1; }},
            {"and back", [&] { combination = 0; }},
            {"B to Hue", [&] { combination = 6; }},
            {"and back", [&] { combination = 0; }},
            {"C's level to 0", [&] { setKnob(mixer, "controlC", 0); }},
            {"B's level off 1", [&] { setKnob(mixer, "controlB", 0.5); }},
            {"C modulated", [&] { setKnob(oscs[2], "modAmount", 0.5); }},
            {"C to Key", [&] { combination = 18; }},
        };
        for (const auto& change : changes) {
            // Copied before the change is applied, while the last frame is still a settled one of
            // the old chain. Reading it after frameNow() would compare the new frame with itself.
            const auto steady = context.passesInLastFrame();
            change.apply();
            // This is the first frame with the new structure, the one that would stall if its
            // program were not ready.
            const auto p = frameNow();
            EXPECT_EQ(context.passesInLastFrame().fused, steady.fused) << change.what;
            EXPECT_EQ(context.passesInLastFrame().unfused, steady.unfused) << change.what;
            EXPECT_EQ(context.programsBuiltInFrames(), builtInFrames) << change.what;
            if (!c.whole && end) {
                // The same frame's graph drawn again one pass per filter. Not for the whole rack: the
                // transform's own pass samples its stored input between pixels, its fused stage the chain
                // itself (KXFilter.h), and trails and feedback would step again.
                context.setFusionEnabled(false);
                // Caching goes off together with fusion so that the second read draws the graph
                // again and does not reuse results of the fused frame.
                context.setCachingEnabled(false);
                const auto q = pixel(end, 5, 3);
                // Both switches are restored before the flush, so the settling that follows runs
                // with fusion and caching on again.
                context.setCachingEnabled(true);
                context.setFusionEnabled(true);
                context.flush();
                // The tolerance is one step of an 8-bit channel.
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[size_t(i)], q[size_t(i)], 1.0 / 255.0) << change.what << " channel " << i;
            }
            // Prepares the neighbours of the chain just reached, on which the next change in the
            // list depends.
            settle();
        }
    }
}

TEST_F(OscillatorMixerTest, theCameraSourceShapesTheBrightestChannelAndDisablesItsKnobs) {
    auto patch = load();
    auto osc = oscA(patch);
    auto camera = plugSource(patch, "oscA", "extIn");
    // Three different channels with the largest in the middle, so that taking the first channel or
    // an average would give another result than 0.6.
    camera->image = KXColor::colorWithRed(0.2, 0.6, 0.4);
    setChoice(osc, "sourceMode", 1);
    auto out = frame(patch, 1);
    EXPECT_EQ(chosen(osc->filterShaper()->input("input")), osc->filterMax().get());
    // Max 0.6: phase 0.4 on the triangle of shape 0.5 rises to 0.8, coloured red (hue 0).
    const auto p = pixel(out, 3, 3);
    EXPECT_NEAR(p[0], 0.8, 2e-3);
    EXPECT_NEAR(p[1], 0.0, 2e-3);
    EXPECT_NEAR(p[2], 0.0, 2e-3);
    // The camera replaces the ramp, so the params that shape the ramp's frequency have no effect.
    // Shape still works on the camera's brightness and stays in use.
    for (const char* name : {"frequency", "sync", "fmAmount"}) {
        EXPECT_FALSE(osc->isUsingProperty(*osc->params().at(name))) << name;
    }
    EXPECT_TRUE(osc->isUsingProperty(*osc->params().at("shape")));
    // The enabled state changes through the event loop and not within the pull, so the test pumps
    // events until it flips or ten seconds have passed. The checks after the loop then report a
    // timeout as a failure.
    QDeadlineTimer deadline(10000);
    while (knob(osc, "frequency")->isEnabled() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(knob(osc, "frequency")->isEnabled());
    EXPECT_FALSE(knob(osc, "sync")->isEnabled());
    EXPECT_FALSE(knob(osc, "fmAmount")->isEnabled());
    setChoice(osc, "sourceMode", 0);
    frame(patch, 2);
    // The same wait in the other direction: going back to the internal source must give the knob
    // back.
    deadline = QDeadlineTimer(10000);
    while (!knob(osc, "frequency")->isEnabled() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(knob(osc, "frequency")->isEnabled());
}

TEST_F(OscillatorMixerTest, framesMatchTheRasterFormulasAndBandsAtMultiplesOf60HzStandStill) {
    auto patch = load();
    auto osc = oscA(patch);
    setKnob(osc, "shape", 0);  // the plain saw
    // Without saturation the colour factors are all 1, so each channel shows the bare waveform and
    // can be compared with the same value.
    setKnob(osc, "colorizerSaturation", 0);
    // The size of the test renderer, which the formulas need to place a pixel in the scan.
    const double W = 16, H = 8;
    struct Case {
        double rotations, hz;
        bool standsStill;
    };
    // Equal to the first case's frequency, so the blend formula below has no effect in that case's
    // first frame.
    double oldHz = 120;  // the first frame never blends
    // The rotations follow from 30 Hz at rotation 1 plus 180 Hz per rotation: 150/180 past 1 is
    // 180 Hz and 60/180 past 1 is 90 Hz.
    for (const auto& c : {Case{1.5, 120, true}, Case{1 + 150.0 / 180, 180, true}, Case{1 + 60.0 / 180, 90, false}}) {
        setKnob(osc, "frequency", c.rotations);
        // Read before the first frame is pulled, as the pull advances the phase. From here on the
        // test steps its own copy in parallel.
        double phaseOffset = osc->previousPhase();
        std::vector<std::array<float, 3>> previous;
        for (int n = 0; n < 3; ++n) {
            auto out = frame(patch, 10 + n);
            phaseOffset = std::fmod(phaseOffset + c.hz * 0.016666667, 1.0);
            std::vector<std::array<float, 3>> now;
            int checked = 0;
            for (int y = 0; y < int(H); ++y) {
                for (int x = 0; x < int(W); ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    // Blended down the frame from the previous frame's frequency.
                    const double down = (H - py) / H + px / (W * H);
                    // The cycles that fit into one frame at this pixel's frequency. At a steady
                    // 120 Hz there are almost exactly 2, which makes two bands down the picture.
                    const double cycles = 0.016666667 * (oldHz + (c.hz - oldHz) * down);
                    // The scan starts at the top, where y is largest, and runs left to right
                    // within a row. The top left pixel centre is therefore (8 - 7.5) / 8 + 0.5 /
                    // 128, or about 0.066 of the frame.
                    const double phase = phaseOffset + ((H - py) / H + px / (W * H)) * cycles;
                    // The saw falls from 1 to 0 over a cycle.
                    const double saw = 1 - fract(phase);
                    const auto p = pixel(out, x, y);
                    now.push_back(p);
                    if (saw < 0.01 || saw > 0.99) continue;  // too near a wrap for a float
                    ++checked;
                    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], saw, 3e-3) << c.hz << " Hz frame " << n << " at " << x << "," << y;
                }
            }
            // A frame has 128 pixels. Requiring more than 100 keeps the skip near the wraps from
            // hollowing out the test.
            EXPECT_GT(checked, 100) << c.hz;
            // So frame 2 is compared with frame 1, both drawn at the new frequency throughout.
            if (n > 1) {  // the first frame at a new frequency blends from the old one
                float largest = 0;
                for (size_t i = 0; i < now.size(); ++i) largest = std::max(largest, std::abs(now[i][0] - previous[i][0]));
                if (c.standsStill) {
                    EXPECT_LT(largest, 3e-3) << c.hz << " Hz should stand still";
                } else {
                    // 90 Hz advances 1.5 cycles per frame, so the bands shift by half a cycle and
                    // a pixel changes by about 0.5. At 120 and 180 Hz the step is a whole number
                    // of cycles but for a few hundred-millionths.
                    EXPECT_GT(largest, 0.3f) << c.hz << " Hz should roll";
                }
            }
            previous = now;
            oldHz = c.hz;
        }
    }
}

TEST_F(OscillatorMixerTest, theRemoteControlNodesAreShapedAndTheFrequencyPartsSetTheKnob) {
    auto patch = load();
    for (const auto& [name, node, display] : {std::tuple{"oscA", "oscillatorA", "Oscillator A"},
                                              std::tuple{"oscB", "oscillatorB", "Oscillator B"},
                                              std::tuple{"oscC", "oscillatorC", "Oscillator C"}}) {
        auto osc = module<VexelOscillator>(patch, name);
        auto root = osc->controlNode();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->name(), std::optional<QString>(node));
        EXPECT_EQ(root->displayName(), std::optional<QString>(display));
        ASSERT_FALSE(root->children().empty());
        // The colour node has to come last among the root's children. It gathers hue and
        // saturation, which is why the root has no child called "colorizerHue".
        auto color = root->children().back();
        EXPECT_EQ(color, osc->colorizerNode());
        EXPECT_EQ(color->displayName(), std::optional<QString>("Color"));
        ASSERT_EQ(color->children().size(), 2u);
        EXPECT_EQ(color->children()[0]->name(), std::optional<QString>("hue"));
        EXPECT_EQ(color->children()[1]->name(), std::optional<QString>("saturation"));
        EXPECT_EQ(color->children()[0]->childWithName("set")->displayName(), std::optional<QString>("Set Hue"));
        EXPECT_EQ(color->children()[1]->childWithName("set")->displayPriority(), 50u);
        EXPECT_FALSE(root->childWithName("colorizerHue"));
        EXPECT_FALSE(root->childWithName("previousPhase")) << "the internal phase has no node";
        auto frequency = root->childWithName("frequency");
        ASSERT_TRUE(frequency);
        // The frequency is set through its three parts, so the usual single "set" action is
        // absent.
        EXPECT_FALSE(frequency->childWithName("set"));
        std::vector<QString> parts;
        for (const auto& child : frequency->children())
            if (child->name() && *child->name() != QLatin1String("reset")) parts.push_back(*child->name());
        // The comparison covers the order as well as the names, with "reset" left out of the list.
        EXPECT_EQ(parts, (std::vector<QString>{"coarse", "fine", "extraFine"}));
        EXPECT_EQ(frequency->childWithName("coarse")->displayPriority(), 100u);
        EXPECT_EQ(frequency->overlayView(), nullptr) << "no overlay until the remote-control interface installs makers";
    }
    auto osc = oscA(patch);
    auto frequency = osc->controlNode()->childWithName("frequency");
    // A delivered message takes effect with the core's next update, so the helper runs one before
    // the caller reads the knob.
    auto send = [&](const char* part, double value) {
        frequency->childWithName(part)->deliverMessage(hzx::rc::numberMessage(value));
        delegate->theCore->update();
    };
    ASSERT_TRUE(std::dynamic_pointer_cast<HZXRCActionNumber>(frequency->childWithName("coarse")->action()));
    send("coarse", 0.0);
    // Coarse 0 with the finer parts still centred gives the lowest position, 7 * 0.03515625.
    EXPECT_NEAR(knob(osc, "frequency")->getValueFromRenderThread(), 0.24609375, 1e-12);
    send("fine", 1.0);
    // The parts are kept between messages: fine 1 adds 0.21875 to the coarse position just set,
    // which makes 0.46484375.
    EXPECT_NEAR(knob(osc, "frequency")->getValueFromRenderThread(), 0.24609375 + 7 * 0.03125, 1e-12);
    EXPECT_EQ(osc->freqGranular().fine, 1.0);
}

// Adds the factory mixer with three plugged colour sources. A test changes a source's image or a
// level and then compares an output port with a computed colour.
class MixerTest : public OscillatorMixerTest {
protected:
    void SetUp() override {
        OscillatorMixerTest::SetUp();
        patch = load();
        mixer = module<VexelMixer>(patch, "mixer");
        ASSERT_TRUE(mixer);
        a = plugSource(patch, "mixer", "inputA");
        b = plugSource(patch, "mixer", "inputB");
        c = plugSource(patch, "mixer", "inputC");
        // The brightest channels are 0.2, 0.6 and 0.9, distinct on purpose of telling the inputs
        // apart where an output uses just that value.
        a->image = KXColor::colorWithRed(0.2, 0.1, 0.0);
        b->image = KXColor::colorWithRed(0.0, 0.6, 0.3);
        c->image = KXColor::colorWithRed(0.5, 0.2, 0.9);
    }
    // Pulls the port afresh on each call, so changes to knobs or images made before it count. A
    // missing output ends this helper but not the calling test.
    void expectPixel(const char* port, std::array<double, 3> expected, const std::string& what) {
        auto out = pullOutput(patch, "mixer", port);
        ASSERT_TRUE(out) << port;
        const auto p = pixel(out, 3, 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 3e-3) << what << " " << port << " channel " << i;
    }
    // The full-range BT.601 conversion, with u and v centred on 0.5. The result is not clamped:
    // for (0.2, 0.6, 0.9) green comes to about -0.12, and the output is expected to match even
    // there.
    static std::array<double, 3> yuv(double y, double u, double v) {
        return {y + 1.402 * (v - 0.5), y - 0.34414 * (u - 0.5) - 0.71414 * (v - 0.5), y + 1.772 * (u - 0.5)};
    }
    std::shared_ptr<HZXPatch> patch;
    std::shared_ptr<VexelMixer> mixer;
    std::shared_ptr<TestSource> a, b, c;
};

TEST_F(MixerTest, layerYuvAndMaxAtFullZeroAndHalfLevels) {
    EXPECT_EQ(mixer->numberOfViews(), 4);
    EXPECT_EQ(mixer->frameSizeForViewNumber(1), QSize(90, 90));
    EXPECT_EQ(mixer->frameSizeForViewNumber(3), QSize(242, 196));
    // Level 1 everywhere: raw inputs, no fader in the graph.
    expectPixel("maxOut", {0.5, 0.6, 0.9}, "full");
    expectPixel("lyrOut", {0.5, 0.2, 0.9}, "full");
    // The arguments are the brightest channels of A, B and C, in that order.
    expectPixel("yuvOut", yuv(0.2, 0.6, 0.9), "full");
    EXPECT_EQ(chosen(mixer->filterMax()->input("inputB")), b->image.get());
    EXPECT_EQ(chosen(mixer->filterYUV()->input("inputV")), c->image.get());

    // Level 0 on B: black for B everywhere, its threshold 1.
    setKnob(mixer, "controlB", 0);
    expectPixel("maxOut", {0.5, 0.2, 0.9}, "B at 0");
    expectPixel("yuvOut", yuv(0.2, 0.0, 0.9), "B at 0");
    // A layer's key threshold is 1 minus its level, so level 0 gives 1 and level 1 gives 0.
    EXPECT_EQ(mixer->filterLayer()->control("threshB"), 1.0);
    EXPECT_EQ(chosen(mixer->filterLayer()->input("inputB")), mixer->emptyImage().get());
    EXPECT_EQ(chosen(mixer->filterMax()->input("inputB")), mixer->emptyImage().get());

    // Level 0.5 on C: Max and YUV through the fader, Layer keys raw C where it passes 0.5.
    setKnob(mixer, "controlB", 1);
    setKnob(mixer, "controlC", 0.5);
    // The fader halves C to (0.25, 0.1, 0.45), after which red and blue still come from C and
    // green from B.
    expectPixel("maxOut", {0.25, 0.6, 0.45}, "C at 0.5");
    expectPixel("yuvOut", yuv(0.2, 0.6, 0.45), "C at 0.5");
    // C's brightest channel, 0.9, passes the threshold of 0.5, so C appears at full strength and
    // not dimmed.
    expectPixel("lyrOut", {0.5, 0.2, 0.9}, "C at 0.5");
    EXPECT_EQ(chosen(mixer->filterMax()->input("inputC")), mixer->filterFaderC().get());
    EXPECT_EQ(chosen(mixer->filterLayer()->input("inputC")), c->image.get());
    // C dimmer than its threshold: B shows (its level 1, threshold 0).
    c->image = KXColor::colorWithRed(0.3, 0.2, 0.1);
    // Now C peaks at 0.3, below 0.5, so the layer beneath it is seen.
    expectPixel("lyrOut", {0.0, 0.6, 0.3}, "C under its threshold");
}

TEST_F(MixerTest, yuvOfMidGreyIsGreyAndUAtOneLiftsBlue) {
    // The list holds copies of the shared pointers, which still point to the fixture's sources, so
    // the images are set on the real inputs.
    for (auto& s : {a, b, c}) s->image = KXColor::colorWithRed(0.5, 0.5, 0.5);
    expectPixel("yuvOut", {0.5, 0.5, 0.5}, "grey");
    b->image = KXColor::colorWithRed(1, 1, 1);
    // With U at 1 the blue term is 1.772 * 0.5 = 0.886. Blue becomes 1.386, above 1, so this also
    // checks that the output is not clamped.
    expectPixel("yuvOut", {0.5, 0.5 - 0.34414 * 0.5, 0.5 + 0.886}, "U at 1");
}

TEST_F(OscillatorMixerTest, theCrossfaderFadesByItsKnobAndOnlyACableOnItsControlInput) {
    auto patch = load();
    auto fader = module<VexelCrossfader>(patch, "crossfader");
    ASSERT_TRUE(fader);
    EXPECT_EQ(fader->frameSizeForViewNumber(0), QSize(0, 0));
    EXPECT_EQ(fader->frameSizeForViewNumber(1), QSize(374, 111));
    auto a = plugSource(patch, "crossfader", "inA");
    auto b = plugSource(patch, "crossfader", "inB");
    a->image = KXColor::colorWithRed(1, 0, 0);
    b->image = KXColor::colorWithRed(0, 0, 1);
    auto expect = [&](std::array<double, 3> expected, const char* what) {
        const auto p = pixel(pullOutput(patch, "crossfader", "out"), 2, 2);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 3e-3) << what << " channel " << i;
    };
    // The fade knob runs from -1, A alone, through 0, an equal mix.
    expect({0.5, 0, 0.5}, "fade 0 without a control");
    setKnob(fader, "fade", -1);
    expect({1, 0, 0}, "fade -1");
    setKnob(fader, "fade", 0);

    // A normal on "Control In" does not count.
    auto grey = std::make_shared<TestSource>();
    // The module is built by hand because plugSource would make a cable. It has to be added both
    // to the patch's model and to its internal lists before a normal can be made from it.
    grey->initWithDelegateAndName(patch, "grey", 5);
    patch->modelObject()->addModule(grey->modelObject());
    patch->addModuleToInternalLists(grey);
    grey->image = KXColor::colorWithRed(0.5, 0.5, 0.5);
    fader->createNormalFromModule(grey, "out", "fadeIn");
    // Proves that the normal exists. Otherwise the unchanged mix below could simply mean that
    // nothing was connected.
    ASSERT_TRUE(std::dynamic_pointer_cast<HZXPortIn>(fader->getPort("fadeIn"))->normalID());
    expect({0.5, 0, 0.5}, "a normal on the control");

    auto control = plugSource(patch, "crossfader", "fadeIn");
    control->image = KXColor::colorWithRed(0.5, 0.5, 0.5);
    // With the fade still at 0, a control of 0.5 halves B's share from 0.5 to 0.25, and A takes
    // the rest.
    expect({0.75, 0, 0.25}, "a cable on the control");
    EXPECT_EQ(fader->filterCrossfader()->inputFade(), control->image);
}
