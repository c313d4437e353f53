// The shell in one process on real GL: the synth window controller's construction order, the splash
// sequence, panel switching, commands with their undo steps, files offered during the launch, the quit
// confirmation, and the shutdown (also when the renderer never answers); plus the still frames, the
// menu tree with and without `hd`, the theme's colours and the side panels' geometry. HOME and the XDG
// folders point below VEXEL_TEST_TMP before the application starts.
#include "app/shell/AppDelegate.h"
#include "app/shell/VexelOutputSettings.h"
#include "app/shell/VexelPanelsManager.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "app/shell/VexelRackContainerView.h"
#include "app/shell/VexelRackEndPanel.h"
#include "app/look/VexelResources.h"
#include "app/shell/VexelSidePanelsManager.h"
#include "app/shell/VexelSplashView.h"
#include "app/shell/VexelStillCapture.h"
#include "app/shell/VexelSynthMenu.h"
#include "app/shell/VexelSynthWindow.h"
#include "app/shell/VexelSynthWindowController.h"
#include "app/look/VexelTheme.h"
#include "app/modules/base/VexelModuleContainerView.h"
#include "app/shell/VexelWindowContentView.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/properties/HZXParamNotifications.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/render/display/HZXDisplayManager.h"
#include "engine/render/display/HZXMainPreviewView.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererDestination.h"
#include "platform/kestrix/KXContext.h"
#include "engine/ui/HZXTheme.h"
#include "engine/ui/browser/HZXBrowsePanelView.h"
#include "engine/ui/browser/HZXBrowseView.h"
#include "engine/model/Patch.h"
#include "engine/model/PresetPack.h"
#include "engine/model/UrbaCoder.h"
#include "engine/ui/HZXSnapshotPadMessageView.h"
#include "engine/ui/HZXSnapshotPadView.h"
#include "engine/ui/HZXSnapshotPadXYPadView.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/extensions/QRVNPlainText.h"
#include "foundation/utils/QRVNColor.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/views/QRVNTitleBarView.h"
#include "foundation/views/QRVNTitleBarViewTextField.h"
#include "foundation/views/QRVNWebView.h"
#include "foundation/views/QRVNWindow.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"
#include "tests/app/shell/ShellTestHome.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/VexelScreenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QLineEdit>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QSettings>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <tuple>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until the condition holds or the deadline passes; answers the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // The condition is tested before the deadline, so one that already holds returns true without
    // running the loop at all. Each round handles pending events for up to 20 ms and then yields,
    // so that the render and builder threads get their turn on a busy machine.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

// Takes the application's place as the window controller's delegate. It counts what it is asked,
// and `allowTermination` decides whether a close of the window goes through.
class FakeDelegate : public QObject, public VexelWindowDelegate {
public:
    void showSynthWindow(QObject*) override {}
    void showHelp(QObject*) override { ++helps; }
    void showFeedbackDialog(QObject*) override {}
    void showInterfaceHelp(QObject*) override {}
    bool requestTermination() override {
        // Counted before answering, so a refused close shows up in the count as well.
        ++terminationRequests;
        return allowTermination;
    }
    void setIsShowingSplashScreen(bool showing) override { splash = showing; }
    bool isShowingSplashScreen() const override { return splash; }
    bool splash = true;
    bool allowTermination = true;
    int terminationRequests = 0;
    int helps = 0;
};

// An output whose one purpose is to answer yes to shouldConfirmQuit. The drawing and connection
// calls do nothing, so connecting it to a renderer costs no work.
class ConfirmingDestination : public HZXRendererDestination {
public:
    void update(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>&) override {}
    void rendererReshaped() override {}
    void connectRenderer(HZXRenderer*) override {}
    void disconnectRenderer(HZXRenderer*) override {}
    bool shouldConfirmQuit() override { return true; }
};

void clearSettings() {
    QSettings().clear();
    // Writes the cleared state through to the settings file at once instead of at some later pass
    // of the event loop.
    QSettings().sync();
}

// Fixture for tests that need the whole shell. SetUp leaves the controller empty: a test either
// calls launch(), which returns once the splash has ended, or creates the controller itself to
// look at the state before that. Resetting the controller and launching again plays a restart, as
// the settings are cleared only in SetUp.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any controller is made, because stored values such as the current panel and
        // the hidden side panels are read while the shell is built.
        clearSettings();
        delegate = std::make_unique<FakeDelegate>();
    }
    void TearDown() override {
        // The controller holds a bare pointer to the delegate, so it has to go first. The pass of
        // the event loop then handles what both left posted, before the next test starts.
        controller.reset();
        delegate.reset();
        QCoreApplication::processEvents();
    }
    void launch() {
        controller = VexelSynthWindowController::create(delegate.get());
        // A failed ASSERT leaves launch() but not the test that called it, so the lines after the
        // call still run with a controller whose window is not shown.
        ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); })) << "the splash never completed";
    }
    std::unique_ptr<FakeDelegate> delegate;
    std::shared_ptr<VexelSynthWindowController> controller;
};

TEST_F(Shell, buildsInOrderShowsTheSplashThenTheWindowAndShutsDownInOrder) {
    controller = VexelSynthWindowController::create(delegate.get());
    const std::vector<QString> built = {"window",   "content",  "menu",     "sidePanels",   "splash",
                                        "database", "library",  "rack",     "browse",       "panels",
                                        "renderer", "stillCapture", "preview", "mainOutput", "displayManager", "resumeWorkingPatch"};
    // Compared straight after create(), before the event loop has run, so the list also shows that
    // the whole shell is built within that one call. The order is part of the contract: the
    // library comes before the rack that loads from it, and the renderer before the preview and
    // outputs.
    EXPECT_EQ(controller->steps(), built);
    // Two separate states: the launch is complete once everything is built, while the window is
    // shown only after the splash has ended.
    EXPECT_TRUE(controller->synthLaunchComplete());
    EXPECT_FALSE(controller->synthWindowShown());
    ASSERT_TRUE(controller->splashScreen());
    EXPECT_TRUE(controller->splashScreen()->isVisible());
    EXPECT_FALSE(controller->window()->isVisible()) << "the window waits for the splash";
    EXPECT_FALSE(controller->menu()->showSidePanelsMenuItem()->isEnabled());
    ASSERT_TRUE(controller->rackController()->workingPatchController()) << "the working patch is resumed";
    EXPECT_TRUE(controller->renderer()->timer()->isRunning()) << "the preview runs";

    ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); }));
    EXPECT_FALSE(delegate->splash);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(controller->splashScreen()->isVisible());
    EXPECT_TRUE(controller->menu()->showSidePanelsMenuItem()->isEnabled());
    EXPECT_TRUE(controller->sidePanelsManager()->showSidePanels()) << "side panels show by default";
    {
        auto* field = controller->contentView()->titleBar()->textField();
        ASSERT_TRUE(field);
        EXPECT_GE(field->width(), field->sizeHint().width()) << "the title shows whole";
    }
    EXPECT_TRUE(controller->menu()->showSidePanelsMenuItem()->isChecked());

    // A plain close goes through the delegate's requestTermination, which allows it here, and the
    // shutdown has run completely by the time close() returns.
    controller->synthWindow()->close();
    EXPECT_EQ(delegate->terminationRequests, 1) << "closing asks the quit confirmation first";
    EXPECT_TRUE(controller->hasShutDown());
    // The last six steps are splashComplete and the five of the shutdown. Taking splashComplete
    // into the slice shows that no other step was recorded between the end of the splash and the
    // stop of the renderer.
    const std::vector<QString> shutdown(controller->steps().end() - 6, controller->steps().end());
    EXPECT_EQ(shutdown, (std::vector<QString>{"splashComplete", "rendererStopped", "saveRackState", "disconnectAllDestinations",
                                              "exitAllFullscreen", "hideSidePanels"}));
    EXPECT_FALSE(controller->renderer()->timer()->isRunning()) << "the renderer acknowledged the stop";
    EXPECT_FALSE(controller->sidePanelsManager()->sidePanelLeft()->isVisible());
    // Hiding the panels at shutdown must not be stored as the user's choice, or the next launch
    // would start without them. The menu command, in contrast, does store it.
    EXPECT_FALSE(QSettings().value("VexelHideSidePanels").toBool()) << "closing hides the cheeks without storing it";
    // The shutdown leaves the window's frame in the settings, and the size is that of the whole
    // rack.
    EXPECT_EQ(QSettings().value("main_window_frame").toRect().size(), QSize(1170, 609));
}

TEST_F(Shell, framesOfALaunchBuildNoProgramThemselves) {
    // Every kind of filter's programs are queued on the builder as the renderer starts, before the working
    // patch is made; its first frame waits for those its filters need rather than compile them, and the
    // frames after draw with what is built (fused programs come from the builder too).
    launch();
    auto context = controller->renderer()->kestrixContext();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->buildsProgramsAhead());
    uint64_t frames = 0, builtInFrames = 0, built = 0;
    const auto read = [&] {
        // The counters are read on the render queue, where frames are drawn, so the three values
        // belong together. Capturing by reference is fine because the call blocks until the block
        // has run.
        controller->rackController()->renderQueue()->dispatchSyncToQueue([&] {
            frames = context->frameNumber();
            builtInFrames = context->programsBuiltInFrames();
            built = context->programsBuilt();
        });
    };
    // Waits for more than 30 frames and an idle builder. Each poll reads the counters anew, since
    // the lambda would otherwise compare the values of the first round for ever.
    ASSERT_TRUE(waitFor([&] {
        read();
        return frames > 30 && context->programBuildsOutstanding() == 0;
    })) << frames << " frames";
    // Read once more: the last programs may have been finished between the read inside the wait
    // and the moment the builder was found idle.
    read();
    // Keeps the next check from passing for nothing. If no program had been built at all, the
    // count of those built in frames would be zero too.
    EXPECT_GT(built, 20u) << "the programs came from the builder";
    EXPECT_EQ(builtInFrames, 0u) << "no frame or first-frame preparation built a program itself";
}

TEST_F(Shell, thePreviewsFirstDrawIsMadeWhileTheSplashIsUpNotInAFrameOnceTheWindowShows) {
    // The preview connects before its window exists: its first draw (its view tree's programs built and
    // run for the first time, which on llvmpipe generates their code) is made ahead, off the frame loop.
    launch();
    const std::shared_ptr<HZXMainPreviewView>& preview = controller->contentView()->previewView();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitFor([&] { return preview->isExposed(); }));
    std::optional<QImage> shown;
    // The capture is asked for after the window is exposed, so the frame comes from the shown
    // preview. takeCapturedFrame answers an empty optional until that frame is there, hence the
    // repeated tries.
    preview->requestFrameCapture();
    ASSERT_TRUE(waitFor([&] {
        shown = preview->takeCapturedFrame();
        return shown.has_value();
    })) << "the shown window's preview presents frames";
    EXPECT_TRUE(preview->firstDrawPrepared());
    EXPECT_EQ(preview->firstDrawsInFrames(), 0) << "a frame after the window showed drew the preview's first picture";
}

TEST_F(Shell, theFullscreenMenusInThePatchMenuGoWithTheWindow) {
    launch();
    ASSERT_TRUE(controller->menu()->patchMenu());
    // QPointer turns null when its object is deleted. That is how the end of the test can see that
    // the menus went, without touching freed memory.
    QPointer<QMenu> fullscreen = controller->displayManager()->menuItem();
    QPointer<QMenu> options = controller->displayManager()->fullscreenScaleModeMenuItem();
    ASSERT_TRUE(fullscreen && options);
    const QList<QAction*> items = controller->menu()->patchMenu()->actions();
    EXPECT_TRUE(items.contains(fullscreen->menuAction()) && items.contains(options->menuAction()));
    // Closes without the delegate's question, then destroys the controller. The menus may be
    // deleted by a later pass of the event loop, so the check below waits for it.
    controller->closeWithoutAsking();
    controller.reset();
    EXPECT_TRUE(waitFor([&] { return !fullscreen && !options; })) << "left behind, owned by nobody";
}

// Runs a script in the browse panel's page and answers its result.
QVariant pageScript(HZXBrowsePanelView* panel, const QString& script) {
    // The page answers a script asynchronously. The result lives in a shared pointer, so an answer
    // that comes after the wait has given up still writes to valid memory. The outer optional
    // tells "no answer yet" from a script that answered null.
    auto answer = std::make_shared<std::optional<QVariant>>();
    panel->browseView()->webview()->page()->runJavaScript(script, [answer](const QVariant& result) { *answer = result; });
    EXPECT_TRUE(waitFor([&] { return answer->has_value(); })) << script.toStdString();
    return answer->value_or(QVariant());
}

TEST_F(Shell, theSplashEndsASecondAfterTheBrowsePageIsReady) {
    int readies = 0;
    bool shownAtReady = false;
    Clock::time_point readyAt;
    auto ready = QRVNNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(HZX_BROWSE_VIEW_READY_NOTIFICATION), nullptr, [&](const QRVNNotification&) {
            ++readies;
            // The time is taken inside the notification itself, so the delay measured below does
            // not include the time the wait needs to notice anything.
            readyAt = Clock::now();
            // The notification could arrive while create() is still running and `controller` not
            // yet assigned, so the pointer is tested first.
            shownAtReady = controller && controller->synthWindowShown();
        });
    controller = VexelSynthWindowController::create(delegate.get());
    auto* panel = dynamic_cast<HZXBrowsePanelView*>(controller->browseView());
    ASSERT_TRUE(panel) << "the BROWSE panel is the patch browser";
    EXPECT_EQ(panel->library(), controller->library().get());
    ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); }));
    // Read after the wait has noticed the window, so it can be later than the real moment but not
    // earlier. The comparison below therefore bounds the delay from below and says nothing of an
    // upper limit.
    const auto shownAt = Clock::now();
    EXPECT_EQ(readies, 1);
    EXPECT_FALSE(shownAtReady) << "the window waits for the page";
    EXPECT_GE(shownAt - readyAt, std::chrono::milliseconds(VexelSynthWindowController::kSplashCompletionDelayMs - 100))
        << "a coarse timer may fire up to 5 % early, no earlier";
    EXPECT_TRUE(panel->browseView()->hasPostedReady());
    EXPECT_TRUE(pageScript(panel, "document.getElementById('list') !== null").toBool()) << "our page, not a stand-in";
}

TEST_F(Shell, theBrowsePanelListsTheLibrarysPatchesAndADoubleClickLoadsOne) {
    launch();
    auto* panel = dynamic_cast<HZXBrowsePanelView*>(controller->browseView());
    ASSERT_TRUE(panel);
    auto patch = std::make_shared<Patch>();
    patch->setName("Browse Me");
    ASSERT_TRUE(controller->library()->addPatchRawObject(patch));
    ASSERT_TRUE(waitFor([&] {
        // querySelectorAll gives a NodeList, which has no some() of its own, so the array's method
        // is borrowed. The same is done with map and filter further down.
        return pageScript(panel, "Array.prototype.some.call(document.querySelectorAll('.patch .name'),"
                                 " function (n) { return n.textContent === 'Browse Me'; })")
            .toBool();
    })) << "the stored patch is listed";
    // The double click is played as two mousedown events on the same row. They bubble, so a
    // listener on an element around the row gets them as well.
    pageScript(panel, "(function () { var rows = document.querySelectorAll('.patch .name');"
                      " for (var r = 0; r < rows.length; ++r) if (rows[r].textContent === 'Browse Me')"
                      " for (var i = 0; i < 2; ++i) rows[r].dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0})); })()");
    // The load ends some time after the script has returned, so the rack's working patch is polled
    // until it bears the name.
    ASSERT_TRUE(waitFor([&] {
        auto working = controller->rackController()->workingPatchController();
        return working && working->modelObject()->name() == std::optional<std::string>("Browse Me");
    })) << "a double click loads the patch into the rack";
    // The loaded patch stays tied to the one stored in the library, which is what Revert to Saved
    // goes back to.
    EXPECT_TRUE(controller->rackController()->hasOriginalPatch());
    EXPECT_TRUE(waitFor([&] { return controller->contentView()->titleBar()->title().value_or(QString()).contains("Browse Me"); }));
}

// A patch named with 100,000 characters of markup: the window's title is elided to a title's width, the title
// bar's field stays within the bar, and its tool tip shows the name as written.
TEST_F(Shell, aVeryLongNameWithMarkupIsElidedInTheTitles) {
    launch();
    ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); }));
    const QString markup = QStringLiteral("<img src=x><b>BOLD</b>");
    auto patch = std::make_shared<Patch>();
    // The piece of markup has 22 characters, and 5000 copies make a name of 110,000.
    patch->setName((markup.repeated(5000)).toStdString());
    ASSERT_TRUE(controller->rackController()->loadPatch(patch));
    // At least one whole copy of the markup must survive the shortening, tags included. If the
    // title were read as rich text, the tags would be gone.
    ASSERT_TRUE(waitFor([&] { return controller->contentView()->titleBar()->title().value_or(QString()).contains(markup); }));
    ASSERT_TRUE(waitFor([&] { return controller->window()->windowTitle().contains(markup); }));
    // The width is measured in the window's own font, since the limit is one of pixels and not of
    // characters.
    const QFontMetrics metrics(controller->window()->font());
    EXPECT_LE(metrics.horizontalAdvance(controller->window()->windowTitle()), QRVNPlainText::kMaxTitleWidth);
    auto* bar = controller->contentView()->titleBar();
    auto* field = bar->textField();
    EXPECT_LE(field->width(), bar->width());
    // Parses the tool tip as rich text, the way a tool tip shows it. If the name were not escaped,
    // the tags would be taken as formatting and the plain text would hold just BOLD.
    QTextDocument tip;
    tip.setHtml(field->toolTip());
    EXPECT_TRUE(tip.toPlainText().contains(markup)) << "the tool tip shows the name as written";
    EXPECT_LE(tip.toPlainText().size(), QRVNPlainText::kMaxCharacters + 1);
}

// The shipped preset packages, as the launch installs them.
QStringList shippedPresetNames() {
    QStringList names;
    const QDir patches(VexelResources::path("FactoryPresets/patches"));
    // Patch packages are folders, hence QDir::Dirs. One that cannot be read is left out of the
    // list.
    for (const QString& package : patches.entryList({"*.vexelPatch"}, QDir::Dirs))
        if (auto patch = Patch::patchFromPackage(patches.filePath(package).toStdString())) names << QString::fromStdString(*patch->name());
    return names;
}

TEST_F(Shell, theFirstLaunchListsTheFactoryPresetsWithPreviewsAndADoubleClickPlaysOne) {
    const QStringList shipped = shippedPresetNames();
    ASSERT_GE(shipped.size(), 16) << "the pack ships in the resources";
    launch();
    auto* panel = dynamic_cast<HZXBrowsePanelView*>(controller->browseView());
    ASSERT_TRUE(panel);
    // The user picks "Presets" in the category menu.
    pageScript(panel, "(function () { var c = document.getElementById('category'); c.value = 'presets';"
                      " c.dispatchEvent(new Event('change')); })()");
    // The names come back as an array, which arrives here as a variant list and converts to a
    // string list.
    const QString listed = "Array.prototype.map.call(document.querySelectorAll('.patch .name'), function (n) { return n.textContent; })";
    ASSERT_TRUE(waitFor([&] { return pageScript(panel, listed).toStringList().size() == shipped.size(); }))
        << "every factory preset is listed: " << pageScript(panel, listed).toStringList().join(", ").toStdString();
    QStringList names = pageScript(panel, listed).toStringList();
    // Both lists are sorted, so the test fixes which presets are shown but not the order in which
    // the page shows them.
    names.sort();
    QStringList expected = shipped;
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(waitFor([&] {
        // `complete` is also true for an image that failed to load. A natural width above zero is
        // what shows that a picture is there. Three are enough, as rows out of sight need not have
        // loaded theirs.
        return pageScript(panel, "Array.prototype.filter.call(document.querySelectorAll('.patch .thumb'),"
                                 " function (i) { return i.complete && i.naturalWidth > 0; }).length >= 3")
            .toBool();
    })) << "the rows in sight show their previews";

    pageScript(panel, "(function () { var rows = document.querySelectorAll('.patch .name');"
                      " for (var r = 0; r < rows.length; ++r) if (rows[r].textContent === 'Strobe Bars')"
                      " for (var i = 0; i < 2; ++i) rows[r].dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0})); })()");
    ASSERT_TRUE(waitFor([&] {
        auto working = controller->rackController()->workingPatchController();
        return working && working->modelObject()->name() == std::optional<std::string>("Strobe Bars");
    })) << "a double click plays the preset";
    // A factory preset keeps its mark when it is loaded, which tells it from a patch of the
    // user's.
    EXPECT_TRUE(controller->rackController()->workingPatchController()->isPreset());
}

// Copies a folder with everything in it.
void copyFolder(const QString& from, const QString& to) {
    // Walks over the files and makes the folders they need, so an empty folder is not copied.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Cutting off the length of `from` leaves the path below it, slash included: with
        // /r/FactoryPresets as `from`, the file /r/FactoryPresets/patches/a becomes `to` +
        // /patches/a.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}

TEST_F(Shell, aNewerFactoryPackReplacesTheInstalledPresetsAndLeavesTheUsersPatchesAlone) {
    launch();
    auto library = controller->library();
    // Captures `library` by reference, so after the relaunch, once the variable has been given the
    // new library, the same lambda lists the new one.
    const auto presets = [&] {
        std::map<std::string, std::string> byName;  // name -> uuid
        for (const auto& summary : library->patchSummaries())
            if (summary.isPreset()) byName[summary.name.value_or("")] = summary.uuid;
        return byName;
    };
    const auto before = presets();
    // The map is keyed by name, so equal numbers also show that no two installed presets share a
    // name.
    ASSERT_EQ(int(before.size()), shippedPresetNames().size());
    auto mine = std::make_shared<Patch>();
    mine->setName("My Own");
    // Two kinds of user patch are tried: one made from nothing, and a duplicate of a preset, which
    // must not be mistaken for the preset it came from.
    ASSERT_TRUE(library->addPatchRawObject(mine));
    const auto duplicate = library->duplicatePatchWithId(before.at("Strobe Bars"));
    ASSERT_TRUE(duplicate) << "the user's copy of a preset";
    // Ends the first run properly before the pack changes, so the second launch finds the library
    // as a restarted program would.
    controller->closeWithoutAsking();
    controller.reset();
    QCoreApplication::processEvents();

    // The same presets in a pack one version newer.
    QTemporaryDir resources;
    // Works on a copy, so the shipped resources stay as they are. The variable set further down
    // makes the second launch read this copy.
    copyFolder(VexelResources::path("FactoryPresets"), resources.filePath("FactoryPresets"));
    const std::string record = resources.filePath("FactoryPresets/presets.plist").toStdString();
    auto pack = PresetPack::presetPackFromPlist(record);
    ASSERT_TRUE(pack);
    // The contents stay the same and the version alone rises by one, so it is the version that
    // makes the launch install the pack again.
    pack->setVersion(pack->version() + 1);
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(pack, record));
    qputenv("VEXEL_RESOURCE_DIR", resources.path().toLocal8Bit());
    launch();
    // launch() has waited for the end of the splash, so the pack has been installed by now and the
    // variable can go. It is removed even after a failed launch, because the ASSERT inside
    // launch() does not end this function.
    qunsetenv("VEXEL_RESOURCE_DIR");
    // The earlier library belonged to the controller that was closed, so the variable must be
    // moved to the new one before `presets` is called again.
    library = controller->library();
    const auto after = presets();
    EXPECT_EQ(after.size(), before.size());
    // The same names under new uuids show that the presets were replaced. Unchanged uuids would
    // mean that the old ones had been left in place.
    for (const auto& [name, uuid] : after) EXPECT_NE(before.count(name) ? before.at(name) : "", uuid) << name << " was installed anew";
    EXPECT_TRUE(library->patchWithID(mine->uuid())) << "the user's own patch stays";
    EXPECT_TRUE(library->patchWithID(*duplicate)) << "and so does the user's copy of a preset";
}

// Every message logged while it lives.
class LogRecorder {
public:
    LogRecorder() {
        // Qt takes a plain function pointer as handler, so the lambda cannot capture the recorder
        // and the lines sit in a static list. Being shared, the list is emptied when a recorder is
        // made.
        lines().clear();
        // While the recorder lives, messages go into the list and are not passed on to the
        // previous handler, so they do not appear in the test's output.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) { lines() << line; });
    }
    ~LogRecorder() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    bool contains(const QString& text) const {
        for (const QString& line : lines())
            if (line.contains(text)) return true;
        return false;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

TEST_F(Shell, aMissingOrDamagedPresetPackIsLoggedAndTheWindowOpensAllTheSame) {
    struct Case {
        const char* what;
        std::function<void(const QString& resources)> make;
        QString logged;
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Three states of the resources: no pack folder at all, a record that does not parse, and a
    // readable record whose one patch is garbage. Each names the log line that tells it from the
    // other two.
    const std::vector<Case> cases = {
        {"no pack", [](const QString&) {}, "Invalid source directory given"},
        {"a damaged pack record", [&](const QString& r) { write(r + "/FactoryPresets/presets.plist", "<plist><dict><key>oops"); },
         "preset.plist has no packID"},
        {"a pack whose patches are all damaged",
         [&](const QString& r) {
             QFile::copy(VexelResources::path("FactoryPresets/presets.plist"), r + "/presets.plist");
             write(r + "/FactoryPresets/patches/Broken.vexelPatch/patch.plist", "not a patch");
             QDir().mkpath(r + "/FactoryPresets");
             auto pack = PresetPack::presetPackFromPlist((r + "/presets.plist").toStdString());
             ASSERT_TRUE(pack);
             // The id given here is the one the expected log line names, so the message is known
             // to be about this pack.
             pack->setPackID(std::string("com.example.damaged"));
             ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(pack, (r + "/FactoryPresets/presets.plist").toStdString()));
         },
         "no patch of the pack com.example.damaged could be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir resources;
        c.make(resources.path());
        qputenv("VEXEL_RESOURCE_DIR", resources.path().toLocal8Bit());
        // Made after the resources and before the controller, so it holds the messages of the
        // launch and none from preparing the case.
        LogRecorder log;
        controller = VexelSynthWindowController::create(delegate.get());
        // EXPECT and not ASSERT, so that a failure still reaches the lines that remove the
        // variable and close the window. Otherwise the next tests would run on this folder.
        EXPECT_TRUE(waitFor([&] { return controller->synthWindowShown(); })) << "the launch goes on";
        qunsetenv("VEXEL_RESOURCE_DIR");
        EXPECT_TRUE(log.contains(c.logged)) << LogRecorder::lines().join("\n").toStdString();
        controller->closeWithoutAsking();
        controller.reset();
        QCoreApplication::processEvents();
    }
}

// The desktop's URL handler, recording instead of opening.
class RecordingURLHandler : public QObject {
    Q_OBJECT
public:
    RecordingURLHandler() {
        // Qt calls the handler's slot by its name through the meta-object. That is why the class
        // needs Q_OBJECT and this source includes its own .moc at the end.
        for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~RecordingURLHandler() override {
        // Takes the registration back, so Qt is not left with a handler that is gone.
        for (const char* scheme : {"file", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(Shell, theHelpItemsOpenTheShippedGuideAndOverviewOrTheAddressesSet) {
    AppDelegate app;
    // The real application object is the delegate here, because the Help commands are carried out
    // by it and not by the window controller.
    controller = VexelSynthWindowController::create(&app);
    ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); }));
    VexelRackContainerView* container = controller->contentView()->containerView();
    ASSERT_TRUE(container);
    auto pad = std::dynamic_pointer_cast<VexelSnapshotPad>(controller->rackController()->workingPatchController()->modulesByName().at("snapshotPad"));
    ASSERT_TRUE(pad && pad->padView());
    QMenu* help = controller->menu()->menuNamed("Help");
    // Finds an item by its text and answers null when there is none, so a renamed item shows up as
    // a crash or failure at its first use.
    const auto item = [help](const QString& title) -> QAction* {
        for (QAction* a : help->actions())
            if (a->text() == title) return a;
        return nullptr;
    };
    // Sends a press and a release at the widget's centre. The release carries no held button, as a
    // real one does once the finger is up.
    const auto click = [](QWidget* w) {
        const QPointF centre = QRectF(w->rect()).center();
        ui_test::send(w, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        ui_test::send(w, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    };
    struct Trigger {
        const char* what;
        std::function<void()> run;
    };
    // The order matters: the vectors of expected addresses below are matched to these five by
    // index.
    const std::vector<Trigger> triggers = {
        {"Vexel Guide", [&] { item("Vexel Guide")->trigger(); }},
        {"the toolbar's help button", [&] { click(container->helpButton()); }},
        {"the pad's Read how to do that",
         [&] {
             // The hint shows while the pointer is over a pad without snapshots.
             HZXSnapshotPadXYPadView* xy = pad->padView()->xyPadView();
             ui_test::send(xy, QEvent::MouseMove, QRectF(xy->rect()).center(), Qt::NoButton);
             ASSERT_TRUE(xy->messageView()->isVisible());
             click(xy->messageView()->helpLink());
         }},
        {"Interface Overview", [&] { item("Interface Overview")->trigger(); }},
        {"Contact Support", [&] { item("Contact Support")->trigger(); }},
    };
    // Both expected addresses are built from absolute paths, since a relative path would give a
    // file URL that compares unequal to the opened one.
    const QUrl guide = QUrl::fromLocalFile(QFileInfo(VexelResources::path("guide/index.html")).absoluteFilePath());
    QUrl guideAtPad = guide;
    // The pad's link leads to one section of the guide, so the fragment is added to whichever
    // guide is in use, the shipped one or the one from the settings.
    guideAtPad.setFragment("saving-patch-variations-to-the-snapshots-pad");
    const QUrl overview = QUrl::fromLocalFile(QFileInfo(VexelResources::path("Vexel-Interface-Overview.pdf")).absoluteFilePath());
    ASSERT_TRUE(QFileInfo::exists(guide.toLocalFile())) << "the guide ships";
    ASSERT_TRUE(QFileInfo::exists(overview.toLocalFile())) << "the overview ships";
    struct Case {
        QString guideAddress, support;
        std::vector<QUrl> opened;  // one per trigger; empty when nothing opens
    };
    // Without settings the shipped guide opens, and an empty URL in the last place stands for
    // "nothing opens", as there is no support address. With settings the guide's address replaces
    // the shipped guide in three places, while the overview remains the shipped PDF.
    const std::vector<Case> cases = {
        {"", "", {guide, guide, guideAtPad, overview, {}}},
        {"https://guide.example/vexel/", "mailto:help@example.org",
         {QUrl("https://guide.example/vexel/"), QUrl("https://guide.example/vexel/"),
          QUrl("https://guide.example/vexel/#saving-patch-variations-to-the-snapshots-pad"), overview, QUrl("mailto:help@example.org")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guideAddress.toStdString());
        QSettings().setValue("GuideAddress", c.guideAddress);
        QSettings().setValue("SupportContact", c.support);
        // The menu is not opened in this test, so the signal that refreshes its items is sent by
        // hand. Without it they would keep the state of the previous settings.
        emit help->aboutToShow();
        EXPECT_EQ(item("Contact Support")->isEnabled(), !c.support.isEmpty()) << "an item with nowhere to go is disabled";
        EXPECT_TRUE(item("Vexel Guide")->isEnabled());
        EXPECT_TRUE(item("Interface Overview")->isEnabled());
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            // A new recorder for each trigger, so that `opened` holds what this trigger alone
            // opened.
            RecordingURLHandler desktop;
            triggers[i].run();
            // Gives an address that is opened from a posted event the chance to arrive before it
            // is compared.
            QCoreApplication::processEvents();
            if (c.opened[i].isEmpty()) {
                EXPECT_TRUE(desktop.opened.empty()) << triggers[i].what;
            } else {
                EXPECT_EQ(desktop.opened, std::vector<QUrl>{c.opened[i]}) << triggers[i].what;
            }
        }
    }

    // A program without its guide and overview beside it (and no addresses set) offers neither.
    QTemporaryDir bare;
    qputenv("VEXEL_RESOURCE_DIR", bare.path().toLocal8Bit());
    QSettings().remove("GuideAddress");
    QSettings().remove("SupportContact");
    // The items are refreshed again, now that both the resource folder and the two settings offer
    // nothing.
    emit help->aboutToShow();
    for (const char* title : {"Vexel Guide", "Interface Overview", "Contact Support"})
        EXPECT_FALSE(item(title)->isEnabled()) << title << " has nowhere to go: disabled, not silent";
    EXPECT_TRUE(HZXSnapshotPadMessageView::helpPageURL().isEmpty());
    qunsetenv("VEXEL_RESOURCE_DIR");
}

TEST_F(Shell, aPackageDroppedOnTheBrowsePageIsImported) {
    launch();
    auto* panel = dynamic_cast<HZXBrowsePanelView*>(controller->browseView());
    ASSERT_TRUE(panel);
    QTemporaryDir dir;
    auto patch = std::make_shared<Patch>();
    patch->setName("Dropped In");
    // Writes the patch as a package folder and answers its path, which is then dropped like a
    // folder from a file manager.
    const auto package = patch->writePatchToDirectory(dir.path().toStdString());
    ASSERT_TRUE(package);
    const auto before = controller->library()->patchList().size();
    // The library's report of the import: a window-modal alert on the synth window, shown once the drop has
    // returned and with no event loop of its own (the frames and the window go on). Answered as it shows,
    // noting how it showed.
    struct Shown {
        QStringList texts;
        Qt::WindowModality modality;
        QWidget* parent;
        int loopLevel;
    };
    std::vector<Shown> shown;
    // The loop level as it is outside any alert. The timer below runs from waitFor, which calls
    // processEvents and does not raise the level, so a higher number noted there would mean that
    // the alert had started a loop with exec().
    const int loopLevel = QThread::currentThread()->loopLevel();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Every 20 ms the widgets are searched for the alert's visible first button. All facts are
        // noted before the click, as the alert may be closed by it. The return after the click
        // matters too: the list being walked may hold widgets that the click has removed.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* ok = qobject_cast<QPushButton*>(widget);
            if (!ok || ok->objectName() != "alertButton0" || !ok->isVisible()) continue;
            QWidget* alert = ok->window();
            shown.push_back({{}, alert->windowModality(), alert->parentWidget(), QThread::currentThread()->loopLevel()});
            for (auto* label : alert->findChildren<QLabel*>()) shown.back().texts << label->text();
            ok->click();
            return;
        }
    });
    answer.start(20);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(package->string()))});
    // The drag has to enter before it can drop, as it does with a real pointer. Both events go
    // straight to the web view.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->browseView()->webview(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the page takes patch packages";
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->browseView()->webview(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The timer can fire only while an event loop runs, so an entry here would mean that the drop
    // had run one before returning.
    EXPECT_TRUE(shown.empty()) << "an alert showed inside the drop";
    // The drop merely starts the import. The patch list grows later, once the event loop runs
    // again.
    ASSERT_TRUE(waitFor([&] { return controller->library()->patchList().size() == before + 1; })) << "the package was not imported";
    bool found = false;
    for (const auto& p : controller->library()->patchList()) found = found || p->name() == std::optional<std::string>("Dropped In");
    EXPECT_TRUE(found);
    ASSERT_TRUE(waitFor([&] { return !shown.empty(); })) << "no report of the import";
    // Exactly one alert: the timer went on searching until now and found no second one.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].texts.join(" ").contains("Successfully imported patch \"Dropped In\".")) << shown[0].texts.join(" ").toStdString();
    EXPECT_EQ(shown[0].modality, Qt::WindowModal);
    EXPECT_EQ(shown[0].parent, controller->window()) << "on the synth window";
    EXPECT_EQ(shown[0].loopLevel, loopLevel) << "the alert ran an event loop of its own";
}

TEST_F(Shell, tabPressedInsideTheBrowsePageSwitchesThePanel) {
    launch();
    auto* panel = dynamic_cast<HZXBrowsePanelView*>(controller->browseView());
    ASSERT_TRUE(panel);
    ASSERT_EQ(controller->panelsManager()->currentPanel(), VexelPanelBrowse);
    QWebEngineView* engine = panel->browseView()->webview();
    // A web view hands its keyboard focus to an inner widget, and key events arrive there. Sent to
    // the view itself, the key would not take the path that real typing takes.
    QWidget* target = engine->focusProxy() ? engine->focusProxy() : engine;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &tab);
    // No wait is needed, since sendEvent delivers the key before it returns.
    EXPECT_EQ(controller->panelsManager()->currentPanel(), VexelPanelKnobs) << "the window took Tab before the page";
}

TEST_F(Shell, theLCDOutputFilterIsInstalledOnlyWithOutputEffects) {
    for (bool effects : {false, true}) {
        // The flag must be set before create(), because the steps are recorded while the
        // controller is built. For the same reason the list can be checked without waiting for the
        // splash.
        feature_set_output_effects(effects);
        controller = VexelSynthWindowController::create(delegate.get());
        const auto& steps = controller->steps();
        const auto filter = std::find(steps.begin(), steps.end(), QStringLiteral("outputFilter"));
        EXPECT_EQ(filter != steps.end(), effects);
        if (effects) {
            // The filter has to be in place before the still capture is made, so its position in
            // the list counts as well as its presence.
            EXPECT_LT(filter, std::find(steps.begin(), steps.end(), QStringLiteral("stillCapture")));
        }
        controller->closeWithoutAsking();
        controller.reset();
    }
    // The flag belongs to the whole process, so it is put back for the tests that follow.
    feature_set_output_effects(0);
}

TEST_F(Shell, aRefusedCloseShutsNothingDown) {
    launch();
    // The close is refused by the delegate, so the window, the renderer and the shutdown state
    // must all be as before.
    delegate->allowTermination = false;
    controller->synthWindow()->close();
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(controller->hasShutDown());
    EXPECT_TRUE(controller->renderer()->timer()->isRunning());
    delegate->allowTermination = true;
}

TEST_F(Shell, aRendererThatNeverAnswersCostsTheWaitAndTheStateIsSavedAllTheSame) {
    launch();
    controller->renderer()->stop();  // it will not see the stop request
    const auto start = Clock::now();
    // Blocks until the controller has given up on the renderer, so the time taken by this one call
    // is the length of the wait.
    controller->closeWithoutAsking();
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
    // The cast to seconds cuts off the fraction, so a wait a few milliseconds short of the limit
    // counts as one second less. The -1 allows for that.
    EXPECT_GE(waited.count(), VexelSynthWindowController::kShutdownWaitSeconds - 1);
    EXPECT_TRUE(controller->hasShutDown());
    const auto& steps = controller->steps();
    // The rack's state is saved after the renderer's stop is waited for, so a wait that runs out
    // must not skip the steps behind it.
    EXPECT_NE(std::find(steps.begin(), steps.end(), QStringLiteral("saveRackState")), steps.end());
}

TEST_F(Shell, theLaunchRunsInOrderAndHandsTheEngineItsSettings) {
    AppDelegate app;
    // Switched off beforehand, so that finding it on below shows that the launch itself set it.
    feature_set_lfo_120bpm_sync(0);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(app.launchSteps(), (std::vector<QString>{"defaults", "singleInstance", "crashHandling", "featureFlags", "logging", "globalSettings",
                                                       "theme", "updater", "showInitialWindow"}));
    EXPECT_TRUE(QSettings().value("NSApplicationCrashOnExceptions").toBool());
    EXPECT_TRUE(feature_check_lfo_120bpm_sync());
    EXPECT_FALSE(feature_check_hd());
    EXPECT_FALSE(feature_check_output_effects());
    EXPECT_EQ(HZXGlobalSettings::appName(), "Vexel");
    EXPECT_EQ(HZXGlobalSettings::patchExtension(), "vexelPatch");
    EXPECT_EQ(HZXGlobalSettings::patchUTI(), "com.Quorvane.Vexel.patch");
    EXPECT_EQ(HZXGlobalSettings::cableColoring(), 1);
    EXPECT_FALSE(HZXGlobalSettings::defaultPatchPreviewImage().isNull());
    EXPECT_TRUE(app.isShowingSplashScreen()) << "the window is on its way";
    EXPECT_FALSE(app.synthController()) << "the window is made on the main queue, after the launch returns";
    ASSERT_TRUE(waitFor([&] { return app.synthController() && app.synthController()->synthWindowShown(); }));
    EXPECT_FALSE(app.isShowingSplashScreen());
    // Closed while the application object is still alive, since the controller reports back to it.
    app.synthController()->closeWithoutAsking();
}

TEST_F(Shell, theQuitConfirmationAsksOnlyWhileAnOutputIsUsed) {
    AppDelegate app;
    int asked = 0;
    bool answer = false;
    // Takes the dialog's place: it counts the questions and gives the answer the test has chosen.
    app.setQuitConfirmation([&] {
        ++asked;
        return answer;
    });
    EXPECT_TRUE(app.applicationShouldTerminate()) << "no window: quit at once";
    app.showSynthWindow(&app);
    ASSERT_TRUE(waitFor([&] { return app.synthController() && app.synthController()->synthWindowShown(); }));
    EXPECT_TRUE(app.applicationShouldTerminate());
    // A shown window alone is no reason to ask. The renderer has no output yet that wants a
    // confirmation.
    EXPECT_EQ(asked, 0);
    auto output = std::make_shared<ConfirmingDestination>();
    app.synthController()->renderer()->connectDestination(output);
    EXPECT_FALSE(app.applicationShouldTerminate()) << "Cancel keeps it running";
    answer = true;
    EXPECT_TRUE(app.applicationShouldTerminate());
    // Asked twice, once for each attempt with the output connected. The answer to the first is not
    // remembered for the second.
    EXPECT_EQ(asked, 2);
    // Taken out before closing, so that the shutdown has no test output left to deal with.
    app.synthController()->renderer()->disconnectDestination(output);
    app.synthController()->closeWithoutAsking();
}

TEST_F(Shell, filesOfferedDuringTheLaunchWaitAndJoinOneList) {
    AppDelegate app;
    // The application has not been launched and there is no window, so these paths are just
    // collected. The one offered twice keeps its first place.
    app.openFiles({"/a.vexelPatch"});
    app.openFiles({"/b.vexelPatch", "/a.vexelPatch"});
    ASSERT_TRUE(app.filePathsToOpen());
    EXPECT_EQ(*app.filePathsToOpen(), (QStringList{"/a.vexelPatch", "/b.vexelPatch"})) << "joined, each once";

    controller = VexelSynthWindowController::create(delegate.get());
    // The controller keeps a waiting list by the same rule while the splash is up: three offers of
    // two different files leave two entries.
    controller->importFiles({"/c.vexelPatch"});
    controller->importFiles({"/c.vexelPatch", "/d.vexelPatch"});
    ASSERT_TRUE(controller->filePathsToOpen());
    EXPECT_EQ(controller->filePathsToOpen()->size(), 2);
    ASSERT_TRUE(waitFor([&] { return controller->synthWindowShown(); }));
    // An empty optional and not an empty list: nothing is waiting any more, and further files are
    // handled at once.
    EXPECT_FALSE(controller->filePathsToOpen()) << "imported at the splash's end";
}

TEST_F(Shell, filesThatAreNotPatchesAreRefusedWithAMessageAndChangeNothing) {
    launch();
    QTemporaryDir dir;
    QFile plain(dir.filePath("notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Opening and closing leaves an empty file that exists, while the second path offered below
    // does not exist. Both kinds must be refused by name.
    plain.close();
    const auto patches = controller->library()->patchList().size();
    const auto working = controller->rackController()->workingPatchController()->modelObject()->uuid();
    controller->importFiles({dir.filePath("notes.txt"), dir.filePath("missing.vexelPatch")});
    // Found directly after the call, without running the event loop, so the message is opened
    // without blocking importFiles.
    auto* message = controller->window()->findChild<QMessageBox*>("refusedImport");
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->informativeText().contains("notes.txt"));
    EXPECT_TRUE(message->informativeText().contains("missing.vexelPatch"));
    message->close();
    EXPECT_EQ(controller->library()->patchList().size(), patches);
    // Neither the library nor the rack may change: an unchanged uuid shows that no new or imported
    // patch took the working patch's place.
    EXPECT_EQ(controller->rackController()->workingPatchController()->modelObject()->uuid(), working);
}

TEST_F(Shell, alertsAndSheetsAreDarkLikeTheWindow) {
    launch();
    QTemporaryDir dir;
    QFile plain(dir.filePath("notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    controller->importFiles({dir.filePath("notes.txt")});
    auto* alert = controller->window()->findChild<QMessageBox*>("refusedImport");
    ASSERT_TRUE(alert);
    // Made with the synth window as parent, like the alert, so both can take their look from it.
    VexelOutputSettings sheet(VexelOutputSettings::Target{QSize(640, 480), QSize(1280, 720), {}, {}}, controller->window());
    for (QWidget* shown : {static_cast<QWidget*>(alert), static_cast<QWidget*>(&sheet)}) {
        SCOPED_TRACE(shown->metaObject()->className());
        // The style is applied and the size settled first. Otherwise the picture could be taken in
        // colours and a layout that the user does not see.
        shown->ensurePolished();
        shown->adjustSize();
        // grab() draws the widget into an image without needing it on the screen. The pixel
        // examined lies at the left edge at half height, away from text and buttons.
        const QImage picture = shown->grab().toImage();
        // Its ground is the rack's panel colour, its text light on it.
        EXPECT_EQ(picture.pixel(2, picture.height() / 2), HZXTheme::color(kHZXThemePanelBackgroundColor).rgb());
        EXPECT_GT(shown->palette().color(QPalette::WindowText).lightnessF(), 0.6);
        EXPECT_LT(shown->palette().color(QPalette::Base).lightnessF(), 0.2) << "fields dark too";
    }
    alert->close();
}

TEST_F(Shell, aDropIsTakenWholeOnlyWithAPatchPackageFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("good.vexelPatch");
    QDir(dir.path()).mkpath("other.synthPatch");
    // A plain file with the right suffix. Packages are folders, so the suffix alone must not be
    // enough.
    QFile file(dir.filePath("file.vexelPatch"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Five cases: a package folder, a folder with another suffix, a file with the right suffix, a
    // path that does not exist, and a remote address. Just the first counts as a package.
    const QList<QUrl> urls = {QUrl::fromLocalFile(dir.filePath("good.vexelPatch")), QUrl::fromLocalFile(dir.filePath("other.synthPatch")),
                              QUrl::fromLocalFile(dir.filePath("file.vexelPatch")), QUrl::fromLocalFile(dir.filePath("gone.vexelPatch")),
                              QUrl("https://example.com/remote.vexelPatch")};
    EXPECT_EQ(VexelWindowContentView::patchPackagePaths(urls), QStringList{QDir(dir.filePath("good.vexelPatch")).absolutePath()});
    // A drop with a package hands on every local file, so the open-files path can say what it refuses.
    const auto absolute = [&](const char* name) { return QFileInfo(dir.filePath(name)).absoluteFilePath(); };
    // With the package among them, four paths are handed on in their order, even the one that does
    // not exist. The remote address is dropped, as it has no local path.
    EXPECT_EQ(VexelWindowContentView::droppedFilePaths(urls),
              QStringList({absolute("good.vexelPatch"), absolute("other.synthPatch"), absolute("file.vexelPatch"), absolute("gone.vexelPatch")}));
    // mid(1) leaves out the good package, and with it the whole drop is refused.
    EXPECT_EQ(VexelWindowContentView::droppedFilePaths(urls.mid(1)), QStringList()) << "no package, nothing";
}

TEST_F(Shell, panelsSwitchByToolbarTabShiftTabImportsAndPatchLoads) {
    launch();
    VexelPanelsManager* panels = controller->panelsManager();
    EXPECT_EQ(panels->currentPanel(), VexelPanelBrowse) << "first launch shows the browser";
    EXPECT_TRUE(controller->browseView()->isVisible());
    // Posts the notification the window sends for a key, with the synth window as sender. The
    // event travels inside a variant, so it is held by a shared pointer.
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        auto event = std::make_shared<const QKeyEvent>(QEvent::KeyPress, k, modifiers);
        QRVNNotificationCenter::defaultCenter().post(QRVNEventKeyPressed, controller->synthWindow(),
                                                     {{"event", QVariant::fromValue(QRVNKeyEventPointer(event))}});
    };
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        VexelPanel expected;
    };
    // Tab goes from the browser to the knobs and then on to the patch panel. Shift+Tab goes to the
    // browser and from there back to the patch panel, the edit panel used last, not to the knobs.
    // The letter A changes nothing.
    for (const Step& s : {Step{Qt::Key_Tab, {}, VexelPanelKnobs}, Step{Qt::Key_Tab, {}, VexelPanelPatch},
                          Step{Qt::Key_Backtab, Qt::ShiftModifier, VexelPanelBrowse}, Step{Qt::Key_Backtab, Qt::ShiftModifier, VexelPanelPatch},
                          Step{Qt::Key_A, {}, VexelPanelPatch}}) {
        key(s.key, s.modifiers);
        EXPECT_EQ(panels->currentPanel(), s.expected);
        // Each switch is stored at once, which is what the next launch restores.
        EXPECT_EQ(QSettings().value("CurrentPanel").toLongLong(), s.expected);
    }
    EXPECT_FALSE(controller->browseView()->isVisible());

    // A toolbar click, a patch load (the panel stays), a silent import (stays), an import (the browser).
    panels->buttonSelectedIndex(nullptr, 1);
    EXPECT_EQ(panels->currentPanel(), VexelPanelKnobs);
    controller->patchNew(nullptr);
    ASSERT_TRUE(waitFor([&] { return panels->currentPanel() == VexelPanelKnobs; }));
    // Posting delivers the notification before it returns, so the panel can be checked on the next
    // line. The "silent" entry keeps the panel, and without it the browser comes forward.
    QRVNNotificationCenter::defaultCenter().post(HZX_PATCHES_IMPORTED_NOTIFICATION, nullptr, {{"silent", true}});
    EXPECT_EQ(panels->currentPanel(), VexelPanelKnobs);
    QRVNNotificationCenter::defaultCenter().post(HZX_PATCHES_IMPORTED_NOTIFICATION, nullptr, {});
    EXPECT_EQ(panels->currentPanel(), VexelPanelBrowse);
    EXPECT_TRUE(controller->browseView()->isVisible());
}

TEST_F(Shell, aStoredPanelIsRestoredAndOneOutOfRangeReadsAsTheBrowser) {
    struct Case {
        QVariant stored;
        VexelPanel expected;
    };
    // 1 and 2 are valid numbers, 3 and -1 lie just outside the range, and a text is no number at
    // all. The last three fall back to the browser.
    for (const Case& c : {Case{2, VexelPanelPatch}, Case{1, VexelPanelKnobs}, Case{3, VexelPanelBrowse}, Case{-1, VexelPanelBrowse},
                          Case{"patch", VexelPanelBrowse}}) {
        QSettings().setValue("CurrentPanel", c.stored);
        // The stored panel is read in the constructor, so the setting has to be written before
        // this line.
        VexelPanelsManager panels;
        EXPECT_EQ(panels.currentPanel(), c.expected) << c.stored.toString().toStdString();
        // The last edit panel is not restored from the settings: even with the patch panel stored,
        // it starts as the knobs.
        EXPECT_EQ(panels.lastUsedEditPanel(), VexelPanelKnobs) << "reset to the knobs at creation";
    }
}

TEST_F(Shell, randomiseAndResetsAreUndoneAsOneNamedStep) {
    launch();
    UndoManager& undo = HZXPatchChangeManager::undoManager();
    // A stand-in parameter: on the render queue it adds one step to the group the command hands out.
    int undone = 0;
    std::thread::id seenOn;
    auto target = std::make_shared<int>(0);
    auto edit = [&](const QRVNNotification& n) {
        // Remembers the thread, so the test can tell that the observers were called from the
        // render queue and not from the caller's thread.
        seenOn = std::this_thread::get_id();
        const HZXUndoGroupRef group = undoGroupFromUserInfo(n.userInfo);
        ASSERT_TRUE(group);
        // The step is added to the command's group and not to the undo manager directly. That is
        // what makes one undo take back all that the parameters did.
        group->addUndo(HZXUndoSingle(target, "setValueFromUndo:", [&](const std::any&) { ++undone; }, {}));
    };
    auto& center = QRVNNotificationCenter::defaultCenter();
    // Both observers listen to the controller alone as sender, so the same notification from
    // elsewhere does not count.
    auto mutate = center.addObserver(HZX_PATCH_MUTATE_NOTIFICATION, controller.get(), edit);
    auto reset = center.addObserver(HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION, controller.get(), edit);
    struct Command {
        std::function<void()> run;
        QString name;
    };
    for (const Command& c : {Command{[&] { controller->randomizePatch(nullptr); }, "Randomize Knobs"},
                             Command{[&] { controller->resetKnobs(nullptr); }, "Reset Knobs and Switches"}}) {
        const int before = undo.undoCount();
        c.run();
        // The group is filled on the render queue and reaches the undo manager later, so the count
        // is waited for. `seenOn` is read after that, when it has been written.
        ASSERT_TRUE(waitFor([&] { return undo.undoCount() == before + 1; })) << c.name.toStdString();
        EXPECT_NE(seenOn, std::this_thread::get_id()) << "the parameters are told on the render queue";
        EXPECT_EQ(undo.undoActionName(), c.name);
        const int undoneBefore = undone;
        undo.undo();
        EXPECT_EQ(undone, undoneBefore + 1) << "one step undoes the whole command";
        // The count is back where it was, so the second command starts from the same state as the
        // first.
        EXPECT_EQ(undo.undoCount(), before);
    }
    // Reset Cables on a patch without cables adds no step.
    const int before = undo.undoCount();
    controller->resetCables(nullptr);
    // An empty block run synchronously returns after the work queued ahead of it, and the pass of
    // the event loop then handles what was posted back to this thread. Without both, the unchanged
    // count could merely mean "not yet".
    controller->rackController()->renderQueue()->dispatchSyncToQueue([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.undoCount(), before);
}

// Answers the window-modal sheet on screen: the text (when it has a field), then the button.
bool answerSheet(const QString& text, const QString& button) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // Hidden dialogs are passed over, since a sheet answered earlier may still exist.
        if (!dialog || !dialog->isVisible()) continue;
        if (auto* field = dialog->findChild<QLineEdit*>()) field->setText(text);
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == button) {
                // The text is set before the click, as the click reads it and may close the sheet.
                // Returning at once avoids walking on through lists that the click may have made
                // stale.
                b->click();
                return true;
            }
    }
    return false;
}

TEST_F(Shell, newSaveDuplicateAndRevertGoThroughTheLibrary) {
    launch();
    auto library = controller->library();
    const auto countPatches = [&] { return library->patchList().size(); };
    const auto start = countPatches();
    controller->patchDuplicate(nullptr);
    // answerSheet serves as the condition of the wait: it answers false until the sheet is there,
    // then clicks once and ends the wait.
    ASSERT_TRUE(waitFor([&] { return answerSheet("My Copy", "Save"); })) << "the duplicate asks for a name";
    ASSERT_TRUE(waitFor([&] { return countPatches() == start + 1; })) << "a duplicate is a new library patch";
    const auto working = controller->rackController()->workingPatchController()->modelObject();
    EXPECT_EQ(working->name(), std::optional<std::string>("My Copy"));
    EXPECT_TRUE(controller->rackController()->hasOriginalPatch());
    // Revert reloads the stored original: the same patch, nothing added to the library.
    controller->patchRevert(nullptr);
    // The reloaded patch has the same name as before, so the name cannot show that the revert took
    // place. A different object as working patch does.
    ASSERT_TRUE(waitFor([&] { return controller->rackController()->workingPatchController()->modelObject() != working; }));
    EXPECT_EQ(controller->rackController()->workingPatchController()->modelObject()->name(), std::optional<std::string>("My Copy"));
    EXPECT_EQ(countPatches(), start + 1);
    controller->patchNew(nullptr);
    // A new uuid shows that this is another patch and not the old one emptied.
    EXPECT_NE(controller->rackController()->workingPatchController()->modelObject()->uuid(), working->uuid());
    EXPECT_EQ(countPatches(), start + 1) << "a new patch is not stored until saved";
}

TEST(StillCapture, framesAreNumberedWrapAndNeverOverwrite) {
    // These tests do not use the Shell fixture, so the settings are cleared here.
    clearSettings();
    QTemporaryDir folder;
    // Made without a renderer. saveImage is given the pictures directly, so the naming and writing
    // can be tested alone.
    VexelStillCapture capture({}, folder.path());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    std::vector<VexelStillCapture::Result> results;
    capture.setReport([&](const VexelStillCapture::Result& r) { results.push_back(r); });

    // Starting at 9998, three frames cross the end of the range: 9998, 9999, then 0000. That last
    // name is already taken by the file below, so the frame gets " 2" added to its name.
    QSettings().setValue(VexelStillCapture::kFrameNumberKey, 9998);
    QFile existing(QDir(folder.path()).filePath("0000 Vexel Frame.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // All three are asked for before any has reported, so the numbers must be given out at the
    // call. Otherwise two frames could get the same name.
    for (int i = 0; i < 3; ++i) capture.saveImage(image);
    ASSERT_TRUE(waitFor([&] { return results.size() == 3; }));
    const QStringList expected = {"9998 Vexel Frame.png", "9999 Vexel Frame.png", "0000 Vexel Frame 2.png"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(results[i].saved);
        EXPECT_EQ(QFileInfo(results[i].path).fileName(), expected[i]);
        EXPECT_EQ(QImage(results[i].path).size(), QSize(8, 6));
    }
    // The stored number is the one for the next frame: 0 was used last, so 1 follows, whatever
    // suffix the file's name got.
    EXPECT_EQ(QSettings().value(VexelStillCapture::kFrameNumberKey).toInt(), 1);
    QFile kept(existing.fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep")) << "an existing file is never replaced";

    // A folder that cannot be written reports the failure.
    VexelStillCapture nowhere({}, folder.filePath("missing/folder"));
    std::vector<VexelStillCapture::Result> failed;
    nowhere.setReport([&](const VexelStillCapture::Result& r) { failed.push_back(r); });
    nowhere.saveImage(image);
    // The failure arrives through the same callback as a success, so a caller waits for one result
    // per picture in either case.
    ASSERT_TRUE(waitFor([&] { return failed.size() == 1; }));
    EXPECT_FALSE(failed[0].saved);
    EXPECT_FALSE(failed[0].error.isEmpty());
}

TEST(StillCapture, aStoredNumberOutOfRangeStartsAgainAtZero) {
    // The valid range is 0 to 9999, so -4 and 10000 lie outside it and "x" is no number.
    for (const QVariant& stored : {QVariant(-4), QVariant(10000), QVariant("x")}) {
        QSettings().setValue(VexelStillCapture::kFrameNumberKey, stored);
        // frameNumber hands out a number and moves the stored one on. That is why the setting
        // reads 1 after 0 was given.
        EXPECT_EQ(VexelStillCapture::frameNumber(), 0);
        EXPECT_EQ(QSettings().value(VexelStillCapture::kFrameNumberKey).toInt(), 1);
    }
}

QStringList titles(const QList<QAction*>& actions) {
    QStringList list;
    // Separators appear as "-", so one comparison covers both the items and how they are grouped.
    for (QAction* a : actions) list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

TEST(Menus, theTreeWithHdOffAndOn) {
    HZXGlobalSettings::setAppName("Vexel");
    struct Case {
        bool hd;
        QStringList app;
    };
    for (const Case& c : {Case{false, {"About Vexel", "-", "Check for Updates", "-", "Quit Vexel"}},
                          Case{true, {"About Vexel", "-", "Preferences...", "-", "Check for Updates", "-", "Quit Vexel"}}}) {
        // Set before the menu is built, because the presence of the Preferences item is decided at
        // that time.
        feature_set_hd(c.hd);
        AppDelegate target;
        FakeDelegate responderDelegate;
        QWidget window;
        // The controller's commands answer; a plain object answers none.
        QObject plain;
        // The plain object takes the controller's place as the target of the window's commands.
        // The tree must come out whole all the same.
        VexelSynthMenu menu(&target, &plain, &window);
        QStringList top;
        for (QAction* a : menu.actions()) top << a->text();
        EXPECT_EQ(top, (QStringList{"Vexel", "File", "Edit", "Patch", "Window", "Help"}));
        EXPECT_EQ(titles(menu.menuNamed("Vexel")->actions()), c.app);
        EXPECT_EQ(titles(menu.menuNamed("File")->actions()), (QStringList{"New", "-", "Save", "Duplicate", "Revert to Saved"}));
        // The two separators next to each other are right here: the fullscreen menus come from the
        // display manager, which this menu was built without.
        EXPECT_EQ(titles(menu.menuNamed("Patch")->actions()),
                  (QStringList{"Capture Still Frame", "-", "-", "Randomize Knobs", "Reset Knobs and Switches", "Reset Cables", "-",
                               "Remote Control Mapping", "Remove All Mappings", "-", "Save Video Sources With Patch"}));
        EXPECT_EQ(titles(menu.menuNamed("Window")->actions()),
                  (QStringList{"Minimize", "Zoom", "-", "Show Side Panels", "-", "Bring All to Front"}));
        EXPECT_EQ(titles(menu.menuNamed("Help")->actions()), (QStringList{"Vexel Guide", "Interface Overview", "Contact Support"}));
        // The shortcuts are gathered over all menus, because Qt treats a key held by two active
        // items as ambiguous and triggers neither. Ctrl+comma must vanish together with its item.
        bool hasPreferencesKey = false;
        int ctrlM = 0;
        for (QAction* topItem : menu.actions())
            for (QAction* item : topItem->menu()->actions()) {
                if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Comma)) hasPreferencesKey = true;
                if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_M)) ++ctrlM;
            }
        EXPECT_EQ(hasPreferencesKey, c.hd);
        EXPECT_EQ(ctrlM, 1) << "Ctrl+M belongs to the mapping command alone";
    }
    feature_set_hd(0);
}

TEST_F(Shell, menuKeysAndWhatTheWindowAnswers) {
    launch();
    VexelSynthMenu* menu = controller->menu();
    struct Item {
        QString menu, title;
        QKeySequence key;
        bool enabled;
    };
    // The enabled items are commands the window controller answers, so this shows that it was
    // found as their target.
    for (const Item& i : {Item{"File", "New", QKeySequence(Qt::CTRL | Qt::Key_N), true},
                          Item{"File", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), true},
                          Item{"File", "Duplicate", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), true},
                          Item{"Patch", "Capture Still Frame", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), true},
                          Item{"Patch", "Randomize Knobs", QKeySequence(Qt::CTRL | Qt::Key_R), true},
                          Item{"Patch", "Remote Control Mapping", QKeySequence(Qt::CTRL | Qt::Key_M), true},
                          Item{"Patch", "Remove All Mappings", QKeySequence(), true},
                          Item{"Vexel", "Quit Vexel", QKeySequence(Qt::CTRL | Qt::Key_Q), false},
                          Item{"Help", "Vexel Guide", QKeySequence(Qt::CTRL | Qt::Key_Question), false}}) {
        QAction* found = nullptr;
        for (QAction* a : menu->menuNamed(i.menu)->actions())
            if (a->text() == i.title) found = a;
        ASSERT_TRUE(found) << i.title.toStdString();
        EXPECT_EQ(found->shortcut(), i.key) << i.title.toStdString();
        // For the rows of the Vexel and Help menus the key alone is compared, and their `enabled`
        // value in the table is not used.
        if (i.menu != "Vexel" && i.menu != "Help") {
            EXPECT_EQ(found->isEnabled(), i.enabled) << i.title.toStdString();
        }
    }
    // The display manager's two menus sit between the separators under "Capture Still Frame".
    const QStringList patch = titles(menu->patchMenu()->actions());
    EXPECT_EQ(patch.mid(0, 5), (QStringList{"Capture Still Frame", "-", "Fullscreen", "Fullscreen Options", "-"}));
    // The application menu holds the library's author profile before Quit.
    const QStringList app = titles(menu->menuNamed("Vexel")->actions());
    // The item is missing in the bare menu tree tested above, since it is added when a library is
    // there.
    EXPECT_EQ(app.mid(app.size() - 3), (QStringList{"Author Profile", "-", "Quit Vexel"}));
}

TEST(Theme, coloursAndTheDerivedButtonTheme) {
    // The colours and the button theme are read afterwards, so the setup has to come first.
    VexelTheme::setup();
    auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    struct Case {
        const char* name;
        QColor value;
    };
    for (const Case& c : {Case{VexelTheme::kPanelTextColor, rgb(0.37, 0.35, 0.35)}, Case{VexelTheme::kPanelBackgroundColor, rgb(0.12, 0.12, 0.13)},
                          Case{VexelTheme::kButtonBackgroundColor, rgb(0.18, 0.18, 0.19)}, Case{VexelTheme::kButtonTextColor, rgb(0.39, 0.38, 0.37)},
                          Case{VexelTheme::kButtonBackgroundHighlightColor, rgb(0.79, 0.79, 0.79)},
                          Case{VexelTheme::kButtonTextHighlightColor, rgb(0.13, 0.13, 0.14)},
                          Case{VexelTheme::kRimColor, rgb(0.18, 0.18, 0.19)}, Case{VexelTheme::kGutterColor, rgb(0, 0, 0)}})
        EXPECT_EQ(VexelTheme::color(c.name), c.value) << c.name;
    EXPECT_FALSE(VexelTheme::panelBackgroundPattern().isNull());
    auto theme = VexelTheme::buttonBaseTheme();
    EXPECT_EQ(theme->cornerRadius, 7);
    const QColor background = rgb(0.18, 0.18, 0.19);
    const QColor text = rgb(0.39, 0.38, 0.37);
    struct Derived {
        const char* what;
        QColor actual, expected;
    };
    // The derived colours build on each other. The hover border, for example, takes the
    // background, lightens it by 0.05 to get the hover background, and lightens that again by
    // 0.04. A change of the base colour therefore moves all of these.
    for (const Derived& d : {Derived{"text", theme->textColor, text}, Derived{"active text", theme->textColorActive, rgb(0.12, 0.12, 0.13)},
                             Derived{"hover text", theme->textColorHover, QRVNColor::lighten(text, 0.1)},
                             Derived{"disabled text", theme->textColorDisabled, rgb(0.5, 0.5, 0.5)},
                             Derived{"hover background", theme->backgroundColorHover, QRVNColor::lighten(background, 0.05)},
                             Derived{"disabled background", theme->backgroundColorDisabled, rgb(0.36, 0.36, 0.36)},
                             Derived{"border", theme->borderColor, QRVNColor::lighten(background, 0.03)},
                             Derived{"active border", theme->borderColorActive, QRVNColor::darken(rgb(0.79, 0.79, 0.79), 0.25)},
                             Derived{"hover border", theme->borderColorHover, QRVNColor::lighten(QRVNColor::lighten(background, 0.05), 0.04)},
                             Derived{"rim", theme->rimColor, background}, Derived{"gutter", theme->gutterColor, rgb(0, 0, 0)}})
        EXPECT_EQ(d.actual, d.expected) << d.what;
}

TEST(SidePanels, sitAgainstTheWindowEnds) {
    struct Case {
        QRect parent;
        bool right;
        QRect expected;
    };
    // For the window at (100, 50) of 1170 x 609, the left panel starts 25 before the edge, at 75,
    // and 7 above it, at 43. It is 30 wide and 609 + 14 = 623 high, so 5 pixels lie over the
    // window. The right one starts at 100 + 1170 - 5 = 1265. An empty parent gives the bare
    // offsets.
    for (const Case& c : {Case{QRect(100, 50, 1170, 609), false, QRect(75, 43, 30, 623)},
                          Case{QRect(100, 50, 1170, 609), true, QRect(1265, 43, 30, 623)},
                          Case{QRect(), false, QRect(-25, -7, 30, 14)}})
        EXPECT_EQ(VexelRackEndPanel::frameRectForFrame(c.parent, c.right), c.expected);
}

TEST_F(Shell, sidePanelsFollowTheWindowAndTheirChoiceIsKept) {
    launch();
    VexelSidePanelsManager* side = controller->sidePanelsManager();
    ASSERT_TRUE(side->showSidePanels());
    QWidget* window = controller->window();
    window->move(window->pos() + QPoint(40, 30));
    // The panels are windows of their own that follow when the move is delivered, so their places
    // are reached only after the event loop has run.
    ASSERT_TRUE(waitFor([&] {
        return side->sidePanelLeft()->geometry() == VexelRackEndPanel::frameRectForParent(window, false) &&
               side->sidePanelRight()->geometry() == VexelRackEndPanel::frameRectForParent(window, true);
    }));
    controller->toggleShowSidePanels(nullptr);
    EXPECT_FALSE(side->sidePanelLeft()->isVisible());
    // The menu command stores the choice, so all three agree: the panels, the setting and the
    // check mark.
    EXPECT_TRUE(QSettings().value("VexelHideSidePanels").toBool());
    EXPECT_FALSE(controller->menu()->showSidePanelsMenuItem()->isChecked());
    controller->closeWithoutAsking();
    // The settings are left as they are between the two launches, which makes the second one a
    // restart by the same user.
    controller.reset();
    // Relaunched, they stay hidden.
    launch();
    EXPECT_FALSE(controller->sidePanelsManager()->showSidePanels());
    EXPECT_FALSE(controller->menu()->showSidePanelsMenuItem()->isChecked());
}

TEST(Splash, versionStatusAndScreenshot) {
    VexelSplashView splash;
    EXPECT_EQ(splash.versionField()->text(), "v" + VexelResources::shortVersion());
    EXPECT_TRUE(splash.statusField()->text().isEmpty());
    splash.setStatusText("Loading patches");
    EXPECT_EQ(splash.statusField()->text(), "Loading patches");
    // At least 10 pixels stay free between the two fields, so a long status text cannot run into
    // the version.
    EXPECT_LE(splash.statusField()->geometry().right(), splash.versionField()->x() - 10);
    // The text is cleared again, so the picture compared with the reference shows the splash
    // without a status.
    splash.setStatusText(QString());
    VexelScreenshots::checkSheet("splash", VexelScreenshots::renderSheet({{"splash", &splash}}), "tests/app/shell/reference");
}

TEST(SidePanels, cheeksScreenshot) {
    QWidget window;
    window.setGeometry(100, 100, 300, 120);
    // The unique pointers own the panels although these have a parent widget. Declared after the
    // window, they are destroyed before it, so the window finds no children left to delete.
    std::unique_ptr<VexelRackEndPanel> left(VexelRackEndPanel::panelWithParent(&window, false));
    std::unique_ptr<VexelRackEndPanel> right(VexelRackEndPanel::panelWithParent(&window, true));
    EXPECT_EQ(left->width(), 30);
    EXPECT_FALSE(left->isRight());
    EXPECT_TRUE(right->isRight());
    VexelScreenshots::checkSheet("side_panels", VexelScreenshots::renderSheet({{"left cheek", left.get()}, {"right cheek", right.get()}}),
                                 "tests/app/shell/reference");
}

TEST_F(Shell, theToolbarAndPreviewPanelsFrameTheRackAreaWithoutTakingClicks) {
    launch();
    VexelWindowContentView* content = controller->contentView();
    struct Case {
        const char* what;
        VexelModuleContainerView* panel;
        QRect frame;
        HZXEdgeBools borders, gutters;
        HZXCornerRadii radii;
        bool aboveTheRack;
    };
    // The two panels share the window's width: the toolbar takes 0 to 796 and the preview the
    // remaining 374, together 1170. The flags are in the order top, left, bottom, right.
    const Case cases[] = {
        {"toolbar", content->toolbarPanel(), QRect(0, 1, 796, 87), {false, false, true, true}, {false, false, true, true}, {5, 0, 0, 0}, false},
        {"preview", content->previewPanel(), QRect(796, 1, 374, 301), {false, true, true, false}, {false, false, true, false}, {0, 5, 0, 1}, true},
    };
    // Qt keeps sibling widgets in stacking order, the later ones on top, so comparing two
    // positions in this list tells which one covers the other.
    const QObjectList& order = content->children();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.panel);
        EXPECT_EQ(c.panel->parentWidget(), content);
        EXPECT_EQ(c.panel->geometry(), c.frame);
        const HZXModuleBorders& b = c.panel->borders();
        EXPECT_EQ(std::tuple(b.borderEdgesToDraw.top, b.borderEdgesToDraw.left, b.borderEdgesToDraw.bottom, b.borderEdgesToDraw.right),
                  std::tuple(c.borders.top, c.borders.left, c.borders.bottom, c.borders.right));
        EXPECT_EQ(std::tuple(b.gutterEdgesToDraw.top, b.gutterEdgesToDraw.left, b.gutterEdgesToDraw.bottom, b.gutterEdgesToDraw.right),
                  std::tuple(c.gutters.top, c.gutters.left, c.gutters.bottom, c.gutters.right));
        EXPECT_EQ(std::tuple(b.cornerRadii.topLeft, b.cornerRadii.topRight, b.cornerRadii.bottomLeft, b.cornerRadii.bottomRight),
                  std::tuple(c.radii.topLeft, c.radii.topRight, c.radii.bottomLeft, c.radii.bottomRight));
        EXPECT_FALSE(c.panel->drawsBackground()) << "borders only";
        // The panels lie over controls that must still work, so the mouse has to pass through
        // them.
        EXPECT_TRUE(c.panel->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(order.indexOf(c.panel) > order.indexOf(content->containerView()), c.aboveTheRack);
    }
}

TEST_F(Shell, aPatchPackageDraggedOverTheWindowLightsTheFrame) {
    launch();
    VexelWindowContentView* content = controller->contentView();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("drop.vexelPatch");
    QMimeData packages;
    packages.setUrls({QUrl::fromLocalFile(dir.filePath("drop.vexelPatch"))});
    QMimeData text;
    text.setText("hello");
    // The frame as the content view draws it (its children cover parts of it).
    const auto frame = [content] {
        QImage image(content->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawWindowBackground without DrawChildren paints the content view alone, so the pixel
        // read next cannot come from a child lying over the frame.
        content->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image.pixelColor(1, content->height() / 2).rgb();
    };
    // The colour without a drag is kept, both to show that the highlight differs from it and to
    // check that it comes back.
    const QRgb before = frame();
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &refused);
    // Plain text holds no package, so the drag is refused and the view does not become a drop
    // target.
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(content->isDropTarget());
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &packages, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(content, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(content->isDropTarget());
    const QColor selected = HZXTheme::color(kHZXThemeSelectedColor);
    EXPECT_EQ(frame(), selected.rgb()) << "the inner frame line";
    EXPECT_NE(before, selected.rgb());
    // Leaving ends the drag without a drop and must take the highlight back as well.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(content, &leave);
    EXPECT_FALSE(content->isDropTarget());
    EXPECT_EQ(frame(), before);
}

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeShellTestHome("vexel-shell");
    // Called before the QApplication is made, since Qt WebEngine needs its preparation ahead of
    // the application object.
    QRVNWebView::prepareApplication();
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Vexel");
    QApplication app(argc, argv);
    // The tests close windows all the time. With Qt's default, closing the last one would ask the
    // application to quit in the middle of the run.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(VexelScreenshots::sheetFont());
    // Names this thread as the main queue before any test runs, as the shell posts work back to
    // it.
    QRVNDispatch::markMainQueue();
    HZXGlobalSettings::setAppName("Vexel");
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    // The theme is set up once for all tests, so that views made without a launch, such as the
    // splash and the side panels, find their colours.
    VexelTheme::setup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_vexel_shell.moc"
