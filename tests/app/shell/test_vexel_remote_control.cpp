// Remote control in the assembled synth window, in one process on real GL with the real renderer's frames
// and MIDI from the fake client: Ctrl+M shows the overlays over the rack's controls, clicking a knob's
// overlay lists its targets, a control change is learned and then moves the knob, a relaunch keeps the
// mapping and the allowed source, the remove-all alert removes only on "Remove", and a settings file that
// did not read is named at start-up. Screenshots of the mode, the popup and a mapped overlay. HOME and the
// XDG folders point below VEXEL_TEST_TMP before the application starts.
#include "app/look/VexelFreqKnob.h"
#include "app/look/VexelTheme.h"
#include "app/shell/VexelDisplayPlatform.h"
#include "app/shell/VexelPanelsManager.h"
#include "app/shell/VexelRackContainerView.h"
#include "app/shell/VexelRemoteControl.h"
#include "app/shell/VexelSynthMenu.h"
#include "app/shell/VexelSynthWindow.h"
#include "app/shell/VexelSynthWindowController.h"
#include "app/shell/VexelWindowContentView.h"
#include "app/shell/VexelWindowDelegate.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/remote_control/HZXRemoteControl.h"
#include "engine/model/remote_control/HZXRemoteControlUI.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXTimer.h"
#include "engine/ui/HZXControlViews.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/views/QRVNWebView.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "remote_ui/midi/QRVNRCMidiBrowseView.h"
#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiMapping.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"
#include "remote_ui/rc/QRVNRCPopupPanel.h"
#include "remote_ui/rc/QRVNRCPopupView.h"
#include "tests/app/shell/ShellTestHome.h"
#include "tests/engine/remote/FakeMidiClient.h"
#include "tests/support/VexelScreenshots.h"
#include "widgets/button/QRVNToggleButton.h"
#include "widgets/knob/QRVNKnob.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using hzx::rc::testing::FakeMidiClient;

// The id of the one fake MIDI source. The fixture lists it, the tests allow it and send bytes from
// it, so these must agree.
constexpr std::int32_t kController = 42;

// Runs the event loop until the condition holds or the deadline passes; answers the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // The condition is tested before the deadline, so it runs at least once, and a change made by
    // the last round of events still counts. Conditions may have side effects: several callers
    // assign the widget they look for inside theirs. The loop must keep processing events, since
    // the window and its timers run on this same thread.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

// Stands in for the application around the window: requests for other windows do nothing,
// termination is granted, and no splash is reported as showing.
class FakeDelegate : public QObject, public VexelWindowDelegate {
public:
    void showSynthWindow(QObject*) override {}
    void showHelp(QObject*) override {}
    void showFeedbackDialog(QObject*) override {}
    void showInterfaceHelp(QObject*) override {}
    bool requestTermination() override { return true; }
    void setIsShowingSplashScreen(bool) override {}
    bool isShowingSplashScreen() const override { return false; }
};

// The first knob below the widget (knobs have no meta-object of their own, so findChildren cannot tell them).
QRVNKnob* knobIn(QWidget* host) {
    // The search covers descendants at any depth but not the host itself, and yields null when
    // none of them is a knob.
    for (QWidget* child : host->findChildren<QWidget*>())
        if (auto* knob = dynamic_cast<QRVNKnob*>(child)) return knob;
    return nullptr;
}

// Owns the fake MIDI state, the delegate and the controller. A test calls launch() first, then
// uses the accessors, which dereference the controller and so are valid just until close(). A test
// may close and launch again: the MIDI state and the files on disk stay, which is how a relaunch
// is tried out.
class RemoteControlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without mappings, allowed sources or stored settings.
        if (const auto folder = HZXGlobalSettings::remoteControlDirectory()) std::filesystem::remove_all(*folder / "midi");
        QSettings().clear();
        // The source list and the client factory are put in place before launch() creates the
        // controller, so that the window's engine finds the fake client instead of the ALSA one.
        midi->sources = {{kController, "Controller", vexel::midi::EndpointKind::Source}};
        hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
        delegate = std::make_unique<FakeDelegate>();
    }
    // The window is closed before the delegate goes, because the controller was given a raw
    // pointer to it. close() does nothing if the test has already closed the window. Restoring the
    // ALSA factory last keeps the fake from outliving its test.
    void TearDown() override {
        close();
        delegate.reset();
        hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
        QCoreApplication::processEvents();
    }
    // With toTheKnobs, the window is made active and shows the knobs' panel.
    void launch(bool toTheKnobs = true) {
        controller = VexelSynthWindowController::create(delegate.get());
        // A failed ASSERT leaves just this function, not the calling test, which is why callers
        // wrap launch() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); })) << "the splash never completed";
        if (!toTheKnobs) return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window(), 60000)) << "the window was never shown";
        // Without a window manager an activation asked for while the splash goes away can be lost: ask again
        // every half second until the server gives the window the focus.
        auto asked = Clock::now() - std::chrono::seconds(1);
        const bool active = waitFor([&] {
            if (QApplication::activeWindow() == window()) return true;
            // The time stamp starts one second in the past, so the first pass asks at once (1000
            // ms is more than 500 ms) and later passes ask at most twice a second rather than on
            // each turn of the loop.
            if (Clock::now() - asked > std::chrono::milliseconds(500)) {
                window()->raise();
                window()->activateWindow();
                asked = Clock::now();
            }
            return false;
        });
        QWidget* other = QApplication::activeWindow();
        ASSERT_TRUE(active) << "the window never became active; active instead: "
                            << (other ? other->metaObject()->className() : "nothing") << " "
                            << (other ? other->objectName().toStdString() : std::string());
        // The knobs' panel, as Tab shows it (Tab goes from the browser to the last edit panel, then between the two).
        VexelPanelsManager* panels = controller->panelsManager();
        // From the browser, one press may reach the other edit panel and a second one the knobs,
        // so three presses leave one to spare. The bound keeps a panel that does not switch from
        // looping forever.
        for (int presses = 0; presses < 3 && panels->currentPanel() != VexelPanelKnobs; ++presses) {
            // Waiting for the panel to differ from this one keeps the next press from being sent
            // while the current switch is still under way, which could carry the window past the
            // knobs.
            const VexelPanel before = panels->currentPanel();
            // Where a typed key goes: the focused widget (the browse page's, at first).
            QWidget* focused = QApplication::focusWidget();
            // With no focused widget, or one in another window, the key goes to the synth window
            // itself.
            QTest::keyClick(focused && focused->window() == window() ? focused : window(), Qt::Key_Tab);
            ASSERT_TRUE(waitFor([&] { return panels->currentPanel() != before; }));
        }
        ASSERT_EQ(panels->currentPanel(), VexelPanelKnobs);
    }
    // The events run after the controller's release let work queued during closing finish before
    // the next launch. Widget pointers taken from the window, such as overlays and knobs, must not
    // be used after this.
    void close() {
        if (!controller) return;
        controller->closeWithoutAsking();
        controller.reset();
        QCoreApplication::processEvents();
    }

    QWidget* window() const { return controller->window(); }
    HZXRemoteControl& remote() const { return *controller->remoteControl()->remoteControl(); }
    // The cast result is dereferenced directly, so the remote control's user interface has to be a
    // HZXRemoteControlUI; a different one would crash here.
    HZXRemoteControlUI& glue() const { return *dynamic_cast<HZXRemoteControlUI*>(remote().userInterface()); }
    QRVNRCPopupPanel* popup() const { return glue().viewGateway()->popup()->popup(); }
    QRVNToggleButton* rcButton() const { return controller->contentView()->containerView()->rcButton(); }

    void pressCtrlM() { QTest::keyClick(window(), Qt::Key_M, Qt::ControlModifier); }
    // The overlays shown over the window's controls.
    std::vector<QRVNRCMidiOverlayViewRectangle*> shownOverlays() const {
        std::vector<QRVNRCMidiOverlayViewRectangle*> shown;
        // The overlays have no meta-object of their own: findChildren would match every widget.
        for (QWidget* child : window()->findChildren<QWidget*>())
            if (auto* overlay = dynamic_cast<QRVNRCMidiOverlayViewRectangle*>(child); overlay && overlay->isVisible())
                shown.push_back(overlay);
        return shown;
    }
    // A shown knob circle whose host holds a knob, with the knob.
    std::pair<QRVNRCMidiOverlayViewCircle*, QRVNKnob*> shownKnobOverlay() const {
        // Takes the first overlay that is a circle, has a parent and covers an ordinary knob.
        // Circles over other controls are passed over, since the tests read the knob's value. Two
        // null pointers mean that none was found.
        for (auto* overlay : shownOverlays()) {
            auto* circle = dynamic_cast<QRVNRCMidiOverlayViewCircle*>(overlay);
            QWidget* host = overlay->parentWidget();
            if (!circle || !host) continue;
            // The frequency knob is played through its coarse, fine and extra fine parts, not as one range.
            const bool frequency = dynamic_cast<VexelFreqKnob*>(host) != nullptr ||
                                   std::ranges::any_of(host->findChildren<QWidget*>(), [](QWidget* w) { return dynamic_cast<VexelFreqKnob*>(w) != nullptr; });
            if (frequency) continue;
            if (QRVNKnob* knob = knobIn(host)) return {circle, knob};
        }
        return {nullptr, nullptr};
    }
    std::optional<std::uint16_t> selectedAddress() const {
        // The address is found by comparing the selection with 0 to 1023 in turn. A selected
        // address of 1024 or more would come back empty, just as no selection does.
        const QRVNRCOptionalAddress selected = glue().rcState()->selection()->querySelectedAddress();
        if (selected.isNone()) return std::nullopt;
        for (std::uint16_t address = 0; address < 1024; ++address)
            if (selected.isSomeAndEqualToAddress(address)) return address;
        return std::nullopt;
    }
    void allowController() {
        // Allowing the source changes the editor's state; the connection follows once the engine
        // has handled it. Bytes sent before then could be lost, so the helper returns after the
        // fake reports the connection.
        glue().midiState()->allowEndpoint(kController);
        ASSERT_TRUE(waitFor([&] { return midi->isConnected(kController); })) << "the engine connects the allowed source";
    }
    QMessageBox* openMessageBox(const QString& name) const {
        // A message box is normally a window of its own even with a parent, so the top-level
        // widgets are searched first and the window's children after them. Hidden boxes are
        // ignored, which lets callers wait for null as the sign that a box has been dismissed.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->objectName() == name && box->isVisible()) return box;
        for (auto* box : window()->findChildren<QMessageBox*>(name))
            if (box->isVisible()) return box;
        return nullptr;
    }

    // Shared with the factory and thus with the clients it makes. It outlives the window, so a
    // relaunched one sees the same source.
    std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
    std::unique_ptr<FakeDelegate> delegate;
    std::shared_ptr<VexelSynthWindowController> controller;
};

// Follows one mapping through its whole life: clicking an overlay selects a target, the incoming
// control change is learned for it, the overlay shows the result, the knob is played, and the same
// is checked again in a second window built from the saved files.
TEST_F(RemoteControlWindow, ctrlMShowsTheOverlaysAClickedKnobIsBrowsedItsControlChangeLearnedAndPlayedAndARelaunchKeepsBoth) {
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(shownOverlays().empty());
    pressCtrlM();
    ASSERT_TRUE(waitFor([&] { return remote().isInRCMode(); })) << "Ctrl+M enters the mode";
    EXPECT_TRUE(rcButton()->selected()) << "the toolbar button follows";
    ASSERT_TRUE(waitFor([&] { return shownOverlays().size() >= 10; })) << "overlays over the rack's controls";
    ASSERT_TRUE(popup());
    EXPECT_TRUE(popup()->isVisible());

    auto [overlay, knob] = shownKnobOverlay();
    ASSERT_TRUE(overlay && knob) << "a knob's overlay is shown";
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, overlay->rect().center());
    ASSERT_TRUE(waitFor([&] { return glue().rcState()->selection()->queryBrowsingCollectionId() != nullptr; }));
    QRVNRCMidiBrowseView* browse = glue().midiViewGateway()->browse();
    ASSERT_TRUE(browse);
    ASSERT_TRUE(waitFor([&] { return !browse->nodeContainer()->childViews().isEmpty(); })) << "the knob's targets are listed";
    // The expected title is looked up rather than written out, because the test works with
    // whichever knob overlay comes first.
    const auto collection = glue().rcState()->selection()->queryBrowsingCollectionId();
    const auto name = glue().rcState()->addressSpace()->queryDisplayNameForCollection(collection);
    ASSERT_TRUE(name);
    ASSERT_TRUE(waitFor([&] { return glue().viewGateway()->popup()->popupView()->titleBar()->title() == *name; }))
        << "the popup is titled with the knob's name";
    // Kept as a plain number so that it can be used to find the same mapping after the relaunch,
    // when this window's objects are gone.
    const std::optional<std::uint16_t> address = selectedAddress();
    ASSERT_TRUE(address) << "browsing selects the knob's first target";

    allowController();
    // In the status byte 0xB4 the high half, 0xB, means control change and the low half, 4, is the
    // channel counted from 0. The mapping counts channels from 1, so 4 becomes 5. The second byte
    // is controller 21 and the third the value 0, hence the caption 5/21.
    ASSERT_TRUE(midi->sendBytes(kController, {0xB4, 21, 0}));
    ASSERT_TRUE(waitFor([&] { return glue().midiState()->queryMappingForAddress(*address) != nullptr; }))
        << "the renderer's frames run the engine, which learns and reports back";
    const auto* cc = dynamic_cast<const QRVNRCMidiInputCC*>(glue().midiState()->queryMappingForAddress(*address)->input.get());
    ASSERT_TRUE(cc);
    EXPECT_EQ(cc->channel(), 5);
    EXPECT_EQ(cc->controller(), 21);
    ASSERT_TRUE(waitFor([&] { return overlay->existingCaption() == QStringLiteral("5/21"); })) << "the overlay shows its mapping";
    // Copied because the overlay is destroyed with its window; the relaunched window's overlay is
    // recognised by this text.
    const std::optional<QString> caption = overlay->existingCaption();

    VexelScreenshots::checkSheet(
        "remote_control_mode",
        VexelScreenshots::renderSheet(std::vector<VexelScreenshots::ImageRow>{
            {"mapping mode", [&] {
                 QImage shot = window()->grab().toImage();
                 QPainter painter(&shot);
                 // Paints over x 805 to 1156 and y 26 to 289, since 1170 - 13 - 352 = 805, so that
                 // whatever the window shows there cannot make the screenshot differ from its
                 // reference.
                 painter.fillRect(QRect(1170 - 13 - 352, 26, 352, 264), Qt::gray);
                 return shot;
             }()},
            {"popup", popup()->grab().toImage()},
            {"mapped overlay", overlay->parentWidget()->grab().toImage()}}),
        "tests/app/shell/reference");

    pressCtrlM();
    ASSERT_TRUE(waitFor([&] { return !remote().isInRCMode(); })) << "Ctrl+M leaves the mode";
    EXPECT_FALSE(rcButton()->selected());
    EXPECT_TRUE(shownOverlays().empty());
    // The control change spans the knob's range, whatever its range is.
    const auto normalised = [](const QRVNKnob* k) { return (k->value() - k->minValue()) / (k->maxValue() - k->minValue()); };
    const double before = normalised(knob);
    // Picks the end farther from the knob's present position: at 0.8 it sends 0, at 0.3 it sends
    // 127, which stands for 1.0. The knob must then travel at least half its range, so the wait
    // below cannot succeed on a knob that did not move.
    const std::uint8_t value = before > 0.5 ? 0 : 127;
    ASSERT_TRUE(midi->sendBytes(kController, {0xB4, 21, value}));
    ASSERT_TRUE(waitFor([&] { return std::abs(normalised(knob) - value / 127.0) < 0.01; })) << "the control change moves the knob";

    // Closed and opened again: the engine wrote the mapping at its cleanup, the window the allowed source.
    close();
    // Forgets the connections of the first window. Otherwise the check after the relaunch could
    // pass on an old entry without the new window having connected the source.
    midi->connected.clear();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitFor([&] { return glue().midiState()->queryMappingForAddress(*address) != nullptr; }))
        << "the mapping comes back";
    ASSERT_TRUE(waitFor([&] { return midi->isConnected(kController); })) << "the source is allowed again";
    const auto* kept = dynamic_cast<const QRVNRCMidiInputCC*>(glue().midiState()->queryMappingForAddress(*address)->input.get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->channel(), 5);
    EXPECT_EQ(kept->controller(), 21);
    // The same control on the new window: the overlay captioned with the mapping.
    pressCtrlM();
    QRVNKnob* again = nullptr;
    // The search is repeated because the overlays and their captions can appear some time after
    // the key press. The condition stores the knob it finds for the steps that follow.
    ASSERT_TRUE(waitFor([&] {
        for (auto* shown : shownOverlays())
            if (shown->existingCaption() == caption && shown->parentWidget())
                again = knobIn(shown->parentWidget());
        return again != nullptr;
    })) << "the mapped knob's overlay shows its mapping";
    pressCtrlM();
    ASSERT_TRUE(waitFor([&] { return !remote().isInRCMode(); }));
    // Going to 0, then 127, then 0 makes the knob cross its full range twice wherever the
    // relaunched window had put it, so a position that happens to match the first value proves
    // nothing by itself.
    for (const std::uint8_t value : {std::uint8_t(0), std::uint8_t(127), std::uint8_t(0)}) {
        ASSERT_TRUE(midi->sendBytes(kController, {0xB4, 21, value}));
        EXPECT_TRUE(waitFor([&] { return std::abs(normalised(again) - value / 127.0) < 0.01; })) << "the kept mapping plays the knob to " << int(value);
    }
}

// Checks that the button and the mode stay in step from whichever side the change comes: the
// button, the popup's own closing, or an action of the window.
TEST_F(RemoteControlWindow, theToolbarButtonTogglesTheModeAndFollowsAClosedPopup) {
    ASSERT_NO_FATAL_FAILURE(launch());
    QTest::mouseClick(rcButton(), Qt::LeftButton, Qt::NoModifier, rcButton()->rect().center());
    ASSERT_TRUE(waitFor([&] { return remote().isInRCMode(); }));
    EXPECT_TRUE(rcButton()->selected());
    ASSERT_TRUE(popup() && popup()->isVisible());
    popup()->close();
    ASSERT_TRUE(waitFor([&] { return !remote().isInRCMode(); })) << "closing the popup leaves the mode";
    EXPECT_FALSE(rcButton()->selected()) << "the button follows";
    EXPECT_TRUE(shownOverlays().empty());
    // Miniaturising refreshes the button and keeps the mode; a patch load leaves it; the button follows.
    struct Case {
        const char* name;
        std::function<void()> act;
        bool modeAfter;
    };
    // The table says whether the mode survives the action. The result is compared straight after
    // act() without a wait, so the mode and the button have to be updated before the call returns.
    for (const Case& c : {Case{"miniaturise", [&] { controller->windowWillMiniaturize(); }, true},
                          Case{"patch load", [&] { controller->patchNew(nullptr); }, false}}) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(rcButton(), Qt::LeftButton, Qt::NoModifier, rcButton()->rect().center());
        ASSERT_TRUE(waitFor([&] { return remote().isInRCMode(); }));
        c.act();
        EXPECT_EQ(remote().isInRCMode(), c.modeAfter);
        EXPECT_EQ(rcButton()->selected(), c.modeAfter);
        // The button toggles, so it is clicked just when the mode is still on, as after
        // miniaturising. After the patch load a click would switch the mode back on, and the wait
        // below would time out.
        if (remote().isInRCMode()) QTest::mouseClick(rcButton(), Qt::LeftButton, Qt::NoModifier, rcButton()->rect().center());
        ASSERT_TRUE(waitFor([&] { return !remote().isInRCMode(); }));
    }
}

TEST_F(RemoteControlWindow, removingAllMappingsAsksFirstAndOnlyRemoveRemoves) {
    ASSERT_NO_FATAL_FAILURE(launch());
    allowController();
    glue().midiState()->allowEndpoint(kController);
    // A mapping made as the editor makes one.
    QRVNRCMidiMapping mapping;
    mapping.address = 60;
    mapping.input = std::make_shared<QRVNRCMidiInputCC>(1, 7);
    glue().mappings()->createMapping(mapping);
    // The mapping is requested through the editor and shows up here once it has been reported
    // back. Without this wait, the later check that Cancel keeps it could fail for a mapping that
    // had not arrived yet.
    ASSERT_TRUE(waitFor([&] { return glue().midiState()->queryMappingForAddress(60) != nullptr; }));

    QAction* item = nullptr;
    for (QAction* a : controller->menu()->patchMenu()->actions())
        if (a->text() == QLatin1String("Remove All Mappings")) item = a;
    ASSERT_TRUE(item && item->isEnabled());
    // Cancel has to come first: the mapping it leaves in place is what the Remove round then takes
    // away.
    for (const char* answer : {"Cancel", "Remove"}) {
        SCOPED_TRACE(answer);
        // trigger() must return while the question is still open, because the same thread goes on
        // to find the box and click its button. A blocking dialog would stop the test here.
        item->trigger();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = openMessageBox("removeAllMappings")) != nullptr; }));
        EXPECT_EQ(box->text(), QString::fromLatin1(VexelRemoteControl::kRemoveAllMessage));
        EXPECT_TRUE(box->informativeText().isEmpty());
        QStringList titles;
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            titles << button->text();
            if (button->text() == QLatin1String(answer)) chosen = button;
        }
        // The order of buttons in a message box depends on the platform's style, so the titles are
        // sorted before they are compared.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{"Cancel", "Remove"}));
        ASSERT_TRUE(chosen);
        QTest::mouseClick(chosen, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return openMessageBox("removeAllMappings") == nullptr; }));
        // The two answers need different waits. For Remove the mapping must disappear within 60
        // seconds; for Cancel the test watches for 3 seconds and expects the wait to fail, which
        // shows that the mapping stayed.
        const bool removed = std::string(answer) == "Remove";
        // The engine reports the removal back through the frames.
        EXPECT_EQ(waitFor([&] { return glue().midiState()->queryMappingForAddress(60) == nullptr; }, std::chrono::seconds(removed ? 60 : 3)),
                  removed);
    }
}

TEST_F(RemoteControlWindow, settingsFilesThatDoNotReadAreKeptAsideAndNamedInOneMessageAtStartUp) {
    const auto folder = HZXGlobalSettings::remoteControlDirectory();
    ASSERT_TRUE(folder);
    std::filesystem::create_directories(*folder / "midi");
    // Neither text is a valid property list: the first is plain words, the second breaks off
    // inside a key. The files are written before the launch because they are read at start-up, and
    // each temporary stream closes at the end of its statement, so its content is on disk by then.
    std::ofstream(*folder / "midi" / "enabledMidiEndpoints.plist") << "not a property list";
    std::ofstream(*folder / "midi" / "globalMidiMappings.plist") << "<plist><dict><key>";
    // Stops after the splash. Going on to the knobs would mean waiting for the synth window to be
    // the active one, which the message box over it can prevent.
    ASSERT_NO_FATAL_FAILURE(launch(false));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = openMessageBox("filesKeptAside")) != nullptr; }));
    EXPECT_EQ(box->parentWidget(), window()) << "over the synth window";
    for (const char* kept : {"enabledMidiEndpoints.unreadable.plist", "globalMidiMappings.unreadable.plist"})
        EXPECT_TRUE(box->informativeText().contains(kept)) << box->informativeText().toStdString();
    // openMessageBox() returns the first match and would not reveal a second box, so the visible
    // ones are counted here.
    int boxes = 0;
    for (auto* any : window()->findChildren<QMessageBox*>("filesKeptAside")) boxes += any->isVisible() ? 1 : 0;
    EXPECT_EQ(boxes, 1) << "one message for both";
    // Return presses the box's default button. Dismissing the message must leave the set-aside
    // file where it is, as checked below.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return openMessageBox("filesKeptAside") == nullptr; }));
    EXPECT_TRUE(std::filesystem::exists(*folder / "midi" / "enabledMidiEndpoints.unreadable.plist"));
    close();
    EXPECT_TRUE(std::filesystem::exists(*folder / "midi" / "enabledMidiEndpoints.plist")) << "saved anew at close";
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(openMessageBox("filesKeptAside"), nullptr) << "a start with readable files says nothing";
}

// A choice that is not empty wins and gives no answer. Otherwise a session named wayland or a
// display name that is not empty gives xcb. Null and empty count alike: an empty choice with a
// Wayland session still gives xcb, and an empty display in an x11 session gives nothing.
TEST(DisplayPlatform, xcbOnlyInAWaylandSessionWithoutAChoice) {
    struct Case {
        const char* chosen;
        const char* session;
        const char* display;
        std::optional<std::string> expected;
    };
    for (const Case& c : {Case{nullptr, "wayland", nullptr, "xcb"}, Case{nullptr, nullptr, "wayland-0", "xcb"},
                          Case{"", "wayland", "wayland-0", "xcb"}, Case{"wayland", "wayland", "wayland-0", std::nullopt},
                          Case{"offscreen", "wayland", nullptr, std::nullopt}, Case{nullptr, "x11", nullptr, std::nullopt},
                          Case{nullptr, nullptr, nullptr, std::nullopt}, Case{nullptr, "x11", "", std::nullopt}}) {
        // Null entries are printed as a dash, because streaming a null character pointer is
        // undefined.
        EXPECT_EQ(VexelDisplayPlatform::platformFor(c.chosen, c.session, c.display), c.expected)
            << (c.chosen ? c.chosen : "-") << " " << (c.session ? c.session : "-") << " " << (c.display ? c.display : "-");
    }
}

}  // namespace

// The home folder is set up before Qt or the engine can look for settings, and the web view is
// prepared before QApplication exists. The names must be set before the first default QSettings,
// whose storage they determine. The fixed font is set before a window is built so that text in the
// screenshots matches the references. The folder is declared first and so is destroyed after the
// application.
int main(int argc, char** argv) {
    const auto home = makeShellTestHome("vexel-rc");
    QRVNWebView::prepareApplication();
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Vexel");
    QApplication app(argc, argv);
    // The tests close the synth window and open it again within one process, so closing the last
    // window must not make Qt ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(VexelScreenshots::sheetFont());
    QRVNDispatch::markMainQueue();
    HZXGlobalSettings::setAppName("Vexel");
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    VexelTheme::setup();
    HZXControlViews::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
