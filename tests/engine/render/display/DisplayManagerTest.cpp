// The display manager over a list of fake displays (the test X server has one screen): both menus,
// entering, moving and leaving an output with its checked item, click or Escape leaving only on
// the rack window's screen, hot-plug, the stored scaling preference, quitting questions, and the
// sleep inhibit held exactly while an output exists, against a recording org.freedesktop.ScreenSaver
// on a private session bus (the test runs itself under dbus-run-session).
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/display/HZXDisplayManager.h"
#include "engine/render/display/HZXFullscreenOutput.h"
#include "engine/render/display/HZXFullscreenOutputView.h"
#include "engine/render/display/HZXSleepPreventer.h"
#include "engine/render/renderer/HZXRendererLog.h"
#include "tests/engine/render/display/DisplayTestSupport.h"

namespace {

using vexel_test::waitFor;

// Records Inhibit and UnInhibit; answers cookies 100, 101, ...
class ScreenSaverStandIn : public QDBusVirtualObject {
 public:
  // For Inhibit the cookie is the one answered, for UnInhibit the one received, so a test can
  // check that the two match.
  std::vector<std::pair<QString, uint32_t>> calls;  // method, cookie
  QStringList reasons;
  // Not reset between tests, so a cookie released late by one test cannot be mistaken for one of
  // the next.
  uint32_t next = 100;
  int balance = 0;  // inhibits less uninhibits since the start, across tests

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.ScreenSaver\">"
        "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/></method>"
        "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method></interface>");
  }
  // Goes by the method name alone. Returning false leaves any other call unhandled, so that Qt
  // answers it with an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Inhibit")) {
      // The first argument is the application's name and the second the reason. value() gives an
      // empty string if it is missing.
      reasons << message.arguments().value(1).toString();
      calls.emplace_back(QStringLiteral("Inhibit"), next);
      ++balance;
      // Sends the cookie just recorded and only then moves on to the next. The unsigned 32-bit
      // type matters, because it becomes the D-Bus type u that the interface declares.
      connection.send(message.createReply(QVariant::fromValue(next++)));
      return true;
    }
    if (message.member() == QLatin1String("UnInhibit")) {
      calls.emplace_back(QStringLiteral("UnInhibit"), message.arguments().value(0).toUInt());
      --balance;
      connection.send(message.createReply());
      return true;
    }
    return false;
  }
  int held() const { return balance; }
};

// The shell's side: records what it is asked, and can play the renderer letting an output go.
class ShellStandIn : public HZXDisplayManagerDelegate {
 public:
  std::vector<std::string> log;
  // Owns the outputs as a renderer would, so an output lives on after the manager has asked for
  // its removal.
  std::vector<std::shared_ptr<HZXFullscreenOutput>> connected;
  void addFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) override {
    log.push_back("add " + std::to_string(output->displayID()));
    connected.push_back(output);
  }
  // Only logs. The output stays connected until rendererDropsRemoved runs, which lets a test look
  // at the time between the request and the release.
  void removeFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) override {
    log.push_back("remove " + std::to_string(output->displayID()));
  }
  // The renderer drops every output the shell was asked to remove.
  void rendererDropsRemoved() {
    for (auto& output : connected) {
      // An output that is no longer active is told that its renderer is gone before the reference
      // to it is dropped below.
      if (!output->isActiveOrActivating()) output->disconnectRenderer(nullptr);
    }
    std::erase_if(connected, [](const auto& o) { return !o->isActiveOrActivating(); });
  }
};

class DisplayManagerTest : public ::testing::Test {
 protected:
  static ScreenSaverStandIn* standIn;
  static void SetUpTestSuite() {
    standIn = new ScreenSaverStandIn;
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin"));
    ASSERT_TRUE(service.isConnected()) << "no session bus";
    ASSERT_TRUE(service.registerService(HZXSleepPreventer::kService));
    ASSERT_TRUE(service.registerVirtualObject(HZXSleepPreventer::kPath, standIn));
  }

  void SetUp() override {
    // Only the calls are cleared. The balance carries on, as it must still match releases that
    // arrive late.
    standIn->calls.clear();
  }
  void TearDown() override {
    // Every inhibit of the test is released (some answers arrive after the test's last step).
    EXPECT_TRUE(waitFor([] { return standIn->held() == 0; })) << "an inhibit was left held";
  }
  // Clears the stored scaling choice, puts the second display to the right of the first, and
  // places the rack window on display 1. The tests on clicks and on quitting depend on that
  // placing.
  void plugDisplays() {
    QSettings().clear();
    screens->plug(1, QStringLiteral("Studio Display"));
    screens->plug(2, QStringLiteral("Projector"), {320, 0, 320, 240});
    screens->windows[&synthWindow] = 1;
  }
  std::unique_ptr<HZXDisplayManager> makeManager() {
    // Displays are plugged only once per test, so a second manager in the same test finds the
    // settings the first one stored.
    if (screens->list.empty()) plugDisplays();
    auto m = std::make_unique<HZXDisplayManager>(&shell, &synthWindow, screens);
    // The menus belong to the fixture, which replaces them whenever another manager is made.
    displays.reset(m->createFullscreenMenuItem());
    options.reset(m->createFullscreenScalingMenuItem());
    return m;
  }
  QStringList titles(QMenu* menu) const {
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
  }
  std::vector<bool> checks(QMenu* menu) const {
    std::vector<bool> out;
    for (QAction* a : menu->actions()) out.push_back(a->isChecked());
    return out;
  }
  // Lets the renderer drop removed outputs and the GUI thread finish their deactivation.
  void settle(HZXDisplayManager& manager, std::size_t expectedOutputs) {
    // The renderer must let go first: outputs() shrinks only after that, and only while the wait
    // lets the GUI thread work.
    shell.rendererDropsRemoved();
    ASSERT_TRUE(waitFor([&] { return manager.outputs().size() == expectedOutputs; }));
  }

  QWindow synthWindow;
  ShellStandIn shell;
  std::shared_ptr<vexel_test::FakeScreens> screens = std::make_shared<vexel_test::FakeScreens>();
  std::unique_ptr<QMenu> displays, options;
};
// A static member needs this definition outside the class. It stays null until SetUpTestSuite has
// run.
ScreenSaverStandIn* DisplayManagerTest::standIn = nullptr;

TEST_F(DisplayManagerTest, bothMenusListTheDisplaysAndTheScalingChoice) {
  auto manager = makeManager();
  EXPECT_EQ(displays->title(), QStringLiteral("Fullscreen"));
  EXPECT_EQ(titles(displays.get()), (QStringList{"Studio Display", "Projector"}));
  // Only the main display carries the shortcut, since one key cannot stand for two menu items.
  EXPECT_EQ(displays->actions()[0]->shortcut(), HZXDisplayManager::fullscreenShortcut()) << "the main display";
  EXPECT_FALSE(displays->actions()[0]->shortcut().isEmpty()) << "a key on every desktop";
  EXPECT_TRUE(displays->actions()[1]->shortcut().isEmpty());
  EXPECT_EQ(options->title(), QStringLiteral("Fullscreen Options"));
  EXPECT_EQ(titles(options.get()), (QStringList{"Fit Proportionally", "Stretch to Screen"}));
  // The number each item carries is the scaling mode that is stored and handed to the output view.
  EXPECT_EQ(options->actions()[0]->data().toInt(), 0);
  EXPECT_EQ(options->actions()[1]->data().toInt(), 1);
  EXPECT_EQ(checks(options.get()), (std::vector<bool>{true, false}));
}

TEST_F(DisplayManagerTest, choosingDisplaysEntersMovesAndLeavesWithTheCheckedItem) {
  auto manager = makeManager();
  // Item 1 is the display with id 2: the items are counted from 0 while the displays were plugged
  // as 1 and 2.
  displays->actions()[1]->trigger();
  ASSERT_EQ(manager->outputs().size(), 1u);
  EXPECT_EQ(manager->outputs()[0]->displayID(), 2u);
  EXPECT_EQ(checks(displays.get()), (std::vector<bool>{false, true}));
  EXPECT_EQ(manager->outputs()[0]->outputView()->geometry(), QRect(320, 0, 320, 240)) << "covers its display";

  displays->actions()[0]->trigger();  // another display: the single output moves there
  EXPECT_EQ(checks(displays.get()), (std::vector<bool>{true, false}));
  // The old output is given up before the new one is added, so the shell is never asked to keep
  // both for one move.
  EXPECT_EQ(shell.log, (std::vector<std::string>{"add 2", "remove 2", "add 1"}));
  // activeOutput is asked and not outputs()[0], as the list may still hold the output being
  // removed until the renderer lets go of it.
  ASSERT_TRUE(manager->activeOutput());
  EXPECT_EQ(manager->activeOutput()->displayID(), 1u);

  displays->actions()[0]->trigger();  // the checked one again: leaves fullscreen
  EXPECT_EQ(checks(displays.get()), (std::vector<bool>{false, false}));
  EXPECT_FALSE(manager->activeOutput());
  EXPECT_EQ(shell.log.back(), "remove 1");
  settle(*manager, 0);

  manager->enterFullscreenWithDisplay(0);
  manager->enterFullscreenWithDisplay(9);  // no such display
  EXPECT_TRUE(manager->outputs().empty());
  // Still the four entries from before, add 2, remove 2, add 1 and remove 1, so neither unknown
  // display reached the shell.
  EXPECT_EQ(shell.log.size(), 4u);
}

TEST_F(DisplayManagerTest, clickOrEscapeLeavesOnlyOnTheRackWindowsScreen) {
  auto manager = makeManager();
  // sendEvent delivers at once and does not take ownership, so events on the stack can be sent
  // again in each round and the effect checked on the next line.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  for (QEvent* event : std::initializer_list<QEvent*>{&escape, &space, &click}) {
    manager->enterFullscreenWithDisplay(2);
    auto output = manager->outputs().back();
    QCoreApplication::sendEvent(output->outputView(), event);
    EXPECT_TRUE(output->isActiveOrActivating()) << "another display: nothing happens";
    EXPECT_TRUE(output->shouldConfirmQuit()) << "quitting would take the output off another display";
    // The event must not have closed the output, so the test closes it itself to start the next
    // round with none.
    manager->exitFullscreenWithOutput(output);
    settle(*manager, 0);
  }
  for (QEvent* event : std::initializer_list<QEvent*>{&escape, &click}) {
    manager->enterFullscreenWithDisplay(1);
    auto output = manager->outputs().back();
    EXPECT_FALSE(output->shouldConfirmQuit());
    // Space goes first, to show that the output survives it before the event that closes it
    // arrives.
    QCoreApplication::sendEvent(output->outputView(), &space);
    EXPECT_TRUE(output->isActiveOrActivating()) << "other keys do nothing";
    QCoreApplication::sendEvent(output->outputView(), event);
    EXPECT_FALSE(output->isActiveOrActivating()) << "the rack window's screen: back to the rack";
    EXPECT_FALSE(manager->menuItemForDisplayId(1)->isChecked());
    settle(*manager, 0);
  }
}

TEST_F(DisplayManagerTest, hotPlugAddsItemsAndUnplugExitsTheOutputOnIt) {
  auto manager = makeManager();
  screens->plug(3, QStringLiteral("Unknown Display"));
  EXPECT_EQ(titles(displays.get()), (QStringList{"Studio Display", "Projector", "Unknown Display"})) << "appended";
  manager->enterFullscreenWithDisplay(3);
  // The request travels over the bus, so the test has to wait for it before unplugging.
  ASSERT_TRUE(waitFor([&] { return standIn->held() == 1; }));
  screens->unplug(3);
  EXPECT_EQ(titles(displays.get()), (QStringList{"Studio Display", "Projector"}));
  EXPECT_EQ(shell.log.back(), "remove 3");
  // Unplugging has already asked the shell to remove the output, yet the output still exists and
  // the inhibit goes with its existence.
  EXPECT_EQ(standIn->held(), 1) << "held until the renderer has dropped the output";
  settle(*manager, 0);
  ASSERT_TRUE(waitFor([&] { return standIn->held() == 0; }));
}

TEST_F(DisplayManagerTest, theInhibitIsHeldExactlyWhileAnOutputExists) {
  auto manager = makeManager();
  manager->enterFullscreenWithDisplay(1);
  // Entering by display id adds a second output beside the first, unlike a choice in the menu,
  // which moves the single one.
  manager->enterFullscreenWithDisplay(2);
  ASSERT_TRUE(waitFor([&] { return manager->sleepPreventer() && manager->sleepPreventer()->isWorking(); }));
  ASSERT_EQ(standIn->calls.size(), 1u) << "one inhibit for any number of outputs";
  EXPECT_EQ(standIn->reasons.value(0), QString::fromStdString(HZXGlobalSettings::appName()) + " Displaying Fullscreen");
  manager->exitFullscreenWithDisplay(1);
  settle(*manager, 1);
  // Display 2 still has its output, so leaving one of two must not release the inhibit.
  EXPECT_EQ(standIn->held(), 1);
  manager->exitAllFullscreen();
  settle(*manager, 0);
  EXPECT_FALSE(manager->sleepPreventer());
  ASSERT_TRUE(waitFor([&] { return standIn->calls.size() == 2; }));
  // The release must carry the cookie that Inhibit was answered with, since the service knows the
  // inhibit by that number alone.
  EXPECT_EQ(standIn->calls[1], std::make_pair(QStringLiteral("UnInhibit"), standIn->calls[0].second));

  // Entered and left before the service answered: the late cookie is released as it arrives.
  manager->enterFullscreenWithDisplay(2);
  manager->exitAllFullscreen();
  settle(*manager, 0);
  // Two more calls, an Inhibit and its release, come on top of the earlier pair.
  ASSERT_TRUE(waitFor([&] { return standIn->calls.size() == 4; }));
  EXPECT_EQ(standIn->held(), 0);
}

TEST_F(DisplayManagerTest, withoutTheServiceTheInhibitIsALoggedNoOpAndFullscreenWorks) {
  QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin"));
  ASSERT_TRUE(service.unregisterService(HZXSleepPreventer::kService));
  std::vector<std::string> lines;
  // The sink refers to the local vector, so it has to be taken out again before this test returns.
  HZXRendererLog::setSink([&](const std::string& line) { lines.push_back(line); });
  auto manager = makeManager();
  manager->enterFullscreenWithDisplay(2);
  EXPECT_EQ(manager->outputs().size(), 1u);
  ASSERT_TRUE(waitFor([&] { return !lines.empty(); }));
  EXPECT_NE(lines[0].find("The displays may sleep during fullscreen output"), std::string::npos) << lines[0];
  EXPECT_FALSE(manager->sleepPreventer()->isWorking());
  manager->exitAllFullscreen();
  settle(*manager, 0);
  HZXRendererLog::setSink({});
  // Later tests need the service back under its name.
  ASSERT_TRUE(service.registerService(HZXSleepPreventer::kService));
}

TEST_F(DisplayManagerTest, theScalingPreferenceIsStoredAndApplied) {
  auto manager = makeManager();
  manager->enterFullscreenWithDisplay(2);
  EXPECT_EQ(manager->outputs()[0]->outputView()->contentScaleMode(), 0) << "fit unless chosen";
  // The choice must reach the output that is already open as well as the settings.
  options->actions()[1]->trigger();
  EXPECT_EQ(QSettings().value(HZXDisplayManager::kScaleModeKey).toInt(), 1);
  EXPECT_EQ(manager->outputs()[0]->outputView()->contentScaleMode(), 1);
  EXPECT_EQ(checks(options.get()), (std::vector<bool>{false, true}));
  manager->exitAllFullscreen();
  settle(*manager, 0);

  // The displays are already plugged, so the settings are not cleared and the new manager has to
  // read the stored mode.
  auto again = makeManager();
  EXPECT_EQ(checks(options.get()), (std::vector<bool>{false, true})) << "stretch is on at start";
  again->enterFullscreenWithDisplay(1);
  EXPECT_EQ(again->outputs()[0]->outputView()->contentScaleMode(), 1) << "new outputs stretch";
  again->exitAllFullscreen();
  settle(*again, 0);
}

TEST_F(DisplayManagerTest, aStoredScalingModeOtherThanZeroOrOneReadsAsFit) {
  const struct {
    QVariant stored;
    uint8_t read;
  } cases[] = {{QVariant(), 0}, {0, 0}, {1, 1}, {2, 0}, {255, 0}, {-1, 0}, {257, 0}, {QStringLiteral("stretch"), 0}, {1.5, 0}};
  for (const auto& c : cases) {
    QSettings settings;
    if (c.stored.isValid()) {
      settings.setValue(HZXDisplayManager::kScaleModeKey, c.stored);
    } else {
      settings.remove(HZXDisplayManager::kScaleModeKey);
    }
    settings.sync();
    EXPECT_EQ(HZXDisplayManager::readScaleModePreference(), c.read) << c.stored.toString().toStdString();
  }
}

// Two projectors of one model, a laptop beside a monitor, two X screens: as the "Fullscreen" menu
// names them (the test X server has one screen, so the screens are described, not made).
TEST(DisplayNames, displaysAreNamedAsPeopleKnowThemAndTwoThatReadAlikeAreToldApart) {
  using Screens = std::vector<HZXScreenDescription>;
  // The model alone is enough when it already starts with the maker's name, as with Dell;
  // otherwise the maker goes in front. The size is added only to names that collide, then the
  // output's name if the sizes are equal too, and a running number as the last resort.
  const struct {
    const char* what;
    Screens screens;
    QStringList names;
  } cases[] = {
      {"none known", {{"", "", "", QSize(1920, 1080)}}, {"Unknown Display"}},
      {"model and maker",
       {{"Dell Inc.", "DELL U2720Q", "DP-1", QSize(3840, 2160)}, {"BOE", "NE135FBM-N41", "eDP-1", QSize(2256, 1504)}},
       {"DELL U2720Q", "BOE NE135FBM-N41"}},
      {"maker only, output only", {{"Acer Technologies", "", "HDMI-1", QSize()}, {"", "", "eDP-1", QSize()}},
       {"Acer Technologies", "eDP-1"}},
      {"two X screens of one name",
       {{"", "", "screen", QSize(1920, 1080)}, {"", "", "screen", QSize(1280, 1024)}},
       {"screen (1920 x 1080)", "screen (1280 x 1024)"}},
      {"two projectors of one model at one size",
       {{"Epson", "EB-L200F", "HDMI-1", QSize(1920, 1080)},
        {"Epson", "EB-L200F", "HDMI-2", QSize(1920, 1080)},
        {"", "", "eDP-1", QSize(1920, 1080)}},
       {"Epson EB-L200F (1920 x 1080, HDMI-1)", "Epson EB-L200F (1920 x 1080, HDMI-2)", "eDP-1"}},
      {"alike in everything",
       {{"", "", "screen", QSize(1920, 1080)}, {"", "", "screen", QSize(1920, 1080)}},
       {"screen (1920 x 1080) 1", "screen (1920 x 1080) 2"}},
  };
  for (const auto& c : cases) {
    // The whole list is named in one call, because whether a name needs an addition depends on the
    // other screens.
    EXPECT_EQ(HZXDisplayNamesForScreens(c.screens), c.names) << c.what;
  }
  EXPECT_EQ(HZXDisplayNameForScreen(static_cast<const QScreen*>(nullptr)), QStringLiteral("Unknown Display"));
}

}  // namespace

int main(int argc, char** argv) {
  // A private session bus for the stand-in service: run again under dbus-run-session.
  if (qEnvironmentVariableIsEmpty("VEXEL_PRIVATE_SESSION_BUS")) {
    // Set before the exec, so the second run inherits it, skips this branch and does not start
    // itself for ever.
    setenv("VEXEL_PRIVATE_SESSION_BUS", "1", 1);
    // The double dash ends the options of dbus-run-session, so arguments such as a test filter go
    // to the test program.
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    // execvp finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    // Returns only on failure, for instance when the program is not installed. The lines after it
    // are therefore the error path.
    execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    return 1;
  }
  QTemporaryDir config;
  // Must be set before settings are first used, so that they are written to the temporary
  // directory, which is removed on exit, and not to the user's own configuration.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  // A QSettings made without arguments takes its place from these two names, so they are set
  // before a test uses one.
  QCoreApplication::setOrganizationName(QStringLiteral("VexelTests"));
  QCoreApplication::setApplicationName(QStringLiteral("DisplayManagerTest"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
