/*
 * Shows page alerts in a blocking message box and decides which main-frame navigations may go
 * ahead, by comparing them with source_.
 */
#include "foundation/views/QRVNWebViewPage.h"

#include <QMessageBox>
#include <QWidget>

QRVNWebViewPage::QRVNWebViewPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

void QRVNWebViewPage::javaScriptAlert(const QUrl&, const QString& message)
{
    QWidget* owner = qobject_cast<QWidget*>(parent());
    QMessageBox box(QMessageBox::NoIcon, QString(), message, QMessageBox::Ok, owner ? owner->window() : nullptr);
    box.setTextFormat(Qt::PlainText);   // the page's text is shown as it stands, never as markup
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool QRVNWebViewPage::isSameSite(const QUrl& source, const QUrl& url)
{
    if (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"))
        return false;
    // One local file and one remote URL never match, whichever way round.
    if (source.isLocalFile() || url.isLocalFile())
        return source.isLocalFile() && url.isLocalFile();
    // port() is -1 when the URL names none, so an address with :443 written out differs from one
    // without it.
    return source.scheme() == url.scheme() && source.host() == url.host() && source.port() == url.port();
}

bool QRVNWebViewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // The fragment is ignored, so jumps to anchors within the source page pass here.
    if (!isMainFrame || type == NavigationTypeTyped || url.matches(source_, QUrl::RemoveFragment))
        return true;
    return isSameSite(source_, url);
}
