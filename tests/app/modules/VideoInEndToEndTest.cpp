// The camera module for real: a private PipeWire session with WirePlumber, our PipeWire test source
// publishing the pattern, which Qt Multimedia lists as a camera and the other-programs input lists
// as a video source. The camera module's picker shows it under both; chosen as a camera, the
// module's output carries the pattern; chosen as another program's source in the external
// connections, its port does too.
#include "tests/app/modules/ModuleTestSupport.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"

#include "app/modules/external_connections/VexelExternalConnections.h"
#include "tests/app/modules/SourcePickerClicks.h"
#include "app/modules/video_in/VexelVideoIn.h"
#include "engine/render/video_in/HZXVideoInputState.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/pipewire/PWVideoSource.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

using namespace vexel_test;

namespace {

PipeWireTestSession* session = nullptr;

class VideoInEndToEnd : public ModuleTest {
protected:
    void SetUp() override {
        if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
        ModuleTest::SetUp();
        delegate->queue = QRVNDispatch::dispatchWithSerialQueue("Render");
        delegate->width = 64;
        delegate->height = 48;
        delegate->context->setDimensions({64, 48});
        settings = std::make_shared<QSettings>(QDir(folder.path()).filePath("settings.ini"), QSettings::IniFormat);
        VexelVideoSourceModule::setSettingsForTests(settings);
        PWVideoSource::Options options;
        options.description = "Pattern Camera";
        options.nodeName = "Pattern Camera";
        options.applicationName = "Pattern Maker";
        options.format = PWPixelFormat::BGRA;
        options.width = 64;
        options.height = 48;
        std::string error;
        source = PWVideoSource::create(options, test_pattern::writeFrame, &error);
        ASSERT_TRUE(source) << error;
    }
    void TearDown() override {
        ModuleTest::TearDown();
        VexelVideoSourceModule::setSettingsForTests(nullptr);
    }
    static int indexOf(HZXVideoSourcePickerIconOnly* picker, const QString& title) {
        return int(titlesOf(picker).indexOf(title));
    }
    // Pulls the port until it carries a 64 x 48 picture, and answers it read back.
    QImage pictureFrom(const std::shared_ptr<HZXPatch>& patch, const std::string& module, const QString& port) {
        QImage picture;
        PipeWireTestSession::waitFor(
            [&] {
                auto out = pullOutput(patch, module, port);
                if (out && out != this->module<HZXModuleController>(patch, module)->emptyImage()) {
                    QImage read = readBack(*delegate->context, out);
                    if (read.size() == QSize(64, 48)) picture = read;
                }
                delegate->context->flush();
                return !picture.isNull();
            },
            60000);
        return picture;
    }
    static int bestMatch(const QImage& picture) {
        int best = 255;
        for (uint64_t frame = 0; frame < uint64_t(test_pattern::kPeriod); ++frame) {
            best = std::min(best, worstDifference(picture, frame));
        }
        return best;
    }

    QTemporaryDir folder;
    std::shared_ptr<QSettings> settings;
    std::unique_ptr<PWVideoSource> source;
};

}  // namespace

TEST_F(VideoInEndToEnd, aPipeWireTestCameraFeedsTheCameraModule) {
    auto patch = load();
    auto videoIn = module<VexelVideoIn>(patch, "videoIn");
    ASSERT_TRUE(videoIn);
    auto* picker = videoIn->source().picker.data();
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return indexOf(picker, "Pattern Camera") > 0; }, 60000))
        << "the test camera never appeared in the picker: " << titlesOf(picker).join(", ").toStdString();
    ASSERT_TRUE(chooseFromMenu(picker, "Pattern Camera"));
    EXPECT_TRUE(videoIn->source().state->hasSelectedSource());
    const QImage picture = pictureFrom(patch, "videoIn", "compositeOut");
    ASSERT_FALSE(picture.isNull()) << "no camera frame reached the module's output";
    EXPECT_LE(bestMatch(picture), 2) << "the output does not show the camera's pattern";
}

TEST_F(VideoInEndToEnd, anotherProgramsSourceFeedsAnExternalConnectionsPort) {
    auto patch = load();
    auto external = module<VexelExternalConnections>(patch, "externalConnections");
    ASSERT_TRUE(external);
    auto* picker = external->source2().picker.data();
    const QString name = "Pattern Maker - Pattern Camera";
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return indexOf(picker, name) > 0; }, 60000))
        << "the source never appeared: " << titlesOf(picker).join(", ").toStdString();
    ASSERT_TRUE(chooseFromMenu(picker, name));
    const QImage picture = pictureFrom(patch, "externalConnections", "port2");
    ASSERT_FALSE(picture.isNull()) << "no frame reached port2";
    EXPECT_LE(bestMatch(picture), 2);
    EXPECT_FALSE(external->source1().state->hasSelectedSource()) << "source 1 is untouched";
}

int main(int argc, char** argv) {
    // The session comes first: Qt Multimedia connects to PipeWire once per process.
    PipeWireTestSession pipewire;
    session = &pipewire;
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
