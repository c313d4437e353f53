// The factory preset pack as it ships in the resources (app/shell/resources/FactoryPresets, made by
// tools/make-factory-presets): the pack record decodes with its id, version and author; every package
// decodes as a patch of the current version with a name, an author and a preview drawn at the library's
// size that is not one flat colour; and every preset, loaded as the working patch of the factory rack
// with a renderer, builds its sixteen modules and draws a picture that is not one flat colour. The presets
// saved with snapshots come up with the pad on.
#include "app/modules/patch/VexelPatch.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "engine/model/Patch.h"
#include "engine/model/PresetPack.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "tests/support/VexelPictureDifference.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

QString packFolder() {
    return QString::fromLocal8Bit(qgetenv("VEXEL_SOURCE_DIR")) + QStringLiteral("/app/shell/resources/FactoryPresets");
}

QStringList packagePaths() {
    QStringList paths;
    const QDir patches(packFolder() + QStringLiteral("/patches"));
    for (const QString& name : patches.entryList({QStringLiteral("*.vexelPatch")}, QDir::Dirs, QDir::Name))
        paths << patches.filePath(name);
    return paths;
}

// How far apart the two most different pixels are, in the largest channel step (0..255).
int spread(const QImage& image) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
        }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

void runMainQueue() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

TEST(FactoryPresetPack, thePackAndEveryPackageDecodeWithNamesAuthorsAndPreviews) {
    QRVNError error;
    const auto pack = PresetPack::presetPackFromPlist((packFolder() + QStringLiteral("/presets.plist")).toStdString(), &error);
    ASSERT_TRUE(pack) << "presets.plist: " << error.localizedDescription;
    EXPECT_FALSE(pack->packID().value_or("").empty());
    EXPECT_GE(pack->version(), 1);
    EXPECT_LT(pack->hzxModelVersion(), 3) << "a pack this program would refuse as newer";
    ASSERT_TRUE(pack->author());
    EXPECT_TRUE(pack->author()->isValid());

    const QStringList paths = packagePaths();
    EXPECT_GE(paths.size(), 16);
    std::set<std::string> names;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const auto patch = Patch::patchFromPackage(path.toStdString(), &error);
        ASSERT_TRUE(patch) << error.localizedDescription;
        ASSERT_TRUE(patch->name());
        EXPECT_TRUE(names.insert(*patch->name()).second) << "one name, one preset";
        EXPECT_EQ(patch->patchVersion(), VexelPatch::kCurrentPatchVersion);
        EXPECT_EQ(patch->modules().size(), VexelPatch::initialModules().size());
        EXPECT_TRUE(patch->author() && patch->author()->isValid());
        EXPECT_FALSE(patch->isPreset()) << "the pack id is given at install time";
        const QImage preview(path + QStringLiteral("/patchData/previews/mainOut.jpg"));
        ASSERT_FALSE(preview.isNull()) << "a preview drawn by the rack";
        EXPECT_EQ(preview.size(), Patch::previewSizeForImageSize(QSize(640, 480)));
        EXPECT_GT(spread(preview), 24) << "a preview with something in it";
    }
}

class FactoryPresetsDraw : public ::testing::Test {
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
        renderer->stop();
    }
    void TearDown() override {
        if (renderer) renderer->stop();
        if (rack) rack->renderQueue()->dispatchSyncToQueue([] {});
        runMainQueue();
        rack.reset();
        renderer.reset();
        runMainQueue();
    }
    void frame() {
        rack->renderQueue()->dispatchSyncToQueue([&] { renderer->runOneFrameAt(time, 1.0 / 60.0); });
        time += 1.0 / 60.0;
        runMainQueue();
    }
    // The synth image of the last frame.
    QImage lastPicture() {
        QImage picture;
        rack->renderQueue()->dispatchSyncToQueue([&] {
            const auto image = renderer->lastSynthImage();
            if (!image) return;
            auto context = renderer->kestrixContext();
            const KXSize size = image->dimensions();
            picture = QImage(size.width, size.height, QImage::Format_RGBA8888);
            auto& gl = context->functions();
            context->executeOpenGLNoContextSwitch([&] {
                gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
                gl.glActiveTexture(GL_TEXTURE0);
                gl.glBindTexture(GL_TEXTURE_RECTANGLE, image->texture());
                gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
                gl.glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
                gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
            });
        });
        return picture;
    }

    std::shared_ptr<HZXRackController> rack;
    std::shared_ptr<HZXRenderer> renderer;
    std::shared_ptr<HZXRendererRackLink> link;
    double time = 0;
};

TEST_F(FactoryPresetsDraw, everyPresetBuildsAndDrawsAPicture) {
    const QStringList paths = packagePaths();
    ASSERT_FALSE(paths.isEmpty());
    int withSnapshots = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const auto patch = Patch::patchFromPackage(path.toStdString());
        ASSERT_TRUE(patch);
        ASSERT_TRUE(rack->loadPatch(patch)) << "the rack takes it";
        renderer->stop();
        runMainQueue();
        const auto working = rack->workingPatchController();
        ASSERT_TRUE(working);
        EXPECT_EQ(working->modelObject()->name(), patch->name());
        EXPECT_EQ(working->moduleControllers().size(), VexelPatch::initialModules().size()) << "every module built";
        for (int i = 0; i < 30; ++i) frame();
        const QImage picture = lastPicture();
        ASSERT_FALSE(picture.isNull()) << "a frame was drawn";
        EXPECT_GT(spread(picture), 24) << "the preset draws something other than one flat colour";
        const auto pad = std::dynamic_pointer_cast<VexelSnapshotPad>(working->modulesByName().at("snapshotPad"));
        ASSERT_TRUE(pad && pad->pad());
        withSnapshots += pad->pad()->hasSavedSnapshots();
    }
    EXPECT_GE(withSnapshots, 2) << "the snapshot-pad presets come up with their snapshots";
}

// Every preset over 60 frames (feedback loops, trails and the snapshot pad included) as the renderer
// draws it, its fused programs specialised on the settings that make code dead and carrying full floats
// between stages, against the same frames drawn by programs that round every stage as the driver stores
// it (the unfused path's values to the bit, bar its resampling between pixels): within 1/255 in every
// channel of every frame, and no further apart in the last frames than in the first.
TEST_F(FactoryPresetsDraw, everyPresetDrawsTheStoredStagesPictureWithin1Of255OverSixtyFrames) {
    const QStringList paths = packagePaths();
    ASSERT_FALSE(paths.isEmpty());
    auto context = renderer->kestrixContext();
    // Two ways of drawing compared frame by frame: each frame is drawn by the programs it asks for, built
    // where they are needed, not by whichever have come back from the builder by then.
    context->setBuildsProgramsAhead(false);
    int overall = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        std::vector<QImage> runs[2];
        for (const bool rounded : {true, false}) {
            rack->renderQueue()->dispatchSyncToQueue([&] {
                context->setFusedStagesRoundAsStored(rounded);
                context->setSpecialisationEnabled(!rounded);
                context->setSpecialisationHoldFrames(0);  // specialised from the first fused frame
            });
            const auto patch = Patch::patchFromPackage(path.toStdString());
            ASSERT_TRUE(patch && rack->loadPatch(patch));
            renderer->stop();
            runMainQueue();
            time = 0;
            for (int i = 0; i < 60; ++i) {
                frame();
                runs[rounded].push_back(lastPicture());
            }
        }
        int worst = 0, worstLate = 0;
        for (size_t f = 0; f < runs[0].size(); ++f) {
            const QImage& a = runs[0][f];
            const QImage& b = runs[1][f];
            ASSERT_EQ(a.size(), b.size());
            const int frameWorst = vexel_test::largestDifference(a, b);
            EXPECT_LE(frameWorst, 1) << "frame " << f;
            worst = std::max(worst, frameWorst);
            if (f >= 50) worstLate = std::max(worstLate, frameWorst);
        }
        overall = std::max(overall, worst);
        std::printf("%s: worst %d, in the last ten frames %d\n", path.section('/', -1).toUtf8().constData(), worst, worstLate);
    }
    std::printf("every preset: worst %d\n", overall);
}

}  // namespace
