/*
 * Sends GET and POST requests and turns each outcome into one Reply. get() and post() first pass
 * the address to isAllowed(); a refused one goes to refuse(), an accepted one through request()
 * for its settings and on to watch(), which enforces the size limit and sorts the result. Both
 * ways end in the caller's completion on a later turn of the event loop, so a caller can finish
 * its own setup first.
 */
#include "platform/webservices/WSHttps.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

WSHttps::WSHttps(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

WSHttps::~WSHttps() = default;

bool WSHttps::isAllowed(const QUrl& address, QString* why) {
    // Writes the reason if the caller wants one and answers false, so each check below is one
    // line. On success `why` is left untouched.
    const auto refuse = [why](const char* reason) {
        if (why) *why = QString::fromLatin1(reason);
        return false;
    };
    if (!address.isValid()) return refuse("the address is not valid");
    if (address.scheme() != QLatin1String("https")) return refuse("only https addresses are used");
    if (address.host().isEmpty()) return refuse("the address names no host");
    if (!address.userInfo().isEmpty()) return refuse("the address carries a user name or password");
    return true;
}

QNetworkRequest WSHttps::request(const QUrl& address, const Headers& headers) const {
    QNetworkRequest request(address);
    // This policy refuses a redirect from https to http, so a request that starts encrypted does
    // not go on in the clear.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!caCertificates_.isEmpty()) {
        // A copy of the default configuration is changed, so other connections in the process keep
        // their authorities. The given list replaces the system's instead of adding to it.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(caCertificates_);
        request.setSslConfiguration(tls);
    }
    for (const auto& header : headers) request.setRawHeader(header.first, header.second);
    return request;
}

void WSHttps::refuse(const QString& why, Completion done) {
    // The timer defers the completion even though the answer is already known. With this object as
    // context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [why, done] {
        Reply reply;
        reply.error = why;
        if (done) done(reply);
    });
}

void WSHttps::get(const QUrl& address, qint64 maxBytes, Completion done) {
    QString why;
    if (!isAllowed(address, &why)) return refuse(why, std::move(done));
    watch(network_->get(request(address, {})), maxBytes, std::move(done));
}

void WSHttps::post(const QUrl& address, const QByteArray& body, const Headers& headers, qint64 maxBytes, Completion done) {
    QString why;
    if (!isAllowed(address, &why)) return refuse(why, std::move(done));
    watch(network_->post(request(address, headers), body), maxBytes, std::move(done));
}

void WSHttps::watch(QNetworkReply* reply, qint64 maxBytes, Completion done) {
    auto tooLarge = std::make_shared<bool>(false);
    const auto checkSize = [reply, maxBytes, tooLarge] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Nothing is read before the end, so bytesAvailable() is the total so far. With a limit of
        // 65536, an announced 70000 stops the transfer at the headers; without an announced
        // length, the growing count does. Exactly 65536 passes.
        if (reply->bytesAvailable() > maxBytes || (announced.isValid() && announced.toLongLong() > maxBytes)) {
            *tooLarge = true;
            // abort() emits finished() before it returns, so the flag has to be set first for the
            // handler below to see it.
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, checkSize);
    connect(reply, &QIODevice::readyRead, this, checkSize);
    connect(reply, &QNetworkReply::finished, this, [reply, maxBytes, tooLarge, done] {
        // The reply is still emitting its signal here, so its deletion must wait for the event
        // loop.
        reply->deleteLater();
        Reply answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The order matters: an abort also shows up as a network error, and Qt reports a status
        // such as 404 as one too. Testing those two first gives the plainer text.
        if (*tooLarge) {
            answer.error = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
        } else if (answer.status != 0 && (answer.status < 200 || answer.status > 299)) {
            answer.error = QStringLiteral("the server answered %1").arg(answer.status);
        } else if (reply->error() != QNetworkReply::NoError) {
            answer.error = reply->errorString();
            // Qt's text names the address; the host alone is enough.
            answer.error.replace(reply->url().toString(), reply->url().host());
            // After redirects reply->url() is the last address, so the one first asked for is
            // replaced separately.
            answer.error.replace(reply->request().url().toString(), reply->request().url().host());
        } else if (reply->url().scheme() != QLatin1String("https")) {
            answer.error = QStringLiteral("the answer did not come over https");
        } else if (answer.status == 0) {
            answer.error = QStringLiteral("the server gave no answer");
        } else {
            answer.body = reply->readAll();
            // The limit is tested again on the bytes actually read, and the body is emptied so
            // that a failed Reply carries no data.
            if (answer.body.size() > maxBytes) {
                answer.body.clear();
                answer.error = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
            } else {
                answer.ok = true;
            }
        }
        if (done) done(answer);
    });
}
