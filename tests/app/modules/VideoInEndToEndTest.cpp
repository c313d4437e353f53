// The camera module for real: a private PipeWire session with WirePlumber, our PipeWire test source
// publishing the pattern, which Qt Multimedia lists as a camera and the other-programs input lists
// as a video source. Each picker shows it once, under its description; chosen in the camera
// module, the module's output carries the pattern; chosen in the external connections, its port
// does too. Two sources published, published again in another order, one removed and the program
// started again: each picker lists each source once, and the chosen one is restored and stored.
#include "tests/app/modules/ModuleTestSupport.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"

#include "app/modules/external_connections/VexelExternalConnections.h"
#include "tests/app/modules/SourcePickerClicks.h"
#include "app/modules/video_in/VexelVideoIn.h"
#include "engine/model/UrbaCoder.h"
#include "engine/render/video_in/HZXVideoInputState.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/pipewire/PWVideoSource.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

using namespace vexel_test;

namespace {

// Works the source pickers against a live PipeWire session and compares the pictures at the
// modules' ports with the published test pattern. main makes the session before the application
// and leaves its address in this pointer, which owns nothing and which each fixture reads first.
// The fixture publishes one 64 x 48 source, and because sources and frames arrive in their own
// time, its tests poll for them instead of reading once. The restart test drops that source,
// publishes two of its own and walks a table of steps in which each step builds on the state the
// last one left.
PipeWireTestSession* session = nullptr;

class VideoInEndToEnd : public ModuleTest {
protected:
    void SetUp() override {
        // The skip returns before anything is set up, but GoogleTest still calls TearDown
        // afterwards, so TearDown has to cope with a fixture that never got past this line.
        if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
        ModuleTest::SetUp();
        delegate->queue = QRVNDispatch::dispatchWithSerialQueue("Render");
        // The renderer gets the size of the published pictures, 64 x 48, which is also the only
        // size pictureFrom accepts.
        delegate->width = 64;
        delegate->height = 48;
        delegate->context->setDimensions({64, 48});
        // The settings file lies in the test's own temporary folder, so a choice stored by one
        // test is not restored in the next. It has to be in place before a test calls load, since
        // the modules restore their choice from it.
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
        // The base is torn down while the test settings are still installed; only then is the
        // shared setting reset for the next test.
        ModuleTest::TearDown();
        VexelVideoSourceModule::setSettingsForTests(nullptr);
    }
    // Answers -1 for a title that is not listed. "None" stands at index 0, so the callers wait for
    // an index above 0 to know that a real source has appeared.
    static int indexOf(HZXVideoSourcePickerIconOnly* picker, const QString& title) {
        return int(titlesOf(picker).indexOf(title));
    }
    // Pulls the port until it carries a 64 x 48 picture, and answers it read back.
    QImage pictureFrom(const std::shared_ptr<HZXPatch>& patch, const std::string& module, const QString& port) {
        QImage picture;
        PipeWireTestSession::waitFor(
            [&] {
                auto out = pullOutput(patch, module, port);
                // The module's empty image means that no frame has come yet, so it is not read
                // back. The call needs "this->" because the parameter named module hides the
                // fixture's method of that name.
                if (out && out != this->module<HZXModuleController>(patch, module)->emptyImage()) {
                    QImage read = readBack(*delegate->context, out);
                    if (read.size() == QSize(64, 48)) picture = read;
                }
                delegate->context->flush();
                return !picture.isNull();
            },
            60000);
        // Still null when no picture of the right size came in time; the callers assert on that.
        return picture;
    }
    // The number of the frame that reached the port is not known, so the picture is compared with
    // each frame of the pattern's period and the smallest of the worst differences counts. With
    // worst differences of 90, 1 and 40 the answer is 1, which passes the limit of 2 used by the
    // tests.
    static int bestMatch(const QImage& picture) {
        int best = 255;
        for (uint64_t frame = 0; frame < uint64_t(test_pattern::kPeriod); ++frame) {
            best = std::min(best, worstDifference(picture, frame));
        }
        return best;
    }

    // Members are destroyed in reverse order: the source first, then this hold on the settings,
    // and the folder with the settings file last.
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
    // Checked before the picture, so a failure tells a choice that was not taken from a frame that
    // did not arrive.
    EXPECT_TRUE(videoIn->source().state->hasSelectedSource());
    const QImage picture = pictureFrom(patch, "videoIn", "compositeOut");
    ASSERT_FALSE(picture.isNull()) << "no camera frame reached the module's output";
    EXPECT_LE(bestMatch(picture), 2) << "the output does not show the camera's pattern";
}

TEST_F(VideoInEndToEnd, anotherProgramsSourceFeedsAnExternalConnectionsPort) {
    auto patch = load();
    auto external = module<VexelExternalConnections>(patch, "externalConnections");
    ASSERT_TRUE(external);
    // The second source is used on purpose: it must feed port2, and the last check shows that
    // choosing it left the first source without a selection.
    auto* picker = external->source2().picker.data();
    const QString name = "Pattern Camera";  // its description
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return indexOf(picker, name) > 0; }, 60000))
        << "the source never appeared: " << titlesOf(picker).join(", ").toStdString();
    ASSERT_TRUE(chooseFromMenu(picker, name));
    const QImage picture = pictureFrom(patch, "externalConnections", "port2");
    ASSERT_FALSE(picture.isNull()) << "no frame reached port2";
    EXPECT_LE(bestMatch(picture), 2);
    EXPECT_FALSE(external->source1().state->hasSelectedSource()) << "source 1 is untouched";
}

// Publishes a source the way another program's camera app would: a node name for machines and a
// description for people.
std::unique_ptr<PWVideoSource> publishCamera(const std::string& description, const std::string& node) {
    PWVideoSource::Options options;
    // The description is the title the pickers list, "LeftCamera" for example, while the node name
    // "cam_left_node" must not turn up there.
    options.description = description;
    options.nodeName = node;
    options.applicationName = "CamApp";
    options.format = PWPixelFormat::BGRA;
    options.width = 64;
    options.height = 48;
    std::string error;
    auto source = PWVideoSource::create(options, test_pattern::writeFrame, &error);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and the null source is still returned.
    EXPECT_TRUE(source) << error;
    return source;
}

TEST_F(VideoInEndToEnd, theChosenSourceIsRestoredByWhatStaysAndEachPickerListsEachSourceOnce) {
    source.reset();  // the fixture's own source: only the two cameras of this test
    // Holds the published sources. Erasing a key or clearing the map destroys the source, which is
    // how the steps below take a camera away.
    std::map<std::string, std::unique_ptr<PWVideoSource>> live;
    auto left = [&] { live["left"] = publishCamera("LeftCamera", "cam_left_node"); };
    auto another = [&] { live["another"] = publishCamera("AnotherCam", "cam_another_node"); };
    std::shared_ptr<VexelPatch> patch = load();
    // Looked up anew on each call, since relaunch replaces the patch and its modules; a picker
    // kept from before would belong to a module that is gone.
    auto pickers = [&] {
        return std::vector<HZXVideoSourcePickerIconOnly*>{module<VexelVideoIn>(patch, "videoIn")->source().picker.data(),
                                                          module<VexelExternalConnections>(patch, "externalConnections")
                                                              ->source1()
                                                              .picker.data()};
    };
    auto states = [&] {
        return std::vector<std::shared_ptr<HZXVideoInputState>>{
            module<VexelVideoIn>(patch, "videoIn")->source().state,
            module<VexelExternalConnections>(patch, "externalConnections")->source1().state};
    };
    // The program quits (the patch saved) and starts again on the same settings.
    auto relaunch = [&] {
        // The patch is saved and archived while its modules are still there. Then the modules are
        // removed and both the fixture's list and this test's pointer let go of the old patch, so
        // the new one is not loaded beside it.
        patch->prepareToBeSaved();
        const auto bytes = UrbaCoder::archivedDataWithRootObject(patch->modelObject());
        patch->removeAllModules();
        patches.clear();
        patch.reset();
        QRVNError error;
        auto model = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error));
        ASSERT_TRUE(model);
        patch = load(model);
    };
    // One step of the story. An empty change means that nothing is published or removed, and the
    // order of the steps matters because they share the live sources, the settings and the patch.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool relaunches;
        QStringList listed;  // after "None", in any order
        QString checked;
    } steps[] = {
        {"published: LeftCamera", [&] { left(); }, false, {"LeftCamera"}, "None"},
        {"published: AnotherCam too", [&] { another(); }, false, {"AnotherCam", "LeftCamera"}, "None"},
        {"AnotherCam chosen", {}, false, {"AnotherCam", "LeftCamera"}, "AnotherCam"},
        {"started again", {}, true, {"AnotherCam", "LeftCamera"}, "AnotherCam"},
        {"published again, AnotherCam first, and started again", [&] { live.clear(); another(); left(); }, true,
         {"AnotherCam", "LeftCamera"}, "AnotherCam"},
        {"AnotherCam removed", [&] { live.erase("another"); }, false, {"LeftCamera"}, "None"},
        {"AnotherCam back", [&] { another(); }, false, {"AnotherCam", "LeftCamera"}, "AnotherCam"},
        {"started again", {}, true, {"AnotherCam", "LeftCamera"}, "AnotherCam"},
    };
    // The user chooses only once, at the third step. From then on a check mark on AnotherCam can
    // only come from the program restoring the choice.
    bool chosen = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change comes before the restart, so the new patch starts with the cameras already
        // published in their new order.
        if (step.change) step.change();
        if (step.relaunches) relaunch();
        if (!chosen && step.checked == "AnotherCam") {
            for (auto* picker : pickers()) {
                ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return indexOf(picker, "AnotherCam") > 0; }, 60000));
                ASSERT_TRUE(chooseFromMenu(picker, "AnotherCam"));
            }
            chosen = true;
        }
        QStringList expected = step.listed;
        expected.sort();
        for (auto* picker : pickers()) {
            auto shown = [&] {
                QStringList titles = titlesOf(picker);
                // "None" has to be first, which is checked before sorting would lose the order.
                // value(0) gives an empty string for an empty list, so that case ends here too and
                // removeFirst never meets an empty list.
                if (titles.value(0) != "None") return QStringList{"(no None first)"};
                titles.removeFirst();
                titles.sort();
                return titles;
            };
            EXPECT_TRUE(PipeWireTestSession::waitFor(
                [&] { return shown() == expected && checkedOf(picker) == QStringList{step.checked}; }, 60000))
                << "listed: " << titlesOf(picker).join(", ").toStdString()
                << "; checked: " << checkedOf(picker).join(", ").toStdString();
        }
        // Nothing is stored before the choice. Afterwards the stored name must be AnotherCam at
        // each step, even at the one where that camera is removed and the pickers show "None".
        if (!chosen) continue;
        for (const auto& state : states()) {
            EXPECT_EQ(state->defaultStorage()->reference()->name(), "AnotherCam") << "the stored choice";
            EXPECT_TRUE(PipeWireTestSession::waitFor(
                [&] { return state->patchStorage()->reference()->name() == "AnotherCam"; }, 60000))
                << "the patch's choice: " << state->patchStorage()->reference()->name().value_or("-").toStdString();
        }
    }

    // Both pickers with their menus up, as the user sees them with two sources.
    std::vector<VexelScreenshots::ImageRow> rows;
    // In the order in which pickers() lists them: the camera module first, then the first external
    // source.
    const char* labels[] = {"camera", "external, 1"};
    int i = 0;
    for (auto* picker : pickers()) {
        QMenu* menu = picker->popupMenu();
        menu->popup(QPoint(0, 0));
        // popup returns without waiting for the user, unlike exec, so the test waits until the
        // menu is visible before grabbing it.
        ASSERT_TRUE(waitForMenu([&] { return menu->isVisible(); }));
        rows.push_back({labels[i++], menu->grab().toImage()});
        menu->hide();
    }
    VexelScreenshots::checkSheet("video_source_pickers_two_sources", VexelScreenshots::renderSheet(rows),
                                 "tests/app/modules/reference");
}

int main(int argc, char** argv) {
    // The session comes first: Qt Multimedia connects to PipeWire once per process.
    PipeWireTestSession pipewire;
    // Set before any test runs, because SetUp uses the pointer without a null check. The session
    // is a local of main declared ahead of the application, so it outlives both the tests and the
    // application.
    session = &pipewire;
    QApplication app(argc, argv);
    QApplication::setFont(VexelScreenshots::sheetFont());  // the pickers' menus render alike everywhere
    QRVNDispatch::markMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
