// The camera and external-connections modules over fake inputs of the machine: their ports, params
// and this machine's keys, the picker and LED following the choice, two independent sources, the
// port cleared when its source goes (the choice kept), frames reaching the port, the rendering size
// reaching every source, the camera module's upgrades, and the one synchronous hop to the render
// queue refusing any thread but the main one.
#include "tests/app/modules/ModuleTestSupport.h"
#include "tests/engine/render/video_in/VideoInFakes.h"
#include "tests/support/VexelScreenshots.h"

#include "app/modules/external_connections/VexelExternalConnections.h"
#include "tests/app/modules/SourcePickerClicks.h"
#include "app/modules/video_in/VexelVideoIn.h"
#include "app/modules/video_in/VexelVideoInputDefaults.h"
#include "engine/ui/HZXTheme.h"
#include "engine/ui/HZXVideoSourcePicker.h"
#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamString.h"
#include "engine/render/video_in/HZXVideoInputState.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/kestrix/KXColor.h"
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>

using namespace vexel_test;

namespace {

// Fake inputs that can also hand a frame to the module.
class FramingInputManager : public FakeInputManager {
public:
    using FakeInputManager::FakeInputManager;
    // Hands a frame over once and then drops it, as if the camera had no newer one. After a test
    // sets the frame, the first pull gets it and the second returns without calling the action,
    // which is how the tests see whether a port keeps its last image.
    void performActionWithLatestFrame(const HZXVideoFrameAction& action) override {
        if (!frame) return;
        action(frame);
        frame.reset();
    }
    // Null means that there is no new frame.
    std::shared_ptr<KXDrawable> frame;
};

// Puts the video modules on a machine made up by the test. SetUp installs a settings file and a
// maker of fake input managers, load then builds modules that use both, and the tests reach the
// fakes through managerOf to feed frames or to plug and unplug cameras.
class VideoModulesTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        delegate->queue = QRVNDispatch::dispatchWithSerialQueue("Render");
        settings = std::make_shared<QSettings>(QDir(folder.path()).filePath("settings.ini"), QSettings::IniFormat);
        VexelVideoSourceModule::setSettingsForTests(settings);
        // The maker is called when a module sets up its sources, so it has to be installed before
        // load. It captures the fixture, which is why TearDown has to take it out again.
        VexelVideoSourceModule::setInputManagerMakerForTests(
            [this](int64_t type, std::weak_ptr<HZXVideoInputManagerDelegate> d, QSizeF size) {
                // A type without an entry in the machine gets an empty list, since operator[] adds
                // one.
                auto manager = std::make_shared<FramingInputManager>(std::move(d), size, machine[type]);
                managers.push_back(manager);
                return manager;
            });
        // Filled after the maker is installed but before any load, so the first fake made already
        // finds these sources.
        machine[HZXVideoIOReference::kWebcam] = {camera("cam-1", "Desk Camera"), camera("cam-2", "Room Camera")};
        machine[HZXVideoIOReference::kSyphon] = {sharedSource("71", "Cam - Left")};
    }
    void TearDown() override {
        ModuleTest::TearDown();
        // The maker and the settings are shared by all modules and would outlast the fixture they
        // point into, so both are reset once the base is torn down.
        VexelVideoSourceModule::setInputManagerMakerForTests(nullptr);
        VexelVideoSourceModule::setSettingsForTests(nullptr);
    }
    // Param writes go through the render queue: wait for them.
    void drain() { delegate->queue->dispatchSyncToQueue([] {}); }
    // Null when the source has no child manager of that type or when the child is not one of the
    // fakes.
    std::shared_ptr<FramingInputManager> managerOf(const VexelVideoSourceModule::Source& source, int64_t type) {
        return std::dynamic_pointer_cast<FramingInputManager>(source.state->inputManager()->childOfType(type));
    }
    // A missing LED answers -1, so that it cannot pass for a dark one, whose brightness is 0.
    static double brightness(const VexelVideoSourceModule::Source& source) {
        return source.led ? source.led->brightness() : -1.0;
    }

    QTemporaryDir folder;
    std::shared_ptr<QSettings> settings;
    // The sources each fake starts with, by reference type.
    std::map<int64_t, std::vector<HZXVideoIOReference>> machine;
    // Keeps a hold on each fake made during the test.
    std::vector<std::shared_ptr<FramingInputManager>> managers;
};

}  // namespace

// Takes one module from "None" to a camera and back to "None", checking at each stop that the
// picker, the LED, the params, the settings and the port agree.
TEST_F(VideoModulesTest, aNewCameraModuleShowsNoneAndADarkLEDThenCarriesTheChosenCameraAndStoresIt) {
    auto patch = load();
    auto videoIn = module<VexelVideoIn>(patch, "videoIn");
    ASSERT_TRUE(videoIn) << "the initial patch has a camera module";
    EXPECT_EQ(videoIn->displayName(), "Camera");
    EXPECT_EQ(videoIn->frameSizeForViewNumber(0), QSize(215, 62));
    EXPECT_EQ(videoIn->frameSizeForViewNumber(1), QSize(150, 130));
    ASSERT_TRUE(videoIn->getPort("compositeOut"));
    EXPECT_EQ(videoIn->getPort("compositeOut")->displayName(), std::optional<QString>("Out"));
    for (const char* name : {"selectedID", "selectedName", "selectedType"}) EXPECT_TRUE(videoIn->params().count(name)) << name;

    const auto& source = videoIn->source();
    auto* titled = dynamic_cast<HZXVideoSourcePicker*>(source.picker.data());
    ASSERT_TRUE(titled) << "the camera module's picker is the titled one";
    // Beside the picker on the front panel, the camera icon: 14 wide at the left, 21 from the top, the picker
    // 8 right of it and centred on it.
    auto* icon = videoIn->viewNumber(0)->findChild<QLabel*>(QStringLiteral("cameraIcon"));
    ASSERT_TRUE(icon) << "the camera icon beside the picker";
    EXPECT_EQ(icon->geometry(), QRect(0, 21, 14, 11));
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(titled->parentWidget(), icon->parentWidget());
    EXPECT_EQ(titled->x(), 14 + 8);
    // QRect's centre is rounded down to a whole pixel, hence the added half. The icon's middle is
    // 21 + 11 / 2 = 26.5; a picker 21 high at y 16 would have its bottom at 36 and its centre at
    // 26, and 26 + 0.5 matches. One pixel of difference is allowed.
    EXPECT_NEAR(titled->geometry().center().y() + 0.5, 21 + 5.5, 1.0);
    // "None" comes first, then the cameras, then the source shared by another program, all in one
    // list.
    EXPECT_EQ(titlesOf(source.picker), QStringList({"None", "Desk Camera", "Room Camera", "Cam - Left"}));
    EXPECT_EQ(checkedOf(source.picker), QStringList({"None"}));
    EXPECT_EQ(titled->title().value_or(""), "None");
    EXPECT_EQ(brightness(source), 0.0);
    ASSERT_TRUE(source.led);
    EXPECT_EQ(source.led->color(), HZXTheme::color(kHZXThemeWhite)) << "the video modules' LEDs are white";
    EXPECT_EQ(source.led->prerenderResolution(), 2);

    ASSERT_TRUE(chooseFromMenu(source.picker, "Room Camera"));
    // The queue is serial, so waiting for an empty block means that the writes queued by the
    // choice have run before the params are read.
    drain();
    EXPECT_EQ(checkedOf(source.picker), QStringList({"Room Camera"}));
    EXPECT_EQ(titled->title().value_or(""), "Room Camera");
    EXPECT_EQ(titled->toolTip(), "Room Camera");
    EXPECT_EQ(brightness(source), VexelVideoSourceModule::kLitBrightness);
    EXPECT_EQ(videoIn->stringValue("selectedID"), std::optional<QString>("cam-2"));
    EXPECT_EQ(videoIn->stringValue("selectedName"), std::optional<QString>("Room Camera"));
    // A camera is stored as type 1; the shared source chosen in the external connections test is
    // stored as 2.
    EXPECT_EQ(videoIn->choiceValue("selectedType"), 1);
    // The key is "HZXVideoInputState" followed directly by the param's name, so renaming a param
    // would lose the choice stored on a machine.
    EXPECT_EQ(settings->value("HZXVideoInputStateselectedID").toString(), "cam-2");
    EXPECT_EQ(settings->value("HZXVideoInputStateselectedName").toString(), "Room Camera");
    EXPECT_EQ(settings->value("HZXVideoInputStateselectedType").toInt(), 1);

    // The camera's frame becomes the output.
    auto frame = KXColor::colorWithRed(0.25, 0.5, 0.75);
    managerOf(source, HZXVideoIOReference::kWebcam)->frame = frame;
    // The comparison is between pointers: the port must carry the very drawable that the fake
    // handed over.
    EXPECT_EQ(pullOutput(patch, "videoIn", "compositeOut"), frame);
    EXPECT_EQ(pullOutput(patch, "videoIn", "compositeOut"), frame) << "without a new frame the port keeps its image";

    ASSERT_TRUE(chooseFromMenu(source.picker, "None"));
    drain();
    EXPECT_EQ(brightness(source), 0.0);
    // The param is left without a value. The text "None" is only the picker's title and must not
    // be stored as an ID.
    EXPECT_FALSE(videoIn->stringValue("selectedID").has_value()) << "None is stored as no source";
    EXPECT_EQ(videoIn->portImage("compositeOut"), videoIn->emptyImage()) << "None clears the port";
}

TEST_F(VideoModulesTest, theExternalConnectionsKeepTwoIndependentSources) {
    auto patch = load();
    auto external = module<VexelExternalConnections>(patch, "externalConnections");
    ASSERT_TRUE(external);
    EXPECT_EQ(external->displayName(), "External Connections");
    EXPECT_EQ(external->frameSizeForViewNumber(0), QSize(0, 0));
    EXPECT_EQ(external->frameSizeForViewNumber(1), QSize(326, 130));
    EXPECT_EQ(external->getPort("port1")->displayName(), std::optional<QString>("Aux In A"));
    EXPECT_EQ(external->getPort("port2")->displayName(), std::optional<QString>("Aux In B"));
    // Each source has its own three params, told apart by the endings Input1 and Input2; the same
    // endings go into the settings keys.
    for (const char* name : {"selectedIDInput1", "selectedNameInput1", "selectedTypeInput1", "selectedIDInput2",
                             "selectedNameInput2", "selectedTypeInput2"}) {
        EXPECT_TRUE(external->params().count(name)) << name;
    }
    for (const auto& source : external->sources()) {
        ASSERT_TRUE(source.picker);
        // The titled picker derives from the icon-only one, so the cast failing shows that the
        // plain kind is in use.
        EXPECT_FALSE(dynamic_cast<HZXVideoSourcePicker*>(source.picker.data())) << "icon-only pickers beside the jacks";
        EXPECT_EQ(source.picker->title().value_or(""), "");
    }

    ASSERT_TRUE(chooseFromMenu(external->source1().picker, "Cam - Left"));  // another program's source
    drain();
    EXPECT_EQ(checkedOf(external->source1().picker), QStringList({"Cam - Left"}));
    EXPECT_EQ(external->source1().picker->toolTip(), "Cam - Left");
    EXPECT_EQ(checkedOf(external->source2().picker), QStringList({"None"}));
    EXPECT_EQ(external->stringValue("selectedIDInput1"), std::optional<QString>("71"));
    EXPECT_EQ(external->choiceValue("selectedTypeInput1"), 2);
    EXPECT_FALSE(external->stringValue("selectedIDInput2").has_value());
    EXPECT_EQ(settings->value("HZXVideoInputStateselectedIDInput1").toString(), "71");
    // The key must be absent, not just empty: choosing for the first source writes nothing for the
    // second.
    EXPECT_FALSE(settings->contains("HZXVideoInputStateselectedIDInput2"));
    EXPECT_EQ(brightness(external->source1()), VexelVideoSourceModule::kLitBrightness);
    EXPECT_EQ(brightness(external->source2()), 0.0);

    auto frame = KXColor::colorWithRed(0.1, 0.2, 0.3);
    managerOf(external->source1(), HZXVideoIOReference::kSyphon)->frame = frame;
    EXPECT_EQ(pullOutput(patch, "externalConnections", "port1"), frame);
    // Only port1 was pulled; the frame of the first source must not have landed in the other port.
    EXPECT_NE(external->portImage("port2"), frame);
}

TEST_F(VideoModulesTest, theChosenSourceGoingClearsThePortAndDarkensTheLEDButKeepsTheChoice) {
    auto patch = load();
    auto videoIn = module<VexelVideoIn>(patch, "videoIn");
    const auto& source = videoIn->source();
    ASSERT_TRUE(chooseFromMenu(source.picker, "Desk Camera"));
    drain();
    // Kept for the whole test, so that unplugging and plugging in again happen at the same fake.
    auto manager = managerOf(source, HZXVideoIOReference::kWebcam);
    auto frame = KXColor::colorWithRed(1, 0, 0);
    manager->frame = frame;
    ASSERT_EQ(pullOutput(patch, "videoIn", "compositeOut"), frame) << "a frame first";
    manager->unplug(camera("cam-1", "Desk Camera"));
    drain();
    EXPECT_EQ(videoIn->portImage("compositeOut"), videoIn->emptyImage());
    EXPECT_EQ(brightness(source), 0.0);
    // Losing the camera is not the same as choosing "None": the ID stays "cam-1", so the camera
    // can be picked again when it returns below.
    EXPECT_EQ(videoIn->stringValue("selectedID"), std::optional<QString>("cam-1")) << "the stored choice stays";
    EXPECT_EQ(titlesOf(source.picker), QStringList({"None", "Room Camera", "Cam - Left"}));
    EXPECT_EQ(checkedOf(source.picker), QStringList({"None"})) << "the picker shows no input while the choice waits";
    EXPECT_EQ(source.picker->title().value_or(""), "None");

    manager->plug(camera("cam-1", "Desk Camera"));  // back again: chosen again
    // Read without a drain: the LED and the picker have to be right as soon as plug returns.
    EXPECT_EQ(brightness(source), VexelVideoSourceModule::kLitBrightness);
    EXPECT_EQ(checkedOf(source.picker), QStringList({"Desk Camera"}));
    EXPECT_EQ(source.picker->title().value_or(""), "Desk Camera");
}

TEST_F(VideoModulesTest, aRenderingSizeChangeReachesEverySourceOfTheModule) {
    auto patch = load();
    auto external = module<VexelExternalConnections>(patch, "externalConnections");
    external->rendererDimensionsChanged(320, 180);
    // Asks the webcam and the shared-source fake of each source, so a size passed on to only one
    // source or one type would fail here.
    for (const auto& source : external->sources()) {
        EXPECT_EQ(managerOf(source, HZXVideoIOReference::kWebcam)->dimensions(), QSizeF(320, 180));
        EXPECT_EQ(managerOf(source, HZXVideoIOReference::kSyphon)->dimensions(), QSizeF(320, 180));
    }
}

namespace {
// The camera module's upgrade alone: no sources are made, so nothing restores or rewrites a choice.
class UpgradeOnly : public VexelVideoIn {
public:
    void setup() override {}
};
}  // namespace

TEST_F(VideoModulesTest, storedCameraModulesAreUpgradedByTheVersionTheyWereStoredWith) {
    // Versions 1 and 2 get a "selectedType": 1 when an ID param was stored, 0 when there was none.
    // Only version 1 also turns the ID "none" into no value; version 2 keeps that text. Version 3
    // gets neither change, so no type is added.
    struct Case {
        const char* what;
        int version;
        std::optional<std::string> storedID;  // none: no "selectedID" param stored at all
        std::optional<std::string> id;        // what the stored "selectedID" holds afterwards
        std::optional<int> type;              // the stored "selectedType", none when none is added
    } cases[] = {
        {"version 1 with \"none\"", 1, std::string("none"), std::nullopt, 1},
        {"version 1 with a camera", 1, std::string("cam-2"), std::string("cam-2"), 1},
        {"version 2 with \"none\" keeps it", 2, std::string("none"), std::string("none"), 1},
        {"version 2 without a choice", 2, std::nullopt, std::nullopt, 0},
        {"version 3 is left unchanged", 3, std::string("cam-1"), std::string("cam-1"), std::nullopt},
    };
    auto patch = load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto stored = Module::make();
        stored->setModuleType(std::string("VideoIn"));
        stored->setName(std::string("oldCamera"));
        // Stays null when the case stores no ID. Otherwise it points at the param inside the
        // stored module, so the check after the upgrade sees a change made in place.
        std::shared_ptr<ParamString> id;
        if (c.storedID) {
            id = ParamString::make();
            id->setName(std::string("selectedID"));
            id->setValue(*c.storedID);
            stored->addParam(id);
        }
        auto videoIn = std::make_shared<UpgradeOnly>();
        // The version is passed in beside the stored module, so one kind of module can be upgraded
        // from any version.
        videoIn->initWithDelegate(patch, stored, c.version);
        if (id) {
            EXPECT_EQ(id->value(), c.id);
        }
        std::shared_ptr<ParamChoice> type;
        for (const auto& [uuid, param] : stored->params()) {
            if (param->name() == std::optional<std::string>("selectedType")) type = std::dynamic_pointer_cast<ParamChoice>(param);
        }
        // Compares presence with presence. It has to be an ASSERT, because the expected type is
        // read below without another check.
        ASSERT_EQ(type != nullptr, c.type.has_value());
        if (type) {
            EXPECT_EQ(type->value(), *c.type);
            EXPECT_TRUE(videoIn->propertyObjects().count("selectedType")) << "setup would attach the param to it";
        }
        // The module reports 5 whichever version it was stored with, also where the upgrade
        // changed nothing.
        EXPECT_EQ(videoIn->patchVersion(), 5);
        // The module was made by the test and not by load, so the test cleans it up itself.
        videoIn->cleanUp();
    }
}

TEST_F(VideoModulesTest, anUpgradedModuleAttachesItsParamsToTheStoredValues) {
    auto patch = load();
    auto stored = Module::make();
    stored->setModuleType(std::string("VideoIn"));
    stored->setName(std::string("oldCamera"));
    auto id = ParamString::make();
    id->setName(std::string("selectedID"));
    id->setValue(std::string("none"));
    stored->addParam(id);
    // The real module this time, with its own setup, so the params are attached after the upgrade
    // has changed the stored module.
    auto videoIn = std::make_shared<VexelVideoIn>();
    videoIn->initWithDelegate(patch, stored, 1);
    drain();
    std::shared_ptr<Param> storedType;
    for (const auto& [uuid, param] : stored->params()) {
        if (param->name() == std::optional<std::string>("selectedType")) storedType = param;
    }
    ASSERT_TRUE(storedType);
    // Compares pointers: had setup made a param of its own, later choices would go there and the
    // stored one would keep its old value.
    EXPECT_EQ(videoIn->params().at("selectedType")->modelObject(), storedType) << "the added param, not a new one";
    EXPECT_FALSE(id->value().has_value() && *id->value() == "none");
    EXPECT_EQ(titlesOf(videoIn->source().picker).front(), "None");
    videoIn->cleanUp();
}

using VideoModulesDeathTest = VideoModulesTest;

TEST_F(VideoModulesDeathTest, clearingAPortFromAnotherThreadStopsWithAMessageInsteadOfRisingADeadlock) {
    // In this style GoogleTest starts the test program again for the child instead of going on
    // from a bare fork, which matters here because the render queue may have a thread running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto patch = load();
    auto videoIn = module<VexelVideoIn>(patch, "videoIn");
    auto state = videoIn->source().state;
    EXPECT_DEATH(
        {
            std::thread other([&] { videoIn->clearPortImageForVideoInputState(*state); });
            other.join();
        },
        "cleared from a thread other than the main thread");
}

TEST_F(VideoModulesDeathTest, aRenderQueueWaitingOnTheMainThreadWhileAPortIsClearedIsStoppedNotHung) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto patch = load();
    auto videoIn = module<VexelVideoIn>(patch, "videoIn");
    auto state = videoIn->source().state;
    EXPECT_DEATH(
        {
            std::atomic<bool> renderQueueWaits{false};
            // The render queue waits for the main thread (what it must never do) ...
            delegate->queue->dispatchAsyncToQueue([&] {
                // Set first thing in the block on the render queue. The main thread spins on it,
                // so its own call starts once the queue is busy with this block and not ahead of
                // it.
                renderQueueWaits = true;
                QRVNDispatch::dispatchSyncToMainQueue([] {});
            });
            while (!renderQueueWaits) std::this_thread::yield();
            // ... and the main thread then waits for the render queue: the dispatch sees the cycle.
            videoIn->clearPortImageForVideoInputState(*state);
        },
        "waiting");
}

TEST_F(VideoModulesTest, screenshotsOfThePanels) {
    // Set before the patch is loaded, so the widgets are laid out with the sheet's font from the
    // start.
    QApplication::setFont(VexelScreenshots::sheetFont());
    auto patch = load();
    auto videoIn = module<VexelVideoIn>(patch, "videoIn");
    auto external = module<VexelExternalConnections>(patch, "externalConnections");
    QWidget* front = videoIn->viewNumber(0);
    QWidget* back = videoIn->viewNumber(1);
    // View 1 is the only one pictured for this module, as its view 0 has a size of 0 x 0.
    QWidget* externalBack = external->viewNumber(1);
    ASSERT_TRUE(front && back && externalBack);
    // On the rack's panel colour, as in the window.
    for (QWidget* panel : {front, back, externalBack}) {
        QPalette shades = panel->palette();
        shades.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
        panel->setPalette(shades);
        // A child widget does not paint its palette's window colour by itself; without this the
        // new colour would not show behind the controls.
        panel->setAutoFillBackground(true);
    }
    // One choice in each module, so that the sheet shows lit LEDs and the menu has a checked item.
    ASSERT_TRUE(chooseFromMenu(videoIn->source().picker, "Desk Camera"));
    ASSERT_TRUE(chooseFromMenu(external->source1().picker, "Cam - Left"));
    drain();
    // The first source's menu as it pops up, listing the sources with the chosen one checked.
    QMenu* listing = external->source1().picker->popupMenu();
    // The menu is hidden at this point, so its style and size are brought up to date by hand,
    // which showing it would otherwise do.
    listing->ensurePolished();
    listing->adjustSize();
    const QImage sheet = VexelScreenshots::renderSheet(std::vector<VexelScreenshots::Row>{
        {"Camera front", front},
        {"Camera patch", back},
        {"Ext. patch", externalBack},
        {"Ext. source 1", listing},
    });
    VexelScreenshots::checkSheet("video_modules_panels", sheet, "tests/app/modules/reference");
}
