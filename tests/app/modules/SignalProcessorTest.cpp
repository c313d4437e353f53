// The signal processor on real GL: its five modes and the blends between them over uniform inputs,
// white on an input without a cable (a normal does not count), one pass whatever the mode, and the
// version-0 upgrade removing exactly its two old properties.
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/filters/VexelFilterProcessor.h"
#include "app/modules/signal_processor/VexelSignalProcessor.h"
#include "engine/model/Module.h"
#include "engine/model/ParamScalar.h"
#include "engine/model/PortIn.h"
#include "engine/model/UrbaCoder.h"
#include "platform/kestrix/KXColor.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace vexel_test;

namespace {

void setKnob(const std::shared_ptr<HZXModuleController>& module, const QString& name, double value) {
    std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name))->setValueImmediatelyDuringCreateInitPatch(value);
}

using RGB = std::array<double, 3>;

// The combination written out channel by channel, for the blends between modes.
RGB expectedOf(const RGB& A, const RGB& B, double a, double b, double m) {
    const double aMax = std::max({A[0], A[1], A[2]}), bMax = std::max({B[0], B[1], B[2]});
    // This gain pivots on 0.5, so a gain of 0 gives mid-grey rather than black, and -1 mirrors the
    // level.
    const double aMaxC = (aMax - 0.5) * a + 0.5, bMaxC = (bMax - 0.5) * b + 0.5;
    // A negative gain inverts instead of going below zero: bMax 0.8 with b = -1 gives -0.8 + 1 =
    // 0.2.
    const double bMaxT = bMax * b - std::min(b, 0.0);
    const double wSum = std::max(1 - m, 0.0);
    const double wXOR = m < 1 ? m : std::max(2 - m, 0.0);
    const double wFade = m < 2 ? std::max(m - 1, 0.0) : std::max(3 - m, 0.0);
    const double wKey = std::clamp(m - 2, 0.0, 1.0);
    // Ramp width factor: 1 up to mode 3, shrinking to 0 at mode 4, where the soft key has become a
    // hard one.
    const double s = std::min(std::max(4 - m, 0.0), 1.0);
    const double e0 = std::max(bMaxC - s * 0.5, 0.0);
    double K;
    // Smoothstep between e0 and B's level. With A's level 0.5 and B's 0.6 at mode 3, e0 is 0.1, t
    // is 0.8 and K is 0.896; at mode 3.5, e0 is 0.35, t is 0.6 and K is 0.648.
    if (e0 < bMaxC) {
        const double t = std::clamp((aMaxC - e0) / (bMaxC - e0), 0.0, 1.0);
        K = t * t * (3 - 2 * t);
    } else {
        // Without a ramp the division above would be by zero, so this is a plain step. Equal
        // levels count as keyed in, which the threshold case and the case with B at 0 rely on.
        K = aMaxC >= bMaxC ? 1 : 0;
    }
    RGB out{};
    for (int i = 0; i < 3; ++i) {
        const double aS = A[i] * a, aC = (A[i] - 0.5) * a + 0.5, aT = A[i] * a - std::min(a, 0.0);
        const double bS = B[i] * b, bC = (B[i] - 0.5) * b + 0.5;
        // Scales A so its brightest channel reaches 1: 0.2, 0.8, 0.4 becomes 0.25, 1, 0.5. The
        // lower clamp avoids dividing by zero when A is black.
        const double R = aC / std::clamp(aMax, 0.000001, 1.0);
        const double r = wSum * (aS + bS) + wXOR * std::abs(aC - bC) + wFade * (aT * bMaxT) + wKey * K * R;
        // Sum can pass 1, and a negative gain can take it below 0, so the clamp comes after the
        // mix.
        out[i] = std::clamp(r, 0.0, 1.0);
    }
    return out;
}

}  // namespace

class SignalProcessorTest : public ModuleTest {};

TEST_F(SignalProcessorTest, fiveModesAndTheirBlendsOverUniformInputs) {
    auto patch = load();
    auto processor = module<VexelSignalProcessor>(patch, "sigProc");
    ASSERT_TRUE(processor);
    EXPECT_EQ(processor->displayName(), "Signal Processor");
    auto inA = plugSource(patch, "sigProc", "inputA");
    auto inB = plugSource(patch, "sigProc", "inputB");
    struct Case {
        const char* what;
        RGB A, B;
        double a, b, mode;
        // A negative first channel means no hand-worked result is given, and the case is checked
        // only against expectedOf.
        RGB expected;  // as the sentence says; checked against the written-out combination too
    };
    // Gains at 0.5 in XOR shows the pivot at work: the first channels 0.2 and 0.6 become 0.35 and
    // 0.55, so the difference is 0.2, not 0.4.
    const Case cases[] = {
        {"Sum adds", {0.2, 0.3, 0.1}, {0.1, 0.4, 0.5}, 1, 1, 0, {0.3, 0.7, 0.6}},
        {"Sum with A at -1 subtracts A from B", {0.2, 0.3, 0.1}, {0.5, 0.4, 0.5}, -1, 1, 0, {0.3, 0.1, 0.4}},
        {"XOR: the difference", {0.2, 0.9, 0.5}, {0.6, 0.4, 0.5}, 1, 1, 1, {0.4, 0.5, 0.0}},
        {"Fade, B black: black", {0.2, 0.9, 0.5}, {0, 0, 0}, 1, 1, 2, {0, 0, 0}},
        {"Fade, B white: A unchanged", {0.2, 0.9, 0.5}, {1, 1, 1}, 1, 1, 2, {0.2, 0.9, 0.5}},
        {"Fade by B's brightest channel", {0.2, 0.8, 0.4}, {0.1, 0.5, 0.2}, 1, 1, 2, {0.1, 0.4, 0.2}},
        {"Fade with A at -1 inverts A", {0.2, 0.9, 0.5}, {1, 1, 1}, -1, 1, 2, {0.8, 0.1, 0.5}},
        {"Soft key well above B: A at full brightness", {0.2, 0.8, 0.4}, {0.1, 0.1, 0.1}, 1, 1, 3, {0.25, 1, 0.5}},
        {"Soft key inside the ramp", {0.2, 0.5, 0.4}, {0.3, 0.6, 0.1}, 1, 1, 3, {-1, -1, -1}},
        {"Soft key below the ramp: black", {0.05, 0.05, 0.05}, {0.9, 0.9, 0.9}, 1, 1, 3, {0, 0, 0}},
        {"Hard key above B", {0.2, 0.8, 0.4}, {0.7, 0.5, 0.1}, 1, 1, 4, {0.25, 1, 0.5}},
        {"Hard key below B", {0.2, 0.6, 0.4}, {0.7, 0.5, 0.1}, 1, 1, 4, {0, 0, 0}},
        {"Hard key at B's level: the threshold keys in", {0.2, 0.5, 0.4}, {0.5, 0.5, 0.1}, 1, 1, 4, {0.4, 1, 0.8}},
        {"Hard key with B's level at 0", {0.2, 0.5, 0.4}, {0, 0, 0}, 1, 1, 4, {0.4, 1, 0.8}},
        {"Mode 0.5: half Sum, half XOR", {0.2, 0.3, 0.1}, {0.1, 0.4, 0.5}, 1, 1, 0.5, {0.2, 0.4, 0.5}},
        {"Mode 1.5: XOR and Fade", {0.2, 0.8, 0.4}, {0.1, 0.5, 0.2}, 1, 1, 1.5, {-1, -1, -1}},
        {"Mode 2.5: Fade and the soft key", {0.2, 0.8, 0.4}, {0.1, 0.5, 0.2}, 1, 1, 2.5, {-1, -1, -1}},
        {"Mode 3.5: a narrower ramp", {0.2, 0.5, 0.4}, {0.3, 0.6, 0.1}, 1, 1, 3.5, {-1, -1, -1}},
        {"Gains at 0.5 in XOR", {0.2, 0.9, 0.5}, {0.6, 0.4, 0.5}, 0.5, 0.5, 1, {0.2, 0.25, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Patch and sources are shared by all cases, so each one sets both colours and all three
        // knobs; leaving one out would carry over the previous case's value.
        inA->image = KXColor::colorWithRed(c.A[0], c.A[1], c.A[2]);
        inB->image = KXColor::colorWithRed(c.B[0], c.B[1], c.B[2]);
        setKnob(processor, "controlA", c.a);
        setKnob(processor, "controlB", c.b);
        setKnob(processor, "mode", c.mode);
        const auto out = pullOutput(patch, "sigProc", "out");
        // Compares identity, not content: the output must be the processor's own filter in each
        // mode, including the blends.
        ASSERT_EQ(out, processor->filterProcessor()) << "one pass of its own filter";
        // Both inputs are uniform, so the choice of pixel does not matter.
        const auto p = pixel(out, 7, 4);
        const RGB written = expectedOf(c.A, c.B, c.a, c.b, c.mode);
        for (int i = 0; i < 3; ++i) {
            if (c.expected[0] >= 0) {
                // Two results in double arithmetic, hence the tight tolerance; the rendered pixel
                // below gets a looser one.
                EXPECT_NEAR(c.expected[i], written[i], 1e-9) << "channel " << i;
            }
            EXPECT_NEAR(p[i], written[i], 3e-3) << "channel " << i;
        }
    }
}

TEST_F(SignalProcessorTest, anInputWithoutACableIsWhiteEvenWhenNormalled) {
    auto patch = load();
    auto processor = module<VexelSignalProcessor>(patch, "sigProc");
    struct Case {
        double mode;
        float expected;
    };
    // The two modes together pin both inputs. White plus white clamps to 1, where two black inputs
    // would give 0; white against white differs by 0, where a single white input would give 1.
    for (const auto& c : {Case{0, 1.0f}, Case{1, 0.0f}}) {
        setKnob(processor, "mode", c.mode);
        const auto p = pixel(pullOutput(patch, "sigProc", "out"), 2, 2);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.expected, 2e-3) << "mode " << c.mode << " channel " << i;
    }
    // A normal on In A from a black source does not count: In A stays white.
    auto source = std::make_shared<TestSource>();
    source->image = KXColor::blackColor();
    // The source is initialised and entered in both the patch's model and its module lists before
    // the normal refers to it.
    source->initWithDelegateAndName(patch, "blackSource", 5);
    patch->modelObject()->addModule(source->modelObject());
    patch->addModuleToInternalLists(source);
    processor->createNormalFromModule(source, "out", "inputA");
    // Without this check the white result below would also appear if the normal had never been
    // made.
    ASSERT_TRUE(std::dynamic_pointer_cast<HZXPortIn>(processor->getPort("inputA"))->isNormalled());
    // B has no cable either and counts as white. Had the black normal reached A, the product would
    // be 0 instead of 1.
    setKnob(processor, "mode", 2);  // Fade: A times B's brightest
    const auto p = pixel(pullOutput(patch, "sigProc", "out"), 2, 2);
    EXPECT_NEAR(p[0], 1.0f, 2e-3) << "white times white";
}

TEST_F(SignalProcessorTest, versionZeroLosesExactlyModAmountAndMod) {
    for (const std::int32_t version : {0, 1}) {
        SCOPED_TRACE("stored version " + std::to_string(version));
        auto first = load();
        first->prepareToBeSaved();
        auto model = first->modelObject();
        auto stored = model->moduleByName("sigProc");
        ASSERT_TRUE(stored);
        // Two properties the upgrade should drop and one it must leave alone, all added to the
        // stored model before archiving.
        for (const char* name : {"modAmount", "mod", "keepMe"}) {
            auto param = ParamScalar::make();
            param->setName(std::string(name));
            param->setValue(0.3);
            stored->addParam(param);
        }
        // The round trip through the archive gives a newly decoded model, which is why the module
        // is looked up again afterwards.
        QRVNError error;
        model = std::dynamic_pointer_cast<Patch>(
            UrbaCoder::unarchiveObjectOfClassWithData(UrbaCoder::archivedDataWithRootObject(model), "Patch", &error));
        ASSERT_TRUE(model);
        stored = model->moduleByName("sigProc");
        const size_t before = stored->params().size();
        // Set after decoding and just before load, so the load sees this version whatever the
        // archive carried.
        model->setPatchVersion(version);
        auto loaded = load(model);
        ASSERT_TRUE(module<VexelSignalProcessor>(loaded, "sigProc"));
        std::set<std::string> names;
        // Reads the stored module after the load, since the upgrade edits the model it is given.
        // The name is optional, and a parameter without one counts as an empty string.
        for (const auto& [id, param] : stored->params()) names.insert(param->name().value_or(""));
        EXPECT_EQ(names.count("modAmount"), version == 0 ? 0u : 1u);
        EXPECT_EQ(names.count("mod"), version == 0 ? 0u : 1u);
        EXPECT_EQ(names.count("keepMe"), 1u);
        // Catches losses beyond the named ones: exactly two parameters fewer for version 0, and
        // the same number for version 1.
        EXPECT_EQ(stored->params().size(), before - (version == 0 ? 2 : 0));
    }
}
