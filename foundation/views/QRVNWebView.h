#pragma once
// A view hosting a web page, with messages both ways. The page sees one object, window.nativeBridge, with
// two operations: sendMessage(name, jsonText) hands a named message to the delegate with its payload
// parsed (none when it is not JSON), and webViewIsReady() says the page is ready. The host calls page
// functions at once, or queues them until the page has said it is ready, and then runs them in the order
// they were made. The bridge script (the web channel's client and the nativeBridge object) is installed in
// every page the view loads, before the page's own scripts run; calls the page makes before the channel is
// up wait in the page and go out in order.
//
// The web engine answers scripts asynchronously: a call's result (its JSON text parsed, or none for no
// result, a missing function, a script error or text that is not JSON) reaches an optional completion,
// once, on the GUI thread. Names and arguments reach the page only as JSON string literals and the function
// is looked up by name, so nothing in them ever runs as script.
//
// Before the QApplication exists, call prepareApplication(). Destroy the view before the application
// quits. GUI thread only.

#include "foundation/views/QRVNSetupView.h"
#include "foundation/views/QRVNWeakDelegate.h"
#include "foundation/views/QRVNWebViewDelegate.h"
#include "foundation/views/QRVNWebViewJSFunction.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class QRVNWebViewBridge;
class QRVNWebViewPage;
class QMenu;

class QRVNWebView : public QRVNSetupView {
public:
    using Completion = std::function<void(const std::optional<QJsonValue>& result)>;

    // The user default that turns the page's developer tools on.
    static constexpr const char* kDeveloperToolsKey = "WebKitDeveloperExtras";

    explicit QRVNWebView(QWidget* parent = nullptr);
    ~QRVNWebView() override;

    // Makes the process ready for web views; call before the QApplication exists: OpenGL contexts are
    // shared between windows, and when the process runs as root (where the engine's sandbox cannot start)
    // the sandbox is turned off. Answers false, changing nothing, once an application exists.
    static bool prepareApplication();
    // Writes the user default "WebKitDeveloperExtras" and stores it at once. The application sets it to
    // false at launch. While it is true, web views made afterwards offer "Inspect Element" in their menu.
    static void setWebkitDeveloperToolsEnabled(bool enabled);
    static bool webkitDeveloperToolsEnabled();

    QRVNWebViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNWebViewDelegate* delegate) { delegate_ = delegate; }
    // The hosted engine view, owned by this view.
    QWebEngineView* webview() const;
    // Set when the page first reports ready; never cleared, also not by loading another page.
    bool isReady() const { return ready_; }
    // Calls made before the first ready signal, in the order they were made.
    QList<QRVNWebViewJSFunction> jsFunctionQueue() const;

    // Loads the URL in the main frame (and holds later navigations from inside the page to its site).
    void setSource(const QUrl& url);

    // Runs the call at once; the parsed result reaches the completion.
    void callJSFunction(const QString& name, const std::optional<QJsonValue>& object, Completion completion = {});
    void callJSFunction(const QString& name, Completion completion = {});
    // Runs the call at once when the page is ready, else queues it (with its completion) until it is.
    void callJSFunctionWhenReady(const QString& name, const std::optional<QJsonValue>& object = std::nullopt,
                                 Completion completion = {});
    void executeStoredJSFunctionWhenReady(const QRVNWebViewJSFunction& function, Completion completion = {});
    void executeStoredJSFunction(const QRVNWebViewJSFunction& function, Completion completion = {});
    // Runs every queued call in order, then empties the queue.
    void flushJSFunctionQueue();

    // What the page's two operations do (the bridge calls them; callers may too).
    void sendMessage(const QString& name, const QString& json);
    void webViewIsReady();

    // JSON text parsed with fragments allowed (a bare string or number parses too); none when it does not
    // parse as exactly one JSON value.
    static std::optional<QJsonValue> parseJSONFragment(const QString& text);
    // The script text that runs the call: a fixed function with the name and arguments as JSON literals.
    static QString scriptForFunction(const QRVNWebViewJSFunction& function);
    // The script installed in every page: the web channel's client and window.nativeBridge.
    static QString bridgeScript();

protected:
    void setup() override;

private:
    struct QueuedCall {
        QRVNWebViewJSFunction function;
        Completion completion;
    };

    QMenu* contextMenu(QWidget* parent);
    void installBridgeScript();

    QRVNWeakDelegate<QRVNWebViewDelegate> delegate_;
    QPointer<QWebEngineView> webview_;
    QWebEngineProfile* profile_ = nullptr;
    QRVNWebViewPage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    QRVNWebViewBridge* bridge_ = nullptr;
    bool ready_ = false;
    std::vector<QueuedCall> jsFunctionQueue_;
    bool developerTools_ = false;
};
