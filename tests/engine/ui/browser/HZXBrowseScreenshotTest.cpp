// Screenshot sheets of the patch browser: the panel on our page with previews, presets and the current
// patch, and its context menu. Written under build/screenshots/ and checked against reference/ beside this
// test (VEXEL_UPDATE_SCREENSHOTS=1 rewrites the references).
#include "engine/model/patch/HZXRackController.h"
#include "engine/ui/browser/HZXBrowsePanelView.h"
#include "engine/ui/browser/HZXBrowseView.h"
#include "tests/engine/ui/browser/BrowseTestSupport.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace browsetest;

namespace {

constexpr int kDeadlineMs = 60000;

// Each patch gets its own pair of colours, so a preview shown on the wrong row changes the sheet.
// The format has no transparency, so the list's background does not show through.
QImage previewImage(QColor from, QColor to) {
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 160, 120);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

class HZXBrowseScreenshotTest : public ::testing::Test {
protected:
    // Font and sorting are fixed before a view is built, since both change the pixels that are
    // compared.
    void SetUp() override {
        QApplication::setFont(VexelScreenshots::sheetFont());
        QSettings().clear();
        QSettings().setValue("HZXPatchSortingMode", "name");
    }
    // False means either that the condition does not hold or that no answer came in time. The
    // answer is shared with the callback, which may still run after this has returned.
    bool js(HZXBrowseView* view, const QString& condition) {
        auto answer = std::make_shared<std::optional<bool>>();
        view->webview()->page()->runJavaScript(condition, [answer](const QVariant& r) { *answer = r.toBool(); });
        return QTest::qWaitFor([&] { return answer->has_value(); }, kDeadlineMs) && answer->value_or(false);
    }
    TestLibrary lib;
    RecordingPanelDelegate loader;
};

TEST_F(HZXBrowseScreenshotTest, panelWithPreviewsPresetsAndTheCurrentPatch) {
    auto aurora = lib.add("Aurora", std::nullopt, std::string("Ana Ruiz"));
    aurora->setPreview(previewImage(QColor(20, 160, 120), QColor(40, 40, 200)));
    auto brass = lib.add("Brass Tunnel", std::string("factory"), std::string("Vexel"));
    brass->setPreview(previewImage(QColor(200, 150, 40), QColor(90, 30, 10)));
    // Shows in the sheet how a name with tags looks, on a row with neither preview nor author.
    lib.add("Cold <b>Open</b>");
    auto drift = lib.add("Drift", std::string("factory"));
    drift->setPreview(previewImage(QColor(180, 30, 90), QColor(20, 20, 30)));
    lib.add("Echo Chamber", std::nullopt, std::string("Kai"));

    std::unique_ptr<HZXBrowsePanelView> panel(QRVNSetupView::create<HZXBrowsePanelView>(&loader));
    int readies = 0;
    // Registered before the panel is shown, so the ready notice cannot pass unnoticed.
    auto observation = QRVNNotificationCenter::defaultCenter().addObserver(
        HZX_BROWSE_VIEW_READY_NOTIFICATION, panel->browseView(), [&](const QRVNNotification&) { ++readies; });
    panel->resize(320, 300);
    panel->setLibrary(lib.library.get());
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readies == 1; }, kDeadlineMs));
    // Dates of their own, so the sheet reads the same on every day.
    std::vector<HZXPatchSummary> summaries = lib.library->patchSummaries();
    // Every summary gets the same time. Setting the list again then replaces the one the library
    // supplied, whose times come from this run.
    for (HZXPatchSummary& summary : summaries) summary.dateModified = 1551978251.0;
    panel->browseView()->setPatches(summaries);
    // The current patch is announced after the list has been set. The page should mark Aurora as
    // both playing and selected, and the wait below looks for one row with both classes.
    auto current = lib.library->patchWithID(aurora->uuid());
    QRVNNotificationCenter::defaultCenter().post(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION, nullptr,
                                                 {{"patch", QVariant::fromValue(current)}});
    HZXBrowseView* view = panel->browseView();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // An image that failed to load also counts as complete, but its natural width is 0, so
        // both are tested. Aurora, Brass Tunnel and Drift have previews, which makes three of the
        // five rows.
        return js(view, "document.querySelectorAll('.patch').length === 5 && document.querySelector('.playing.selected') !== null &&"
                        " Array.from(document.querySelectorAll('img.thumb[src]')).filter(function (i) {"
                        " return i.complete && i.naturalWidth > 0; }).length === 3");
    }, kDeadlineMs)) << "the list, the current patch and three previews";
    // Wait for the page's pixels to reach the widget: a grab that still shows an empty page is retried.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = panel->grab().toImage();
        // The document can be finished before its pixels are drawn. A centre pixel that is opaque
        // and not white is taken as the sign that the page has arrived, since an empty page is
        // white.
        const QColor probe = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        return probe.alpha() == 255 && probe != QColor(Qt::white);
    }, kDeadlineMs));
    VexelScreenshots::checkSheet("browse-panel", VexelScreenshots::renderSheet(std::vector<VexelScreenshots::ImageRow>{
                                     {"By name, Aurora playing", shot}}),
                                 "tests/engine/ui/browser/reference");
}

TEST_F(HZXBrowseScreenshotTest, contextMenus) {
    auto state = std::make_shared<PageState>();
    // The menus depend only on the selection passed in, so the recording page takes the place of
    // the web page and nothing has to load. The panel is neither shown nor given a library.
    std::unique_ptr<HZXBrowsePanelView> panel(
        QRVNSetupView::create<HZXBrowsePanelView>(&loader, std::make_unique<RecordingPage>(state)));
    HZXBrowseView* view = panel->browseView();
    const QJsonObject one{{"uuid", "1"}, {"name", "Night Drive"}, {"authorWebsiteLink", "ana.example"}};
    const QJsonObject preset{{"uuid", "2"}, {"name", "Factory"}, {"presetPackID", "p"}};
    std::vector<std::unique_ptr<QMenu>> menus;
    std::vector<VexelScreenshots::Row> rows;
    // The entries carry just the keys that tell the cases apart: a link, a pack ID, or a count
    // above one. The third selection repeats a patch merely to reach three.
    for (const auto& [label, selection] : std::vector<std::pair<QString, QJsonArray>>{
             {"One patch with a link", {one}}, {"A preset", {preset}}, {"Three patches", {one, preset, one}}}) {
        auto menu = std::make_unique<QMenu>();
        for (QAction* action : view->menuItemsForSelection(selection)) {
            // Adding an action to a menu does not make the menu its owner. The new parent ties the
            // action's life to its own menu.
            action->setParent(menu.get());
            menu->addAction(action);
        }
        // The menu is never opened, so its style and size have to be settled by hand before it is
        // drawn.
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        // The row keeps a plain pointer, so the menus have to live until the sheet is rendered.
        // Moving the owner into the vector leaves the menu at the same address.
        rows.push_back({label, menu.get()});
        menus.push_back(std::move(menu));
    }
    VexelScreenshots::checkSheet("browse-context-menus", VexelScreenshots::renderSheet(rows), "tests/engine/ui/browser/reference");
}

}  // namespace
