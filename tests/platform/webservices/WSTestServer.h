#pragma once
// A local HTTPS server for the network services' tests: a self-signed certificate for 127.0.0.1 made
// with openssl at start, one handler answering every request, and a record of what came in (method,
// path, headers, body). Speaks just enough HTTP/1.1 for one request a connection. Main thread.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "tests/support/VexelEventLoopWait.h"

// Runs the event loop (replies, timers and the server's sockets move through it) until the condition holds
// or the deadline passes.
template <class Condition>
bool waitFor(Condition condition, int timeoutMs = 60000) {
    return vexel_test::runEventLoopUntil(condition, timeoutMs);
}

struct WSTestRequest {
    QByteArray method, path, body;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
};

struct WSTestAnswer {
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders;  // whole "Name: value\r\n" lines
};

class WSTestServer {
public:
    using Handler = std::function<WSTestAnswer(const WSTestRequest&)>;

    WSTestServer() {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty() || !dir_.isValid()) return;
        QProcess make;
        make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                             "subjectAltName=IP:127.0.0.1", "-keyout", dir_.filePath("key.pem"), "-out", dir_.filePath("cert.pem")});
        if (!make.waitForFinished(60000) || make.exitCode() != 0) return;
        QFile certFile(dir_.filePath("cert.pem")), keyFile(dir_.filePath("key.pem"));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return;
        certificate_ = QSslCertificate(&certFile, QSsl::Pem);
        const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate_);
        tls.setPrivateKey(key);
        server_.setSslConfiguration(tls);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) serve(socket);
        });
        ready_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    bool isReady() const { return ready_; }
    QSslCertificate certificate() const { return certificate_; }
    QString address(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const std::vector<WSTestRequest>& requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    void serve(QSslSocket* socket) {
        ++connections_;
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            WSTestRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length", "0").toInt();
            if (buffer->size() < end + 4 + length) return;
            request.body = buffer->mid(end + 4, length);
            requests_.push_back(request);
            const WSTestAnswer answer = handler_ ? handler_(request) : WSTestAnswer{404, {}, {}};
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(answer.body.size()) + "\r\n" + answer.extraHeaders + "\r\n" + answer.body;
            socket->write(response);
            socket->disconnectFromHost();
        });
    }

    QTemporaryDir dir_;
    QSslServer server_;
    QSslCertificate certificate_;
    Handler handler_;
    std::vector<WSTestRequest> requests_;
    int connections_ = 0;
    bool ready_ = false;
};
