/*
 * Feeds a web page with the library's patches as JSON and turns requests from the page, keyboard,
 * menus and drops into library, panel and file operations. Calls to the page go through page_,
 * either queued until it is ready or sent at once. The page alone knows the selection and answers
 * later, so commands are continuations that receive it as an array of dictionaries. Messages from
 * the page are handled on a later turn by handleMessage(). setup() supplies workspace_ and, when
 * none was passed in, page_, so it must run before they are used.
 */
#include "engine/ui/browser/HZXBrowseView.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Patch.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/ui/browser/HZXDesktopWorkspace.h"
#include "foundation/extensions/QRVNDateFormatter.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/extensions/QRVNItemCopier.h"
#include "foundation/extensions/QRVNStringExtensions.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QString programFolder()
{
    // The folder of the running program, whatever the current folder.
    std::error_code error;
    // The error_code overload does not throw when the link cannot be read; Qt's own idea of the
    // program folder is then used.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return qs(self.parent_path().string());
    return QCoreApplication::applicationDirPath();
}

// Our page reads only its own files: every request for anything but a local file is refused.
class LocalFilesOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // QUrl returns the scheme in lower case, so plain comparison is enough. The data and qrc
        // schemes pass too: their content sits in the URL itself or in the program's resources.
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data") && scheme != QLatin1String("qrc"))
            info.block(true);
    }
};

QJsonObject modeObject(const QString& mode)
{
    return QJsonObject{{QStringLiteral("mode"), mode}};
}

// The name cut (at a character boundary) so that name + suffix takes at most `limit` bytes in UTF-8.
QString fittedName(const QString& name, qsizetype suffixBytes, qsizetype limit = 255)
{
    QString fitted = name;
    // Counts UTF-8 bytes but cuts UTF-16 units. With 8 suffix bytes, 100 characters of three bytes
    // each shrink to 82: 246 + 8 = 254 fits, while 83 would need 257. The result is empty when not
    // even one character fits.
    while (!fitted.isEmpty() && fitted.toUtf8().size() + suffixBytes > limit) {
        fitted.chop(1);
        // A character outside the basic plane takes two units. Having cut its second half, the
        // first must go as well, or the name would end in a broken character.
        if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    return fitted;
}

} // namespace

// The hosted page: calls go through the web-view host, held until the page is ready when queued.
class HZXBrowseView::HostedPage : public HZXBrowsePage {
public:
    explicit HostedPage(HZXBrowseView* view) : view_(view) {}
    void sendQueued(const QString& message, const QJsonValue& payload) override
    {
        view_->callJSFunctionWhenReady(message, payload);
    }
    void sendNow(const QString& message, const QJsonValue& payload) override { view_->callJSFunction(message, payload); }
    void call(const QString& function, Completion completion) override
    {
        view_->callJSFunction(function, std::move(completion));
    }

private:
    // Not owned: the view owns this page through page_ and so outlives it.
    HZXBrowseView* view_;
};

HZXBrowseView::HZXBrowseView(HZXBrowsePanelDelegate* browsePanelDelegate, std::unique_ptr<HZXBrowsePage> page,
                             QWidget* parent)
    : QRVNWebView(parent), browsePanelDelegate_(browsePanelDelegate), page_(std::move(page))
{
    // These observers are registered at construction; those for stored and removed patches follow
    // in setup(). The callbacks capture this, so observations_ must not outlive the view.
    auto& center = QRVNNotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION), nullptr,
                                               [this](const QRVNNotification& n) { workingPatchChanged(n); }));
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_PATCHES_IMPORTED_NOTIFICATION), nullptr,
                                               [this](const QRVNNotification& n) { patchesImported(n); }));
}

HZXBrowseView::~HZXBrowseView()
{
    // Cleared first, so no notification can reach a view that is already partly destroyed.
    observations_.clear();
    if (lastMenu_)
        delete lastMenu_.data();
}

std::optional<QString> HZXBrowseView::pagePath()
{
    const QString folder = programFolder();
    const QString relative = QStringLiteral("/%1/HZXBrowseView/index.html").arg(QString::fromLatin1(kBundleName));
    // The shared data folder beside the program's folder is tried before the program's folder
    // itself; the first that holds the page wins.
    for (const QString& root : {folder + QStringLiteral("/../share/vexel"), folder}) {
        const QFileInfo file(root + relative);
        // The canonical path has no ".." or symbolic links left in it. isOurPage() later compares
        // the engine's URL with the one made from this path.
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return std::nullopt;
}

void HZXBrowseView::setup()
{
    QRVNWebView::setup();
    workspace_ = std::make_shared<HZXDesktopWorkspace>();
    setDelegate(this);
    // A page passed to the constructor leaves hostsPage_ false: then nothing is loaded, no
    // interceptor is set and isOurPage() accepts every message.
    if (!page_) {
        hostsPage_ = true;
        page_ = std::make_unique<HostedPage>(this);
    }
    if (QWebEngineView* engine = webview()) {
        engine->setAcceptDrops(true);
        // Drags and drops land on the engine's widget, not on this one, so they are caught through
        // eventFilter().
        engine->installEventFilter(this);
        if (hostsPage_) {
            QWebEnginePage* page = engine->page();
            // Set before setSource() below, so the first load is filtered too. The profile is the
            // interceptor's parent and frees it.
            page->profile()->setUrlRequestInterceptor(new LocalFilesOnly(page->profile()));
            connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { pageLoadFinished(ok); });
            connect(page, &QWebEnginePage::renderProcessTerminated, this,
                    [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                        // A normal end of the render process needs no reload.
                        if (status != QWebEnginePage::NormalTerminationStatus)
                            renderProcessDied();
                    });
        }
    }
    if (hostsPage_) {
        if (const auto path = pagePath()) {
            // Must be stored before loading starts: isOurPage() rejects everything while pageURL_
            // is empty.
            pageURL_ = QUrl::fromLocalFile(*path);
            setSource(pageURL_);
        } else {
            // Posted on a later turn, after whoever made the view has connected to it.
            QTimer::singleShot(0, this, [this] { postReadyOnce("the patch browser page is missing"); });
        }
    }
    // The setters write the value just read back to the settings, so a first run stores "modified"
    // and "all".
    setPatchSortingMode(patchSortingMode());
    setPatchCategoryMode(patchCategoryMode());
    auto& center = QRVNNotificationCenter::defaultCenter();
    // Both notifications share one handler and differ in the page function that gets the patch.
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_PATCH_WRITTEN_NOTIFICATION), nullptr,
                                               [this](const QRVNNotification& n) { patchStoredOrRemoved(n, "updatePatches"); }));
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_PATCH_REMOVED_NOTIFICATION), nullptr,
                                               [this](const QRVNNotification& n) { patchStoredOrRemoved(n, "removePatches"); }));
}

void HZXBrowseView::setLibrary(HZXLibrary* library)
{
    // Stores the library without sending anything; the list comes separately through setPatches().
    library_ = library;
}

void HZXBrowseView::setWorkspace(std::shared_ptr<HZXBrowseWorkspace> workspace)
{
    // A null workspace brings back the desktop one, so workspace_ can be used without a check.
    workspace_ = workspace ? std::move(workspace) : std::make_shared<HZXDesktopWorkspace>();
}

// ---- list -----------------------------------------------------------------------------------------------------

void HZXBrowseView::setPatches(std::optional<std::vector<HZXPatchSummary>> patches)
{
    // Kept after sending, because webViewIsReady() sends the list again to a reloaded page.
    patches_ = std::move(patches);
    dataRefreshed();
}

void HZXBrowseView::dataRefreshed()
{
    // No list at all differs from an empty one: the first sends nothing, the second sends an empty
    // array.
    if (!patches_)
        return;
    page_->sendQueued(QStringLiteral("replaceAllPatches"), dictionariesForPatches(*patches_));
}

QString HZXBrowseView::dateText(double seconds)
{
    // The C library's local time: the system's zone, read once, and far cheaper per date than a QDateTime
    // conversion (a list of thousands of patches formats two or three dates each).
    if (!std::isfinite(seconds))
        return QRVNDateFormatter::stringFromDate(QDateTime::fromMSecsSinceEpoch(0));
    // floor() rounds times before 1970 downwards: -0.5 becomes -1, where the cast alone would give
    // 0.
    const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    // localtime_r returns null when the year does not fit. Years outside 0 to 9999 would break the
    // four-digit pattern, so they go to the slower formatter as well. tm_year counts from 1900.
    if (!localtime_r(&whole, &local) || local.tm_year + 1900 < 0 || local.tm_year + 1900 > 9999)
        return QRVNDateFormatter::stringFromDate(QDateTime::fromSecsSinceEpoch(whole));
    // Date and time take 19 characters, the longest offset 9 more and the closing zero one, 29 in
    // all.
    char text[40];
    // Seconds east of UTC, with daylight saving for that date included.
    const long offset = local.tm_gmtoff;
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                               local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The Z overwrites the closing zero that snprintf wrote, so a new one has to follow.
    if (offset == 0) {
        text[length++] = 'Z';
        text[length] = '\0';
    } else {
        // The sign is printed separately so that division works on a positive number: -12600 gives
        // 3 hours and 210 % 60 = 30 minutes, written "-03:30".
        const long magnitude = offset < 0 ? -offset : offset;
        length += std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", offset < 0 ? '-' : '+',
                                magnitude / 3600, (magnitude / 60) % 60);
        // Some historical local times have offsets with odd seconds: 1172 becomes "+00:19:32".
        if (magnitude % 60)
            std::snprintf(text + length, sizeof text - length, ":%02ld", magnitude % 60);
    }
    return QString::fromLatin1(text);
}

QJsonObject HZXBrowseView::dictionaryForPatch(const HZXPatchSummary& patch)
{
    // For a single patch a scratch model is made on the spot; lists share one through
    // dictionariesForPatches().
    return dictionaryForPatch(patch, std::make_shared<Patch>());
}

QJsonObject HZXBrowseView::dictionaryForPatch(const HZXPatchSummary& patch, const std::shared_ptr<Patch>& model)
{
    QJsonObject dictionary;
    dictionary.insert(QStringLiteral("name"), qs(patch.friendlyName()));
    dictionary.insert(QStringLiteral("uuid"), qs(patch.uuid));
    // The preview is looked up through the model, so it has to carry this patch's uuid before the
    // next call.
    model->setUuid(patch.uuid);
    // The path is sent when a regular file exists there; a failed check counts as no file. The
    // error_code overload keeps it from throwing.
    if (const auto preview = Patch::previewFileForModelObject(model)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(*preview, error))
            dictionary.insert(QStringLiteral("previewPath"), qs(preview->string()));
    }
    // From here on a missing value leaves its key out instead of sending null, so readers can test
    // for the key.
    if (patch.dateCreated)
        dictionary.insert(QStringLiteral("dateCreated"), dateText(*patch.dateCreated));
    if (patch.dateModified)
        dictionary.insert(QStringLiteral("dateModified"), dateText(*patch.dateModified));
    if (patch.dateOpened)
        dictionary.insert(QStringLiteral("dateOpened"), dateText(*patch.dateOpened));
    if (patch.authorName)
        dictionary.insert(QStringLiteral("authorName"), qs(*patch.authorName));
    if (patch.authorWebsiteLink)
        dictionary.insert(QStringLiteral("authorWebsiteLink"), qs(*patch.authorWebsiteLink));
    // patchDictionariesContainPresets() looks at the presence of this key, not at its value, so it
    // must stay absent for patches outside a preset pack.
    if (patch.presetPackID)
        dictionary.insert(QStringLiteral("presetPackID"), qs(*patch.presetPackID));
    return dictionary;
}

QJsonArray HZXBrowseView::dictionariesForPatches(const std::vector<HZXPatchSummary>& patches)
{
    QJsonArray dictionaries;
    // One model object stands in for each patch in turn, to find its preview.
    const auto model = std::make_shared<Patch>();
    // Reusing the model saves building a Patch per row. It works because each call sets the uuid
    // anew and is done with the model before the next begins.
    for (const HZXPatchSummary& patch : patches)
        dictionaries.append(dictionaryForPatch(patch, model));
    return dictionaries;
}

// ---- modes ----------------------------------------------------------------------------------------------------

QString HZXBrowseView::patchSortingMode()
{
    // A missing key gives an invalid variant, which like any other non-string falls back to
    // "modified".
    const QVariant stored = QSettings().value(QString::fromLatin1(kSortingModeKey));
    return stored.typeId() == QMetaType::QString ? stored.toString() : QStringLiteral("modified");
}

QString HZXBrowseView::patchCategoryMode()
{
    const QVariant stored = QSettings().value(QString::fromLatin1(kCategoryModeKey));
    return stored.typeId() == QMetaType::QString ? stored.toString() : QStringLiteral("all");
}

void HZXBrowseView::setPatchSortingMode(const QString& mode, bool updateWebview)
{
    // Stored in either case. updateWebview is false when the page itself reported the change, so
    // its own choice is not echoed back to it.
    QSettings().setValue(QString::fromLatin1(kSortingModeKey), mode);
    if (updateWebview)
        page_->sendQueued(QStringLiteral("setPatchSortingMode"), modeObject(mode));
}

void HZXBrowseView::setPatchCategoryMode(const QString& mode, bool updateWebview)
{
    QSettings().setValue(QString::fromLatin1(kCategoryModeKey), mode);
    if (updateWebview)
        page_->sendQueued(QStringLiteral("setPatchCategoryMode"), modeObject(mode));
}

// ---- page -----------------------------------------------------------------------------------------------------

void HZXBrowseView::setCurrentlyPlayingPatchID(const QString& uuid)
{
    page_->sendQueued(QStringLiteral("setCurrentlyPlayingPatchID"), QJsonObject{{QStringLiteral("uuid"), uuid}});
}

void HZXBrowseView::selectAndScrollToPatchIds(const QStringList& uuids)
{
    // An empty list sends nothing, so the page's present selection stays.
    if (uuids.isEmpty())
        return;
    page_->sendQueued(QStringLiteral("selectAndScrollToPatchIds"), QJsonArray::fromStringList(uuids));
}

void HZXBrowseView::renamePatchWithId(const QString& uuid)
{
    if (!library_ || uuid.isEmpty())
        return;
    QPointer<HZXBrowseView> self(this);
    // The answer can arrive after the view is gone, hence the QPointer. When nothing was renamed
    // the selection is left alone.
    library_->renamePatchWithId(uuid.toStdString(), [self, uuid](bool changed) {
        if (self && changed)
            self->selectAndScrollToPatchIds({uuid});
    });
}

QJsonArray HZXBrowseView::selectionFromResult(const std::optional<QJsonValue>& result)
{
    QJsonArray selection;
    // No result, or one that is not an array, reads as an empty selection, which the commands
    // treat as nothing to do.
    if (!result || !result->isArray())
        return selection;
    for (const QJsonValue& item : result->toArray()) {
        const QJsonObject dictionary = item.toObject();
        // Dropping entries without a textual uuid here lets uuidsOf() read the key without
        // checking.
        if (item.isObject() && dictionary.value(QStringLiteral("uuid")).isString())
            selection.append(dictionary);
    }
    return selection;
}

void HZXBrowseView::selectedPatchDictionaries(std::function<void(const QJsonArray& selection)> then)
{
    // This guard covers every caller: their callbacks capture a plain this, and they are not run
    // once the view has gone.
    QPointer<HZXBrowseView> self(this);
    page_->call(QStringLiteral("selectedPatchDictionaries"), [self, then = std::move(then)](const std::optional<QJsonValue>& result) {
        if (self && then)
            then(selectionFromResult(result));
    });
}

QStringList HZXBrowseView::uuidsOf(const QJsonArray& selection)
{
    // Keeps order and length, so first() is valid whenever the selection is not empty.
    QStringList uuids;
    for (const QJsonValue& item : selection)
        uuids << item.toObject().value(QStringLiteral("uuid")).toString();
    return uuids;
}

std::vector<std::shared_ptr<Patch>> HZXBrowseView::libraryPatches(const QJsonArray& selection) const
{
    std::vector<std::shared_ptr<Patch>> patches;
    if (!library_)
        return patches;
    // Ids the library does not know are skipped, so the result can be shorter than the selection.
    for (const QString& uuid : uuidsOf(selection)) {
        if (auto patch = library_->patchWithID(uuid.toStdString()))
            patches.push_back(std::move(patch));
    }
    return patches;
}

bool HZXBrowseView::isOurPage() const
{
    if (!hostsPage_)
        return true;
    const QWebEngineView* engine = webview();
    // Query and fragment are ignored, so moving within the page still counts as ours; any other
    // document does not match.
    return engine && !pageURL_.isEmpty() && engine->url().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == pageURL_;
}

void HZXBrowseView::webViewReceivedMessageFromJS(QRVNWebView*, const QString& message, const std::optional<QJsonValue>& object)
{
    if (!isOurPage())
        return;
    // Handled on a later turn of the event loop, in arrival order.
    QPointer<HZXBrowseView> self(this);
    QTimer::singleShot(0, this, [self, message, object] {
        if (self)
            self->handleMessage(message, object);
    });
}

void HZXBrowseView::handleMessage(const QString& message, const std::optional<QJsonValue>& object)
{
    // All messages understood here carry a string; anything else is dropped, as is an unknown
    // message name below.
    if (!object || !object->isString())
        return;
    const QString text = object->toString();
    if (message == QLatin1String("renamePatch"))
        renamePatchWithId(text);
    else if (message == QLatin1String("loadPatch"))
        loadPatchWithId(text);
    else if (message == QLatin1String("setPatchSortingMode"))
        setPatchSortingMode(text, false);
    else if (message == QLatin1String("setPatchCategoryMode"))
        setPatchCategoryMode(text, false);
}

void HZXBrowseView::loadPatchWithId(const QString& uuid)
{
    if (!library_ || uuid.isEmpty())
        return;
    // Read and decoded off the main thread; the switch starts when the patch arrives.
    QPointer<HZXBrowseView> self(this);
    // A patch that could not be read arrives as null and loads nothing. View and delegate are
    // checked at arrival, not at the request.
    library_->readPatchWithID(uuid.toStdString(), [self](std::shared_ptr<Patch> patch) {
        if (self && patch && self->browsePanelDelegate_)
            self->browsePanelDelegate_->loadPatch(patch);
    });
}

void HZXBrowseView::webViewIsReady(QRVNWebView*)
{
    if (!isOurPage())
        return;
    page_->pageBecameReady();
    if (pageWasReady_) {
        // A reloaded page (its render process had died) starts from nothing: it gets the modes again.
        page_->sendNow(QStringLiteral("setPatchSortingMode"), modeObject(patchSortingMode()));
        page_->sendNow(QStringLiteral("setPatchCategoryMode"), modeObject(patchCategoryMode()));
    }
    // Set after the test above, so the first ready skips the resending and each later one does it.
    pageWasReady_ = true;
    page_->sendNow(QStringLiteral("setDoubleClickInterval"),
                   QJsonObject{{QStringLiteral("interval"), QApplication::doubleClickInterval()}});
    // Sends the stored list, or nothing if setPatches() has not supplied one yet.
    dataRefreshed();
    // A null reason means success: the notification goes out without a warning in the log.
    postReadyOnce(nullptr);
}

void HZXBrowseView::postReadyOnce(const char* why)
{
    // Several paths lead here, such as a failed load, a dead render process and the normal ready;
    // whichever comes first posts and the rest do nothing.
    if (postedReady_)
        return;
    if (why)
        spdlog::warn("Patch browser: {}; going on without it", why);
    // Set before posting, so a nested call made by an observer stops at the guard.
    postedReady_ = true;
    QRVNNotificationCenter::defaultCenter().post(QString::fromLatin1(HZX_BROWSE_VIEW_READY_NOTIFICATION), this);
}

void HZXBrowseView::pageLoadFinished(bool ok)
{
    // Success is not reported here: a loaded page still has to say that it is ready, which arrives
    // in webViewIsReady().
    if (!ok)
        postReadyOnce("its page could not be loaded");
}

void HZXBrowseView::renderProcessDied()
{
    spdlog::error("Patch browser: the page's render process ended; reloading the page");
    // Posted even though a reload follows, so anyone waiting for the page goes on if it died
    // before becoming ready.
    postReadyOnce("its page stopped");
    QPointer<HZXBrowseView> self(this);
    // The reload waits for the next turn, so it does not start from inside the engine's own
    // signal.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->pageURL_.isEmpty())
            self->setSource(self->pageURL_);
    });
}

// ---- notifications --------------------------------------------------------------------------------------------

void HZXBrowseView::workingPatchChanged(const QRVNNotification& notification)
{
    // A notification without a patch yields a null pointer and is ignored.
    const auto patch = notification.userInfo.value(QStringLiteral("patch")).value<std::shared_ptr<Patch>>();
    if (!patch)
        return;
    const QString uuid = qs(patch->uuid());
    setCurrentlyPlayingPatchID(uuid);
    selectAndScrollToPatchIds({uuid});
    // With the category on "presets", a named patch that is not a preset switches it to "all",
    // both in the settings and on the page. An unnamed patch leaves the category as it is.
    if (!patch->isPreset() && patch->name() && patchCategoryMode() == QLatin1String("presets"))
        setPatchCategoryMode(QStringLiteral("all"), true);
}

void HZXBrowseView::patchesImported(const QRVNNotification& notification)
{
    // A notification without this key counts as not silent, so the imported patches get selected.
    const bool silent = notification.userInfo.value(QStringLiteral("silent")).toBool();
    const QStringList uuids = notification.userInfo.value(QStringLiteral("patchIds")).toStringList();
    QPointer<HZXBrowseView> self(this);
    // The values were copied out above because the notification may be gone when this runs.
    QTimer::singleShot(0, this, [self, silent, uuids] {
        if (self && !silent)
            self->selectAndScrollToPatchIds(uuids);
    });
}

void HZXBrowseView::patchStoredOrRemoved(const QRVNNotification& notification, const char* message)
{
    if (!library_)
        return;
    const auto patch = notification.userInfo.value(QStringLiteral("patch")).value<std::shared_ptr<Patch>>();
    if (!patch)
        return;
    // Sends an array of one with the same dictionary shape as the full list; a removed patch is
    // described in full too, not just by its uuid.
    page_->sendQueued(QString::fromLatin1(message), QJsonArray{dictionaryForPatch(HZXPatchSummary::fromPatch(*patch))});
}

// ---- keys -----------------------------------------------------------------------------------------------------

bool HZXBrowseView::handleKey(const QKeyEvent& event)
{
    // These page functions are called without a completion, so their results are ignored.
    const auto select = [this](const char* function) { page_->call(QString::fromLatin1(function)); };
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With several patches selected, the first one is loaded.
        selectedPatchDictionaries([this](const QJsonArray& selection) {
            if (!selection.isEmpty())
                loadPatchWithId(uuidsOf(selection).first());
        });
        // The selection is not known yet at this point, so the key counts as handled even if it
        // turns out to be empty.
        return true;
    case Qt::Key_Slash:
        select("focusFilter");
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Goes through the same confirmation as the menu command; the key alone deletes nothing.
        menuDelete();
        return true;
    case Qt::Key_Left:
        select("selectOnlyPreviousPatch");
        return true;
    case Qt::Key_Right:
        select("selectOnlyNextPatch");
        return true;
    case Qt::Key_Down:
        select("selectOnlyBelowPatch");
        return true;
    case Qt::Key_Up:
        select("selectOnlyAbovePatch");
        return true;
    default:
        // Tells keyPressEvent() to pass the key on.
        return false;
    }
}

void HZXBrowseView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(*event))
        event->accept();
    else
        event->ignore();  // on to the panel and the window
}

// ---- drops ----------------------------------------------------------------------------------------------------

bool HZXBrowseView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != webview())
        return QRVNWebView::eventFilter(watched, event);
    const auto patchPaths = [](const QMimeData* data) {
        QStringList paths;
        if (!data || !data->hasUrls())
            return paths;
        // The suffix is compared with upper and lower case kept apart.
        const QString suffix = QStringLiteral(".") + qs(HZXGlobalSettings::patchExtension());
        for (const QUrl& url : data->urls()) {
            // A patch package is a folder, so a plain file with the right ending is not accepted.
            if (url.isLocalFile() && url.toLocalFile().endsWith(suffix) && QFileInfo(url.toLocalFile()).isDir())
                paths << url.toLocalFile();
        }
        return paths;
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Never the page's: patch packages are ours, anything else is refused.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Move events
        // must be answered as well, since each one can change the verdict.
        if (!patchPaths(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true keeps the event from the engine, which would otherwise offer it to the
        // page.
        return true;
    }
    case QEvent::Drop: {
        // With a patch package among them, every dropped file goes to the open-files path, which says what
        // it refuses.
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList paths;
        if (!patchPaths(drop->mimeData()).isEmpty()) {
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
        }
        // paths stays empty when no patch package is among the files, so ordinary files alone are
        // refused, as is everything while no handler is set.
        if (!paths.isEmpty() && openFiles_) {
            drop->acceptProposedAction();
            openFiles_(paths);
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QRVNWebView::eventFilter(watched, event);
    }
}

// ---- menu -----------------------------------------------------------------------------------------------------

QString HZXBrowseView::stringForPatchDictionaries(const QJsonArray& dictionaries)
{
    // One patch gives its name in quotes, three give "3 patches"; the text becomes part of menu
    // titles and the delete question.
    if (dictionaries.size() == 1)
        return QStringLiteral("\"%1\"").arg(dictionaries.first().toObject().value(QStringLiteral("name")).toString());
    return QStringLiteral("%1 patches").arg(dictionaries.size());
}

bool HZXBrowseView::patchDictionariesContainPresets(const QJsonArray& dictionaries)
{
    for (const QJsonValue& item : dictionaries) {
        // One preset is enough to make the whole selection count as presets.
        if (item.toObject().contains(QStringLiteral("presetPackID")))
            return true;
    }
    return false;
}

QString HZXBrowseView::menuItemTitle(const QString& verb, const QString& description)
{
    return QStringLiteral("%1 %2").arg(verb, description);
}

QList<QAction*> HZXBrowseView::menuItemsForSelection(const QJsonArray& selection)
{
    QList<QAction*> items;
    // No items tells showContextMenu() to open no menu.
    if (selection.isEmpty())
        return items;
    const QString description = stringForPatchDictionaries(selection);
    const bool presets = patchDictionariesContainPresets(selection);
    QPointer<HZXBrowseView> self(this);
    const auto item = [&](const QString& title, void (HZXBrowseView::*command)(const QJsonArray&)) {
        // The action has no parent yet, so the caller must take it over; showContextMenu() gives
        // it to the menu.
        auto* action = new QAction(title);
        // Copies the selection, so the command acts on what was selected when the menu opened,
        // even if the page's selection changes meanwhile.
        QObject::connect(action, &QAction::triggered, action, [self, selection, command] {
            if (self)
                (self->*command)(selection);
        });
        items << action;
    };
    // A single patch of the user's own gets Duplicate, Rename, Export and Delete; two of them lose
    // Rename; any preset among them leaves Duplicate and Export.
    item(menuItemTitle(QStringLiteral("Duplicate"), description), &HZXBrowseView::duplicate);
    if (!presets && selection.size() == 1)
        item(menuItemTitle(QStringLiteral("Rename"), description), &HZXBrowseView::rename);
    item(menuItemTitle(QStringLiteral("Export"), description), &HZXBrowseView::exportSelection);
    if (!presets)
        item(menuItemTitle(QStringLiteral("Delete"), description), &HZXBrowseView::remove);
    if (selection.size() == 1) {
        const QJsonValue link = selection.first().toObject().value(QStringLiteral("authorWebsiteLink"));
        // Just an empty link is left out here; whether it can be opened is decided by authorURL()
        // when the item is chosen.
        if (link.isString() && !link.toString().isEmpty()) {
            auto* separator = new QAction();
            separator->setSeparator(true);
            items << separator;
            item(QStringLiteral("Visit Author's Website"), &HZXBrowseView::openAuthorLink);
        }
    }
    return items;
}

std::optional<QList<QAction*>> HZXBrowseView::webViewContextMenuItemsForElement(QRVNWebView*,
                                                                               const QWebEngineContextMenuRequest& element)
{
    // The selection comes later: the menu pops up when it arrives, at the place of the click.
    if (QWebEngineView* engine = webview())
        showContextMenu(engine->mapToGlobal(element.position()));
    return std::nullopt;
}

void HZXBrowseView::showContextMenu(const QPoint& globalPosition)
{
    selectedPatchDictionaries([this, globalPosition](const QJsonArray& selection) {
        const QList<QAction*> items = menuItemsForSelection(selection);
        if (items.isEmpty())
            return;
        // Two right clicks may both be waiting for their selection; the menu that opens later
        // replaces the earlier one.
        if (lastMenu_)
            lastMenu_->deleteLater();
        auto* menu = new QMenu(this);
        // Closing deletes the menu together with the actions it takes over below.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* action : items) {
            action->setParent(menu);
            menu->addAction(action);
        }
        lastMenu_ = menu;
        menu->popup(globalPosition);
    });
}

// ---- commands -------------------------------------------------------------------------------------------------

void HZXBrowseView::menuDuplicate()
{
    // The menu commands ask the page for its current selection and then run the same code as the
    // context menu's items.
    selectedPatchDictionaries([this](const QJsonArray& selection) { duplicate(selection); });
}

void HZXBrowseView::menuRename()
{
    selectedPatchDictionaries([this](const QJsonArray& selection) { rename(selection); });
}

void HZXBrowseView::menuExport()
{
    selectedPatchDictionaries([this](const QJsonArray& selection) { exportSelection(selection); });
}

void HZXBrowseView::exportSelection(const QJsonArray& selection)
{
    exportToDesktop(selection);
}

void HZXBrowseView::menuDelete()
{
    selectedPatchDictionaries([this](const QJsonArray& selection) { remove(selection); });
}

void HZXBrowseView::menuAuthorLink()
{
    selectedPatchDictionaries([this](const QJsonArray& selection) { openAuthorLink(selection); });
}

void HZXBrowseView::duplicate(const QJsonArray& selection)
{
    if (!library_)
        return;
    // Works from the ids alone, so presets can be duplicated too.
    for (const QString& uuid : uuidsOf(selection))
        library_->duplicatePatchWithId(uuid.toStdString());
}

void HZXBrowseView::rename(const QJsonArray& selection)
{
    // Renames the first patch of the selection and ignores the others.
    if (!selection.isEmpty())
        renamePatchWithId(uuidsOf(selection).first());
}

void HZXBrowseView::remove(const QJsonArray& selection)
{
    // Asks the library for the patches instead of relying on the page's dictionaries, so ones that
    // are gone already drop out.
    const std::vector<std::shared_ptr<Patch>> patches = libraryPatches(selection);
    if (!library_ || patches.empty())
        return;
    HZXLibraryAlerts& alerts = library_->alerts();
    for (const auto& patch : patches) {
        // The context menu hides Delete for presets, but the delete keys and menuDelete() come
        // here without that check. One preset refuses the whole selection, and nothing is deleted.
        if (patch->isPreset()) {
            HZXAlert refusal;
            refusal.message = QStringLiteral("Sorry, you can't delete Presets.");
            alerts.present(refusal, nullptr);
            return;
        }
    }
    // The question is worded from the patches found: with three selected and one already gone it
    // says "Delete 2 patches forever?".
    QJsonArray known;
    for (const auto& patch : patches)
        known.append(QJsonObject{{QStringLiteral("name"), qs(patch->friendlyName())}});
    HZXAlert question;
    question.message = QStringLiteral("Delete %1 forever?").arg(stringForPatchDictionaries(known));
    question.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    question.style = HZXAlert::Style::Warning;
    question.asSheet = true;
    // Keeps ids rather than the patch objects, so the answer acts on what the library holds by
    // then.
    QStringList uuids;
    for (const auto& patch : patches)
        uuids << qs(patch->uuid());
    QPointer<HZXBrowseView> self(this);
    // View and library are checked again because either may be gone when the user answers. The
    // first button is Delete; any other answer changes nothing.
    alerts.present(question, [self, uuids](int code, const QString&) {
        if (!self || !self->library_ || code != HZXAlert::kFirstButton)
            return;
        for (const QString& uuid : uuids)
            self->library_->removePatchWithId(uuid.toStdString());
    });
}

QString HZXBrowseView::exportBaseName(const QStringList& names)
{
    if (names.isEmpty())
        return QString();
    // One name is used as it is, two give "A and B", three or more "A and Friends".
    if (names.size() == 1)
        return names.first();
    if (names.size() == 2)
        return QStringLiteral("%1 and %2").arg(names.first(), names.last());
    return QStringLiteral("%1 and Friends").arg(names.first());
}

void HZXBrowseView::alertExportFailed(const QString& why)
{
    // Alerts belong to the library, so without one the failure stays silent.
    if (!library_)
        return;
    HZXAlert alert;
    alert.message = QStringLiteral("The patches could not be exported.");
    alert.informativeText = why;
    alert.style = HZXAlert::Style::Warning;
    library_->alerts().present(alert, nullptr);
}

std::optional<QString> HZXBrowseView::exportToDesktop(const QJsonArray& selection)
{
    if (!library_)
        return std::nullopt;
    const std::optional<QString> temporary = QRVNFileManager::createTemporaryDirectory();
    if (!temporary) {
        alertExportFailed(QStringLiteral("No temporary folder could be made."));
        return std::nullopt;
    }
    // The destructor removes the temporary folder on every return below, after success as well as
    // failure.
    struct Cleanup {
        QString folder;
        ~Cleanup() { QRVNFileManager::deleteDirectory(folder); }
    } cleanup{*temporary};

    QStringList packages;
    QStringList names;
    for (const auto& patch : libraryPatches(selection)) {
        // Exported presets become patches of the user's own.
        patch->setPresetPackID(std::nullopt);
        // A patch that cannot be written is skipped and the others still go into the archive; the
        // export fails when none could be written. Plain file names are kept because the zip call
        // gets the folder separately.
        if (const auto package = patch->writePatchToDirectory(temporary->toStdString())) {
            packages << qs(package->filename().string());
            names << qs(patch->friendlyName());
        }
    }
    if (packages.isEmpty()) {
        alertExportFailed(QStringLiteral("No patch package could be written."));
        return std::nullopt;
    }
    // Room for " 999" and ".zip" within a file name's 255 bytes.
    const QString base = fittedName(QRVNStringExtensions::filenameSafe(exportBaseName(names)), 8);
    // The cleaned name can come out empty, which would leave an archive called just ".zip".
    if (base.isEmpty()) {
        alertExportFailed(QStringLiteral("The archive could not be named."));
        return std::nullopt;
    }
    // The archive is built in the temporary folder, so a failed zip leaves nothing behind on the
    // Desktop.
    const QString archive = QDir(*temporary).filePath(base + QStringLiteral(".zip"));
    if (!QRVNFileManager::zipFilesNamed(packages, *temporary, archive)) {
        alertExportFailed(QStringLiteral("The archive could not be made."));
        return std::nullopt;
    }
    // The desktop folder is made when the user has none yet, as on many Linux desktops.
    const QString desktop = QRVNFileManager::desktopDirectory();
    // mkpath() also succeeds when the folder exists already.
    if (!QDir().mkpath(desktop)) {
        alertExportFailed(QStringLiteral("The Desktop folder (%1) could not be made.").arg(desktop));
        return std::nullopt;
    }
    // Candidates are tested with the extension added, since that is the name the copy will have.
    const std::optional<QString> unique = QRVNStringExtensions::uniqueIncremented(base, [&](const QString& candidate) {
        return !QFileInfo::exists(QDir(desktop).filePath(candidate + QStringLiteral(".zip")));
    });
    const QString target = unique ? QDir(desktop).filePath(*unique + QStringLiteral(".zip")) : QString();
    // Checks the length again after numbering: a base of 247 bytes with " 999" and ".zip" makes
    // exactly 255, but a longer number would go over.
    if (!unique || QFileInfo(target).fileName().toUtf8().size() > 255) {
        alertExportFailed(QStringLiteral("The archive could not be named on the Desktop (%1).").arg(desktop));
        return std::nullopt;
    }
    // One alert for a failed copy, with the copier's reason in it.
    QRVNItemCopier copier;
    // A copy that reports success without having copied anything counts as failed too.
    if (!copier.copyItem(archive, target) || !copier.copiedAnything()) {
        alertExportFailed(QStringLiteral("The archive could not be copied to the Desktop (%1): %2").arg(desktop, copier.error()));
        return std::nullopt;
    }
    // Shows the copy on the Desktop, because the archive in the temporary folder disappears when
    // this function returns.
    workspace_->revealFile(target);
    return target;
}

std::optional<QUrl> HZXBrowseView::authorURL(const QString& link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // TolerantMode lets Qt repair small mistakes such as unescaped spaces.
    QUrl url(text, QUrl::TolerantMode);
    // A link written without a scheme parses with an empty one, so it is tried again as an http
    // address.
    if (!url.isValid() || url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The link comes from the patch's data and is handed to the desktop, so other schemes, such as
    // file or mailto, and links without a host are turned away.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

void HZXBrowseView::openAuthorLink(const QJsonArray& selection)
{
    // The menu offers this for one patch, but menuAuthorLink() passes on whatever is selected, so
    // the count is checked here.
    if (selection.size() != 1)
        return;
    const QJsonValue link = selection.first().toObject().value(QStringLiteral("authorWebsiteLink"));
    if (!link.isString())
        return;
    // A link that authorURL() rejects opens nothing, without an alert.
    if (const auto url = authorURL(link.toString()))
        workspace_->openURL(*url);
}
