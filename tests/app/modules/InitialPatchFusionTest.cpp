// The factory rack with the kaleidoscope and trails on and the transform turned, through the real
// renderer: fused, everything from the oscillators to the sRGB encoding is one pass (which also writes
// the trails' picture, kept for the next frame) (the oscillators and the
// mixer run where the transform and the fold send), and frame after frame the pictures are those of
// the unfused rack, which stores every filter's picture and resamples it between pixels, but along the
// ramps' wraps.
#include "app/modules/patch/VexelPatch.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFusion.h"
#include "platform/kestrix/KXImageConversion.h"
#include "tests/app/modules/HdFeatureOn.h"
#include "tests/app/modules/ModuleTestSupport.h"
#include "tests/support/VexelPictureDifference.h"

#include <QImage>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Frames {
    std::vector<QImage> pictures;
    KXContext::FramePasses passes;  // of the last frame, once the builder has drained
    size_t specialisedPrograms = 0;  // fused programs with settings written in, built in the run
};

// How the frames are drawn: fused or not; with fused programs that round every stage as stored (the
// unfused values to the bit) or not; specialised on the settings that hold (from the first frame) or
// only general programs; the rack with the effects on (kaleidoscope, trails, transform turned) or as
// it ships.
struct Way {
    bool fusion = true;
    bool roundEveryStage = false;
    bool specialised = true;
    bool effects = true;
    int frames = 6;
    // Programs built on the layer's own thread, as the program draws (false: each where a frame needs it,
    // so that two ways compare frame by frame with the same programs).
    bool buildsAhead = true;
};

// Frames of the factory rack at 320x240.
Frames drawFactoryRack(Way way) {
    const bool fusion = way.fusion;
    const vexel_test::HdFeatureOn hd;  // the patch renders at the renderer's size
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return std::make_shared<vexel_test::TemplateWithStandIns>(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(320, 240));
    renderer->setOutputDims(QSizeF(320, 240));
    Frames frames;
    auto context = renderer->kestrixContext();
    if (!context) return frames;
    if (!way.buildsAhead) context->setBuildsProgramsAhead(false);
    rack->newInitPatch();
    renderer->stop();
    const auto patch = rack->workingPatchController();
    if (!patch) return frames;
    const auto modules = patch->modulesByName();
    auto set = [&](const std::string& module, const QString& name, double value) {
        std::dynamic_pointer_cast<HZXParamScalar>(modules.at(module)->params().at(name))
            ->setValueImmediatelyDuringCreateInitPatch(value);
    };
    if (way.effects) {
        set("kaleidoscope", "divisions", 4.25);
        set("trails", "controlFbk", 0.5);
        set("transform", "angle", 30.0);
    }
    auto queue = rack->renderQueue();
    for (int n = 0; n < way.frames; ++n) {
        queue->dispatchSyncToQueue([&] {
            context->setFusionEnabled(fusion);
            context->setFusedStagesRoundAsStored(way.roundEveryStage);
            context->setSpecialisationEnabled(way.specialised);
            context->setSpecialisationHoldFrames(0);
            renderer->runOneFrameAt(n / 60.0, 1.0 / 60.0);
            frames.pictures.push_back(imageWithKXImage(*context, renderer->lastSynthImage()));
            frames.passes = context->passesInLastFrame();
        });
    }
    // Fused programs are built on the layer's own thread (the frames meanwhile draw the chains' own passes,
    // compared above too), and the chains one choice away after them: the passes counted are those of a
    // frame after the builder drained.
    for (int n = way.frames; n < way.frames + 60 && fusion && (frames.passes.fused > 1 || frames.passes.unfused > 0); ++n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (context->programBuildsOutstanding() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        queue->dispatchSyncToQueue([&] {
            renderer->runOneFrameAt(n / 60.0, 1.0 / 60.0);
            frames.passes = context->passesInLastFrame();
        });
    }
    queue->dispatchSyncToQueue([&] {
        for (const auto& [hash, program] : context->fusedPrograms()) frames.specialisedPrograms += program->bakedSettings > 0;
    });
    rack.reset();
    renderer.reset();
    return frames;
}

}  // namespace

TEST(InitialPatchFusionTest, theFactoryRackWithEffectsOnDrawsTheUnfusedPicturesInOnePass) {
    Way unfusedWay;
    unfusedWay.fusion = false;
    const Frames unfused = drawFactoryRack(unfusedWay);
    const Frames fused = drawFactoryRack(Way{});
    ASSERT_EQ(unfused.pictures.size(), 6u) << "no OpenGL 3.3 core context or no factory rack";
    ASSERT_EQ(fused.pictures.size(), 6u);
    EXPECT_EQ(fused.passes.fused, 1u)
        << "oscillators, mixer, transform, kaleidoscope, trails (their picture kept beside) and sRGB in one pass";
    EXPECT_EQ(fused.passes.unfused, 0u);
    EXPECT_GE(unfused.passes.unfused, 10u);
    for (size_t f = 0; f < fused.pictures.size(); ++f) {
        const QImage& a = unfused.pictures[f];
        const QImage& b = fused.pictures[f];
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        int beyondOne = 0;
        double lit = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
                worst = std::max(worst, d);
                beyondOne += d > 1 ? 1 : 0;
                lit += qRed(q) + qGreen(q) + qBlue(q);
            }
        }
        const int pixels = a.width() * a.height();
        EXPECT_GT(lit / pixels, 20.0) << "frame " << f << ": a lit picture";
        // Only where a ramp wraps (a hard edge, which the unfused rack blurs over one pixel by
        // resampling it and the fused rack keeps hard) do the two differ by more than a step; the
        // feedback loops carry those edges on from frame to frame.
        EXPECT_LT(beyondOne, pixels / 50) << "frame " << f << ": worst " << worst;
    }
}

// Sixty frames of the factory rack, as it ships and with the effects on (the trails' picture and the
// output fed back every frame): the rack's programs, carrying full floats where no stored picture needs
// the stored value and specialised on its settings, or general, draw within 1/255 of the programs that
// round every stage as the driver stores it (the unfused values to the bit, bar the unfused rack's
// resampling between pixels), and no further off in the last frames than in the first.
TEST(InitialPatchFusionTest, overSixtyFramesTheRacksProgramsDrawTheStoredStagesPictureWithin1Of255) {
    for (const bool effects : {false, true}) {
        const std::string scene = effects ? "effects on" : "as shipped";
        Way exact;
        exact.roundEveryStage = true;
        exact.specialised = false;
        exact.effects = effects;
        exact.frames = 60;
        exact.buildsAhead = false;
        const Frames reference = drawFactoryRack(exact);
        ASSERT_EQ(reference.pictures.size(), 60u) << "no OpenGL 3.3 core context or no factory rack";
        for (const bool specialised : {true, false}) {
            Way way;
            way.specialised = specialised;
            way.effects = effects;
            way.frames = 60;
            way.buildsAhead = false;
            const Frames frames = drawFactoryRack(way);
            ASSERT_EQ(frames.pictures.size(), 60u);
            const std::string what = scene + (specialised ? ", specialised" : ", general");
            EXPECT_EQ(frames.specialisedPrograms > 0, specialised) << what;
            for (size_t f = 0; f < frames.pictures.size(); ++f) {
                const QImage& a = reference.pictures[f];
                const QImage& b = frames.pictures[f];
                ASSERT_EQ(a.size(), b.size());
                EXPECT_LE(vexel_test::largestDifference(a, b), 1) << what << ", frame " << f;
            }
        }
    }
}
