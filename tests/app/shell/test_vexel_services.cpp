// The update check and crash reporting of the program against a local HTTPS server: nothing happens
// without an address set, the update check only tells (what it offers, from which feed, over https
// only), and crash reports wait for the user's consent, go to the address set with the secret set,
// and are kept, sent or deleted as the user answered. HOME and the XDG folders lie below
// VEXEL_TEST_TMP.
#include "app/shell/AppDelegate.h"
#include "app/shell/VexelCrashReporting.h"
#include "app/shell/VexelUpdates.h"
#include "platform/webservices/WSCrashHandler.h"
#include "tests/app/shell/ShellTestHome.h"
#include "tests/platform/webservices/WSTestServer.h"
#include "widgets/button/QRVNButtonAction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Finding = VexelUpdates::Finding;

// Fixture with one update checker and one local server. A test sets the feed address in the
// settings and the body in `feed`, calls checkOnce, and reads the Finding that comes back through
// the report callback.
class Updates : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings outlive a test within the process. Without this, a feed address left by an
        // earlier test would break the case that expects none.
        QSettings().clear();
        ASSERT_TRUE(server.isReady()) << "no local HTTPS server (openssl missing?)";
        // The checker insists on https, so its client has to accept the test server's certificate
        // before any feed can be read.
        updates.https().setCaCertificates({server.certificate()});
        updates.setRunningVersion("2.0");
        updates.setSystemVersion("12");
        updates.setReport([this](const Finding& f) { findings.push_back(f); });
        // The handler reads `feed` when a request arrives, not now, so a test can change the body
        // between two checks without installing a new handler.
        server.setHandler([this](const WSTestRequest&) { return WSTestAnswer{200, feed, {}}; });
    }
    void setFeed(const QString& address) { QSettings().setValue(VexelUpdates::kBetaFeedKey, address); }
    // Starts a check and runs until exactly one more finding has been reported. EXPECT does not
    // stop the test, so the return guards against back() on an empty vector. After a timeout with
    // older findings present, the last of those is returned and the failure is already recorded.
    Finding checkOnce(bool userInitiated = true) {
        const std::size_t before = findings.size();
        updates.check(userInitiated);
        EXPECT_TRUE(waitFor([&] { return findings.size() == before + 1; }));
        return findings.empty() ? Finding{} : findings.back();
    }
    WSTestServer server;
    VexelUpdates updates{true};
    std::vector<Finding> findings;
    QByteArray feed;
};

TEST_F(Updates, withoutAFeedAddressNothingIsAskedAndAnHttpAddressIsRefused) {
    Finding f = checkOnce();
    EXPECT_EQ(f.kind, Finding::NoFeed);
    EXPECT_FALSE(f.error.contains("UpdateFeedAddress")) << "the user is told in words, not a setting's name";
    EXPECT_TRUE(f.error.contains("cannot check for updates")) << f.error.toStdString();
    QSettings().setValue(VexelUpdates::kStableFeedKey, server.address("/feed.json"));
    EXPECT_EQ(checkOnce().kind, Finding::NoFeed) << "the beta channel reads the beta feed only";
    QString plain = server.address("/feed.json");
    // replace() changes the string in place, so host, port and path stay those of the running
    // server. The scheme is the sole difference, so the refusal must come from it.
    setFeed(plain.replace("https://", "http://"));
    f = checkOnce();
    EXPECT_EQ(f.kind, Finding::Failed);
    EXPECT_TRUE(f.error.contains("https"));
    EXPECT_EQ(server.connections(), 0) << "nothing went out";
}

TEST_F(Updates, theNewestMarkedVersionTheSystemSupportsIsOfferedOnlyWhenNewer) {
    setFeed(server.address("/feed.json"));
    struct Case {
        QByteArray feed;
        QString running;
        Finding::Kind kind;
        QString version;
        QUrl page;
    };
    // With 2.0 running on system 12, 2.2b1 is the highest version but asks for system 13 and drops
    // out. 2.1rc1 ranks above 2.1b3, and having no download address it gives its release notes as
    // the page.
    const QByteArray beta = R"json({"items": [
        {"version": "2.0", "download": "https://example.org/2.0"},
        {"version": "2.1b3", "download": "https://example.org/2.1b3"},
        {"version": "2.1rc1", "releaseNotes": "https://example.org/notes-rc1"},
        {"version": "2.2b1", "minimumSystemVersion": "13", "download": "https://example.org/2.2b1"}]})json";
    // When 2.1rc1 itself runs, the finding is UpToDate but still names that version. In the third
    // case 3.0 carries no b or rc mark and is passed over. In the fourth the version is offered
    // while its javascript: address is dropped, which leaves the page empty.
    for (const Case& c : {Case{beta, "2.0", Finding::Available, "2.1rc1", QUrl("https://example.org/notes-rc1")},
                          Case{beta, "2.1rc1", Finding::UpToDate, "2.1rc1", {}},
                          Case{R"({"items": [{"version": "2.0"}, {"version": "3.0"}]})", "2.0", Finding::UpToDate, "2.0", {}},
                          Case{R"json({"items": [{"version": "2.1b1", "download": "javascript:alert(1)"}]})json", "2.0", Finding::Available,
                               "2.1b1", {}}}) {
        feed = c.feed;
        updates.setRunningVersion(c.running);
        const Finding f = checkOnce();
        EXPECT_EQ(f.kind, c.kind) << c.feed.toStdString();
        EXPECT_EQ(f.version, c.version) << c.feed.toStdString();
        EXPECT_EQ(f.page, c.page) << c.feed.toStdString();
    }
    EXPECT_EQ(server.requests().back().method, "GET");
}

TEST_F(Updates, aFeedThatIsNotOneFailsAndNamesWhy) {
    setFeed(server.address("/feed.json"));
    // The server still answers 200, so the failure comes from reading the body and not from the
    // HTTP status.
    feed = "<rss><item>2.1</item></rss>";
    const Finding f = checkOnce();
    EXPECT_EQ(f.kind, Finding::Failed);
    EXPECT_TRUE(f.error.contains("refused")) << f.error.toStdString();
}

TEST_F(Updates, aCheckAskedForWhileOneRunsIsAnsweredByItAsTheUsers) {
    setFeed(server.address("/feed.json"));
    feed = R"({"items": []})";
    // The event loop does not run between these two calls, so the first check is still open when
    // the second is asked for. The second joins it and turns the pending background check into one
    // the user asked for.
    updates.check(false);
    updates.check(true);
    ASSERT_TRUE(waitFor([&] { return !findings.empty() && !updates.isChecking(); }));
    // One more pass of the event loop lets a second finding arrive, if there is one, before they
    // are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_TRUE(findings[0].userInitiated) << "the user hears the answer";
    EXPECT_EQ(findings[0].kind, Finding::UpToDate);
    EXPECT_EQ(server.requests().size(), 1u) << "one request";
}

// The messages the user sees, without the report seam.
QMessageBox* shownMessage() {
    // Looks for the box by object name and visibility, so neither some other message box nor a
    // closed one that still exists is taken for it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == "updateCheck") return box;
    return nullptr;
}

TEST_F(Updates, theUserIsToldOfAnUpdateButABackgroundCheckFindingNothingStaysQuiet) {
    setFeed(server.address("/feed.json"));
    feed = R"({"items": [{"version": "2.1b1", "download": "https://example.org/get"}]})";
    // Without a report callback the result goes to the message box, which is the path under test
    // here.
    updates.setReport(nullptr);
    updates.check(false);
    ASSERT_TRUE(waitFor([] { return shownMessage() != nullptr; }));
    QMessageBox* box = shownMessage();
    EXPECT_EQ(box->text(), "Vexel 2.1b1 is available.");
    EXPECT_TRUE(box->informativeText().contains("Nothing has been downloaded or installed"));
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    // Sorted, so the comparison does not depend on the order in which the box lists its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Later", "Open Download Page"}));
    box->close();
    // The first box has to be gone before the quiet check, or shownMessage would find it again and
    // the silence below could not be told.
    ASSERT_TRUE(waitFor([] { return shownMessage() == nullptr; }));

    updates.setRunningVersion("2.1b1");
    const std::size_t requests = server.requests().size();
    updates.check(false);
    // A quiet check leaves no message to wait for. The wait is therefore on its request having
    // arrived and the check having ended; before that, a missing box would prove nothing.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == requests + 1 && !updates.isChecking(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownMessage(), nullptr) << "nothing new: the background check says nothing";
    updates.check(true);
    ASSERT_TRUE(waitFor([] { return shownMessage() != nullptr; }));
    EXPECT_EQ(shownMessage()->text(), "Vexel is up to date.");
    shownMessage()->close();
}

TEST(UpdatesMenu, theApplicationAnswersCheckForUpdates) {
    AppDelegate app;
    EXPECT_TRUE(QRVNButtonAction::responds(&app, "checkForUpdates:"));
    EXPECT_TRUE(AppDelegate::isOnBetaChannel());
}

// ---- crash reports

class CrashReports : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        ASSERT_TRUE(server.isReady()) << "no local HTTPS server (openssl missing?)";
        // Report files stay on disk between tests, and a leftover one would count as waiting and
        // bring up the question.
        QDir(VexelCrashReporting::reportsFolder()).removeRecursively();
        server.setHandler([](const WSTestRequest&) { return WSTestAnswer{200, {}, {}}; });
    }
    // The crash handler belongs to the whole process, so it is taken out here even when a failed
    // ASSERT left the test early.
    void TearDown() override { WSCrashHandler::uninstall(); }
    // Sets both values that reporting needs. With either one missing, setup answers false and
    // installs nothing.
    void configure() {
        QSettings().setValue(VexelCrashReporting::kAddressKey, server.address("/crash"));
        QSettings().setValue(VexelCrashReporting::kBetaSecretKey, "5b1c6a4e-0000-4000-8000-000000000001");
    }
    // Writes a report as a crash would leave it, named by number: 1 gives crash-1-7.report. The
    // file closes as the function returns, so its content is on disk before setup looks for it.
    // The folder /opt/x in the backtrace is there to be stripped.
    QString leaveReport(int n) {
        QDir().mkpath(VexelCrashReporting::reportsFolder());
        const QString path = QDir(VexelCrashReporting::reportsFolder()).filePath(QStringLiteral("crash-%1-7.report").arg(n));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VexelCrashReporting::reportHeader() + "signal: 11 (SIGSEGV)\nbacktrace:\n/opt/x/Vexel(main+0x1) [0x1]\n");
        return path;
    }
    // Sets reporting up and answers how often it asked; waits for the sending when `sends`.
    int runSetup(int answer, bool sends) {
        int asked = 0;
        // A new object for each run plays the part of a new program launch. It must stay alive
        // until the sending has finished, which is why the wait below happens inside this
        // function.
        VexelCrashReporting reporting(true);
        reporting.reports().https().setCaCertificates({server.certificate()});
        bool sent = false;
        reporting.setSent([&](int, int) { sent = true; });
        // The answers the tests use are -1 to keep the reports for later, 0 to delete them, 1 to
        // send them and 2 to send them and remember that choice.
        reporting.setup([&] {
            ++asked;
            return answer;
        });
        if (sends) {
            EXPECT_TRUE(waitFor([&] { return sent; })) << "the reports were not sent";
        }
        WSCrashHandler::uninstall();
        return asked;
    }
    WSTestServer server;
};

TEST_F(CrashReports, withoutAnAddressNothingIsInstalledAskedOrSent) {
    const QString report = leaveReport(1);
    for (const char* address : {"", "http://127.0.0.1/crash"}) {
        QSettings().setValue(VexelCrashReporting::kAddressKey, address);
        // The secret is in place for both addresses, so the refusal can come from nothing but the
        // address.
        QSettings().setValue(VexelCrashReporting::kBetaSecretKey, "5b1c6a4e-0000-4000-8000-000000000001");
        VexelCrashReporting reporting(true);
        int asked = 0;
        // The comma expression counts the question and answers 1, "send". If the question were
        // asked and honoured, a report would go out and the checks below would notice.
        EXPECT_FALSE(reporting.setup([&] { return ++asked, 1; })) << address;
        EXPECT_FALSE(WSCrashHandler::isInstalled());
        EXPECT_EQ(asked, 0);
    }
    QSettings().setValue(VexelCrashReporting::kAddressKey, server.address("/crash"));
    QSettings().remove(VexelCrashReporting::kBetaSecretKey);
    EXPECT_FALSE(VexelCrashReporting(true).setup([] { return 1; })) << "no secret";
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(QFileInfo::exists(report));
}

TEST_F(CrashReports, theUsersAnswerDecidesWhatIsSentKeptOrDeleted) {
    configure();
    struct Case {
        int answer;
        bool sent, kept;
    };
    for (const Case& c : {Case{-1, false, true}, Case{0, false, false}, Case{1, true, false}}) {
        // 10 + answer gives the numbers 9, 10 and 11, so each case has a file name of its own.
        const QString report = leaveReport(10 + c.answer);
        const std::size_t before = server.requests().size();
        EXPECT_EQ(runSetup(c.answer, c.sent), 1) << c.answer;
        EXPECT_EQ(server.requests().size(), before + (c.sent ? 1 : 0)) << c.answer;
        EXPECT_EQ(QFileInfo::exists(report), c.kept) << c.answer;
        // Answer -1 keeps its report. It is removed here so the next case finds its own report
        // alone and sends one request.
        QDir(VexelCrashReporting::reportsFolder()).removeRecursively();
    }
    const WSTestRequest& got = server.requests().back();
    EXPECT_EQ(got.path, "/crash");
    EXPECT_EQ(got.headers.value("x-application-secret"), "5b1c6a4e-0000-4000-8000-000000000001");
    EXPECT_TRUE(got.body.startsWith("program: Vexel\nversion: "));
    EXPECT_TRUE(got.body.contains("\nVexel(main+0x1) [0x1]")) << "modules by file name alone";
    EXPECT_FALSE(got.body.contains("/opt/x"));
    EXPECT_EQ(runSetup(1, false), 0) << "nothing waits: nothing asked";
}

TEST_F(CrashReports, alwaysSendIsRememberedAndLaterReportsGoWithoutAsking) {
    configure();
    leaveReport(1);
    EXPECT_EQ(runSetup(2, true), 1);
    EXPECT_TRUE(QSettings().value(VexelCrashReporting::kAlwaysSendKey).toBool());
    const QString later = leaveReport(2);
    // The answer 0 would delete the report if the question were asked. The report is sent instead,
    // which shows that the stored choice decides.
    EXPECT_EQ(runSetup(0, true), 0) << "not asked again";
    EXPECT_FALSE(QFileInfo::exists(later));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CrashReports, theHeaderNamesProgramAndSystemAndNothingOfTheUser) {
    const QByteArray header = VexelCrashReporting::reportHeader();
    EXPECT_TRUE(header.startsWith("program: Vexel\nversion: "));
    EXPECT_TRUE(header.contains("\nsystem: "));
    EXPECT_FALSE(header.contains(qgetenv("HOME")));
    const QByteArray user = qgetenv("USER");
    // A user name of three letters or fewer could turn up by chance inside the system's name, so
    // only longer ones are looked for.
    if (!user.isEmpty() && user.size() > 3) {
        EXPECT_FALSE(header.contains(user));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before the QApplication and before any QSettings, so everything the program reads and
    // writes falls in the test's own folders. The names set next decide which settings file is
    // used.
    const auto home = makeShellTestHome("vexel-services");
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Vexel");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
