/*
 * Hosts one engine view whose page and host talk over a web channel. setup() builds the profile,
 * page, view, channel and bridge in an order where each has what it needs, and the destructor
 * takes them down by hand. A call into the page becomes script text in scriptForFunction() and
 * runs in executeStoredJSFunction(); calls made too early wait in jsFunctionQueue_ until
 * webViewIsReady() sets ready_ and flushes them. Messages from the page come through the bridge to
 * sendMessage() and on to the delegate. Message payloads and call results both go through
 * parseJSONFragment().
 */
#include "foundation/views/QRVNWebView.h"

#include "foundation/views/QRVNWebViewBridge.h"
#include "foundation/views/QRVNWebViewEngineView.h"
#include "foundation/views/QRVNWebViewPage.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <unistd.h>

namespace {

constexpr const char* kBridgeScriptName = "QRVNWebViewBridge";
constexpr const char* kChannelClient = ":/qtwebchannel/qwebchannel.js";

// Defines window.nativeBridge at once, so the page may call it from its first script on. Until the web
// channel is up, calls wait in order in the page; arguments go out as strings.
constexpr const char* kBridgeBootstrap = R"JS(
(function () {
    if (window.nativeBridge !== undefined || typeof QWebChannel !== 'function' || !window.qt || !qt.webChannelTransport)
        return;
    var waiting = [];
    var target = null;
    function forward(operation, args) {
        if (target) target[operation].apply(target, args);
        else waiting.push([operation, args]);
    }
    var bridge = Object.freeze({
        sendMessage: function (name, json) { forward('sendMessage', [String(name), String(json)]); },
        webViewIsReady: function () { forward('webViewIsReady', []); }
    });
    Object.defineProperty(window, 'nativeBridge', { value: bridge, writable: false, configurable: false, enumerable: true });
    new QWebChannel(qt.webChannelTransport, function (channel) {
        target = channel.objects.nativeBridge;
        var calls = waiting;
        waiting = [];
        for (var i = 0; i < calls.length; ++i) target[calls[i][0]].apply(target, calls[i][1]);
    });
})();
)JS";

// A JSON string literal, which is also a JavaScript string literal.
QString jsonLiteral(const QJsonValue& value)
{
    // QJsonDocument takes only an array or an object at its top, so the value is wrapped in a list
    // and the brackets are cut off again: the string go is written as ["go"], and mid() leaves
    // "go" with its quotes.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString jsonArrayLiteral(const QStringList& strings)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Compact));
}

} // namespace

QRVNWebView::QRVNWebView(QWidget* parent) : QRVNSetupView(parent) {}

QRVNWebView::~QRVNWebView()
{
    // The page goes before its channel and its profile.
    delete webview_.data();
    // The page is a child of the view and went with it; the pointer is cleared because other code
    // tests page_ before using it.
    page_ = nullptr;
    delete channel_;
    // The bridge was made without a parent, so this delete is what frees it. The channel and the
    // profile are children of this view and would otherwise go only in the base destructors.
    delete bridge_;
    delete profile_;
}

bool QRVNWebView::prepareApplication()
{
    // Qt reads the shared-context attribute while the application object is built, so setting it
    // later would have no effect.
    if (QCoreApplication::instance())
        return false;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A variable that is already set is left alone whatever its value, even 0, so the environment
    // the process was started with decides.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

void QRVNWebView::setWebkitDeveloperToolsEnabled(bool enabled)
{
    // A default QSettings finds its store through the application's organisation and name, so
    // those must be the same here and in webkitDeveloperToolsEnabled().
    QSettings settings;
    settings.setValue(QString::fromLatin1(kDeveloperToolsKey), enabled);
    settings.sync();
}

bool QRVNWebView::webkitDeveloperToolsEnabled()
{
    return QSettings().value(QString::fromLatin1(kDeveloperToolsKey), false).toBool();
}

void QRVNWebView::setup()
{
    ready_ = false;
    jsFunctionQueue_.clear();
    // Read once: contextMenu() tests this copy and not the stored setting.
    developerTools_ = webkitDeveloperToolsEnabled();

    // A profile of its own that keeps nothing on disk: the hosted pages are the application's.
    profile_ = new QWebEngineProfile(this);
    auto* view = new QRVNWebViewEngineView(this);
    // With the view as its parent the page is deleted along with it, and javaScriptAlert() finds
    // its owner window through that parent.
    page_ = new QRVNWebViewPage(profile_, view);
    view->setPage(page_);
    view->setMenuProvider([this](QWidget* parent) { return contextMenu(parent); });
    // Widget and page must both be transparent for what lies behind to show; a page paints a white
    // background by default.
    view->setAttribute(Qt::WA_TranslucentBackground);
    page_->setBackgroundColor(Qt::transparent);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // A load must not take the keyboard focus from another widget of the host window.
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // No back-forward list: every finished load forgets the ones before.
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
        if (page_)
            page_->history()->clear();
    });

    channel_ = new QWebChannel(this);
    bridge_ = new QRVNWebViewBridge(this);
    // The bootstrap script looks the object up as channel.objects.nativeBridge, so the two names
    // must stay equal.
    channel_->registerObject(QStringLiteral("nativeBridge"), bridge_);
    // The channel's transport must be in the same script world as the injected script; elsewhere
    // the bootstrap would find no qt.webChannelTransport and return without defining nativeBridge.
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
    installBridgeScript();

    webview_ = view;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
}

QString QRVNWebView::bridgeScript()
{
    QFile client(QString::fromLatin1(kChannelClient));
    if (!client.open(QIODevice::ReadOnly))
        qFatal("QRVNWebView: the web channel's client script %s is missing", kChannelClient);
    // The client comes first, because the bootstrap tests for QWebChannel as it runs and gives up
    // when it is not defined.
    return QString::fromUtf8(client.readAll()) + QString::fromLatin1(kBridgeBootstrap);
}

void QRVNWebView::installBridgeScript()
{
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kBridgeScriptName));
    script.setSourceCode(bridgeScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Frames inside the page get no nativeBridge; it is defined in the main frame alone.
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

QWebEngineView* QRVNWebView::webview() const
{
    return webview_.data();
}

QList<QRVNWebViewJSFunction> QRVNWebView::jsFunctionQueue() const
{
    // Copies the functions only; their completions stay in the queue.
    QList<QRVNWebViewJSFunction> functions;
    for (const QueuedCall& call : jsFunctionQueue_)
        functions << call.function;
    return functions;
}

void QRVNWebView::setSource(const QUrl& url)
{
    if (!page_)
        return;
    // Set before the load, since acceptNavigationRequest() compares navigations with this URL.
    page_->setSourceUrl(url);
    page_->load(url);
}

void QRVNWebView::callJSFunction(const QString& name, const std::optional<QJsonValue>& object, Completion completion)
{
    executeStoredJSFunction(QRVNWebViewJSFunction(name, object), std::move(completion));
}

void QRVNWebView::callJSFunction(const QString& name, Completion completion)
{
    callJSFunction(name, std::nullopt, std::move(completion));
}

void QRVNWebView::callJSFunctionWhenReady(const QString& name, const std::optional<QJsonValue>& object, Completion completion)
{
    executeStoredJSFunctionWhenReady(QRVNWebViewJSFunction(name, object), std::move(completion));
}

void QRVNWebView::executeStoredJSFunctionWhenReady(const QRVNWebViewJSFunction& function, Completion completion)
{
    if (ready_) {
        executeStoredJSFunction(function, std::move(completion));
        return;
    }
    // The completion waits with its call, and is not called at all if the queue is never flushed.
    jsFunctionQueue_.push_back({function, std::move(completion)});
}

// With the stored name open and the argument {"id":7} the script ends in ("callJSFunction",
// ["open","{\"id\":7}"]), so the page receives the argument as text and has to parse it. Without
// an argument it ends in ("open", []).
QString QRVNWebView::scriptForFunction(const QRVNWebViewJSFunction& function)
{
    // The only text that varies is two JSON literals: the function's name and the list of its string
    // arguments. The function is found as a property of the window, never named in the script itself.
    return QStringLiteral("(function (name, args) { try { var f = window[name];"
                          " if (typeof f !== 'function') return undefined; return f.apply(window, args);"
                          " } catch (e) { return undefined; } })(")
        + jsonLiteral(function.name()) + QStringLiteral(", ") + jsonArrayLiteral(function.argsArray()) + QStringLiteral(")");
}

void QRVNWebView::executeStoredJSFunction(const QRVNWebViewJSFunction& function, Completion completion)
{
    // Without a page the completion is still answered, here before the function returns; otherwise
    // it runs later, from the engine's callback.
    if (!page_) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    page_->runJavaScript(scriptForFunction(function), QWebEngineScript::MainWorld,
                         [completion = std::move(completion)](const QVariant& result) {
                             if (!completion)
                                 return;
                             // Only text is a result: undefined, numbers and objects answer none.
                             if (result.typeId() != QMetaType::QString) {
                                 completion(std::nullopt);
                                 return;
                             }
                             // The page function has to return JSON text: the text {"ok":true}
                             // arrives as an object, while the bare word done does not parse and
                             // arrives as none.
                             completion(parseJSONFragment(result.toString()));
                         });
}

void QRVNWebView::flushJSFunctionQueue()
{
    std::vector<QueuedCall> calls;
    // The queue is emptied before the first call runs, so a call queued during the loop goes into
    // the member and cannot disturb the vector being walked.
    calls.swap(jsFunctionQueue_);
    for (QueuedCall& call : calls)
        executeStoredJSFunction(call.function, std::move(call.completion));
}

void QRVNWebView::sendMessage(const QString& name, const QString& json)
{
    // A payload that does not parse does not stop the message, which goes out with none in its
    // place. With no delegate the message is dropped.
    const std::optional<QJsonValue> object = parseJSONFragment(json);
    if (QRVNWebViewDelegate* delegate = delegate_.get())
        delegate->webViewReceivedMessageFromJS(this, name, object);
}

void QRVNWebView::webViewIsReady()
{
    // Set before the flush, so that a when-ready call made from here on runs at once instead of
    // being queued after the queue was taken. The delegate is told last and can count on the
    // earlier calls having been issued.
    ready_ = true;
    flushJSFunctionQueue();
    if (QRVNWebViewDelegate* delegate = delegate_.get())
        delegate->webViewIsReady(this);
}

std::optional<QJsonValue> QRVNWebView::parseJSONFragment(const QString& text)
{
    // One value inside a list of our own: the list parses only when the text is exactly one JSON value.
    QJsonParseError error;
    // The text 7 becomes [7], one element, and is accepted; 1,2 becomes [1,2] and empty text
    // becomes [], and the size test turns both away.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    // The text null gives a JSON null value, which is not the same as none.
    return document.array().first();
}

QMenu* QRVNWebView::contextMenu(QWidget* parent)
{
    std::optional<QList<QAction*>> items;
    // The delegate is handed the request by reference, so it is not asked when there is none.
    const QWebEngineContextMenuRequest* request = webview_ ? webview_->lastContextMenuRequest() : nullptr;
    if (QRVNWebViewDelegate* delegate = delegate_.get(); delegate && request)
        items = delegate->webViewContextMenuItemsForElement(this, *request);
    const bool hasItems = items && !items->isEmpty();
    if (!hasItems && !developerTools_)
        return nullptr;
    auto* menu = new QMenu(parent);
    if (hasItems) {
        for (QAction* action : *items) {
            if (!action)
                continue;
            // Adding an action to a menu does not make the menu its owner; without a parent it
            // would be left behind when the menu is deleted.
            if (!action->parent())
                action->setParent(menu);
            menu->addAction(action);
        }
    }
    if (developerTools_) {
        if (hasItems)
            menu->addSeparator();
        QAction* inspect = menu->addAction(QStringLiteral("Inspect Element"));
        connect(inspect, &QAction::triggered, this, [this] {
            if (!page_)
                return;
            // The tools page is made on the first use; later uses find it and go straight to the
            // inspection.
            if (!page_->devToolsPage()) {
                auto* tools = new QWebEngineView(profile_, nullptr);
                tools->setParent(this, Qt::Window);
                tools->setWindowTitle(QStringLiteral("Developer Tools"));
                tools->resize(900, 600);
                page_->setDevToolsPage(tools->page());
                tools->show();
            }
            // Acts on an inspector that is already attached, so the tools page is set before this.
            page_->triggerAction(QWebEnginePage::InspectElement);
        });
    }
    return menu;
}
