#pragma once
// The object a hosted page sees as window.nativeBridge, published on the page's web channel. Its only
// slots are the page's two ways to speak to the host; it has no properties and no signals of its own, and
// it forwards both to its QRVNWebView. The web channel also publishes what every QObject has, among it
// deleteLater(): a page asking for that is ignored (the bridge refuses deferred deletion; only its host
// deletes it). GUI thread.

#include <QObject>
#include <QPointer>
#include <QString>

class QRVNWebView;

class QRVNWebViewBridge : public QObject {
    Q_OBJECT
public:
    explicit QRVNWebViewBridge(QRVNWebView* host);

public slots:
    // The page sends a named message with a JSON text payload.
    void sendMessage(const QString& name, const QString& json);
    // The page has loaded and defined its functions.
    void webViewIsReady();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QObject> hostObject_;
    QRVNWebView* host_;
};
