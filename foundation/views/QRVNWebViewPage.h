#pragma once
// The page inside a QRVNWebView. An alert raised by the page is shown as a modal message box whose text is
// the page's message. The main frame stays on the site the host loaded: a navigation the host asked for
// always goes ahead, one started from inside the page only to the same scheme, host and port (for local
// files, to another local file); the page opens no windows. GUI thread.

#include <QUrl>
#include <QWebEnginePage>

class QRVNWebViewPage : public QWebEnginePage {
public:
    QRVNWebViewPage(QWebEngineProfile* profile, QObject* parent);

    // The URL the host loaded last; navigations from inside the page are held to its site.
    void setSourceUrl(const QUrl& url) { source_ = url; }
    QUrl sourceUrl() const { return source_; }
    // Whether the page itself may take the main frame to `url`.
    static bool isSameSite(const QUrl& source, const QUrl& url);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl source_;
};
