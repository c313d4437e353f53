// The remote control with its real user-interface glue, the real engine (MIDI from the fake client), the
// control-node tree and the remote_ui state, pages and overlays (offscreen): creation and announcements,
// patch loads, learning from a message, how the mode is left, editing, the presenter's changes and the
// allowed sources.
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/remote_control/HZXRemoteControl.h"
#include "engine/model/remote_control/HZXRemoteControlUI.h"
#include "engine/model/remote_control/HZXRemoteControlUIConversions.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/MappingPersistence.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"
#include "remote_ui/rc/QRVNRCPopupPanel.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <atomic>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

using hzx::rc::testing::FakeMidiClient;
using Clock = std::chrono::steady_clock;

// The tests check this value against what a patch load registers and also use it directly, in
// selections and in hand-built mappings, so a renumbering in the engine has to be followed here.
constexpr std::uint16_t kFadeAddress = 60;   // the engine's address of "/synth/crossfader/fade/set"
// The collection is the fade node and its set child is the target, so this path stops one level
// above the one the address belongs to.
const QString kFadePath = QStringLiteral("/synth/crossfader/fade");

// Counts the closings that are reported, which lets a test tell a popup closed by itself from a
// mode that was left in another way.
struct RecordingDelegate : HZXRemoteControlDelegate {
    void rcPopupClosed() override { ++closed; }
    int closed = 0;
};

// Keeps every reported address in order, repeats included, so a test can compare the whole
// sequence and not just the final state.
struct AddressLog : QRVNRCMidiMappingsListener {
    void mappingsUpdatedForAddress(std::uint16_t address) override { addresses.push_back(address); }
    std::vector<std::uint16_t> addresses;
};

// A window with one knob whose "set" action records its values, and an overlay for it.
struct FaderRack {
    QWidget window;
    // The window is the Qt parent and deletes the knob, so this pointer must not be deleted or
    // used after the window.
    QWidget* knob = new QWidget(&window);
    std::vector<double> values;
    HZXRCLegacyNodeAdapter::Ref root = HZXRCLegacyNodeAdapter::node();
    HZXRCLegacyNodeAdapter::Ref fade;
    FaderRack() {
        window.resize(400, 300);
        knob->setGeometry(20, 20, 60, 60);
        // The names along this chain make up kFadePath below the unnamed root, and the set child
        // added further down completes the path of address 60. Renaming a node here cuts the link
        // to the engine's address.
        fade = root->addChildWithName("synth")->addChildWithName("crossfader")->addChildWithName("fade");
        fade->setDisplayName(QStringLiteral("Fade"));
        fade->setTargetView(knob);
        fade->setOverlayView(HZXRCOverlayViews::circleOverlay(50, QPointF(0, 8)));
        auto set = fade->addChildWithName("set");
        set->setDisplayName(QStringLiteral("Set"));
        // The block holds this rack by pointer and runs on whichever thread delivers the message,
        // so values may only be read while no other thread is running frames.
        set->setAction(HZXRCActionNumber::actionWithBlock([this](double value) { values.push_back(value); }));
    }
};

// Each test gets a fresh remote control with its first patch load already done and the fader
// registered. Changes travel both ways with a delay: the engine takes them in when update runs,
// and its reports reach the stores read through glue when the main queue runs. A test therefore
// runs frames before it looks at anything that has been through the engine.
class RemoteControlUI : public ::testing::Test {
protected:
    // Runs before the first fixture is constructed, whose rack already asks for a circle overlay
    // in its constructor.
    static void SetUpTestSuite() { HZXRemoteControlUI::installOverlayMakers(); }
    void SetUp() override {
        // The factory and the source list have to be in place before create, so that the engine
        // starts on the fake client and finds endpoint 42 there.
        hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
        midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
        // The environment must define XDG_DATA_HOME, since a path cannot be built from a null
        // pointer. The counter gives each test a folder of its own, glue-1, glue-2 and so on, so
        // no saved sources carry over to the next test.
        folder = fs::path(std::getenv("XDG_DATA_HOME")) / ("glue-" + std::to_string(++counter));
        fs::create_directories(folder);
        HZXRemoteControl::Options options;
        options.allowedSourcesFile = folder / "enabledMidiEndpoints.plist";
        options.installMappingStore = false;
        remote = HZXRemoteControl::create(delegate, HZXRemoteControlUI::factory(), options);
        glue = dynamic_cast<HZXRemoteControlUI*>(remote->userInterface());
        ASSERT_NE(glue, nullptr);
        // As the window controller starts: the window, the root, the settings and the first load in one task.
        remote->setParentWindow(&rack.window);
        remote->setRootNode(rack.root);
        remote->loadSettings();
        remote->willLoadPatch();
        remote->didLoadPatch();
        rack.window.show();
        // The first point at which the main queue runs: what the calls above have posted finds the
        // tree already registered.
        turn();
    }
    void TearDown() override {
        // The remote control goes first and the queue gets a turn after it, so tasks still waiting
        // run while the rack and the delegate are alive.
        remote.reset();
        turn();
        hzx::rc::setDefaultMappingPersistence(nullptr);
        // The default factory is global to the process, so it is put back for whatever runs after
        // this test.
        hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
        fs::remove_all(folder);
    }

    static void turn() {
        // A task may post another task, so one pass is not enough. Three passes cover a short
        // chain, not one of unlimited length.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // One frame as the renderer runs it, then the main queue's turn.
    void frame() {
        // The main thread plays the render thread here, so this helper is not for use while
        // another thread calls update.
        remote->update();
        turn();
    }
    // Frames until the condition holds, with a generous deadline.
    bool framesUntil(const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // The condition is checked before the first frame, so one that already holds costs no
        // frame. Running out of time gives false, which the callers assert on.
        while (!condition()) {
            if (Clock::now() > deadline) return false;
            frame();
            std::this_thread::yield();
        }
        return true;
    }
    QRVNRCCollectionIdRef fadeId() const { return glue->rcState()->addressSpace()->queryCollectionForPath(kFadePath); }
    // Null until a mapping for the fader is stored. It reads the main thread's store, so a mapping
    // just learned shows up only after the main queue has run.
    QRVNRCMidiMappingRef fadeMapping() const { return glue->midiState()->queryMappingForAddress(kFadeAddress); }
    void allowController() {
        glue->setAllowedMidiSources({42});
        // Allowing only states the wish and the connection is made during later frames, so bytes
        // sent after this wait have a connection to arrive on.
        ASSERT_TRUE(framesUntil([&] { return midi->isConnected(42); }));
    }
    // Enters the mode and browses the fader as a click on its overlay does.
    void browseFader() {
        // This is a toggle, so the mode must be off when the helper is called; otherwise it would
        // be left instead of entered.
        remote->toggleEditMode();
        glue->ui()->activeProtocol();
        auto midiUI = std::dynamic_pointer_cast<QRVNRCMidiUI>(glue->ui()->activeProtocol());
        ASSERT_TRUE(midiUI);
        // The collection has a single address, and selecting its overlay ends with that address
        // selected, which is what the tests need before they send a message to learn.
        midiUI->overlayForCollectionWasSelected(fadeId());
        turn();
        ASSERT_TRUE(glue->midiState()->queryAddressIsSelected(kFadeAddress));
    }
    // Whether the engine learns: the fader's address selected in the engine alone, one control change.
    bool engineLearns(std::uint8_t controller) {
        // Goes past the user interface and selects the address in the engine only. What remains to
        // decide the outcome is whether learn is on, and that is left as the caller set it up.
        remote->configSender().setSelectedAddress(kFadeAddress);
        frame();
        // Status 0xB0 is a control change on the first MIDI channel, followed by the controller
        // number and the value 64.
        midi->sendBytes(42, {0xB0, controller, 64});
        // A fixed number of frames, because a message that is not learned gives no event to wait
        // for.
        for (int i = 0; i < 20; ++i) frame();
        remote->configSender().clearSelectedAddress();
        frame();
        const QRVNRCMidiMappingRef mapping = fadeMapping();
        const auto* cc = mapping ? dynamic_cast<const QRVNRCMidiInputCC*>(mapping->input.get()) : nullptr;
        // A mapping left by an earlier message has another controller number and counts as not
        // learned, so each call needs a number that was not used before.
        return cc && cc->controller() == controller;
    }

    static inline int counter = 0;
    std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    FaderRack rack;
    std::shared_ptr<HZXRemoteControl> remote;
    // A plain pointer to an object that lives no longer than remote, so it must not be used once
    // remote is reset.
    HZXRemoteControlUI* glue = nullptr;
    fs::path folder;
};

// An address can only be matched to a target that is registered, and one without a target stays
// pending. Because the load comes before the first turn of the queue, the fader's address finds
// its target straight away.
TEST_F(RemoteControlUI, theFirstLoadRegistersBeforeTheAnnouncementsRunSoEveryTargetHasItsAddress) {
    const auto space = glue->rcState()->addressSpace();
    ASSERT_TRUE(fadeId());
    EXPECT_EQ(space->queryDisplayNameForCollection(fadeId()), QString("Fade"));
    const auto addresses = space->queryAddressesForCollection(fadeId());
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 1u);
    EXPECT_EQ(addresses->front().unwrap(), kFadeAddress);
    EXPECT_EQ(space->queryDisplayNameForAddress(kFadeAddress), QString("Set"));
    // The other 102 addresses wait for targets of later collections.
    EXPECT_EQ(space->pendingAddressCount(), 102u);
    EXPECT_FALSE(remote->isInRCMode());
}

TEST_F(RemoteControlUI, aSecondLoadWithTheSamePathsKeepsTheIdAndAddressAndShowsTheOverlayOnTheNewView) {
    const QRVNRCCollectionIdRef before = fadeId();
    // The new patch's view of the same control.
    auto* knob = new QWidget(&rack.window);
    knob->setGeometry(120, 20, 60, 60);
    knob->show();
    rack.fade->setTargetView(knob);
    rack.fade->setOverlayView(HZXRCOverlayViews::circleOverlay(50, QPointF(0, 8)));
    remote->willLoadPatch();
    remote->didLoadPatch();
    turn();
    ASSERT_TRUE(fadeId());
    // The ids are compared by value: the load may hand out another object as long as it names the
    // same collection.
    EXPECT_TRUE(fadeId()->isEqual(*before));
    const auto addresses = glue->rcState()->addressSpace()->queryAddressesForCollection(before);
    ASSERT_TRUE(addresses && addresses->size() == 1u);
    EXPECT_EQ(addresses->front().unwrap(), kFadeAddress);

    remote->toggleEditMode();
    turn();
    // The overlay was replaced on the node before the load, so this is the new one. Its parent
    // shows whether it was placed on the new knob or on the old one.
    QWidget* overlay = rack.fade->overlayView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), knob) << "the overlay lies over the new patch's view";
    EXPECT_TRUE(overlay->isVisible());
    ASSERT_TRUE(glue->viewGateway()->popup()->popup());
    EXPECT_TRUE(glue->viewGateway()->popup()->popup()->isVisible()) << "the popup shows";
    // Leaving the mode hides the overlay and does not delete it; the pointer is still read below.
    remote->toggleEditMode();
    turn();
    EXPECT_FALSE(overlay->isVisible());
}

// The same message is used twice: inside the mode it creates the mapping, and after the mode is
// left it drives the fader through that mapping.
TEST_F(RemoteControlUI, aLearnedControlChangeReachesTheStoreAndThenMovesTheControl) {
    allowController();
    browseFader();
    // The low half of 0xB2 is channel index 2, which the store shows as channel 3. The next two
    // bytes are controller 21 and value 10.
    midi->sendBytes(42, {0xB2, 21, 10});
    ASSERT_TRUE(framesUntil([&] { return fadeMapping() != nullptr; })) << "the engine learned and reported back";
    const auto* cc = dynamic_cast<const QRVNRCMidiInputCC*>(fadeMapping()->input.get());
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->channel(), 3) << "shown 1-based";
    EXPECT_EQ(cc->controller(), 21);
    remote->toggleEditMode();
    frame();
    // Drops whatever learning may have sent to the action, so the wait below can only end with a
    // value from the second message.
    rack.values.clear();
    // 127 is the largest value a control change can carry, so the action should receive the top of
    // its range, 1.0.
    midi->sendBytes(42, {0xB2, 21, 127});
    ASSERT_TRUE(framesUntil([&] { return !rack.values.empty(); }));
    EXPECT_DOUBLE_EQ(rack.values.back(), 1.0);
}

TEST_F(RemoteControlUI, reportsFromTheRenderThreadReachTheMainThreadAndAMessageMovesTheControlThere) {
    allowController();
    browseFader();
    // The render queue's frames on a thread of their own; the main thread only runs its event loop.
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread render([&] {
        while (!stop.load()) {
            remote->update();
            frames.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // The last check comes after the loop, so the result is right both when the condition was met
    // and when time ran out.
    const auto pumpUntil = [&](const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!condition() && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    };
    midi->sendBytes(42, {0xB2, 22, 10});
    const bool learned = pumpUntil([&] { return fadeMapping() != nullptr; });
    remote->leaveRCMode();
    const int before = frames.load();
    // Leaving the mode is asked for on the main thread and taken in by a frame, so more than ten
    // frames pass before the next message is sent.
    const bool framesRan = pumpUntil([&] { return frames.load() > before + 10; });
    midi->sendBytes(42, {0xB2, 22, 127});
    const int sent = frames.load();
    // Waits on the frame count and not on rack.values, which the render thread is writing and
    // which has no lock.
    pumpUntil([&] { return frames.load() > sent + 100; });
    stop.store(true);
    // The thread is joined before any expectation: an assertion that returned early would
    // otherwise destroy a running thread and end the process, and values can be read only now.
    render.join();
    EXPECT_TRUE(learned) << "the learned mapping hopped to the main thread's store";
    EXPECT_TRUE(framesRan);
    ASSERT_FALSE(rack.values.empty()) << "the message reached the action on the render thread";
    EXPECT_DOUBLE_EQ(rack.values.back(), 1.0);
}

// Every case starts with the fader browsed and learn on, and must end in the same cleared state.
// Only closing the popup itself counts as a closing for the delegate.
TEST_F(RemoteControlUI, howeverTheModeIsLeftLearnEndsOffAndTheSelectionIsClear) {
    allowController();
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"toggle", [this] { remote->toggleEditMode(); }},
        {"popup closed", [this] {
             // The close event goes straight to the popup, as the window system would send it when
             // the user closes the window.
             QCloseEvent close;
             QCoreApplication::sendEvent(glue->viewGateway()->popup()->popup(), &close);
         }},
        {"patch load", [this] {
             remote->willLoadPatch();
             remote->didLoadPatch();
         }},
        {"while editing", [this] {
             auto midiUI = std::dynamic_pointer_cast<QRVNRCMidiUI>(glue->ui()->activeProtocol());
             midiUI->beginEditingWithAddress(kFadeAddress);
             ASSERT_TRUE(glue->midiState()->queryIsEditingMapping());
             remote->toggleEditMode();
         }},
    };
    // Raised before each use, so the four cases try controllers 31 to 34 and the final check tries
    // 35.
    std::uint8_t controller = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browseFader();
        const int closedBefore = delegate->closed;
        c.leave();
        turn();
        EXPECT_FALSE(remote->isInRCMode());
        EXPECT_FALSE(glue->midiState()->queryIsEditingMapping());
        EXPECT_TRUE(glue->rcState()->selection()->querySelectedAddress().isNone());
        EXPECT_FALSE(glue->rcState()->selection()->queryBrowsingCollectionId());
        EXPECT_EQ(delegate->closed, closedBefore + (std::string(c.name) == "popup closed" ? 1 : 0));
        EXPECT_FALSE(engineLearns(++controller)) << "learn is off in the engine";
    }
    // The check itself: with learn on, the engine does learn.
    remote->enterRCMode();
    // Nothing is browsed here, because engineLearns selects the address itself; being in the mode
    // is enough to have learn on.
    EXPECT_TRUE(engineLearns(++controller));
    remote->leaveRCMode();
}

TEST_F(RemoteControlUI, editingAMappingTurnsLearnOffAndFinishingTurnsItOnAgain) {
    allowController();
    browseFader();
    auto midiUI = std::dynamic_pointer_cast<QRVNRCMidiUI>(glue->ui()->activeProtocol());
    // The mode stays on throughout, so the change in the two answers below comes from editing
    // alone. Controllers 40 and 41 differ so that the second answer cannot come from the first
    // message.
    midiUI->beginEditingWithAddress(kFadeAddress);
    EXPECT_FALSE(engineLearns(40));
    midiUI->editingBackButtonPressed();
    EXPECT_FALSE(glue->midiState()->queryIsEditingMapping());
    EXPECT_TRUE(engineLearns(41));
    remote->toggleEditMode();
}

TEST_F(RemoteControlUI, thePresentersChangesReachTheStoresInTheEnginesOrderAndUnreadableOnesNothing) {
    auto log = std::make_shared<AddressLog>();
    glue->mappings()->addListener(log);
    // The presenter is taken from the receiver's context and called directly, so the payloads are
    // exactly those written here and no frame is involved.
    QRVNRCMidiPresenterService& presenter = *static_cast<QRVNRCMidiPresenterService*>(
        static_cast<QRVNRCMidiPresenterReceiver*>(glue->midiPresenterReceiverInfo().context)->service());
    const auto cc = [](std::uint64_t id, int address, int controller) {
        return nlohmann::json{{"mapping_id", id},
                              {"address", address},
                              {"input_handler", {{"ControlChange", {{"channel", 0}, {"controller", controller}}}}},
                              {"transforms", nlohmann::json::array()}};
    };
    presenter.mappingsAdded(nlohmann::json{{"mappings", {cc(5, 61, 1), cc(3, 60, 2)}}});
    presenter.mappingsAdded(std::nullopt);
    presenter.mappingsRemoved(nlohmann::json{{"mapping_ids", {3, 5}}});
    presenter.mappingsRemoved(std::nullopt);
    // Unlike a mapping change without content, an endpoint without a name is still stored and gets
    // a substitute name.
    presenter.endpointAdded(std::nullopt, 9, true);
    presenter.endpointAdded(std::string("Pads"), 8, false);
    EXPECT_TRUE(log->addresses.empty()) << "the changes wait for the main queue";
    turn();
    // The additions follow the list, 61 then 60, and the removals follow the ids 3 then 5, which
    // are 60 then 61. The two empty calls add no entry.
    EXPECT_EQ(log->addresses, (std::vector<std::uint16_t>{61, 60, 60, 61}));
    EXPECT_EQ(glue->mappings()->inner().mappings().size(), 0u);
    const auto endpoints = glue->midiState()->queryMidiEndpoints();
    std::map<std::int32_t, QString> names;
    // Keyed by id, so the order of the endpoints does not matter, and one that is missing reads as
    // an empty name and fails the comparison.
    for (const auto& e : endpoints) names[e.endpointId] = e.name;
    EXPECT_EQ(names[9], QString("Unnamed Endpoint"));
    EXPECT_EQ(names[8], QString("Pads"));

    // A change queued while the glue still lived is dropped once it has gone.
    presenter.mappingsAdded(nlohmann::json{{"mappings", {cc(7, 60, 3)}}});
    remote.reset();
    // The change queued above gets its turn only now, after its target was destroyed. Coming
    // through this call is the whole check.
    turn();
}

TEST_F(RemoteControlUI, allowedSourcesAreSavedWhenEnabledOrAllowedButUnplugged) {
    // The fake client offers 42 only, so 77 is allowed without an endpoint to enable.
    glue->setAllowedMidiSources({42, 77});
    ASSERT_TRUE(framesUntil([&] {
        for (const auto& e : glue->midiState()->queryMidiEndpoints())
            if (e.endpointId == 42 && e.isEnabled) return true;
        return false;
    }));
    const auto saved = glue->queryAllowedMidiSources();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].endpointId, 42);
    EXPECT_EQ(saved[0].name, "Controller");
    EXPECT_EQ(saved[1].endpointId, 77) << "allowed, not connected now, still allowed next time";
    glue->midiState()->denyEndpoint(77);
    EXPECT_EQ(glue->queryAllowedMidiSources().size(), 1u);
    // The answer changes with no frame in between, so the list comes from the main thread's state
    // and does not wait for the engine.
    glue->midiState()->denyEndpoint(42);
    EXPECT_TRUE(glue->queryAllowedMidiSources().empty()) << "a denied source is not saved";
}

// The remote control saves the allowed sources shortly after each change: every allow and deny the source picker
// makes is told to it.
TEST_F(RemoteControlUI, everyAllowAndDenyIsToldSoTheSourcesAreSaved) {
    int changes = 0;
    glue->setAllowedMidiSourcesChanged([&] { ++changes; });
    glue->midiState()->allowEndpoint(42);
    EXPECT_EQ(changes, 1);
    glue->midiState()->denyEndpoint(42);
    EXPECT_EQ(changes, 2);
    // One call is made for each id in the list, so two ids take the count from 2 to 4.
    glue->setAllowedMidiSources({42, 77});
    EXPECT_EQ(changes, 4) << "a load is told too (the remote control knows it is loading)";
}

TEST(RemoteControlUITheme, thePopupTakesTheApplicationsColoursAndName) {
    // The theme colours are global and have to be set before applicationTheme reads them.
    addHZXThemeColor(kHZXThemePanelBackgroundColor, 0.2, 0.3, 0.4);
    addHZXThemeColor(kHZXThemePanelTextColor, 0.9, 0.8, 0.7);
    addHZXThemeColor(kHZXThemeGutterColor, 0.1, 0.1, 0.1);
    const auto theme = HZXRemoteControlUI::applicationTheme();
    ASSERT_TRUE(theme->appName);
    EXPECT_EQ(*theme->appName, QString::fromStdString(HZXGlobalSettings::appName()));
    EXPECT_EQ(theme->panelBackgroundColor, QColor::fromRgbF(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(theme->panelTextColor, QColor::fromRgbF(0.9f, 0.8f, 0.7f));
    EXPECT_EQ(theme->gutterColor, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    // The border has no colour of its own: it is the panel background, lightened by 0.04.
    EXPECT_EQ(theme->borderColor, QRVNColor::lighten(QColor::fromRgbF(0.2f, 0.3f, 0.4f), 0.04));
    EXPECT_EQ(theme->buttonTheme, HZXTheme::buttonBaseTheme());
}

TEST(RemoteControlUIConversions, recordsKeepTheWalksOrderAndTheQueryOutlivesNothing) {
    QWidget host;
    QWidget overlay;
    HZXRCCollectionInfo info;
    info.displayName = QStringLiteral("Mixer");
    info.path = QStringLiteral("/synth/mixer");
    info.hostView = &host;
    info.overlayView = &overlay;
    info.targets.push_back({0, QStringLiteral("Level"), QStringLiteral("/synth/mixer/level"), nullptr});
    // A target without a display name is still converted, with an empty string as its name, and
    // its first field arrives as the capabilities value 1.
    info.targets.push_back({1, std::nullopt, QStringLiteral("/synth/mixer/reset"), nullptr});
    const auto id = QRVNRCCollectionId::collectionId();
    const QRVNRCStateCollectionRegInfo reg = HZXStateCollectionRegInfoFromCollectionInfo(info, id);
    EXPECT_EQ(reg.collectionId, id);
    EXPECT_EQ(reg.displayName, "Mixer");
    ASSERT_EQ(reg.targets.size(), 2u);
    EXPECT_EQ(reg.targets[0].path, "/synth/mixer/level");
    EXPECT_EQ(reg.targets[0].displayName, "Level");
    EXPECT_EQ(reg.targets[1].capabilities, 1);
    EXPECT_EQ(reg.targets[1].displayName, QString());
    const QRVNRCMidiOverlayCreationInfo overlayInfo = HZXOverlayCreationInfoFromCollectionInfo(info, id);
    EXPECT_EQ(overlayInfo.hostView, &host);
    EXPECT_EQ(overlayInfo.overlayView, &overlay);

    auto state = QRVNRCState::state();
    QRVNRCPopupViewModelQuery query = QRVNRCCreatePopupViewModelQuery(state->addressSpace(), state->selection());
    EXPECT_EQ(query().title, QString("Remote Control"));
    // This is the last owner of the state, as the query was made from temporaries. The query must
    // not keep the state alive, and must still answer when called afterwards.
    state.reset();
    EXPECT_FALSE(query().title) << "the default model once the state is gone";
}

}  // namespace
