/*
 * Passes the page's calls on to the host for as long as the host exists.
 */
#include "foundation/views/QRVNWebViewBridge.h"

#include "foundation/views/QRVNWebView.h"

#include <QEvent>

QRVNWebViewBridge::QRVNWebViewBridge(QRVNWebView* host) : QObject(nullptr), hostObject_(host), host_(host) {}

void QRVNWebViewBridge::sendMessage(const QString& name, const QString& json)
{
    if (hostObject_)
        host_->sendMessage(name, json);
}

void QRVNWebViewBridge::webViewIsReady()
{
    if (hostObject_)
        host_->webViewIsReady();
}

bool QRVNWebViewBridge::event(QEvent* event)
{
    // Returning true here swallows the request; a plain delete sends no such event and still
    // works.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}
