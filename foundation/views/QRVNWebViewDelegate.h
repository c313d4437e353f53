#pragma once
// What a QRVNWebView tells the object that drives its page. Held weakly by the view (see QRVNWeakDelegate).
// GUI thread.

#include <QAction>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QRVNWebView;
class QWebEngineContextMenuRequest;

class QRVNWebViewDelegate {
public:
    virtual ~QRVNWebViewDelegate() = default;

    // A message from the page: its name and its payload parsed from JSON, or none when the payload is not
    // JSON. The page is outside input: treat both as untrusted.
    virtual void webViewReceivedMessageFromJS(QRVNWebView* webView, const QString& message,
                                              const std::optional<QJsonValue>& object) = 0;
    // The page said it is ready (each time a loaded page says so); calls queued before have been made.
    virtual void webViewIsReady(QRVNWebView* webView) { (void)webView; }
    // The items of the menu for a right-click on the element the request describes; none (the default)
    // or an empty list shows no menu. Items without a parent are owned by the menu from then on.
    virtual std::optional<QList<QAction*>> webViewContextMenuItemsForElement(QRVNWebView* webView,
                                                                             const QWebEngineContextMenuRequest& element) {
        (void)webView;
        (void)element;
        return std::nullopt;
    }
};
