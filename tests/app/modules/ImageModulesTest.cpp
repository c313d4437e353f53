// The modules that work on whole images, on real GL: the output's copy, the splitter's channels, the
// transform's matrix, control inputs and pass-through, the kaleidoscope's pass-through, rotation, label
// and remote-control nodes, and the trails' feedback amount and their trace starting over when turned on
// again; in the factory rack, the kaleidoscope, the transform and the trails turned on and off draw their
// first frame fused once the builder has drained.
#include "tests/app/modules/ModuleTestSupport.h"
#include "tests/app/modules/filters/DotFilter.h"

#include "app/modules/filters/VexelFilterKaleidoscope.h"
#include "app/modules/filters/VexelFilterTrails.h"
#include "app/modules/kaleidoscope/VexelKaleidoscope.h"
#include "app/modules/output/VexelOutput.h"
#include "app/modules/rgb_splitter/VexelRGBSplitter.h"
#include "app/modules/trails/VexelTrails.h"
#include "app/modules/transform/VexelTransform.h"
#include "engine/render/HZXFilterComponentSeparator.h"
#include "foundation/mapping/QRVNMapping.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "platform/kestrix/KXFilterTransform.h"
#include "platform/kestrix/KXSelect.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cmath>
#include <vector>

using namespace vexel_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Red and green are the pixel's position over the frame: what a sample shows tells where it was taken.
class PositionPicture : public HZXFilter {
public:
    std::string kernelSource() override {
        return "void main() { kx_output = vec3(kx_location / kx_contextDimensions, 0.25); }\n";
    }
    bool automaticallyCreatesContextDimensionsUniform() override { return true; }
};

void setKnob(const std::shared_ptr<HZXModuleController>& module, const QString& name, double value) {
    std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name))->setValueImmediatelyDuringCreateInitPatch(value);
}

using Dot = vexel_test::DotFilter;

// What a drawable stands for this frame: through selects (KXSelect) to the alternative their choices pick.
KXDrawable* chosen(const std::shared_ptr<KXDrawable>& drawable) {
    KXDrawable* d = drawable.get();
    for (int depth = 0; d && d->asSelect() && depth < 8; ++depth) d = d->asSelect()->selected();
    return d;
}

}  // namespace

class ImageModulesTest : public ModuleTest {
protected:
    std::shared_ptr<PositionPicture> position() { return KXFilter::filterWithContext<PositionPicture>(delegate->context); }
    // Where the picture at pixel (x, y) was sampled, in pixels of the 16 x 8 frame.
    std::array<double, 2> sampledAt(const std::shared_ptr<KXDrawable>& drawable, int x, int y) {
        const auto p = pixel(drawable, x, y);
        return {p[0] * 16.0, p[1] * 8.0};
    }
};

TEST_F(ImageModulesTest, theOutputCarriesExactlyItsInputOfTheSameFrame) {
    auto patch = load();
    auto source = plugSource(patch, "mainOut", "compositeIn");
    for (int frame = 0; frame < 3; ++frame) {
        source->image = KXColor::colorWithRed(0.1 * frame, 0.2, 0.3);
        EXPECT_EQ(patch->updateForDraw(frame / 60.0), source->image) << "frame " << frame;
        EXPECT_EQ(module<VexelOutput>(patch, "mainOut")->portImage("compositeOut"), source->image);
    }
    EXPECT_EQ(module<VexelOutput>(patch, "mainOut")->displayName(), "Master");
    EXPECT_EQ(module<VexelOutput>(patch, "mainOut")->getPort("compositeOut")->displayName(), std::optional<QString>("Copy"));
}

TEST_F(ImageModulesTest, theSplitterGivesEachChannelItsOwnImage) {
    auto patch = load();
    auto source = plugSource(patch, "rgbSplitter", "signalIn");
    source->image = KXColor::colorWithRed(0.2, 0.5, 0.8);
    struct Case {
        const char* port;
        std::array<float, 3> expected;
    };
    for (const auto& c : {Case{"rOut", {0.2f, 0, 0}}, Case{"gOut", {0, 0.5f, 0}}, Case{"bOut", {0, 0, 0.8f}}}) {
        const auto out = pullOutput(patch, "rgbSplitter", c.port);
        ASSERT_TRUE(out) << c.port;
        const auto p = pixel(out, 3, 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.expected[i], 2e-3) << c.port << " channel " << i;
    }
    auto splitter = module<VexelRGBSplitter>(patch, "rgbSplitter");
    EXPECT_EQ(splitter->getPort("rOut")->accentColor(), QColor::fromRgbF(0.98f, 0.44f, 0.27f, 1.0f));
}

TEST_F(ImageModulesTest, theTransformPassesItsInputAtDefaultsEvenWithAControlConnected) {
    auto patch = load();
    auto source = plugSource(patch, "transform", "transformIn");
    auto lfo = plugSource(patch, "transform", "angleIn", "value");
    source->image = position();
    lfo->value = 0.7;
    EXPECT_EQ(chosen(pullOutput(patch, "transform", "transformOut")), source->image.get()) << "no GPU pass at defaults";
}

TEST_F(ImageModulesTest, theTransformTurnsScalesAndShiftsAboutTheFrameCentre) {
    auto patch = load();
    auto source = plugSource(patch, "transform", "transformIn");
    source->image = position();
    auto transform = module<VexelTransform>(patch, "transform");
    setKnob(transform, "angle", 180);
    auto out = pullOutput(patch, "transform", "transformOut");
    EXPECT_EQ(chosen(out), transform->filterTransform().get());
    // Half a turn about (8, 4): pixel (x, y) shows (16 - x - 0.5, 8 - y - 0.5).
    for (auto [x, y] : {std::pair{1, 2}, {12, 6}}) {
        const auto at = sampledAt(out, x, y);
        EXPECT_NEAR(at[0], 16 - (x + 0.5), 0.02) << x << ", " << y;
        EXPECT_NEAR(at[1], 8 - (y + 0.5), 0.02) << x << ", " << y;
    }
    // The matrix is kept while nothing changes, and rebuilt for a new renderer size.
    const KXAffineTransform first = transform->transform();
    pullOutput(patch, "transform", "transformOut", 1 / 60.0);
    EXPECT_EQ(transform->transform(), first);
    EXPECT_FALSE(transform->transformNeedsUpdate());
    delegate->width = 32;
    transform->rendererDimensionsChanged(32, 8);
    EXPECT_TRUE(transform->transformNeedsUpdate());
    pullOutput(patch, "transform", "transformOut", 2 / 60.0);
    EXPECT_NE(transform->transform(), first);
    EXPECT_EQ(transform->transform(), VexelTransform::matrixFor(transform->storedValues(), 32, 8));
    delegate->width = 16;

    // Angle 90 swung by a control at -1: -180, the same half turn.
    transform->rendererDimensionsChanged(16, 8);
    setKnob(transform, "angle", 90);
    auto lfo = plugSource(patch, "transform", "angleIn", "value");
    lfo->value = -1;
    out = pullOutput(patch, "transform", "transformOut", 3 / 60.0);
    EXPECT_DOUBLE_EQ(transform->storedValues().angle, -180);
    const auto at = sampledAt(out, 1, 2);
    EXPECT_NEAR(at[0], 14.5, 0.02);
    EXPECT_NEAR(at[1], 5.5, 0.02);
}

TEST_F(ImageModulesTest, transformEffectiveValuesAndMatrix) {
    struct Case {
        const char* what;
        double angle, scale, offsetX, offsetY;
        std::optional<double> angleIn, scaleIn, offsetXIn, offsetYIn;
        VexelTransform::Effective expected;
    };
    const Case cases[] = {
        {"no controls", 30, 1.5, 0.1, -0.2, {}, {}, {}, {}, {0.1, -0.2, 1.5, 30}},
        {"angle 90 at c -1", 90, 1, 0, 0, -1.0, {}, {}, {}, {0, 0, 1, -180}},
        {"angle 45 at c 0.5", 45, 1, 0, 0, 0.5, {}, {}, {}, {0, 0, 1, 45}},
        {"scale 1.5 at c 1 keeps it", 0, 1.5, 0, 0, {}, 1.0, {}, {}, {0, 0, 1.5, 0}},
        {"scale 1.5 at c -1 is 1", 0, 1.5, 0, 0, {}, -1.0, {}, {}, {0, 0, 1, 0}},
        {"scale 0.5 at c 0 is 0.75", 0, 0.5, 0, 0, {}, 0.0, {}, {}, {0, 0, 0.75, 0}},
        {"offsets doubled by c", 0, 1, 0.1, 0.2, {}, {}, 1.0, -0.5, {0.2, -0.2, 1, 0}},
        {"defaults stay with any control", 0, 1, 0, 0, 0.3, -0.8, 0.9, 1.0, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        const auto v = VexelTransform::effectiveValues(c.angle, c.scale, c.offsetX, c.offsetY, c.angleIn, c.scaleIn,
                                                       c.offsetXIn, c.offsetYIn);
        EXPECT_NEAR(v.angle, c.expected.angle, 1e-12) << c.what;
        EXPECT_NEAR(v.scale, c.expected.scale, 1e-12) << c.what;
        EXPECT_NEAR(v.offsetX, c.expected.offsetX, 1e-12) << c.what;
        EXPECT_NEAR(v.offsetY, c.expected.offsetY, 1e-12) << c.what;
    }
    // p -> c + R(-angle) (scale (p - c + (w offsetX, h offsetY))) for a 100 x 50 frame, c = (50, 25).
    const auto m = VexelTransform::matrixFor({0.1, 0.2, 2.0, 90.0}, 100, 50);
    // p = (60, 25): p - c + (10, 10) = (20, 10), scaled (40, 20), turned -90 degrees (20, -40), + c.
    EXPECT_NEAR(m.m11 * 60 + m.m21 * 25 + m.tX, 70, 1e-9);
    EXPECT_NEAR(m.m12 * 60 + m.m22 * 25 + m.tY, -15, 1e-9);
    // The offset knob goes through 4x^3: 0.25 shifts by 0.0625 of the frame.
    auto patch = load();
    EXPECT_NEAR(module<VexelTransform>(patch, "transform")->offsetMapping()->valueAtPosition(0.25), 0.0625, 1e-12);
    EXPECT_NEAR(module<VexelTransform>(patch, "transform")->offsetMapping()->valueAtPosition(-0.5), -0.5, 1e-12);
}

TEST_F(ImageModulesTest, transformKnobsSnapValuesAndRandomiserAnswers) {
    const auto angles = VexelTransform::angleSnapValues();
    EXPECT_EQ(angles.size(), 42u);
    EXPECT_EQ(std::count(angles.begin(), angles.end(), 360.0), 3);
    EXPECT_EQ(angles.front(), -360.0);
    EXPECT_EQ(VexelTransform::scaleSnapValues().size(), 8u);
    EXPECT_EQ(VexelTransform::offsetSnapValues().size(), 5u);
    auto patch = load();
    auto transform = module<VexelTransform>(patch, "transform");
    struct Knob {
        const char* name;
        const char* display;
        double min, max, def;
    };
    for (const auto& k : {Knob{"angle", "Rotate", -180, 180, 0}, Knob{"scale", "Scale", 0.25, 2, 1},
                          Knob{"offsetX", "Offset X", -0.5, 0.5, 0}, Knob{"offsetY", "Offset Y", -0.5, 0.5, 0}}) {
        auto param = std::dynamic_pointer_cast<HZXParamScalarSnapshots>(transform->params().at(k.name));
        ASSERT_TRUE(param) << k.name;
        EXPECT_EQ(param->displayName(), std::optional<QString>(k.display));
        EXPECT_EQ(param->viewOptions()->minValueAsNumber(), k.min);
        EXPECT_EQ(param->viewOptions()->maxValueAsNumber(), k.max);
        EXPECT_EQ(param->defaultValue(), k.def);
        EXPECT_EQ(transform->extraLikelihoodToGenerateVariationsForProperty(*param), std::optional<double>(-0.3));
    }
    auto kaleidoscope = module<VexelKaleidoscope>(patch, "kaleidoscope");
    EXPECT_EQ(kaleidoscope->extraLikelihoodToGenerateVariationsForProperty(*kaleidoscope->params().at("divisions")),
              std::optional<double>(-0.2));
    auto trails = module<VexelTrails>(patch, "trails");
    EXPECT_FALSE(trails->extraLikelihoodToGenerateVariationsForProperty(*trails->params().at("controlFbk")));
}

TEST_F(ImageModulesTest, theKaleidoscopePassesAtZeroAndFoldsAboveIt) {
    auto patch = load();
    auto source = plugSource(patch, "kaleidoscope", "kscopeIn");
    source->image = position();
    auto kaleidoscope = module<VexelKaleidoscope>(patch, "kaleidoscope");
    EXPECT_EQ(chosen(pullOutput(patch, "kaleidoscope", "kscopeOut")), source->image.get()) << "0 divisions: no GPU pass";

    setKnob(kaleidoscope, "divisions", 0.5);
    auto out = pullOutput(patch, "kaleidoscope", "kscopeOut", 1 / 60.0);
    EXPECT_EQ(chosen(out), kaleidoscope->filterKScope().get());
    EXPECT_EQ(kaleidoscope->filterKScope()->center(), (std::array<double, 2>{8, 4}));
    EXPECT_NEAR(kaleidoscope->filterKScope()->angle(), 0.5 * kPi, 1e-6);
    // A quarter turn about (8, 4): pixel (9, 4) at d = (1.5, 0.5) samples (8 - 0.5, 4 + 1.5).
    const auto at = sampledAt(out, 9, 4);
    EXPECT_NEAR(at[0], 7.5, 0.02);
    EXPECT_NEAR(at[1], 5.5, 0.02);

    setKnob(kaleidoscope, "divisions", 4.25);
    pullOutput(patch, "kaleidoscope", "kscopeOut", 2 / 60.0);
    EXPECT_DOUBLE_EQ(kaleidoscope->kScopeDivisions(), 4.25);
    EXPECT_DOUBLE_EQ(kaleidoscope->filterKScope()->count(), 4.25);
    EXPECT_NEAR(kaleidoscope->filterKScope()->angle(), 0.25 * kPi, 1e-6);

    kaleidoscope->rendererDimensionsChanged(32, 16);
    EXPECT_TRUE(kaleidoscope->centerNeedsUpdate());
    delegate->width = 32;
    delegate->height = 16;
    pullOutput(patch, "kaleidoscope", "kscopeOut", 3 / 60.0);
    EXPECT_EQ(kaleidoscope->filterKScope()->center(), (std::array<double, 2>{16, 8}));
}

TEST_F(ImageModulesTest, kaleidoscopeLabelAndRemoteControlNodes) {
    struct Label {
        double value;
        const char* text;
    };
    for (const auto& l : {Label{0, "0 + 0°"}, Label{0.5, "0 + 90°"}, Label{4.25, "4 + 45°"}, Label{3 + 1.0 / 6, "3 + 30°"},
                          Label{5.1, "5 + 18°"}, Label{16, "16 + 0°"}}) {
        EXPECT_EQ(VexelKaleidoscope::labelText(l.value), QString::fromUtf8(l.text)) << l.value;
    }
    EXPECT_DOUBLE_EQ(VexelKaleidoscope::coarseValue(3.5, 1.0), 15.5);
    EXPECT_DOUBLE_EQ(VexelKaleidoscope::coarseValue(3.5, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(VexelKaleidoscope::fineValue(3.5, 1.0), 3.999999);
    EXPECT_DOUBLE_EQ(VexelKaleidoscope::fineValue(16, 1.0), 16) << "clamped to the knob's range";
    const auto snaps = VexelKaleidoscope::snapValues();
    EXPECT_EQ(snaps.size(), 52u);
    EXPECT_EQ(snaps[0], 0);
    EXPECT_EQ(snaps[1], 0.5);
    EXPECT_EQ(snaps.back(), 16);

    auto patch = load();
    auto kaleidoscope = module<VexelKaleidoscope>(patch, "kaleidoscope");
    auto param = std::dynamic_pointer_cast<HZXParamScalar>(kaleidoscope->params().at("divisions"));
    const auto node = param->controlNode();
    ASSERT_TRUE(node);
    struct Node {
        const char* name;
        std::uint64_t priority;
        const char* display;
    };
    for (const auto& n : {Node{"set", 80, "Set Total Value"}, Node{"coarse", 100, "Set Divisions"}, Node{"fine", 90, "Set Rotations"}}) {
        auto child = node->childWithName(n.name);
        ASSERT_TRUE(child) << n.name;
        EXPECT_EQ(child->displayPriority(), n.priority) << n.name;
        EXPECT_EQ(child->displayName(), std::optional<QString>(n.display)) << n.name;
        EXPECT_TRUE(child->action()) << n.name;
    }
    // The actions move the count and keep the rotation, or the reverse, within the same core update.
    param->setValueImmediatelyDuringCreateInitPatch(3.5);
    node->childWithName("coarse")->deliverMessage(hzx::rc::numberMessage(1.0));
    delegate->theCore->update();
    EXPECT_DOUBLE_EQ(param->getValueFromRenderThread(), 15.5);
    node->childWithName("fine")->deliverMessage(hzx::rc::numberMessage(0.5));
    delegate->theCore->update();
    EXPECT_NEAR(param->getValueFromRenderThread(), 15 + 0.4999995, 1e-12);

    // Once the module is gone the actions do nothing.
    auto coarse = node->childWithName("coarse");
    patch->removeModule(kaleidoscope);
    kaleidoscope.reset();
    coarse->deliverMessage(hzx::rc::numberMessage(1.0));
}

TEST_F(ImageModulesTest, trailsFeedsBackThroughItsCurveAndPassesAtZero) {
    auto patch = load();
    auto source = plugSource(patch, "trails", "in");
    source->image = position();
    auto trails = module<VexelTrails>(patch, "trails");
    auto out = pullOutput(patch, "trails", "out");
    EXPECT_NE(chosen(out), trails->filter().get()) << "the trails filter is not drawn at 0";
    EXPECT_DOUBLE_EQ(trails->filter()->control(), 0.0);
    const auto passed = pixel(out, 5, 3);
    EXPECT_NEAR(passed[0], 5.5 / 16, 2e-3) << "at 0 the input passes";
    struct Case {
        double knob, control;
    };
    for (const auto& c : {Case{0.5, 0.875}, Case{1, 1}, Case{0.25, 1 - 0.421875}}) {
        setKnob(trails, "controlFbk", c.knob);
        EXPECT_EQ(chosen(pullOutput(patch, "trails", "out", c.knob)), trails->filter().get()) << c.knob;
        EXPECT_NEAR(trails->filter()->control(), c.control, 1e-12) << "1 - (1 - x)^3 at " << c.knob;
    }
}

// While the knob is at 0 the trails filter is not drawn at all (the input is chosen instead), so its
// feedback still holds the trace of when it was last on: turned on again, the trace starts over from
// the input, with no frame showing the old trace. In the rack, pulled whole as the renderer pulls it.
TEST_F(ImageModulesTest, trailsTurnedOffAndOnAgainStartTheirTraceOverFromTheInput) {
    auto patch = load();
    auto source = plugSource(patch, "trails", "in");
    auto dot = KXFilter::filterWithContext<Dot>(delegate->context);
    source->image = dot;
    auto trails = module<VexelTrails>(patch, "trails");
    auto& context = *delegate->context;
    int n = 0;
    // One frame of the rack at the dot's position: the pixels of the first row, lit or not.
    const auto frameAt = [&](int x) {
        dot->moveTo(x, 0);
        for (const auto& m : patch->moduleControllers()) m->setParamsChangedSinceLastFrame(true);
        const auto end = patch->updateForDraw(++n / 60.0);
        std::vector<bool> lit;
        for (int i = 0; i < 16; ++i) lit.push_back(end && pixel(end, i, 0)[0] > 0.5f);
        context.flush();
        return lit;
    };
    const auto litAt = [](std::initializer_list<int> xs) {
        std::vector<bool> lit(16, false);
        for (int x : xs) lit[size_t(x)] = true;
        return lit;
    };
    setKnob(trails, "controlFbk", 1.0);  // the trace stays
    frameAt(1);
    EXPECT_EQ(frameAt(3), litAt({1, 3})) << "on: the trace";
    setKnob(trails, "controlFbk", 0.0);
    EXPECT_EQ(frameAt(5), litAt({5})) << "off: the input passes";
    EXPECT_EQ(frameAt(7), litAt({7})) << "off: the input passes";
    EXPECT_NE(chosen(module<HZXModuleController>(patch, "trails")->getPort("out")->image()), trails->filter().get());
    setKnob(trails, "controlFbk", 1.0);
    EXPECT_EQ(frameAt(9), litAt({9})) << "back on: the trace starts over from the input";
    EXPECT_EQ(frameAt(11), litAt({9, 11})) << "and builds up again";
}

// Each effect's on and off is a choice the layer plans ahead: once the builder has drained, every flip's
// first frame draws the passes of the frames after it (no fallback) and builds nothing in the frame. Drawn
// as the renderer draws: the rack's end through the sRGB reader, and the main output's copy taken at the
// frame's end, which would draw the end's chain on its own where the reader's pass kept no picture of it.
TEST_F(ImageModulesTest, inTheRackTurningTheKaleidoscopeTheTransformOrTheTrailsOnAndOffDrawsFusedAndBuildsNothingInAFrame) {
    struct Case {
        const char* what;
        const char* module;
        const char* knob;
        double on;
        double off;
        double kaleidoscope;  // the other effects, as the rack stands
        double angle;
        double trails;
        bool feedback = false;  // the main output's copy fed back into oscillator A
        bool startsOn = false;  // the rack stands with the effect on: off first
        // Then, once the builder has drained, the kaleidoscope set to this (a chain upstream of the
        // effect changes while it stands), unless negative.
        double kaleidoscopeThen = -1;
    };
    for (const Case& c : {Case{"the kaleidoscope, the transform at rest", "kaleidoscope", "divisions", 4.25, 0, 0, 0, 0},
                         Case{"the kaleidoscope, the transform turned, trails on", "kaleidoscope", "divisions", 0.5, 0, 0, 30, 0.5},
                         Case{"the transform turned", "transform", "angle", 30, 0, 0, 0, 0},
                         Case{"the transform scaled, the kaleidoscope on, trails on", "transform", "scale", 1.5, 1, 4.25, 0, 0.5},
                         Case{"the transform moved", "transform", "offsetX", 0.25, 0, 0, 0, 0},
                         Case{"the trails, the rest as shipped", "trails", "controlFbk", 0.5, 0, 0, 0, 0},
                         Case{"the trails on at first, the rest as shipped", "trails", "controlFbk", 0.5, 0, 0, 0, 0, false, true},
                         Case{"the trails on at first, the kaleidoscope on, the transform turned", "trails", "controlFbk", 0.3, 0,
                              4.25, 30, 0, false, true},
                         Case{"the trails held, on at first, the main output fed back into A", "trails", "controlFbk", 1, 0, 0, 0,
                              0, true, true},
                         Case{"the trails on at first, then the kaleidoscope on", "trails", "controlFbk", 0.5, 0, 0, 0, 0, false,
                              true, 4.25}}) {
        SCOPED_TRACE(c.what);
        auto patch = loadBuildingProgramsAhead();
        ASSERT_TRUE(patch) << "no context that builds programs ahead";
        auto& context = *delegate->context;
        setKnob(module<HZXModuleController>(patch, "kaleidoscope"), "divisions", c.kaleidoscope);
        setKnob(module<HZXModuleController>(patch, "transform"), "angle", c.angle);
        setKnob(module<HZXModuleController>(patch, "trails"), "controlFbk", c.trails);
        if (c.feedback) setKnob(module<HZXModuleController>(patch, "oscA"), "modAmount", 0.5);
        const auto changed = module<HZXModuleController>(patch, c.module);
        if (c.startsOn) setKnob(changed, c.knob, c.on);
        // The renderer's reader of the rack's end, into whose pass the end's chain fuses.
        const auto toSRGB = KXFilter::filterWithContext<KXFilterConvertToSRGB>(delegate->context);
        toSRGB->prepareProgramsAhead(true);
        int n = 0;
        // One frame of the whole rack, as the renderer pulls it: its end converted, a pixel read back, the
        // frame's end.
        const auto frameNow = [&] {
            for (const auto& m : patch->moduleControllers()) m->setParamsChangedSinceLastFrame(true);
            const auto end = patch->updateForDraw(++n / 60.0);
            ASSERT_TRUE(end);
            toSRGB->setInput(end);
            pixel(toSRGB, 5, 3);
            context.flush();
        };
        const auto settle = [&] { settleProgramsAhead(context, frameNow); };
        settle();
        if (c.kaleidoscopeThen >= 0) {
            setKnob(module<HZXModuleController>(patch, "kaleidoscope"), "divisions", c.kaleidoscopeThen);
            settle();
        }
        const auto builtInFrames = context.programsBuiltInFrames();
        using Flips = std::vector<std::pair<const char*, double>>;
        for (const auto& [what, value] : c.startsOn ? Flips{{"off", c.off}, {"on", c.on}, {"off again", c.off}, {"on again", c.on}}
                                                    : Flips{{"on", c.on}, {"off", c.off}, {"on again", c.on}, {"off again", c.off}}) {
            setKnob(changed, c.knob, value);
            frameNow();
            const auto first = context.passesInLastFrame();
            EXPECT_GT(first.fused, 0u) << what;
            EXPECT_EQ(context.programsBuiltInFrames(), builtInFrames) << what;
            // The passes of the frames after, once nothing is left to build: the flip drew no fallback.
            settle();
            EXPECT_EQ(first.fused, context.passesInLastFrame().fused) << what;
            EXPECT_EQ(first.unfused, context.passesInLastFrame().unfused) << what;
            EXPECT_EQ(context.programsBuiltInFrames(), builtInFrames) << what;
            // One pass a frame: the copy reads the picture the reader's pass kept of the rack's end.
            EXPECT_EQ(context.passesInLastFrame().fused + context.passesInLastFrame().unfused, 1u) << what;
        }
    }
}
