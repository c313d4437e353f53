/*
 * Checks how the browse panel and its view talk to a web page, a patch library, the settings and
 * the Desktop folder, with recorders in place of the page, the alerts and the workspace. The page
 * recorder writes into a PageState shared with the test: calls made before the page is ready wait
 * in held, calls that reach it land in delivered, and selection is what it answers when asked. A
 * typical test sets a library, calls becomeReady(), clears the record, acts, and compares the
 * names and payloads of the calls. Page messages and selection answers are handled on later turns
 * of the event loop, so settle() or waitFor() must run before their effects are read. Settings and
 * the Desktop outlive a test, so the fixture resets them.
 */
#include "engine/model/patch/HZXRackController.h"
#include "engine/ui/HZXModuleBordersView.h"
#include "engine/ui/browser/HZXBrowsePanelView.h"
#include "engine/ui/browser/HZXBrowseView.h"
#include "engine/ui/browser/HZXWindow.h"
#include "foundation/extensions/QRVNDateFormatter.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "tests/engine/ui/browser/BrowseTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace browsetest;

namespace {

// An upper bound of 20 seconds, not a delay: a wait ends as soon as its condition holds, so a long
// limit costs time in a failing test alone.
constexpr int kDeadlineMs = 20000;

// Gives each test a fresh panel with a page that is not ready yet and no library set. A test that
// needs either calls becomeReady() or setLibrary() itself, which lets the tests choose the order
// of the two.
class HZXBrowseViewTest : public ::testing::Test {
protected:
    // The settings are emptied before the panel is built, because setting up the view already
    // stores the default modes and queues them for the page. Clearing afterwards would wipe those
    // defaults and let values from an earlier test decide the first messages.
    void SetUp() override {
        QSettings().clear();
        QSettings().sync();
        // The state is created before the page that writes to it. The page itself is moved into
        // the panel, so this shared pointer is how a test still sees what the page received.
        state = std::make_shared<PageState>();
        panel.reset(QRVNSetupView::create<HZXBrowsePanelView>(&loader, std::make_unique<RecordingPage>(state)));
        panel->resize(400, 600);
        view = panel->browseView();
        view->setWorkspace(workspace);
    }
    // The panel goes first, while the library and the recorders it uses are still alive. The whole
    // Desktop directory is then deleted and made again, so an archive name used by one test is
    // free in the next; anything stored under that path is lost.
    void TearDown() override {
        panel.reset();
        QDir(QRVNFileManager::desktopDirectory()).removeRecursively();
        QDir().mkpath(QRVNFileManager::desktopDirectory());
    }
    // Plays the part of the page reporting that it has loaded. Calling it a second time stands for
    // a reload of the same page.
    void becomeReady() { view->webViewIsReady(); }
    // Runs the event loop until `done` holds.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kDeadlineMs); }
    // Runs queued work: the selection's answer, page messages, the import's later turn, and the answers of the
    // library's writer thread (a patch read for loading).
    void settle() {
        // One pass is not enough because work comes in chains: a page message handled in one round
        // can start a read on the writer thread, whose answer needs the event loop again in the
        // next round. The database is tested first because a library may have none.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            if (lib.database) lib.database->waitForBackgroundWork();
        }
    }
    // Sets what the page will answer when it is next asked for its selection. Nothing is sent to
    // the view here, so a test may change the selection freely between two actions. The order of
    // the patches is the order of the answer.
    void select(std::initializer_list<std::shared_ptr<Patch>> patches) {
        QJsonArray selection;
        for (const auto& patch : patches) selection.append(entry(patch));
        state->selection = selection;
    }

    // Members are destroyed in reverse order, so the library and the loader, declared before the
    // panel, outlive it. Keep the panel below whatever it refers to.
    TestLibrary lib;
    // Receives the panel's requests to load a patch and keeps the uuids in loaded, in order of
    // arrival.
    RecordingPanelDelegate loader;
    std::shared_ptr<PageState> state;
    // Records the links opened and the files revealed, so a test can check both without starting
    // another program.
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::unique_ptr<HZXBrowsePanelView> panel;
    // Borrowed from the panel, which owns it. The pointer is invalid once the panel has been
    // reset.
    HZXBrowseView* view = nullptr;
};

// ---- protocol ---------------------------------------------------------------------------------------------------

TEST_F(HZXBrowseViewTest, freshInstallTellsThePageTheDefaultModesAndStoresThem) {
    // Building the panel in SetUp() is all that has happened by now, so the two held calls come
    // from construction. The sorting mode is queued before the category mode, and the same two
    // values must have been stored.
    EXPECT_TRUE(state->delivered.empty()) << "nothing reaches a page that is not ready";
    ASSERT_EQ(state->held.size(), 2u);
    EXPECT_EQ(state->held[0].name, "setPatchSortingMode");
    EXPECT_EQ(state->held[0].payload, QJsonObject({{"mode", "modified"}}));
    EXPECT_EQ(state->held[1].name, "setPatchCategoryMode");
    EXPECT_EQ(state->held[1].payload, QJsonObject({{"mode", "all"}}));
    EXPECT_EQ(QSettings().value("HZXPatchSortingMode").toString(), "modified");
    EXPECT_EQ(QSettings().value("HZXPatchCategoryMode").toString(), "all");
}

TEST_F(HZXBrowseViewTest, readyHandshakeSendsTheListAgainAfterTheIntervalThenAnnouncesReadyOnce) {
    lib.add("One");
    int readies = 0;
    int handlerCalls = 0;
    // The count is read inside the observer, so it describes the moment of posting: the list held
    // since setLibrary() and the list sent by the handshake have both reached the page by then.
    auto observation = QRVNNotificationCenter::defaultCenter().addObserver(
        HZX_BROWSE_VIEW_READY_NOTIFICATION, view, [&](const QRVNNotification&) {
            ++readies;
            EXPECT_EQ(state->named("replaceAllPatches").size(), 2u) << "the notice follows both lists";
        });
    panel->setReadyHandler([&] { ++handlerCalls; });
    panel->setLibrary(lib.library.get());
    EXPECT_EQ(readies, 0);
    becomeReady();
    // The first three calls were waiting: the two modes from construction and the list from
    // setLibrary(). Becoming ready releases them in that order, then adds the double-click
    // interval and a second list.
    const std::vector<QString> expected{"setPatchSortingMode", "setPatchCategoryMode", "replaceAllPatches",
                                        "setDoubleClickInterval", "replaceAllPatches"};
    EXPECT_EQ(state->names(), expected);
    // Index 3 is the first call that the handshake itself makes, after the three released ones.
    // The interval is compared with the application's current value because another test changes
    // it.
    EXPECT_EQ(state->delivered[3].kind, PageCall::Now);
    EXPECT_EQ(state->delivered[3].payload, QJsonObject({{"interval", QApplication::doubleClickInterval()}}));
    EXPECT_EQ(state->delivered[4].payload.toArray().size(), 1);
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(handlerCalls, 1);
    // A reload adds one list, from two to three, since nothing was held this time. The notice and
    // the handler do not run again, so code waiting for readiness must not count on one notice per
    // page load.
    becomeReady();  // a reloaded page
    EXPECT_EQ(readies, 1) << "posted once";
    EXPECT_EQ(state->named("replaceAllPatches").size(), 3u) << "a reloaded page gets the full list";
    // Readiness is remembered, not just announced. A handler set too late for the notice would
    // otherwise wait for a call that does not come again.
    int late = 0;
    panel->setReadyHandler([&] { ++late; });
    EXPECT_EQ(late, 1) << "a handler set after the notice runs at once";
}

TEST_F(HZXBrowseViewTest, doubleClickIntervalIsSentInMilliseconds) {
    // This setting belongs to the whole application and stays at 500 for tests that run later in
    // the same process.
    QApplication::setDoubleClickInterval(500);
    becomeReady();
    EXPECT_EQ(state->named("setDoubleClickInterval").at(0).payload, QJsonObject({{"interval", 500}}));
}

// Each expected object is complete, so a field the patch lacks must be left out of the dictionary;
// sending it as null or as an empty text would fail the comparison.
TEST_F(HZXBrowseViewTest, dictionariesCarryExactlyTheFieldsThePatchHas) {
    struct Case {
        const char* what;
        HZXPatchSummary summary;
        QJsonObject expected;
    };
    HZXPatchSummary bare;
    bare.uuid = "u-1";
    bare.name = "Night Drive";
    // The two times differ by 0.4 seconds but must give the same text, ending in 17:04:11Z,
    // because the fraction is dropped.
    HZXPatchSummary dated = bare;
    dated.dateCreated = 1551978251.0;   // 2019-03-07 17:04:11 UTC
    dated.dateModified = 1551978251.4;
    HZXPatchSummary full = dated;
    // Zero is a real date, the start of 1970, and must be sent. A check that treats zero as "no
    // date" would lose this field.
    full.dateOpened = 0.0;
    full.authorName = "Ana";
    full.authorWebsiteLink = "ana.example";
    full.presetPackID = "factory";
    // The name is the exception to leaving fields out: a patch without one is sent under a
    // fallback name, so the page has something to show.
    HZXPatchSummary unnamed;
    unnamed.uuid = "u-2";
    const std::vector<Case> cases{
        {"no author, preview or pack", bare, {{"name", "Night Drive"}, {"uuid", "u-1"}}},
        {"dates", dated, {{"name", "Night Drive"}, {"uuid", "u-1"}, {"dateCreated", "2019-03-07T17:04:11Z"},
                           {"dateModified", "2019-03-07T17:04:11Z"}}},
        {"everything", full, {{"name", "Night Drive"}, {"uuid", "u-1"}, {"dateCreated", "2019-03-07T17:04:11Z"},
                               {"dateModified", "2019-03-07T17:04:11Z"}, {"dateOpened", "1970-01-01T00:00:00Z"},
                               {"authorName", "Ana"}, {"authorWebsiteLink", "ana.example"}, {"presetPackID", "factory"}}},
        {"no name", unnamed, {{"name", "Unnamed Patch"}, {"uuid", "u-2"}}},
    };
    for (const Case& c : cases) {
        const QJsonObject dictionary = HZXBrowseView::dictionaryForPatch(c.summary);
        EXPECT_EQ(dictionary, c.expected) << c.what;
        EXPECT_EQ(dictionary.keys().size(), c.expected.keys().size()) << c.what;
    }
}

// Compares dateText() with the shared formatter for several zones and times, so the two ways of
// writing a date cannot drift apart. The zones include St. John's and Kolkata, whose offsets are
// not whole hours.
TEST_F(HZXBrowseViewTest, datesReadAsTheSystemFormatterWritesThem) {
    const char* saved = std::getenv("TZ");
    // The text is copied before the first setenv(), which may invalidate the pointer that getenv()
    // returned.
    const std::string restore = saved ? saved : "";
    for (const char* zone : {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kolkata"}) {
        setenv("TZ", zone, 1);
        // The C library reads TZ again when tzset() is called. Without it, local time functions
        // could still use the zone of the previous round.
        tzset();
        // The values cover the epoch, a whole second, a time just short of the next second, a half
        // second, and a negative time 365 days before 1970. The reference is rounded down, so
        // 1551978251.999 must read as second 1551978251 and not be rounded up.
        for (double seconds : {0.0, 1551978251.0, 1551978251.999, 1690000000.5, -86400.0 * 365}) {
            const QDateTime date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)));
            EXPECT_EQ(HZXBrowseView::dateText(seconds), QRVNDateFormatter::stringFromDate(date, QTimeZone(zone)))
                << zone << " " << seconds;
        }
    }
    setenv("TZ", restore.c_str(), 1);
    tzset();
}

TEST_F(HZXBrowseViewTest, previewPathIsSentOnlyForAPreviewOnDisk) {
    auto patch = lib.add("With preview");
    EXPECT_FALSE(HZXBrowseView::dictionaryForPatch(HZXPatchSummary::fromPatch(*patch)).contains("previewPath"));
    ASSERT_TRUE(patch->setPreview(QImage(64, 48, QImage::Format_RGB32)));
    // The summary is built again after the preview is stored, because the earlier one describes
    // the patch as it was before. The path sent must be the file that the patch itself reports.
    const QJsonObject dictionary = HZXBrowseView::dictionaryForPatch(HZXPatchSummary::fromPatch(*patch));
    EXPECT_EQ(dictionary.value("previewPath").toString(), QString::fromStdString(patch->previewFile()->string()));
}

TEST_F(HZXBrowseViewTest, listingFromTheLibraryCarriesAuthorsWithoutDecoding) {
    // The second argument is the preset pack, left out here, so this is a user patch with an
    // author and a link.
    lib.add("Mine", std::nullopt, std::string("Ana"), std::string("https://ana.example"));
    panel->setLibrary(lib.library.get());
    becomeReady();
    // Two lists arrive when a library is set before the page is ready. The last one is what the
    // page ends up showing.
    const QJsonArray list = state->named("replaceAllPatches").back().payload.toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("authorName").toString(), "Ana");
    EXPECT_EQ(list[0].toObject().value("authorWebsiteLink").toString(), "https://ana.example");
}

TEST_F(HZXBrowseViewTest, theLibraryNotificationsReachThePageAsSingleUpdates) {
    panel->setLibrary(lib.library.get());
    becomeReady();
    // Clearing the record removes the handshake, so the exact comparisons below see just what each
    // following action sends. A stored patch must then cause one update with one entry, not a new
    // full list.
    state->delivered.clear();

    auto patch = lib.add("Stored");
    ASSERT_EQ(state->names(), std::vector<QString>{"updatePatches"});
    EXPECT_EQ(state->delivered[0].payload.toArray().size(), 1);
    EXPECT_EQ(state->delivered[0].payload.toArray()[0].toObject().value("name").toString(), "Stored");

    state->delivered.clear();
    lib.library->removePatchWithId(patch->uuid());
    ASSERT_EQ(state->names(), std::vector<QString>{"removePatches"});
    EXPECT_EQ(state->delivered[0].payload.toArray()[0].toObject().value("uuid").toString(), QString::fromStdString(patch->uuid()));

    state->delivered.clear();
    auto& center = QRVNNotificationCenter::defaultCenter();
    // Two imports are posted back to back. The silent one must leave the page's selection alone,
    // so the single call expected after settle() carries c and d but not a and b.
    center.post(HZX_PATCHES_IMPORTED_NOTIFICATION, nullptr, {{"patchIds", QStringList{"a", "b"}}, {"silent", true}});
    center.post(HZX_PATCHES_IMPORTED_NOTIFICATION, nullptr, {{"patchIds", QStringList{"c", "d"}}, {"silent", false}});
    EXPECT_TRUE(state->delivered.empty()) << "an import is answered on a later turn";
    settle();
    ASSERT_EQ(state->names(), std::vector<QString>{"selectAndScrollToPatchIds"});
    EXPECT_EQ(state->delivered[0].payload, QJsonArray({"c", "d"}));
}

// The view listens to the library it was given and not to any library in the process. The page is
// ready here, so a missing library is the reason that nothing is sent.
TEST_F(HZXBrowseViewTest, withoutALibraryStoredPatchesAreNotSent) {
    becomeReady();
    state->delivered.clear();
    lib.add("Elsewhere");
    EXPECT_TRUE(state->delivered.empty());
}

// A working patch is marked as playing and selected in each case. The category changes from
// presets to all when the patch belongs to no pack and has a name; an unnamed patch fails the
// second condition and leaves the category alone.
TEST_F(HZXBrowseViewTest, loadingAUserPatchLeavesThePresetsCategoryButAPresetStays) {
    becomeReady();
    struct Case {
        const char* what;
        std::optional<std::string> pack;
        std::optional<std::string> name;
        bool switches;
    };
    const std::vector<Case> cases{{"user patch", std::nullopt, std::string("Mine"), true},
                                  {"preset", std::string("factory"), std::string("Preset"), false},
                                  {"unnamed user patch", std::nullopt, std::nullopt, false}};
    for (const Case& c : cases) {
        // Set again in each round, because the first case changes the stored category to all and
        // the next ones must start from presets.
        QSettings().setValue("HZXPatchCategoryMode", "presets");
        state->delivered.clear();
        // The patch is not in any library, and the panel has none either. The view must work from
        // the patch carried by the notification.
        auto patch = std::make_shared<Patch>();
        patch->setName(c.name);
        patch->setPresetPackID(c.pack);
        QRVNNotificationCenter::defaultCenter().post(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION, nullptr,
                                                     {{"patch", QVariant::fromValue(patch)}});
        const QString uuid = QString::fromStdString(patch->uuid());
        std::vector<QString> expected{"setCurrentlyPlayingPatchID", "selectAndScrollToPatchIds"};
        // The category message comes third, after the playing mark and the selection, and the
        // stored mode must change with it.
        if (c.switches) expected.push_back("setPatchCategoryMode");
        EXPECT_EQ(state->names(), expected) << c.what;
        EXPECT_EQ(state->delivered[0].payload, QJsonObject({{"uuid", uuid}})) << c.what;
        EXPECT_EQ(state->delivered[1].payload, QJsonArray({uuid})) << c.what;
        EXPECT_EQ(QSettings().value("HZXPatchCategoryMode").toString(), c.switches ? "all" : "presets") << c.what;
        if (c.switches) {
            EXPECT_EQ(state->delivered[2].payload, QJsonObject({{"mode", "all"}}));
        }
    }
}

TEST_F(HZXBrowseViewTest, pageMessagesAreCheckedAndHandledOnALaterTurn) {
    auto patch = lib.add("Load me");
    panel->setLibrary(lib.library.get());
    becomeReady();
    state->delivered.clear();
    const QString uuid = QString::fromStdString(patch->uuid());
    // The payload is JSON text, so a plain uuid needs its own quotation marks. Without them it
    // would not parse as a string and the message would be dropped.
    view->sendMessage("loadPatch", "\"" + uuid + "\"");
    EXPECT_TRUE(loader.loaded.empty()) << "handled on a later turn";
    settle();
    EXPECT_EQ(loader.loaded, std::vector<std::string>{patch->uuid()});

    // Covers an unknown uuid, a number or an object where a string is needed, text that is not
    // JSON, an unknown message name, and a mode that is not a string. Each must be dropped without
    // loading anything or changing a stored mode.
    const std::vector<std::pair<QString, QString>> ignored{
        {"loadPatch", "\"no-such-uuid\""}, {"loadPatch", "42"},        {"loadPatch", "{\"uuid\":\"x\"}"},
        {"loadPatch", "not json"},         {"deleteEverything", "\"x\""}, {"setPatchSortingMode", "7"}};
    for (const auto& [name, json] : ignored) view->sendMessage(name, json);
    settle();
    EXPECT_EQ(loader.loaded.size(), 1u);
    EXPECT_EQ(QSettings().value("HZXPatchSortingMode").toString(), "modified");

    // The page has already applied a mode that it reports. The view stores the value and stays
    // silent, so the two do not send the same change back and forth.
    view->sendMessage("setPatchSortingMode", "\"name\"");
    view->sendMessage("setPatchCategoryMode", "\"mine\"");
    settle();
    EXPECT_EQ(QSettings().value("HZXPatchSortingMode").toString(), "name");
    EXPECT_EQ(QSettings().value("HZXPatchCategoryMode").toString(), "mine");
    EXPECT_TRUE(state->delivered.empty()) << "the page's own modes are not echoed";
}

TEST_F(HZXBrowseViewTest, renameFromThePageSelectsTheRenamedPatchAfterItsUpdate) {
    auto patch = lib.add("Old");
    panel->setLibrary(lib.library.get());
    becomeReady();
    state->delivered.clear();
    lib.alerts->answers = {HZXAlert::kFirstButton};
    // The rename sheet's text field: the recording alerts answer an empty text, which keeps the old name,
    // so the answer goes through a library that sees a new name.
    struct RenamingAlerts : RecordingAlerts {
        void present(const HZXAlert& alert, HZXAlertCompletion completion) override {
            shown.push_back(alert);
            if (completion) completion(HZXAlert::kFirstButton, "New");
        }
    };
    auto renaming = std::make_shared<RenamingAlerts>();
    // Installed before the message is sent, because the library uses its current alerts when the
    // rename is handled on a later turn.
    lib.library->setAlerts(renaming);
    view->sendMessage("renamePatch", "\"" + QString::fromStdString(patch->uuid()) + "\"");
    ASSERT_TRUE(waitFor([&] { return !state->named("selectAndScrollToPatchIds").empty(); }));
    const std::vector<QString> names = state->names();
    // The size is checked first because names.size() - 2 is unsigned and would wrap to a huge
    // index for a shorter list. The last two calls matter here: the page must hold the new name
    // before it is told to select the patch.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "updatePatches");
    EXPECT_EQ(names.back(), "selectAndScrollToPatchIds");
    EXPECT_EQ(lib.library->patchWithID(patch->uuid())->name(), std::optional<std::string>("New"));
}

// ---- keys -------------------------------------------------------------------------------------------------------

TEST_F(HZXBrowseViewTest, keysActOnThePageOrPassOn) {
    auto patch = lib.add("Key patch");
    panel->setLibrary(lib.library.get());
    becomeReady();
    struct Case {
        Qt::Key key;
        QString function;  // the page function called at once ("" for none)
        bool handled;
    };
    const std::vector<Case> cases{
        {Qt::Key_Return, "selectedPatchDictionaries", true}, {Qt::Key_Enter, "selectedPatchDictionaries", true},
        {Qt::Key_Slash, "focusFilter", true},                {Qt::Key_Backspace, "selectedPatchDictionaries", true},
        {Qt::Key_Delete, "selectedPatchDictionaries", true}, {Qt::Key_Left, "selectOnlyPreviousPatch", true},
        {Qt::Key_Right, "selectOnlyNextPatch", true},        {Qt::Key_Down, "selectOnlyBelowPatch", true},
        {Qt::Key_Up, "selectOnlyAbovePatch", true},          {Qt::Key_A, "", false},
        {Qt::Key_Tab, "", false},
    };
    for (const Case& c : cases) {
        state->delivered.clear();
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
        EXPECT_EQ(view->handleKey(event), c.handled) << c.key;
        if (c.function.isEmpty())
            EXPECT_TRUE(state->delivered.empty()) << c.key;
        else
            EXPECT_EQ(state->names(), std::vector<QString>{c.function}) << c.key;
    }
    // The selection questions asked in the loop are still open. They must be answered before the
    // records are cleared, or a late load would be counted in the checks below.
    settle();

    // Return opens the first selected patch once the selection arrives; nothing for none or a stale uuid.
    loader.loaded.clear();
    lib.alerts->shown.clear();
    // Four answers are tried but one load is expected. In the first, a stale uuid stands before a
    // known patch and nothing may load: the first entry decides, with no search for a later one
    // that works. The empty list and the plain string load nothing, and the last answer gives the
    // single load.
    for (const QJsonValue& selection : {QJsonValue(QJsonArray{QJsonObject{{"uuid", "stale"}}, entry(patch)}),
                                        QJsonValue(QJsonArray{}), QJsonValue("garbage"), QJsonValue(QJsonArray{entry(patch)})}) {
        state->selection = selection;
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        view->handleKey(ret);
        settle();
    }
    EXPECT_EQ(loader.loaded, std::vector<std::string>{patch->uuid()});
}

TEST_F(HZXBrowseViewTest, theWindowRoutesTabAndReturnFromInsideThePage) {
    auto patch = lib.add("Routed");
    panel->setLibrary(lib.library.get());
    becomeReady();
    auto* window = QRVNSetupView::create<HZXWindow>();
    std::unique_ptr<HZXWindow> owner(window);
    // The panel now has two owners, its unique pointer and its Qt parent. It is taken out of the
    // window again at the end of the test, because the window would otherwise delete it first.
    panel->setParent(window);
    window->resize(400, 600);
    window->show();
    // A web view passes keyboard focus to an inner widget, which is where real key events arrive.
    // Sending the events there checks the route out of the page; the view itself serves when it
    // has no such widget.
    QWidget* inside = view->webview()->focusProxy() ? view->webview()->focusProxy() : view->webview();
    select({patch});
    int announced = 0;
    auto observation = QRVNNotificationCenter::defaultCenter().addObserver(
        QRVNEventKeyPressed, window, [&](const QRVNNotification& n) {
            // Counts Tab alone, so other keys announced by the window do not disturb the expected
            // count of one.
            if (auto event = QRVNWindow::eventOf(n.userInfo); event && event->key() == Qt::Key_Tab) ++announced;
        });
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(inside, &tab);
    EXPECT_EQ(announced, 1) << "Tab reaches the window's key handling";
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(inside, &ret);
    ASSERT_TRUE(waitFor([&] { return !loader.loaded.empty(); }));
    EXPECT_EQ(loader.loaded, std::vector<std::string>{patch->uuid()});
    panel->setParent(nullptr);
}

TEST_F(HZXBrowseViewTest, windowClosesOnlyWhenItsQuestionAgrees) {
    std::unique_ptr<HZXWindow> window(QRVNSetupView::create<HZXWindow>());
    window->show();
    bool agree = false;
    // The question reads agree by reference, so the same callback refuses the first close and
    // accepts the second. The window must ask on each attempt and not keep the first answer.
    window->setShouldClose([&] { return agree; });
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    agree = true;
    window->performClose();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
}

// ---- menu -------------------------------------------------------------------------------------------------------

TEST_F(HZXBrowseViewTest, menuItemsFollowTheSelection) {
    const QJsonObject one{{"uuid", "1"}, {"name", "Night Drive"}};
    const QJsonObject two{{"uuid", "2"}, {"name", "B"}};
    const QJsonObject three{{"uuid", "3"}, {"name", "C"}};
    const QJsonObject preset{{"uuid", "4"}, {"name", "Factory"}, {"presetPackID", "p"}};
    const QJsonObject linked{{"uuid", "5"}, {"name", "Linked"}, {"authorWebsiteLink", "ana.example"}};
    const QJsonObject presetLinked{{"uuid", "6"}, {"name", "PL"}, {"presetPackID", "p"}, {"authorWebsiteLink", "x.org"}};
    struct Case {
        const char* what;
        QJsonArray selection;
        QStringList titles;  // "-" for a separator
    };
    const std::vector<Case> cases{
        {"none", {}, {}},
        {"one", {one}, {"Duplicate \"Night Drive\"", "Rename \"Night Drive\"", "Export \"Night Drive\"", "Delete \"Night Drive\""}},
        {"two", {one, two}, {"Duplicate 2 patches", "Export 2 patches", "Delete 2 patches"}},
        {"three", {one, two, three}, {"Duplicate 3 patches", "Export 3 patches", "Delete 3 patches"}},
        {"a preset", {preset}, {"Duplicate \"Factory\"", "Export \"Factory\""}},
        {"a preset among others", {one, preset}, {"Duplicate 2 patches", "Export 2 patches"}},
        {"a link", {linked}, {"Duplicate \"Linked\"", "Rename \"Linked\"", "Export \"Linked\"", "Delete \"Linked\"", "-",
                              "Visit Author's Website"}},
        {"a preset with a link", {presetLinked}, {"Duplicate \"PL\"", "Export \"PL\"", "-", "Visit Author's Website"}},
        {"links of two", {linked, presetLinked}, {"Duplicate 2 patches", "Export 2 patches"}},
    };
    for (const Case& c : cases) {
        const QList<QAction*> items = view->menuItemsForSelection(c.selection);
        QStringList titles;
        for (QAction* action : items) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(titles, c.titles) << c.what;
        // The list is returned outside a menu, so the test deletes the actions itself once their
        // titles have been copied.
        qDeleteAll(items);
    }
}

TEST_F(HZXBrowseViewTest, contextMenuPopsUpWhenTheSelectionArrives) {
    auto patch = lib.add("Menu patch");
    panel->setLibrary(lib.library.get());
    becomeReady();
    // The menu is built from the page's answer, so showContextMenu() returns before there is one.
    // An empty answer must leave lastContextMenu() null, which also means that the later wait
    // cannot be satisfied by a leftover menu.
    state->selection = QJsonArray{};
    view->showContextMenu(QPoint(10, 10));
    settle();
    EXPECT_EQ(view->lastContextMenu(), nullptr) << "no selection, no menu";
    select({patch});
    view->showContextMenu(QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return view->lastContextMenu() != nullptr; }));
    // One user patch without a link gives Duplicate, Rename, Export and Delete, with no separator.
    EXPECT_EQ(view->lastContextMenu()->actions().size(), 4);
    view->lastContextMenu()->close();
}

TEST_F(HZXBrowseViewTest, duplicateCopiesEachKnownPatchInOrder) {
    auto a = lib.add("A");
    auto b = lib.add("B");
    panel->setLibrary(lib.library.get());
    becomeReady();
    state->delivered.clear();
    // The stale entry sits between two known ones, which shows that an unknown uuid is skipped and
    // does not end the run. Two updates must follow, in the order of the selection, and each copy
    // gets a number after its name, as in "A 2".
    state->selection = QJsonArray{entry(a), QJsonObject{{"uuid", "stale"}}, entry(b)};
    view->menuDuplicate();
    ASSERT_TRUE(waitFor([&] { return state->named("updatePatches").size() == 2; }));
    const auto updates = state->named("updatePatches");
    EXPECT_EQ(updates[0].payload.toArray()[0].toObject().value("name").toString(), "A 2");
    EXPECT_EQ(updates[1].payload.toArray()[0].toObject().value("name").toString(), "B 2");
}

TEST_F(HZXBrowseViewTest, deleteIsRefusedForPresetsWhateverThePageSaysElseConfirmedBySheet) {
    auto mine = lib.add("Mine");
    auto other = lib.add("Other");
    auto preset = lib.add("Preset", std::string("factory"));
    panel->setLibrary(lib.library.get());
    becomeReady();

    // The page claims the preset is a plain patch: the library's record decides.
    state->selection = QJsonArray{entry(mine), QJsonObject{{"uuid", QString::fromStdString(preset->uuid())}, {"name", "x"}}};
    view->menuDelete();
    ASSERT_TRUE(waitFor([&] { return !lib.alerts->shown.empty(); }));
    EXPECT_EQ(lib.alerts->shown.back().message, "Sorry, you can't delete Presets.");
    EXPECT_TRUE(lib.alerts->shown.back().buttons.isEmpty());
    EXPECT_TRUE(lib.library->patchWithID(mine->uuid()));

    lib.alerts->shown.clear();
    // The second button is Cancel, as the button list below shows. The patches must still be in
    // the library after that answer.
    lib.alerts->answers = {HZXAlert::kSecondButton};
    select({mine, other});
    view->menuDelete();
    ASSERT_TRUE(waitFor([&] { return !lib.alerts->shown.empty(); }));
    EXPECT_EQ(lib.alerts->shown.back().message, "Delete 2 patches forever?");
    EXPECT_EQ(lib.alerts->shown.back().buttons, QStringList({"Delete", "Cancel"}));
    EXPECT_TRUE(lib.alerts->shown.back().asSheet);
    EXPECT_TRUE(lib.library->patchWithID(mine->uuid())) << "Cancel deletes nothing";

    lib.alerts->shown.clear();
    lib.alerts->answers = {HZXAlert::kFirstButton};
    state->delivered.clear();
    // The selection is still the two user patches from the cancelled attempt. Deleting them sends
    // one removal message per patch, so the wait counts two messages and not one message with two
    // entries.
    view->menuDelete();
    ASSERT_TRUE(waitFor([&] { return state->named("removePatches").size() == 2; }));
    EXPECT_FALSE(lib.library->patchWithID(mine->uuid()));
    EXPECT_FALSE(lib.library->patchWithID(other->uuid()));
    EXPECT_TRUE(lib.library->patchWithID(preset->uuid()));

    lib.alerts->shown.clear();
    state->selection = QJsonArray{QJsonObject{{"uuid", "unknown"}, {"name", "Ghost"}}};
    view->menuDelete();
    settle();
    EXPECT_TRUE(lib.alerts->shown.empty()) << "unknown uuids do nothing";
}

// ---- export -----------------------------------------------------------------------------------------------------

QStringList archiveEntries(const QString& archive) {
    QProcess unzip;
    unzip.start("/usr/bin/unzip", {"-Z1", archive});
    unzip.waitForFinished(30000);
    QStringList packages;
    for (const QString& line : QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QString top = line.section('/', 0, 0);
        if (!packages.contains(top)) packages << top;
    }
    packages.sort();
    return packages;
}

// The name comes from the selection: one patch gives its name, two give both names, and three or
// more give the first name followed by "and Friends". A name already on the Desktop gets a number
// before the extension and the existing file is kept.
TEST_F(HZXBrowseViewTest, exportNamesTheArchiveAfterTheSelection) {
    auto a = lib.add("A");
    auto b = lib.add("B");
    auto c = lib.add("C");
    panel->setLibrary(lib.library.get());
    const QString desktop = QRVNFileManager::desktopDirectory();
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<Patch>> patches;
        bool takeFirst;  // a file of the plain name already on the Desktop
        QString expected;
    };
    const std::vector<Case> cases{
        {"one", {a}, false, "A.zip"},
        {"two", {a, c}, false, "A and C.zip"},
        {"several", {a, b, c}, false, "A and Friends.zip"},
        {"taken on the Desktop", {a, b, c}, true, "A and Friends 2.zip"},
    };
    for (const Case& k : cases) {
        // The folder is made afresh for each case. The third case writes "A and Friends.zip", and
        // the fourth must find exactly the empty file placed here under that name.
        QDir(desktop).removeRecursively();
        QDir().mkpath(desktop);
        if (k.takeFirst) {
            QFile taken(desktop + "/A and Friends.zip");
            ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        }
        QJsonArray selection;
        for (const auto& p : k.patches) selection.append(entry(p));
        workspace->revealed.clear();
        const auto written = view->exportToDesktop(selection);
        ASSERT_TRUE(written) << k.what;
        EXPECT_EQ(QFileInfo(*written).fileName(), k.expected) << k.what;
        // The recorder is cleared in each round, so this demands one reveal per export, of the
        // very path that was returned.
        EXPECT_EQ(workspace->revealed, std::vector<QString>{*written}) << k.what;
        EXPECT_EQ(archiveEntries(*written).size(), qsizetype(k.patches.size())) << k.what;
    }
    // The check covers the whole temporary directory and not a single folder in it. The directory
    // must therefore be one where nothing else leaves files while these tests run.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "the temporary folder is gone";
}

TEST_F(HZXBrowseViewTest, exportedPresetsLoseTheirPackAndTheArchiveHoldsThePackages) {
    auto preset = lib.add("Factory", std::string("pack-1"));
    auto mine = lib.add("Mine");
    panel->setLibrary(lib.library.get());
    // A preset may be exported, but its copy must lose the pack so that it counts as a user patch
    // when read back. The pack is removed from the exported copy alone, which the last check
    // confirms on the library's own record.
    const auto written = view->exportToDesktop(QJsonArray{entry(preset), entry(mine)});
    ASSERT_TRUE(written);
    EXPECT_EQ(archiveEntries(*written), QStringList({"Factory.vexelPatch", "Mine.vexelPatch"}));
    kvtest::TempDir out;
    QProcess unzip;
    unzip.start("/usr/bin/unzip", {"-q", *written, "-d", QString::fromStdString(out.path().string())});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    auto exported = Patch::patchFromPackage(out.path() / "Factory.vexelPatch");
    ASSERT_TRUE(exported);
    EXPECT_FALSE(exported->presetPackID().has_value());
    EXPECT_EQ(exported->name(), std::optional<std::string>("Factory"));
    EXPECT_TRUE(lib.library->patchWithID(preset->uuid())->isPreset()) << "the library's preset stays one";
}

TEST_F(HZXBrowseViewTest, eachFailedExportIsAlertedAndRevealsNothing) {
    auto a = lib.add("A");
    // With the 11 characters of ".vexelPatch" the name is 261 long, over the limit of 255 for a
    // file name.
    auto longName = lib.add(std::string(250, 'x'));
    panel->setLibrary(lib.library.get());
    const QString desktop = QRVNFileManager::desktopDirectory();

    // Nothing written: every uuid unknown.
    auto written = view->exportToDesktop(QJsonArray{QJsonObject{{"uuid", "gone"}, {"name", "Gone"}}});
    EXPECT_FALSE(written);
    // The alerts are not cleared between the failures, so the expected count rises from one to
    // three. That proves one alert per failed export, and the revealed list is checked once after
    // all three.
    ASSERT_EQ(lib.alerts->shown.size(), 1u);
    EXPECT_EQ(lib.alerts->shown.back().message, "The patches could not be exported.");

    // The copy fails: a file stands where the Desktop should be.
    QDir(desktop).removeRecursively();
    {
        QFile blocker(desktop);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    written = view->exportToDesktop(QJsonArray{entry(a)});
    EXPECT_FALSE(written);
    EXPECT_EQ(lib.alerts->shown.size(), 2u);
    QFile::remove(desktop);
    QDir().mkpath(desktop);

    // A patch whose package name passes the file-name limit is not written: alerted, nothing revealed.
    written = view->exportToDesktop(QJsonArray{entry(longName)});
    EXPECT_FALSE(written);
    EXPECT_EQ(lib.alerts->shown.size(), 3u);
    EXPECT_TRUE(workspace->revealed.empty());

    // Packages that fit, but an archive name that would not: shortened to fit with its number and extension.
    auto near = lib.add(std::string(240, 'y'));
    auto b = lib.add("B");
    written = view->exportToDesktop(QJsonArray{entry(near), entry(a), entry(b)});
    ASSERT_TRUE(written);
    EXPECT_LE(QFileInfo(*written).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(QFileInfo(*written).fileName().startsWith(QString(200, 'y')));
    EXPECT_EQ(workspace->revealed.size(), 1u);
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// ---- links and drops --------------------------------------------------------------------------------------------

TEST_F(HZXBrowseViewTest, onlyWebLinksOpen) {
    const std::vector<std::pair<QString, QString>> cases{
        {"https://ana.example/work", "https://ana.example/work"},
        {"http://ana.example", "http://ana.example"},
        {"ana.example", "http://ana.example"},
        {"www.ana.example/a b", "http://www.ana.example/a%20b"},
        {"  ana.example  ", "http://ana.example"},
        {"HTTPS://ana.example", "https://ana.example"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:ana@example.com", ""},
        {"ftp://ana.example", ""},
        {"vnc://host", ""},
        {"", ""},
        {"http://", ""},
    };
    for (const auto& [link, expected] : cases) {
        const auto url = HZXBrowseView::authorURL(link);
        // A refused link gives no URL, which is compared here as a null string.
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), expected) << link.toStdString();
    }
    workspace->opened.clear();
    // Four calls must open one link. The second has a refused scheme, the third holds a number
    // where text is expected, and the fourth selects two patches, for which no single author can
    // be meant.
    view->openAuthorLink(QJsonArray{QJsonObject{{"uuid", "1"}, {"authorWebsiteLink", "ana.example"}}});
    view->openAuthorLink(QJsonArray{QJsonObject{{"uuid", "1"}, {"authorWebsiteLink", "javascript:alert(1)"}}});
    view->openAuthorLink(QJsonArray{QJsonObject{{"uuid", "1"}, {"authorWebsiteLink", 5}}});
    view->openAuthorLink(QJsonArray{QJsonObject{{"uuid", "1"}, {"authorWebsiteLink", "a.org"}},
                                    QJsonObject{{"uuid", "2"}, {"authorWebsiteLink", "b.org"}}});
    ASSERT_EQ(workspace->opened.size(), 1u);
    EXPECT_EQ(workspace->opened[0], QUrl("http://ana.example"));
}

TEST_F(HZXBrowseViewTest, aDropWithAPatchPackageGoesWholeToTheOpenFilesPathNotThePage) {
    QStringList opened;
    panel->setOpenFilesHandler([&](const QStringList& paths) { opened = paths; });
    kvtest::TempDir dir;
    // A package is a folder on disk, so it is made with mkpath(), while the text file needs just
    // to be opened for writing to exist.
    const QString package = QString::fromStdString(dir.file("Drop.vexelPatch"));
    QDir().mkpath(package);
    const QString text = QString::fromStdString(dir.file("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);

    struct Case {
        const char* what;
        QList<QUrl> urls;
        bool accepted;
        QStringList opened;  // with a package, every dropped file: the open-files path says what it refuses
    };
    // The web address ends in the package extension but is not a local file, so it does not count
    // as a package. Next to a real package it is left out of the list, while a local text file is
    // passed along in the order dropped.
    const std::vector<Case> cases{{"a package", {QUrl::fromLocalFile(package)}, true, {package}},
                                  {"a text file", {QUrl::fromLocalFile(text)}, false, {}},
                                  {"a web address", {QUrl("https://example.com/x.vexelPatch")}, false, {}},
                                  {"both", {QUrl::fromLocalFile(text), QUrl::fromLocalFile(package)}, true, {text, package}},
                                  {"a package and a web address",
                                   {QUrl::fromLocalFile(package), QUrl("https://example.com/y.vexelPatch")}, true, {package}}};
    for (const Case& c : cases) {
        opened.clear();
        QMimeData data;
        data.setUrls(c.urls);
        // Both events go to the web view, where a real drop would land, yet the panel's handler
        // must receive the files. The drop is sent even when the drag was refused, to show that
        // nothing is opened in that case either.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->webview(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->webview(), &drop);
        EXPECT_EQ(opened, c.opened) << c.what;
    }
}

}  // namespace

namespace {

TEST_F(HZXBrowseViewTest, panelPlacesThePageInsetWithBorderStripsBelowAndLeft) {
    panel->resize(300, 200);
    panel->show();
    // In a panel of 300 by 200 the view gives up 10 points at the left and 10 at the bottom,
    // leaving 290 by 190. The bottom strip is 9 high and ends at 199; the left strip starts at the
    // top and ends at the same height, so it also fills the lower left corner.
    EXPECT_EQ(view->geometry(), QRect(10, 0, 290, 190));
    EXPECT_EQ(panel->bottomStrip()->geometry(), QRect(10, 190, 290, 9)) << "down to 1 point above the bottom";
    EXPECT_EQ(panel->leftStrip()->geometry(), QRect(0, 0, 10, 199));
    // Gutters and borders are separate sets of edges. The bottom strip has gutters at its two
    // sides and borders everywhere but below; the left strip has no gutters and borders at the top
    // and right.
    const HZXModuleBorders* bottom = panel->bottomStrip()->borders();
    EXPECT_TRUE(bottom->gutterEdgesToDraw.left && bottom->gutterEdgesToDraw.right);
    EXPECT_FALSE(bottom->gutterEdgesToDraw.top || bottom->gutterEdgesToDraw.bottom);
    EXPECT_TRUE(bottom->borderEdgesToDraw.top && bottom->borderEdgesToDraw.left && bottom->borderEdgesToDraw.right);
    EXPECT_FALSE(bottom->borderEdgesToDraw.bottom);
    const HZXModuleBorders* left = panel->leftStrip()->borders();
    EXPECT_FALSE(left->gutterEdgesToDraw.top || left->gutterEdgesToDraw.left || left->gutterEdgesToDraw.bottom ||
                 left->gutterEdgesToDraw.right);
    EXPECT_TRUE(left->borderEdgesToDraw.top && left->borderEdgesToDraw.right);
    EXPECT_FALSE(left->borderEdgesToDraw.left || left->borderEdgesToDraw.bottom);
    EXPECT_EQ(left->cornerRadii.bottomLeft, 4.0);
    EXPECT_EQ(left->cornerRadii.bottomRight, 2.0);
    // The panel is hidden and the focus dropped first, so the focus found afterwards must come
    // from the second show. It may rest on a widget inside the view, since a web view hands its
    // focus to a child.
    panel->hide();
    view->clearFocus();
    panel->show();
    QWidget* focused = panel->focusWidget();
    EXPECT_TRUE(focused && (focused == view || view->isAncestorOf(focused))) << "showing focuses the browse view";
}

}  // namespace

namespace {

// The panel does not own its library, so the library may go first. From then on both the panel and
// the view must report no library, and each action must end without an effect.
TEST_F(HZXBrowseViewTest, aLibraryDestroyedFirstReadsAsNone) {
    auto patch = lib.add("Orphan");
    panel->setLibrary(lib.library.get());
    becomeReady();
    select({patch});
    lib.library.reset();
    EXPECT_EQ(view->library(), nullptr);
    EXPECT_EQ(panel->library(), nullptr);
    // The page still answers with the patch selected before, so these actions get a valid
    // selection and must stop for want of a library. The test holds its own reference to the
    // patch, which keeps its uuid readable after the library is gone.
    view->menuDuplicate();
    view->menuDelete();
    view->sendMessage("loadPatch", "\"" + QString::fromStdString(patch->uuid()) + "\"");
    settle();
    panel->refreshData();
    EXPECT_TRUE(loader.loaded.empty());
    EXPECT_FALSE(view->exportToDesktop(QJsonArray{entry(patch)}));
}

}  // namespace
