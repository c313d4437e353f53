// The browse view with our real page: what the page shows and what it answers.
#include "engine/ui/browser/HZXBrowsePanelView.h"
#include "engine/ui/browser/HZXBrowseView.h"
#include "tests/engine/ui/browser/BrowseTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>

using namespace browsetest;

namespace {

// An upper limit only: each wait ends as soon as its condition holds.
constexpr int kDeadlineMs = 60000;

class HZXBrowsePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sorting and category are kept in QSettings, which outlives a single test, so each test
        // starts without the choices of the one before.
        QSettings().clear();
        ASSERT_TRUE(HZXBrowseView::pagePath()) << "the page is copied beside the programs at build time";
        panel.reset(QRVNSetupView::create<HZXBrowsePanelView>(&loader));
        panel->resize(420, 500);
        view = panel->browseView();
        view->setWorkspace(workspace);
        // The observer is in place before the panel is shown, so the first ready notice is
        // counted. It listens for notices of this view only.
        readyObservation = QRVNNotificationCenter::defaultCenter().addObserver(
            HZX_BROWSE_VIEW_READY_NOTIFICATION, view, [this](const QRVNNotification&) { ++readies; });
    }
    void TearDown() override {
        // The observation goes first because its callback belongs to the view that the panel is
        // about to destroy.
        readyObservation.reset();
        panel.reset();
    }
    // The list comes from lib, so a test adds its patches there before calling this. A failed
    // ASSERT returns from this helper only, and the test body goes on.
    void showWith(const std::vector<std::shared_ptr<Patch>>&) {
        panel->setLibrary(lib.library.get());
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return readies == 1; }, kDeadlineMs)) << "the page reports ready";
    }
    // Runs a script in the page and answers its result.
    QVariant js(const QString& script) {
        // A page that dies mid-call never answers: the answer may come after this has given up.
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->webview()->page()->runJavaScript(script, [answer](const QVariant& result) { *answer = result; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, kDeadlineMs)) << script.toStdString();
        return answer->value_or(QVariant());
    }
    // The condition may be evaluated many times, once for each poll, so it has to be an expression
    // without side effects. A result that cannot be read as true counts as not yet.
    bool waitForJS(const QString& condition) {
        return QTest::qWaitFor([&] { return js(condition).toBool(); }, kDeadlineMs);
    }
    // Asks through the view, as the program does, and turns the later answer into a return value
    // by running the event loop.
    QJsonArray selection() {
        std::optional<QJsonArray> answer;
        view->selectedPatchDictionaries([&](const QJsonArray& s) { answer = s; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kDeadlineMs));
        return answer.value_or(QJsonArray());
    }
    // Hands the key straight to the view, whatever widget has the focus. The path through the web
    // view's own focus is tested separately with QTest::keyClick.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        view->handleKey(event);
    }

    TestLibrary lib;
    RecordingPanelDelegate loader;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::unique_ptr<HZXBrowsePanelView> panel;
    HZXBrowseView* view = nullptr;
    int readies = 0;
    QRVNNotificationObservation readyObservation;
};

TEST_F(HZXBrowsePageTest, hostileNamesAndAuthorsAreShownAsText) {
    const std::string hostile = "<img src=x onerror=\"document.title='owned'\"><b>bold</b>";
    lib.add(hostile, std::nullopt, std::string("<script>document.title='owned'</script>"), std::string("javascript:alert(1)"));
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 1"));
    // textContent gives back the name with its tags only if they were inserted as text. Parsed as
    // markup, the same name would read just bold.
    EXPECT_EQ(js("document.querySelector('.patch .name').textContent").toString(), QString::fromStdString(hostile));
    EXPECT_TRUE(js("document.querySelector('.patch .detail').textContent.indexOf('<script>') === 0").toBool());
    // Counts elements that only a parsed name or author could have added. The page's own preview
    // images carry the class thumb and are left out.
    EXPECT_EQ(js("document.querySelectorAll('b, script:not([src]) ~ script, .patch img:not(.thumb)').length").toInt(), 0);
    EXPECT_NE(js("document.title").toString(), "owned");
}

TEST_F(HZXBrowsePageTest, slashFocusesTheFilterAndArrowsMoveTheSelection) {
    lib.add("First");
    lib.add("Second");
    lib.add("Third");
    // Set before the page loads its list. Sorted by name the order is First, Second, Third, which
    // the steps below count on.
    QSettings().setValue("HZXPatchSortingMode", "name");
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 3"));

    press(Qt::Key_Slash);
    EXPECT_TRUE(waitForJS("document.activeElement && document.activeElement.id === 'filter'"));

    // Nothing is selected at the start, so the first Down selects the first row instead of moving
    // on to the second.
    EXPECT_TRUE(selection().isEmpty());
    press(Qt::Key_Down);
    QJsonArray chosen = selection();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].toObject().value("name").toString(), "First");
    // Right moves on like Down and Left moves back like Up. From First, Right and Down lead to
    // Third, Up to Second, and the first Left to First, where the second Left stays.
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    chosen = selection();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].toObject().value("name").toString(), "Third");
    press(Qt::Key_Up);
    EXPECT_EQ(selection()[0].toObject().value("name").toString(), "Second");
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(selection()[0].toObject().value("name").toString(), "First") << "stops at the first";
    EXPECT_TRUE(selection()[0].toObject().contains("uuid"));
}

TEST_F(HZXBrowsePageTest, keysThePageLeavesReachTheBrowseView) {
    lib.add("Only");
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 1"));
    panel->activateWindow();
    view->webview()->setFocus();
    js("document.getElementById('list').focus()");
    // The web view passes its keyboard focus to an inner widget. Keys have to be sent there to
    // take the path of real typing, with the view itself used if there is no such widget.
    QWidget* target = view->webview()->focusProxy() ? view->webview()->focusProxy() : view->webview();
    QTest::keyClick(target, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection().size() == 1; }, kDeadlineMs)) << "Down selected the first patch";
    // The slash is meant for the view even while the list has the focus. Once the filter has it,
    // the letter below is text for the page.
    QTest::keyClick(target, Qt::Key_Slash);
    EXPECT_TRUE(waitForJS("document.activeElement && document.activeElement.id === 'filter'"));
    QTest::keyClick(target, Qt::Key_A);
    EXPECT_TRUE(waitForJS("document.getElementById('filter').value === 'a'")) << "typing in the filter stays in the page";
}

TEST_F(HZXBrowsePageTest, onlyOurPageIsHeard) {
    auto patch = lib.add("Guarded");
    showWith({});
    // The message body is JSON, so the uuid needs its quotes.
    const QString message = "\"" + QString::fromStdString(patch->uuid()) + "\"";
    view->sendMessage("loadPatch", message);
    // Shows first that this very message does load a patch. Without that, the unchanged count at
    // the end would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.loaded.size() == 1; }, kDeadlineMs)) << "our page is heard";

    // Another local page, reached from inside ours.
    kvtest::TempDir dir;
    const QString other = QString::fromStdString(dir.file("other.html"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><title>other</title><p>other page</p>");
    file.close();
    // A QJsonDocument holds an array or an object, not a bare string. The address is therefore put
    // in an array of one and taken out with [0], which leaves the quoting to the JSON writer.
    js("location.href = " + QString::fromUtf8(QJsonDocument(QJsonArray{QUrl::fromLocalFile(other).toString()}).toJson(QJsonDocument::Compact)) + "[0]");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->webview()->url() == QUrl::fromLocalFile(other); }, kDeadlineMs));
    view->sendMessage("loadPatch", message);
    view->webViewIsReady();
    // Gives anything queued by the two calls above a chance to run before the count is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(loader.loaded.size(), 1u) << "nothing from another page reaches the library";
}

TEST_F(HZXBrowsePageTest, doubleClickLoadsThePatch) {
    auto patch = lib.add("Double");
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 1"));
    // Two presses on the name bubble up to its row. No dblclick event is sent, so the page has to
    // recognise the double click from the presses alone.
    js("(function () { var row = document.querySelector('.patch .name');"
       " for (var i = 0; i < 2; ++i) row.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, button: 0})); })()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.loaded.empty(); }, kDeadlineMs));
    EXPECT_EQ(loader.loaded, std::vector<std::string>{patch->uuid()});
}

TEST_F(HZXBrowsePageTest, aStoredPatchUpdatesItsItemNotTheList) {
    auto patch = lib.add("Before");
    lib.add("Other");
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 2"));
    // The mark lives on the row elements and not in the patch data, so rows built anew would come
    // without it.
    js("document.querySelectorAll('.patch').forEach(function (row) { row.dataset.mark = 'kept'; })");
    // The uuid stays the same, so storing the patch again is an update of a known one. Two marked
    // rows after the new name has appeared mean that neither row was replaced.
    patch->setName(std::string("After"));
    ASSERT_TRUE(lib.library->addPatchRawObject(patch));
    ASSERT_TRUE(waitForJS("Array.from(document.querySelectorAll('.patch .name')).some(function (n) { return n.textContent === 'After'; })"));
    EXPECT_EQ(js("document.querySelectorAll('.patch[data-mark=\"kept\"]').length").toInt(), 2)
        << "the same elements, updated in place";
    lib.library->removePatchWithId(patch->uuid());
    EXPECT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 1"));
}

TEST_F(HZXBrowsePageTest, theCategoryAndSortingChosenOnThePageAreStored) {
    lib.add("Mine");
    // The pack ID makes this one a preset, so choosing presets leaves one row of the two.
    lib.add("Factory", std::string("pack"));
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 2"));
    // Setting the value from a script raises no change event, so the event is sent by hand, as a
    // user's choice would do.
    js("(function () { var s = document.getElementById('category'); s.value = 'presets';"
       " s.dispatchEvent(new Event('change')); })()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QSettings().value("HZXPatchCategoryMode").toString() == "presets"; }, kDeadlineMs));
    EXPECT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 1"));
}

TEST_F(HZXBrowsePageTest, aPageWhoseRenderProcessDiesIsReloadedWithTheFullList) {
    lib.add("Survivor");
    lib.add("Another");
    showWith({});
    ASSERT_TRUE(waitForJS("document.querySelectorAll('.patch').length === 2"));
    // The mark exists only in this document, so its absence later tells a reloaded page from the
    // old one.
    js("document.body.dataset.generation = 'first'");
    const qint64 pid = view->webview()->page()->renderProcessPid();
    // Must hold before the kill: a pid of 0 would signal the test's whole process group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const qint64 now = view->webview()->page()->renderProcessPid();
        return now > 0 && now != pid;
    }, kDeadlineMs)) << "a new render process";
    // The body can still be null while the new page loads, so it is tested before its mark is
    // read. Two rows mean that the list was sent again after the reload.
    ASSERT_TRUE(waitForJS("document.body && document.body.dataset.generation !== 'first' &&"
                          " document.querySelectorAll('.patch').length === 2"));
    EXPECT_EQ(readies, 1) << "the ready notice is posted once";
}

}  // namespace
