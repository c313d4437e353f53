#pragma once
// The one way the update check and the crash reports reach the network: HTTPS only (an address of any
// other scheme, without a host, or with a user name or password in it is refused before anything is
// sent), redirects only to HTTPS and at most three, a transfer timeout, and an answer cut off (and
// failed) past its size limit. Certificates are checked against the system's authorities, or only
// against those a test hands in. Addresses are never logged whole: only their host. GUI thread (the
// replies arrive on the event loop of the thread that made the object).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class WSHttps : public QObject {
public:
    struct Reply {
        bool ok = false;        // a 2xx answer, read whole within the limit
        int status = 0;         // the HTTP status, 0 when none came
        QByteArray body;
        QString error;          // why it failed, for the log and the user (no address, no secret in it)
    };
    using Completion = std::function<void(const Reply&)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kMaxRedirects = 3;

    explicit WSHttps(QObject* parent = nullptr);
    ~WSHttps() override;

    // Whether an address may be used; `why` says why not.
    static bool isAllowed(const QUrl& address, QString* why = nullptr);

    // Trust only these authorities (tests with a server of their own); empty: the system's.
    void setCaCertificates(const QList<QSslCertificate>& certificates) { caCertificates_ = certificates; }
    // Milliseconds without progress before a request fails; 30 s unless set.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Calls `done` once, on this object's thread, also for a refused address (on a later turn).
    void get(const QUrl& address, qint64 maxBytes, Completion done);
    void post(const QUrl& address, const QByteArray& body, const Headers& headers, qint64 maxBytes, Completion done);

private:
    QNetworkRequest request(const QUrl& address, const Headers& headers) const;
    void watch(QNetworkReply* reply, qint64 maxBytes, Completion done);
    void refuse(const QString& why, Completion done);

    QNetworkAccessManager* network_ = nullptr;
    QList<QSslCertificate> caCertificates_;
    int timeoutMs_ = kDefaultTimeoutMs;
};
