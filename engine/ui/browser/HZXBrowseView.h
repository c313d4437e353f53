#pragma once
// The patch browser's page host. It lists the library's patches on our page ("HZXKitBrowseViewHtml/
// HZXBrowseView/index.html", found beside the program like the kernels) and turns what the user does there
// into library commands: open, rename, duplicate, delete, export to the Desktop, visit the author's site.
//
// Messages to the page go through "callJSFunction" (name, JSON text); the page answers "renamePatch",
// "loadPatch", "setPatchSortingMode" and "setPatchCategoryMode" through nativeBridge, each handled on a
// later turn of the event loop, in arrival order. The page's selection ("selectedPatchDictionaries") comes
// back asynchronously: keys, menu items and commands act when it arrives, never in a nested event loop.
// Whatever the page hands back is checked: only dictionaries with a string "uuid" count, and every command
// decides from the library's own patch for that uuid (a preset is never deleted, an unknown uuid does nothing).
//
// Once the page has said it is ready and has the double-click interval and the full list, the view posts
// HZX_BROWSE_VIEW_READY_NOTIFICATION (object: the view) once. A page that fails to load, or whose render
// process dies before that, posts it anyway (logged), so nothing waits on a broken page; a dead page is
// reloaded and gets the full list again.
//
// The sorting and category modes live in the user defaults "HZXPatchSortingMode" ("modified" when unset) and
// "HZXPatchCategoryMode" ("all" when unset). GUI thread.

#include "engine/model/library/HZXPatchSummary.h"
#include "engine/ui/browser/HZXBrowsePage.h"
#include "engine/ui/browser/HZXBrowsePanelDelegate.h"
#include "engine/ui/browser/HZXBrowsePanelViewDataDelegate.h"
#include "engine/ui/browser/HZXBrowseWorkspace.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/views/QRVNWebView.h"

#include <QJsonArray>
#include <QJsonObject>
#include "engine/model/library/HZXLibrary.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Patch;
class QKeyEvent;
#include <QMenu>

inline constexpr const char* HZX_BROWSE_VIEW_READY_NOTIFICATION = "HZX_BROWSE_VIEW_READY_NOTIFICATION";

class HZXBrowseView : public QRVNWebView, private QRVNWebViewDelegate {
public:
    using QRVNWebView::webViewIsReady;
    static constexpr const char* kSortingModeKey = "HZXPatchSortingMode";
    static constexpr const char* kCategoryModeKey = "HZXPatchCategoryMode";
    static constexpr const char* kBundleName = "HZXKitBrowseViewHtml";

    // Files dropped on the page (the patch packages among them) go here instead of to the page.
    using OpenFilesHandler = std::function<void(const QStringList& paths)>;

    // Made through QRVNSetupView::create<HZXBrowseView>(delegate[, page]). Without a page the view hosts our
    // web page; tests hand in a page of their own.
    explicit HZXBrowseView(HZXBrowsePanelDelegate* browsePanelDelegate = nullptr,
                           std::unique_ptr<HZXBrowsePage> page = nullptr, QWidget* parent = nullptr);
    ~HZXBrowseView() override;

    // The page's file: <program folder>/../share/vexel/HZXKitBrowseViewHtml/HZXBrowseView/index.html, else the
    // same below the program folder; none when neither exists.
    static std::optional<QString> pagePath();

    HZXLibrary* library() const { return library_.data(); }
    // Held weakly: a library destroyed before the view reads as none.
    void setLibrary(HZXLibrary* library);
    HZXBrowsePanelDelegate* browsePanelDelegate() const { return browsePanelDelegate_; }
    void setBrowsePanelDelegate(HZXBrowsePanelDelegate* delegate) { browsePanelDelegate_ = delegate; }
    HZXBrowsePanelViewDataDelegate* dataDelegate() const { return dataDelegate_; }
    void setDataDelegate(HZXBrowsePanelViewDataDelegate* delegate) { dataDelegate_ = delegate; }
    void setWorkspace(std::shared_ptr<HZXBrowseWorkspace> workspace);
    void setOpenFilesHandler(OpenFilesHandler handler) { openFiles_ = std::move(handler); }
    bool hasPostedReady() const { return postedReady_; }

    // ---- list
    // Stores the list and sends "replaceAllPatches" (nothing for none).
    void setPatches(std::optional<std::vector<HZXPatchSummary>> patches);
    const std::optional<std::vector<HZXPatchSummary>>& patches() const { return patches_; }
    void dataRefreshed();
    // The dictionary the page gets for a patch: "name", "uuid", then "previewPath", "dateCreated",
    // "dateModified", "dateOpened", "authorName", "authorWebsiteLink", "presetPackID", each when set.
    static QJsonObject dictionaryForPatch(const HZXPatchSummary& patch);
    // The same, finding the preview through `model` (its uuid is overwritten).
    static QJsonObject dictionaryForPatch(const HZXPatchSummary& patch, const std::shared_ptr<Patch>& model);
    static QJsonArray dictionariesForPatches(const std::vector<HZXPatchSummary>& patches);
    // Seconds since 1970 as ISO 8601 text in the system's time zone.
    static QString dateText(double seconds);

    // ---- modes
    static QString patchSortingMode();
    static QString patchCategoryMode();
    void setPatchSortingMode(const QString& mode, bool updateWebview = true);
    void setPatchCategoryMode(const QString& mode, bool updateWebview = true);

    // ---- page
    void setCurrentlyPlayingPatchID(const QString& uuid);
    void selectAndScrollToPatchIds(const QStringList& uuids);
    void renamePatchWithId(const QString& uuid);
    // Asks the page for its selection; `then` gets it (only dictionaries with a string "uuid") later.
    void selectedPatchDictionaries(std::function<void(const QJsonArray& selection)> then);
    static QJsonArray selectionFromResult(const std::optional<QJsonValue>& result);

    // ---- keys: Return and Enter open the first selected patch, "/" focuses the filter, Backspace and Delete
    // delete, the arrows move the selection. Answers whether the key was one of these.
    bool handleKey(const QKeyEvent& event);

    // ---- menu
    // The items for a selection: Duplicate, Rename (one patch of the user's own), Export, Delete (no preset),
    // and for one patch with a link a separator and "Visit Author's Website". Each item acts on that selection.
    QList<QAction*> menuItemsForSelection(const QJsonArray& selection);
    // Asks for the selection, then pops the menu up at the global position (no menu for no selection).
    void showContextMenu(const QPoint& globalPosition);
    QMenu* lastContextMenu() const { return lastMenu_.data(); }

    // ---- commands on the page's current selection
    void menuDuplicate();
    void menuRename();
    void menuExport();
    void menuDelete();
    void menuAuthorLink();
    // ---- the same on a given selection
    void duplicate(const QJsonArray& selection);
    void rename(const QJsonArray& selection);
    // The archive written on the Desktop, or none (the user has been told why).
    std::optional<QString> exportToDesktop(const QJsonArray& selection);
    void exportSelection(const QJsonArray& selection);
    void remove(const QJsonArray& selection);
    void openAuthorLink(const QJsonArray& selection);
    // The page to open for an author's link: http and https only, "http://" put in front of a link without a
    // scheme; none for anything else.
    static std::optional<QUrl> authorURL(const QString& link);
    // The base name of the archive for the names of the written patches.
    static QString exportBaseName(const QStringList& names);

    // The menu's wording: one dictionary's name in straight double quotes, else "<n> patches".
    static QString stringForPatchDictionaries(const QJsonArray& dictionaries);
    static bool patchDictionariesContainPresets(const QJsonArray& dictionaries);
    static QString menuItemTitle(const QString& verb, const QString& description);

protected:
    void setup() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class HostedPage;

    void webViewReceivedMessageFromJS(QRVNWebView* webView, const QString& message,
                                      const std::optional<QJsonValue>& object) override;
    void webViewIsReady(QRVNWebView* webView) override;
    std::optional<QList<QAction*>> webViewContextMenuItemsForElement(QRVNWebView* webView,
                                                                     const QWebEngineContextMenuRequest& element) override;
    void handleMessage(const QString& message, const std::optional<QJsonValue>& object);
    bool isOurPage() const;
    void postReadyOnce(const char* why);
    void pageLoadFinished(bool ok);
    void renderProcessDied();
    void loadPatchWithId(const QString& uuid);
    void workingPatchChanged(const QRVNNotification& notification);
    void patchesImported(const QRVNNotification& notification);
    void patchStoredOrRemoved(const QRVNNotification& notification, const char* message);
    void alertExportFailed(const QString& why);
    // The library's patches for the selection's uuids, in selection order; unknown uuids left out.
    std::vector<std::shared_ptr<Patch>> libraryPatches(const QJsonArray& selection) const;
    static QStringList uuidsOf(const QJsonArray& selection);

    HZXBrowsePanelDelegate* browsePanelDelegate_ = nullptr;
    HZXBrowsePanelViewDataDelegate* dataDelegate_ = nullptr;
    QPointer<HZXLibrary> library_;  // a library destroyed first simply reads as none
    std::unique_ptr<HZXBrowsePage> page_;
    bool hostsPage_ = false;
    QUrl pageURL_;
    std::shared_ptr<HZXBrowseWorkspace> workspace_;
    OpenFilesHandler openFiles_;
    std::optional<std::vector<HZXPatchSummary>> patches_;
    bool postedReady_ = false;
    bool pageWasReady_ = false;
    QPointer<QMenu> lastMenu_;
    std::vector<QRVNNotificationObservation> observations_;
};
