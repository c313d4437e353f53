// The remote control with a recording stand-in for its user-interface glue and the real engine, tree and files:
// creation order, the mode and MIDI learn, patch loads, the per-frame step, cleanup and the settings.
#include "engine/legacy_mappings/LegacyMappingsFile.h"
#include "engine/model/remote_control/HZXAllowedMidiSourcesFile.h"
#include "engine/model/remote_control/HZXRemoteControl.h"
#include "engine/model/remote_control/QRVNRCContextPresenterReceiver.h"
#include "engine/model/remote_control/QRVNRCMidiPresenterReceiver.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/MappingPersistence.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using hzx::rc::testing::FakeMidiClient;

// Writes down what the remote control asks of its glue and what the engine reports through the glue's records.
class RecordingUserInterface : public HZXRemoteControlUserInterface,
                               QRVNRCContextPresenterService,
                               QRVNRCMidiPresenterService {
public:
    // The entry in the log marks the moment the glue is made, so the tests can compare it with the
    // state of the engine.
    RecordingUserInterface(std::vector<std::string>& log, HZXRemoteControlUIDelegate& delegate)
        : log_(log), delegate_(delegate) {
        log_.push_back("ui made");
    }

    // The records point to receivers inside this object, so it has to stay alive for as long as
    // the engine may report through them.
    ContextPresenterReceiverInfo contextPresenterReceiverInfo() override { return context_.receiverInfo(); }
    MidiPresenterReceiverInfo midiPresenterReceiverInfo() override { return midi_.receiverInfo(); }
    void setParentWindow(QWidget*) override { log_.push_back("parent window"); }
    void enterRCMode() override {
        mode_ = true;
        log_.push_back("ui enter");
    }
    void leaveRCMode() override {
        mode_ = false;
        log_.push_back("ui leave");
    }
    bool isInRCMode() const override { return mode_; }
    // Only the number of collections is written down, since the tests ask whether and when they
    // arrive.
    void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override {
        log_.push_back("ui collections " + std::to_string(collections.size()));
    }
    void unregisterOverlayViews() override { log_.push_back("ui overlays dropped"); }
    // The ids are written in the order given. An empty list gives "ui allowed" alone, which still
    // shows that the call was made.
    void setAllowedMidiSources(const std::vector<std::int32_t>& ids) override {
        std::string line = "ui allowed";
        for (std::int32_t id : ids) line += " " + std::to_string(id);
        log_.push_back(line);
    }
    // Returns what the test put into enabled. The ids passed to setAllowedMidiSources are only
    // logged and do not change it.
    std::vector<HZXRemoteControlEndpoint> queryAllowedMidiSources() const override { return enabled; }
    void setAllowedMidiSourcesChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
    void cleanup() override { log_.push_back("ui cleanup"); }

    // Plays the user closing the popup. It goes through the delegate like the real glue would, so
    // the remote control has to leave the mode itself.
    void closePopup() { delegate_.rcPopupClosed(); }
    // The user allows or denies a source: the enabled list becomes `now`.
    void userChangesAllowedSources(std::vector<HZXRemoteControlEndpoint> now) {
        enabled = std::move(now);
        // The list is replaced before the callback runs, because the remote control may ask for it
        // from there. Without a callback only the list changes.
        if (changed_) changed_();
    }

    std::vector<HZXRemoteControlEndpoint> enabled;
    // Counted instead of logged, as more than a hundred lines from each creation would bury the
    // order the tests look at.
    int announcements = 0;

private:
    void addressRegistered(std::uint16_t, std::string) override { ++announcements; }
    void addressSelected(std::uint16_t) override {}
    // The engine's reports start with "engine" and the glue's own calls with "ui", so the log
    // tells a request apart from its effect in a later frame.
    void learnModeEnabled() override { log_.push_back("engine learn on"); }
    void learnModeDisabled() override { log_.push_back("engine learn off"); }
    void mappingsAdded(std::optional<nlohmann::json>) override {}
    void mappingsRemoved(std::optional<nlohmann::json>) override {}
    void endpointAdded(std::optional<std::string>, std::int32_t, bool) override {}
    void endpointRemoved(std::int32_t) override {}

    std::vector<std::string>& log_;
    HZXRemoteControlUIDelegate& delegate_;
    std::function<void()> changed_;
    bool mode_ = false;
    // The service bases are private, but inside the class the pointer still converts to them. The
    // receivers only store a way back to this object.
    QRVNRCContextPresenterReceiver context_{this};
    QRVNRCMidiPresenterReceiver midi_{this};
};

// Counts how often the closed popup is passed on, so a missing call and a doubled one both show.
struct RecordingDelegate : HZXRemoteControlDelegate {
    void rcPopupClosed() override { ++closed; }
    int closed = 0;
};

class RemoteControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
        midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
        folder = fs::path(std::getenv("XDG_DATA_HOME")) / ("facade-" + std::to_string(++counter));
        fs::create_directories(folder);
    }
    // The remote control goes first, while the log its glue writes to and the fake client are
    // still there. The mapping store and the client factory are settings for the whole process and
    // are put back for the next test.
    void TearDown() override {
        remote.reset();
        hzx::rc::setDefaultMappingPersistence(nullptr);
        hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
        fs::remove_all(folder);
    }

    // Both settings of a test go through here. Without the mapping store the test stays clear of
    // the mappings file shared by the process, and the delay is how long a changed source list
    // waits before it is written.
    void create(bool installMappingStore = false, std::chrono::milliseconds saveDelay = std::chrono::milliseconds(1000)) {
        HZXRemoteControl::Options options;
        options.allowedSourcesFile = folder / "enabledMidiEndpoints.plist";
        options.installMappingStore = installMappingStore;
        options.allowedSourcesSaveDelay = saveDelay;
        remote = HZXRemoteControl::create(
            delegate,
            [this](HZXRemoteControlUIDelegate& uiDelegate, HZXRCConfigSenderWrapper& config) {
                // Runs inside create. The sender has no handle yet if the glue is made before the
                // engine, which gives "ui before config".
                log.push_back(config.hasInner() ? "config before ui" : "ui before config");
                auto made = std::make_unique<RecordingUserInterface>(log, uiDelegate);
                // The remote control owns the glue; this pointer only lets the tests reach it. It
                // dangles after remote.reset() until the next create sets it again.
                ui = made.get();
                return made;
            },
            options);
    }
    // One frame's step, as the renderer runs it.
    void frame() { remote->update(); }
    // Returns the log and empties it. The glue keeps a reference to the same vector, so it goes on
    // writing into the emptied one.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    static inline int counter = 0;
    std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<HZXRemoteControl> remote;
    RecordingUserInterface* ui = nullptr;
    std::vector<std::string> log;
    fs::path folder;
};

// A root with one knob collection "/synth/crossfader/fade" whose "set" records its values.
struct FaderTree {
    QWidget knob;
    std::vector<double> values;
    HZXRCLegacyNodeAdapter::Ref root = HZXRCLegacyNodeAdapter::node();
    HZXRCLegacyNodeAdapter::Ref fade;
    // The action keeps a pointer to this object, so a tree must not be copied or moved, and it has
    // to outlive the values sent to it.
    FaderTree() {
        // Each call returns the new child, so the chain walks down and fade is the last node, the
        // one that gets the view.
        fade = root->addChildWithName("synth")->addChildWithName("crossfader")->addChildWithName("fade");
        fade->setTargetView(&knob);
        auto set = fade->addChildWithName("set");
        set->setAction(HZXRCActionNumber::actionWithBlock([this](double value) { values.push_back(value); }));
    }
};

TEST_F(RemoteControlTest, theGlueIsMadeBeforeTheEngineWhichAnnouncesEveryAddressThroughIt) {
    create();
    EXPECT_EQ(take(), (std::vector<std::string>{"ui before config", "ui made"}));
    // The engine announces during its own creation, so the full count at this point shows that the
    // glue's receivers were already connected.
    EXPECT_EQ(ui->announcements, 103);
    EXPECT_TRUE(remote->configSender().hasInner());
    EXPECT_TRUE(remote->hasEngine());
    EXPECT_FALSE(remote->isInRCMode());
}

TEST_F(RemoteControlTest, twoTogglesTurnLearnOnThenOffAndAClosedPopupLeavesTheMode) {
    create();
    // Runs the first frame and clears the log, so that reports from the start do not mix with
    // those of the toggles.
    frame();
    take();
    remote->toggleEditMode();
    // The glue changes the mode at once, but the engine takes up the request in an update, so its
    // report needs a frame and comes second.
    frame();
    EXPECT_TRUE(remote->isInRCMode());
    EXPECT_EQ(take(), (std::vector<std::string>{"ui enter", "engine learn on"}));
    remote->toggleEditMode();
    frame();
    EXPECT_FALSE(remote->isInRCMode());
    EXPECT_EQ(take(), (std::vector<std::string>{"ui leave", "engine learn off"}));

    // Entering and closing happen without a frame between them, so the engine meets the on and the
    // off in the same update.
    remote->enterRCMode();
    ui->closePopup();
    frame();
    EXPECT_FALSE(remote->isInRCMode());
    EXPECT_EQ(delegate->closed, 1);
    // Learn ends off, whatever the engine made of the quick on and off.
    const auto calls = take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "engine learn off");
}

TEST_F(RemoteControlTest, aPatchLoadLeavesTheModeRegistersTheTreeAndMidiMovesItsControlInTheNextFrame) {
    create();
    FaderTree tree;
    remote->setRootNode(tree.root);
    // The mode is entered so that the load has something to leave; "ui leave" would otherwise be
    // missing from the log below.
    remote->enterRCMode();
    take();
    remote->willLoadPatch();
    remote->didLoadPatch();
    // The overlays of the old patch are dropped before the new collections arrive. Only the fade
    // node has a view, so there is one collection.
    EXPECT_EQ(take(), (std::vector<std::string>{"ui leave", "ui overlays dropped", "ui collections 1"}));

    ASSERT_TRUE(remote->configSender().addMidiMapping(nlohmann::json::parse(
        R"({"address":60,"input_handler":{"ControlChange":{"channel":3,"controller":21}},"mapping_id":0,)"
        R"("transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]})")));
    remote->configSender().allowSource(42);
    // Puts the mapping and the allowed source into force before the message is sent.
    frame();
    // 0xB3 is a control change on channel 3, matching the mapping, with controller 21 at its
    // highest value. 127 of 127 on the range from 0.0 to 1.0 gives exactly 1.0.
    ASSERT_TRUE(midi->sendBytes(42, {0xB3, 21, 127}));
    frame();
    EXPECT_EQ(tree.values, std::vector<double>{1.0});

    // A second load with the same paths: registered again, the mapping still reaches the control.
    remote->willLoadPatch();
    remote->didLoadPatch();
    frame();
    ASSERT_TRUE(midi->sendBytes(42, {0xB3, 21, 0}));
    frame();
    // One message adds one value: 0 becomes 0.0 behind the 1.0 from before. A control registered
    // twice would show up as an extra entry.
    EXPECT_EQ(tree.values, (std::vector<double>{1.0, 0.0}));

    // A root that is gone: the overlays drop and nothing else happens.
    take();
    remote->setRootNode(nullptr);
    remote->didLoadPatch();
    EXPECT_EQ(take(), std::vector<std::string>{"ui overlays dropped"});
}

TEST_F(RemoteControlTest, aTargetWithoutASenderIsSkippedAndTheCollectionStillReachesTheGlue) {
    create();
    HZXRCCollectionInfo collection;
    collection.path = "/synth/crossfader/fade";
    // The last field is the sender, left null here. The path is a real one, so the missing sender
    // is the only reason to skip the target.
    collection.targets.push_back(HZXRCTargetInfo{0, QStringLiteral("Set"), QStringLiteral("/synth/crossfader/fade/set"), nullptr});
    take();
    remote->registerCollections({collection});
    EXPECT_EQ(take(), std::vector<std::string>{"ui collections 1"});
}

TEST_F(RemoteControlTest, updateAfterCleanupDoesNothing) {
    create();
    FaderTree tree;
    remote->setRootNode(tree.root);
    remote->didLoadPatch();
    remote->configSender().addMidiMapping(nlohmann::json::parse(
        R"({"address":60,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0,"transforms":[]})"));
    remote->configSender().allowSource(42);
    // The mapping and the permission have to be in force before the cleanup. Otherwise the control
    // would stay still for want of a mapping and the test would show nothing.
    frame();
    take();
    remote->cleanup();
    EXPECT_EQ(take(), std::vector<std::string>{"ui cleanup"});
    EXPECT_FALSE(remote->hasEngine());
    // The result is not checked, since the engine's client may no longer be there to take the
    // bytes.
    midi->sendBytes(42, {0xB0, 1, 64});
    frame();
    frame();
    // The two frames after the cleanup must neither move the control nor touch the engine that is
    // gone.
    EXPECT_TRUE(tree.values.empty());
    remote->cleanup();  // twice is harmless
    // Requests after cleanup go nowhere and break nothing.
    remote->enterRCMode();
    remote->clearMidiMappings();
}

TEST_F(RemoteControlTest, allowedSourcesRoundTripThroughTheGlueAndTheFile) {
    create();
    remote->loadSettings();  // a first start
    // Without a file the glue is still told, with an empty list. Only the last entry is read
    // because the creation has logged its own lines before it.
    EXPECT_EQ(take().back(), "ui allowed");
    // The list is set directly, without the callback for changes, so saveSettings is the call that
    // has to write it.
    ui->enabled = {{42, "Controller", true}, {7, "Pads", true}};
    remote->saveSettings();
    // Destroys the remote control so that the second one can only know the ids from the file. The
    // ui pointer is invalid until create runs again.
    remote.reset();
    take();

    create();
    remote->loadSettings();
    EXPECT_EQ(take().back(), "ui allowed 42 7");
    EXPECT_TRUE(remote->filesKeptAside().empty());
    EXPECT_EQ(remote->allowedMidiSourcesFileUrl(), folder / "enabledMidiEndpoints.plist");
}

// A controller allowed during a run that then crashes is still allowed at the next start: each change is written
// shortly after it (a write waits for the last of a burst of changes), atomically, without waiting for the window
// to close; what was loaded is not written again.
TEST_F(RemoteControlTest, allowedSourcesAreSavedShortlyAfterEachChange) {
    const fs::path file = folder / "enabledMidiEndpoints.plist";
    // A load moves a file it cannot read out of the way, so reading during a save is only possible
    // because the file is complete whenever it is there.
    const auto storedIds = [&] { return HZXAllowedMidiSourcesFile(file).load().endpointIds; };
    // Runs the event loop until the delayed save is done and the file holds the ids. The pending
    // flag is asked first, so the file is read only when no write is waiting. The 60 seconds are a
    // limit for slow machines; a normal run returns as soon as the ids match.
    const auto waitForStored = [&](const std::vector<std::int32_t>& ids) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!remote->allowedSourcesSavePending() && fs::exists(file) && storedIds() == ids) return true;
        }
        return false;
    };
    // A short delay keeps the waiting brief; the default of create is a full second.
    create(false, std::chrono::milliseconds(50));
    remote->loadSettings();  // a first start
    EXPECT_FALSE(remote->allowedSourcesSavePending()) << "loading writes nothing";

    ui->userChangesAllowedSources({{42, "Controller", true}});
    // The flag has to be set as soon as the change is made, before the event loop has run at all.
    EXPECT_TRUE(remote->allowedSourcesSavePending());
    ASSERT_TRUE(waitForStored({42})) << "the allowed source is on disk without a close";
    // No events are processed between these two changes, so no timer can fire between them. They
    // form one burst, and only its last list, with 7 alone, has to be on disk afterwards.
    ui->userChangesAllowedSources({{42, "Controller", true}, {7, "Pads", true}});
    ui->userChangesAllowedSources({{7, "Pads", true}});
    ASSERT_TRUE(waitForStored({7})) << "the last of the changes is written";

    // The process ends without the window's close: the next start finds the source allowed.
    remote.reset();
    take();
    create();
    remote->loadSettings();
    EXPECT_EQ(take().back(), "ui allowed 7");
    // Handing the loaded ids to the glue must not count as a change by the user, or each start
    // would write the file again.
    EXPECT_FALSE(remote->allowedSourcesSavePending());
    // Anything else in the folder fails the test: a leftover from the atomic write as well as a
    // sources file kept aside.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "enabledMidiEndpoints.plist") << "no temporary file is left";
}

TEST_F(RemoteControlTest, everyFileKeptAsideAtStartIsNamed) {
    // An unreadable mappings file and an unreadable sources file.
    const fs::path mappings = std::get<fs::path>(vexel_legacy_rc_mappings::mappings_plist_path());
    const fs::path midiFolder = mappings.parent_path();
    fs::create_directories(midiFolder);
    { std::ofstream(mappings) << "not a property list"; }
    { std::ofstream(folder / "enabledMidiEndpoints.plist") << "neither"; }
    // With the mapping store installed the engine also reads the mappings file, so both bad files
    // are met in one start.
    create(true);
    remote->loadSettings();
    ASSERT_EQ(remote->filesKeptAside().size(), 2u);
    // The mappings file comes first in the list and the sources file second.
    EXPECT_EQ(remote->filesKeptAside()[0], midiFolder / "globalMidiMappings.unreadable.plist");
    EXPECT_EQ(remote->filesKeptAside()[1], folder / "enabledMidiEndpoints.unreadable.plist");
    // The remote control goes before its files do. The mappings folder lies outside this test's
    // own folder, so TearDown would leave it for later tests to find.
    remote.reset();
    fs::remove_all(midiFolder);
}

} // namespace
