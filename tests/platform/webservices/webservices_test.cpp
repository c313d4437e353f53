// The program's network services against a local HTTPS server: https only, what the update feed
// accepts and refuses, answers past their limit, untrusted certificates; crash reports written by a
// process that really crashes, cut down before they are sent, sent only to the address given, deleted
// only once the server took them.
#include "platform/webservices/WSCrashHandler.h"
#include "platform/webservices/WSCrashReports.h"
#include "platform/webservices/WSHttps.h"
#include "platform/webservices/WSUpdateFeed.h"
#include "tests/platform/webservices/WSTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

TEST(WSHttps, onlyPlainHttpsAddressesAreUsed) {
    struct Case {
        const char* address;
        bool allowed;
    };
    for (const Case& c : {Case{"https://updates.example.org/feed.json", true}, Case{"https://127.0.0.1:8443/x", true},
                          Case{"http://updates.example.org/feed.json", false}, Case{"ftp://example.org/f", false},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"https:///nohost", false},
                          Case{"https://user:secret@example.org/", false}, Case{"", false}, Case{"example.org/feed", false}})
        EXPECT_EQ(WSHttps::isAllowed(QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;
}

TEST(WSUpdateFeed, documentsOfTheWrongShapeAreRefusedWhole) {
    struct Case {
        QByteArray document;
        const char* why;
    };
    const QByteArray tooMany = "{\"items\":[" + QByteArray("{\"version\":\"1\"},").repeated(WSUpdateFeed::kMaxItems) + "{\"version\":\"1\"}]}";
    for (const Case& c : {Case{"", "not JSON"}, Case{"<rss/>", "not JSON"}, Case{"[]", "no list"}, Case{"{\"items\":{}}", "no list"},
                          Case{"{\"entries\":[]}", "no list"}, Case{tooMany, "more than"},
                          Case{QByteArray(WSUpdateFeed::kMaxBytes + 1, ' '), "larger than"}}) {
        const WSUpdateFeed::Parsed parsed = WSUpdateFeed::parse(c.document);
        EXPECT_FALSE(parsed.items) << c.why;
        EXPECT_TRUE(parsed.error.contains(QLatin1String(c.why))) << parsed.error.toStdString();
    }
}

TEST(WSUpdateFeed, itemsAreCheckedFieldByFieldAndOnlyHttpsLinksKept) {
    const QByteArray document = R"json({"items": [
        {"version": "2.1b3", "minimumSystemVersion": "11", "maximumSystemVersion": "", "releaseNotes": "https://example.org/notes",
         "download": "https://example.org/get"},
        {"version": "2.2", "download": "http://example.org/plain"},
        {"version": "2.3", "releaseNotes": "javascript:alert(1)", "download": "file:///tmp/run.sh"},
        {"version": "<script>"},
        {"version": "2.4 beta"},
        {"version": 3},
        {"minimumSystemVersion": "1"},
        {"version": "2.5", "minimumSystemVersion": 12},
        {"version": "2.6", "maximumSystemVersion": "13;rm"},
        "2.7",
        {"version": "2.8", "download": "https://user:pw@example.org/get"}
    ]})json";
    const WSUpdateFeed::Parsed parsed = WSUpdateFeed::parse(document);
    ASSERT_TRUE(parsed.items) << parsed.error.toStdString();
    QStringList versions;
    for (const WSUpdateItem& item : *parsed.items) versions << item.version;
    EXPECT_EQ(versions, (QStringList{"2.1b3", "2.2", "2.3", "2.8"}));
    EXPECT_EQ(parsed.skippedItems, 7);
    EXPECT_EQ(parsed.droppedLinks, 4);
    const WSUpdateItem& first = parsed.items->at(0);
    EXPECT_EQ(first.minimumSystemVersion, "11");
    EXPECT_TRUE(first.maximumSystemVersion.isEmpty()) << "an empty bound is no bound";
    EXPECT_EQ(first.releaseNotes, QUrl("https://example.org/notes"));
    EXPECT_EQ(first.download, QUrl("https://example.org/get"));
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(parsed.items->at(i).download.isEmpty()) << i;
        EXPECT_TRUE(parsed.items->at(i).releaseNotes.isEmpty()) << i;
    }
}

class WSHttpsServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isReady()) << "no local HTTPS server (openssl missing?)"; }
    WSHttps::Reply fetch(WSHttps& https, const QString& address, qint64 limit = 1024) {
        std::optional<WSHttps::Reply> got;
        https.get(QUrl(address), limit, [&](const WSHttps::Reply& r) { got = r; });
        EXPECT_TRUE(waitFor([&] { return got.has_value(); })) << "no answer";
        return got.value_or(WSHttps::Reply{});
    }
    WSTestServer server;
};

TEST_F(WSHttpsServer, answersWithinTheirLimitArriveOthersFail) {
    WSHttps https;
    https.setCaCertificates({server.certificate()});
    server.setHandler([](const WSTestRequest& request) -> WSTestAnswer {
        if (request.path == "/feed.json") return {200, "{\"items\":[]}", {}};
        if (request.path == "/big") return {200, QByteArray(4096, 'x'), {}};
        if (request.path == "/toHttp") return {302, {}, "Location: http://127.0.0.1:1/feed.json\r\n"};
        return {404, "missing", {}};
    });
    const WSHttps::Reply ok = fetch(https, server.address("/feed.json"));
    EXPECT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.body, "{\"items\":[]}");
    EXPECT_EQ(server.requests().back().method, "GET");

    struct Case {
        const char* path;
        const char* why;
    };
    for (const Case& c : {Case{"/big", "larger than"}, Case{"/missing", "404"}, Case{"/toHttp", ""}}) {
        const WSHttps::Reply failed = fetch(https, server.address(c.path));
        EXPECT_FALSE(failed.ok) << c.path;
        EXPECT_TRUE(failed.body.isEmpty()) << c.path;
        EXPECT_TRUE(failed.error.contains(QLatin1String(c.why))) << c.path << ": " << failed.error.toStdString();
        EXPECT_FALSE(failed.error.contains(QStringLiteral("%1").arg(c.path))) << "the address stays out of the message";
    }
}

TEST_F(WSHttpsServer, aPlainHttpAddressSendsNothingAndAnUntrustedCertificateFails) {
    WSHttps https;
    const int before = server.connections();
    QString plain = server.address("/feed.json");
    plain.replace("https://", "http://");
    const WSHttps::Reply refused = fetch(https, plain);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("https"));
    EXPECT_EQ(server.connections(), before) << "nothing was sent";

    server.setHandler([](const WSTestRequest&) { return WSTestAnswer{200, "secret", {}}; });
    const WSHttps::Reply untrusted = fetch(https, server.address("/feed.json"));  // the system's authorities only
    EXPECT_FALSE(untrusted.ok);
    EXPECT_TRUE(untrusted.body.isEmpty());
    EXPECT_TRUE(server.requests().empty()) << "no request went to a server whose certificate failed";
}

// ---- crash reports

QString crashFolder;

TEST(WSCrashReports, aCrashingProcessLeavesAReportWithNothingOfTheUsersInWhatIsSent) {
    QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXEL_CRASH_PROBE_SECRET", "hunter2-do-not-send");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--crash-into", folder.path()});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the signal took its default course";

    WSCrashReports reports(folder.path());
    const QStringList pending = reports.pending();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_TRUE(QFileInfo(pending[0]).fileName().startsWith("crash-"));
    EXPECT_EQ(QFileInfo(pending[0]).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QFile file(pending[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_TRUE(raw.startsWith("program: probe\nversion: 9.9\n"));
    EXPECT_TRUE(raw.contains("signal: 11 (SIGSEGV)"));
    EXPECT_TRUE(raw.contains("backtrace:\n"));
    EXPECT_FALSE(raw.contains("hunter2")) << "no environment in a report";

    const QByteArray sent = WSCrashReports::sanitized(raw);
    EXPECT_TRUE(sent.contains("signal: 11 (SIGSEGV)"));
    EXPECT_FALSE(sent.contains(QCoreApplication::applicationDirPath().toUtf8())) << "modules by file name alone";
    EXPECT_TRUE(sent.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8()));
}

TEST(WSCrashReports, sanitizingCutsFoldersControlCharactersAndLength) {
    const QByteArray raw = "program: Vexel\nsignal: 6 (SIGABRT)\nbacktrace:\n/home/alice/bin/Vexel(main+0x1) [0x1]\n"
                           "/usr/lib/libc.so.6(+0x2) [0x2]\n/home/alice/x\x1b[31m.so [0x3]\n";
    EXPECT_EQ(WSCrashReports::sanitized(raw),
              "program: Vexel\nsignal: 6 (SIGABRT)\nbacktrace:\nVexel(main+0x1) [0x1]\nlibc.so.6(+0x2) [0x2]\nx?[31m.so [0x3]\n");
    EXPECT_LE(WSCrashReports::sanitized(QByteArray(WSCrashReports::kMaxReportBytes * 2, 'a')).size(), WSCrashReports::kMaxReportBytes + 1);
}

TEST(WSCrashReports, atMostTenWaitTheOldestGoFirst) {
    QTemporaryDir folder;
    for (int i = 0; i < 12; ++i) {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("crash-%1-1.report").arg(1000 + i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-100 + i);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    QFile other(QDir(folder.path()).filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const QStringList pending = WSCrashReports(folder.path()).pending();
    ASSERT_EQ(pending.size(), WSCrashReports::kMaxKept);
    EXPECT_TRUE(pending.first().endsWith("crash-1002-1.report"));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath("crash-1000-1.report")));
    EXPECT_TRUE(QFileInfo::exists(other.fileName())) << "only reports are touched";
}

TEST_F(WSHttpsServer, reportsGoToTheGivenAddressWithTheSecretAndAreDeletedOnlyOnceTaken) {
    QTemporaryDir folder;
    const QString report = QDir(folder.path()).filePath("crash-1-2.report");
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("program: Vexel\nsignal: 11 (SIGSEGV)\nbacktrace:\n/root/secret-folder/Vexel(main+0x1) [0x1]\n");
    f.close();
    WSCrashReports reports(folder.path());
    reports.https().setCaCertificates({server.certificate()});
    for (int status : {500, 201}) {
        server.setHandler([status](const WSTestRequest&) { return WSTestAnswer{status, {}, {}}; });
        std::optional<std::pair<int, int>> result;
        reports.send(reports.pending(), QUrl(server.address("/reports")), "0000-secret", [&](int sent, int failed) { result = {sent, failed}; });
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        const WSTestRequest& got = server.requests().back();
        EXPECT_EQ(got.method, "POST");
        EXPECT_EQ(got.path, "/reports");
        EXPECT_EQ(got.headers.value("x-application-secret"), "0000-secret");
        EXPECT_EQ(got.body, "program: Vexel\nsignal: 11 (SIGSEGV)\nbacktrace:\nVexel(main+0x1) [0x1]\n");
        EXPECT_EQ(*result, (status == 201 ? std::pair{1, 0} : std::pair{0, 1}));
        EXPECT_EQ(QFileInfo::exists(report), status != 201) << "kept until the server takes it";
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The child of the crash test: installs the handler and crashes.
    if (argc == 3 && QByteArray(argv[1]) == "--crash-into") {
        QCoreApplication app(argc, argv);
        if (!WSCrashHandler::install(QString::fromLocal8Bit(argv[2]), "program: probe\nversion: 9.9\n")) return 3;
        std::raise(SIGSEGV);
        return 4;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
