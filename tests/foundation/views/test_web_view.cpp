// The web-view host with a real page in the web engine: calls queued before the page is ready and run in
// order once it is, results parsed as JSON fragments, messages from the page with good and bad payloads,
// what the bridge offers the page, the right-click menu and the developer-tools default.

#include "foundation/views/QRVNWebView.h"
#include "foundation/views/QRVNWebViewPage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// An upper limit and not a delay: the waits return as soon as their condition holds.
constexpr int kDeadlineMs = 60000;   // a cold, loaded machine may take long to start the engine

// The page under test. Its functions record how they were called; the last lines use the bridge before the
// channel can be up, so those calls must wait in the page and go out in order.
constexpr const char* kPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head>
<body style="margin:0; width:100vw; height:100vh; background:#202020">
<script>
window.calls = [];
function callJSFunction(name, json) { calls.push(['callJSFunction', name, json]); }
function refresh() { calls.push(['refresh', arguments.length]); }
function log() { return JSON.stringify(calls); }
function list() { return '[1,2]'; }
function text() { return '"x"'; }
function nothing() {}
function number() { return 42; }
function notJson() { return 'oops'; }
function thrower() { throw new Error('broken'); }
nativeBridge.sendMessage('early', '{"order": 1}');
nativeBridge.sendMessage('early', '{"order": 2}');
nativeBridge.webViewIsReady();
</script></body></html>
)HTML";

// One message from the page as the delegate got it. An empty object means that the payload was not
// JSON text, which differs from a payload of null: that one arrives as a JSON null value.
struct Message {
    std::string name;
    std::optional<QJsonValue> object;
};

// Stands in for the host's delegate: it notes what the view reports and answers menu requests from
// menuAnswer.
class Recorder : public QRVNWebViewDelegate {
public:
    void webViewReceivedMessageFromJS(QRVNWebView* view, const QString& message, const std::optional<QJsonValue>& object) override {
        EXPECT_NE(view, nullptr);
        messages.push_back({message.toStdString(), object});
    }
    void webViewIsReady(QRVNWebView* view) override {
        readyCalls++;
        // Sampled inside the callback, since a look at the queue after the wait could not tell
        // whether it was emptied before or after the delegate was told.
        queueWhenReady = view->jsFunctionQueue().size();
    }
    std::optional<QList<QAction*>> webViewContextMenuItemsForElement(QRVNWebView*, const QWebEngineContextMenuRequest&) override {
        // Counted before the answer is chosen, so a test can wait for the request even when no
        // menu is going to appear.
        menuAsked++;
        if (!menuAnswer)
            return std::nullopt;
        QList<QAction*> items;
        for (const QString& title : *menuAnswer)
            items << new QAction(title);
        return items;
    }
    std::vector<Message> messages;
    int readyCalls = 0;
    // Starts at -1, so that "ready was never reported" cannot pass for an empty queue.
    qsizetype queueWhenReady = -1;
    int menuAsked = 0;
    // Two different ways to offer nothing: no value means the delegate gives no answer, an empty
    // list is an answer without items.
    std::optional<QStringList> menuAnswer;
};

// One call's answer, once it has come.
struct Answer {
    // Needed beside value, because a call may rightly answer with none; value alone could not tell
    // that from a reply still on its way.
    bool arrived = false;
    std::optional<QJsonValue> value;
    // The returned function keeps a pointer to this Answer, which must therefore stay in place
    // until the reply has come.
    QRVNWebView::Completion completion() {
        return [this](const std::optional<QJsonValue>& v) {
            EXPECT_FALSE(arrived) << "a completion runs once";
            arrived = true;
            value = v;
        };
    }
};

QString pagePath() {
    // Static, so the tests of one run share the folder and it is removed when the program ends. Qt
    // replaces the XXXXXX with a unique suffix.
    static QTemporaryDir dir(QDir(qEnvironmentVariable("VEXEL_TEST_TMP", QDir::tempPath())).absoluteFilePath("web-view-XXXXXX"));
    const QString path = dir.filePath("page.html");
    // The first caller writes the page; later calls find the file and reuse it.
    if (!QFile::exists(path)) {
        QDir().mkpath(dir.path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
    }
    return path;
}

class WebView : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<QRVNWebView>();
        // The view is built by its constructor and not by create(), so setup has to be asked for
        // explicitly.
        view->ensureSetUp();
        view->resize(400, 300);
        view->show();
    }
    // The view is declared before the recorder, and members are destroyed in reverse order.
    // Resetting the view here ends it while the recorder it may still point to is alive.
    void TearDown() override { view.reset(); }

    // Only starts the load and returns; the page runs later, when events are processed.
    void load() { view->setSource(QUrl::fromLocalFile(pagePath())); }
    void loadAndWaitReady() {
        // The delegate must be in place before the load, or the page's early messages and its
        // ready call would go unrecorded.
        view->setDelegate(&recorder);
        load();
        // Waiting runs the event loop, which is what lets the engine's replies in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.readyCalls > 0; }, kDeadlineMs)) << "the page never said it was ready";
    }
    std::optional<QJsonValue> call(const QString& name, const std::optional<QJsonValue>& object = std::nullopt) {
        Answer answer;
        // Turns the asynchronous call into a blocking one: the answer lives in this frame, and the
        // wait below keeps the frame in place until the completion has run.
        view->callJSFunction(name, object, answer.completion());
        // A plain expectation, because a fatal one may be used only in functions that return void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.arrived; }, kDeadlineMs)) << name.toStdString() << " never answered";
        return answer.value;
    }
    // Runs page script the host itself would never run: a stand-in for the page's own code.
    QVariant runInPage(const QString& script) {
        // A separate flag, because a script without a value gives an invalid result that looks the
        // same as no result yet.
        bool done = false;
        QVariant result;
        view->webview()->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kDeadlineMs));
        return result;
    }
    QJsonArray pageLog() {
        // The page's log() returns its list of calls as JSON text and does not add itself to that
        // list, so reading the log leaves it unchanged.
        const std::optional<QJsonValue> log = call("log");
        EXPECT_TRUE(log && log->isArray());
        return log ? log->toArray() : QJsonArray();
    }

    std::unique_ptr<QRVNWebView> view;
    Recorder recorder;
};

} // namespace

TEST(WebViewFunction, argumentGoesThroughTheEntryFunctionAsJsonText) {
    // With an argument, the script calls the fixed entry function and passes two strings: the
    // wanted name and the argument as compact JSON. Without one, the function is called under its
    // own name with no arguments.
    const auto select = QRVNWebViewJSFunction::functionWithName("select", QJsonObject{{"a", 1}});
    EXPECT_EQ(select.name(), "callJSFunction");
    EXPECT_EQ(select.argsArray(), (QStringList{"select", R"({"a":1})"}));
    const auto refresh = QRVNWebViewJSFunction::functionWithName("refresh", std::nullopt);
    EXPECT_EQ(refresh.name(), "refresh");
    EXPECT_TRUE(refresh.argsArray().isEmpty());
    EXPECT_EQ(QRVNWebViewJSFunction("f", QJsonValue(QJsonValue::Undefined)).name(), "f") << "undefined is no argument";
    // Null is a real value, so it takes the entry function route and travels as the text "null".
    EXPECT_EQ(QRVNWebViewJSFunction("f", QJsonValue(QJsonValue::Null)).argsArray(), (QStringList{"f", "null"}));
}

TEST(WebViewFunction, scriptCarriesNameAndArgumentsOnlyAsJsonLiterals) {
    // A hostile name and argument stay inside string literals: the script's code is the fixed template.
    const QString name = QStringLiteral("x'); alert(1); ('");
    const QString hostile = QStringLiteral("\"); alert(2); //\n\u2028</script>");
    const QString script = QRVNWebView::scriptForFunction(QRVNWebViewJSFunction(name, QJsonValue(hostile)));
    // The script ends in ")(", the literals and a closing ")". Neither the name nor the argument
    // contains ")(", so the last match is the one in the template.
    const qsizetype argsAt = script.lastIndexOf(QStringLiteral(")("));
    ASSERT_GT(argsAt, 0);
    // Skips the two characters of the match and leaves out the closing bracket: with a script of
    // 10 characters and a match at 4, it takes the 3 characters at 6 to 8.
    const QString literals = script.mid(argsAt + 2, script.size() - argsAt - 3);
    // The literals are separated by a comma, so the added brackets make them one array. Parsing
    // fails if anything other than JSON has slipped in between.
    const QJsonDocument parsed = QJsonDocument::fromJson(("[" + literals + "]").toUtf8());
    ASSERT_TRUE(parsed.isArray()) << "the variable part must be JSON data and nothing else: " << literals.toStdString();
    const QJsonArray parts = parsed.array();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toString(), "callJSFunction");
    EXPECT_EQ(parts[1].toArray()[0].toString(), name);
    // The argument was encoded twice, once as JSON text and once as a string literal. Parsing the
    // script undoes the outer layer, so what is left is still JSON: in quotes, with the inner
    // quote and the newline escaped.
    EXPECT_EQ(parts[1].toArray()[1].toString(), R"("\"); alert(2); //\n)" + QString(QChar(0x2028)) + R"(</script>")");
}

TEST(WebViewFunction, jsonFragmentsParseAndGarbageAnswersNone) {
    struct Case {
        QString text;
        std::optional<QJsonValue> expected;
    };
    // The text null gives a JSON null, while unreadable text gives no value at all. The rows "1,2"
    // and "1],[2" guard against a parser that just puts brackets round the text, since "1,2" would
    // then pass as an array of two values.
    const std::vector<Case> cases = {
        {"[1,2]", QJsonArray{1, 2}},
        {R"("x")", QJsonValue("x")},
        {"3", QJsonValue(3)},
        {"null", QJsonValue(QJsonValue::Null)},
        {R"({"id": 3})", QJsonObject{{"id", 3}}},
        {" true ", QJsonValue(true)},
        {"oops", std::nullopt},
        {"", std::nullopt},
        {"1,2", std::nullopt},
        {"1],[2", std::nullopt},
        {"{", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QRVNWebView::parseJSONFragment(c.text), c.expected);
    }
}

TEST_F(WebView, callsMadeBeforeReadyRunInOrderOnceItIs) {
    view->setDelegate(&recorder);
    load();
    // load() has returned but no events have been processed, so the page cannot have reported
    // ready and both calls must wait in the queue.
    view->callJSFunctionWhenReady("select", QJsonObject{{"a", 1}});
    Answer queuedAnswer;
    view->callJSFunctionWhenReady("refresh", std::nullopt, queuedAnswer.completion());
    ASSERT_FALSE(view->isReady());
    EXPECT_EQ(view->jsFunctionQueue().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.readyCalls > 0; }, kDeadlineMs));
    EXPECT_TRUE(view->isReady());
    EXPECT_EQ(recorder.queueWhenReady, 0) << "the queue is flushed before the delegate hears of readiness";
    EXPECT_TRUE(view->jsFunctionQueue().isEmpty());
    view->callJSFunctionWhenReady("refresh");
    EXPECT_TRUE(view->jsFunctionQueue().isEmpty()) << "a call after ready runs at once";
    // This call goes out after the refresh above and is answered in order, so the log already
    // holds that refresh.
    const QJsonArray log = pageLog();
    // The two queued calls come first in the order they were made, then the direct one. The 0 is
    // the argument count that refresh() saw.
    const QJsonArray expected = {QJsonArray{"callJSFunction", "select", R"({"a":1})"}, QJsonArray{"refresh", 0}, QJsonArray{"refresh", 0}};
    EXPECT_EQ(log, expected) << QJsonDocument(log).toJson().toStdString();
    EXPECT_TRUE(queuedAnswer.arrived);
    // The completion did run, as the line above checks; none is its answer here and not a sign of
    // a missing reply.
    EXPECT_EQ(queuedAnswer.value, std::nullopt) << "refresh returns nothing";
}

TEST_F(WebView, resultsParseAsJsonTextAndAnythingElseIsNone) {
    loadAndWaitReady();
    // The page returns the text [1,2] and not an array; the host parses that text.
    EXPECT_EQ(call("list"), QJsonValue(QJsonArray{1, 2}));
    EXPECT_EQ(call("text"), QJsonValue("x"));
    EXPECT_EQ(call("nothing"), std::nullopt);
    EXPECT_EQ(call("number"), std::nullopt) << "only text is a result";
    EXPECT_EQ(call("notJson"), std::nullopt);
    // An exception in the page and a missing function still complete the call, with none, so a
    // caller is not left waiting.
    EXPECT_EQ(call("thrower"), std::nullopt);
    EXPECT_EQ(call("noSuchFunction"), std::nullopt);
    EXPECT_EQ(call("alert('injected')"), std::nullopt) << "a name is looked up, never run";
}

TEST_F(WebView, messagesFromThePageReachTheDelegateParsedOrAsNone) {
    loadAndWaitReady();
    // The page sends both messages before it reports ready, so they have arrived by the time the
    // wait ends. The check also guards the indexing below.
    ASSERT_GE(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].name, "early");
    EXPECT_EQ(recorder.messages[0].object, QJsonValue(QJsonObject{{"order", 1}}));
    EXPECT_EQ(recorder.messages[1].object, QJsonValue(QJsonObject{{"order", 2}})) << "early calls keep their order";
    // Drops the early messages, so the indexes below count from the first message of the script
    // that follows.
    recorder.messages.clear();
    // Four kinds of payload: JSON text, text that is not JSON, an object in place of text, and
    // JSON text holding a bare string.
    runInPage(R"(nativeBridge.sendMessage('open', '{"id": 3}');
                 nativeBridge.sendMessage('open', 'oops');
                 nativeBridge.sendMessage('open', {id: 4});
                 nativeBridge.sendMessage('bare', '"text"');)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.messages.size() == 4; }, kDeadlineMs));
    EXPECT_EQ(recorder.messages[0].name, "open");
    EXPECT_EQ(recorder.messages[0].object, QJsonValue(QJsonObject{{"id", 3}}));
    EXPECT_EQ(recorder.messages[1].object, std::nullopt) << "a payload that is not JSON arrives as none";
    EXPECT_EQ(recorder.messages[2].object, std::nullopt) << "a payload that is not JSON text arrives as none";
    EXPECT_EQ(recorder.messages[3].object, QJsonValue("text"));
}

TEST_F(WebView, withoutDelegateMessagesAreDropped) {
    loadAndWaitReady();
    view->setDelegate(nullptr);
    // The ready call is made without a delegate as well, so the view has to cope with both
    // operations when nobody listens.
    runInPage(R"(nativeBridge.sendMessage('open', '{"id": 3}'); nativeBridge.webViewIsReady();)");
    // The page's calls are answered in order: once this one has come back, the messages have been handled.
    EXPECT_EQ(call("list"), QJsonValue(QJsonArray{1, 2}));
    view->setDelegate(&recorder);
    recorder.messages.clear();
    runInPage(R"(nativeBridge.sendMessage('after', '1');)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.messages.empty(); }, kDeadlineMs));
    // Exactly one message shows that the earlier one was dropped and not kept for the next
    // delegate.
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].name, "after");
}

TEST_F(WebView, bridgeOffersThePageOnlyItsTwoOperations) {
    loadAndWaitReady();
    // Sorted, so that the comparison does not depend on the order in which the properties were
    // defined.
    const QVariant keys = runInPage("Object.keys(nativeBridge).sort().join(',')");
    EXPECT_EQ(keys.toString(), "sendMessage,webViewIsReady");
    // Tries to overwrite a method and then the bridge itself. The first attempt may throw, so it
    // is caught and the second still runs.
    EXPECT_EQ(runInPage("(function(){ try { nativeBridge.sendMessage = null; } catch (e) {} window.nativeBridge = 1;"
                        " return typeof nativeBridge.sendMessage; })()")
                  .toString(),
              "function")
        << "the page cannot replace the bridge";
    // What the web channel itself publishes (leaving out the channel client's own helpers): the two slots
    // and the deleteLater() every QObject has, which must not take the bridge away.
    const QString probe = R"(new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var o = channel.objects.nativeBridge, names = [];
            var helpers = ['unwrapQObject', 'unwrapProperties', 'propertyUpdate', 'signalEmitted', 'toJSON'];
            for (var k in o)
                if (typeof o[k] === 'function' && k.indexOf('(') < 0 && k.indexOf('__') !== 0 && helpers.indexOf(k) < 0)
                    names.push(k);
            o.deleteLater();
            resolve(names.sort().join(','));
        });
    }))";
    // The probe finishes later than the script that starts it, so its result is parked in a page
    // variable. That starts as an empty string, which stands for "not there yet".
    view->webview()->page()->runJavaScript(QStringLiteral("window.__probe = '';") + probe + ".then(function(v){ window.__probe = v; });");
    QString published;
    // The condition itself runs a script and waits for it, so each check makes a full round trip
    // to the page.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        published = runInPage("window.__probe").toString();
        return !published.isEmpty();
    }, kDeadlineMs));
    EXPECT_EQ(published.toStdString(), "deleteLater,sendMessage,webViewIsReady");
    // The probe has called deleteLater() on the bridge by now; a new message getting through shows
    // that the object survived.
    recorder.messages.clear();
    runInPage(R"(nativeBridge.sendMessage('still', '1');)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.messages.empty(); }, kDeadlineMs)) << "the page deleted the bridge";
    EXPECT_EQ(recorder.messages[0].name, "still");
}

TEST_F(WebView, loadingAnotherPageKeepsReadyAndCallsRunAtOnce) {
    loadAndWaitReady();
    load();
    // Ready stays set from the first page, so the call is not queued even though the second load
    // has only just begun.
    view->callJSFunctionWhenReady("refresh");
    EXPECT_TRUE(view->jsFunctionQueue().isEmpty());
    EXPECT_TRUE(view->isReady());
    // At least two, because the count still includes the first page's report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.readyCalls >= 2; }, kDeadlineMs)) << "the new page says ready again";
}

TEST_F(WebView, rightClickShowsOnlyWhatTheDelegateOffers) {
    QRVNWebView::setWebkitDeveloperToolsEnabled(false);
    loadAndWaitReady();
    // The engine takes mouse input through an inner widget that the view exposes as its focus
    // proxy, so the clicks must be sent there and not to the view.
    QWidget* surface = view->webview()->focusProxy();
    ASSERT_NE(surface, nullptr);
    auto rightClick = [&] {
        QTest::mousePress(surface, Qt::RightButton, {}, QPoint(50, 50));
        QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(50, 50));
    };
    // Covers both ways of offering nothing: a delegate that gives no answer and one that answers
    // with an empty list.
    for (const std::optional<QStringList>& answer : {std::optional<QStringList>(), std::optional<QStringList>(QStringList())}) {
        SCOPED_TRACE(answer ? "empty list" : "no answer");
        recorder.menuAnswer = answer;
        // The request comes back from the engine some time after the click, so the test remembers
        // the count and waits for it to grow.
        const int asked = recorder.menuAsked;
        rightClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.menuAsked > asked; }, kDeadlineMs));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu, and never the engine's own";
    }
    recorder.menuAnswer = QStringList{"Open Patch"};
    const int asked = recorder.menuAsked;
    rightClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.menuAsked > asked; }, kDeadlineMs));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Open Patch");
    // A menu left open would still be the active popup when a later test looks for its own.
    menu->close();
}

TEST_F(WebView, developerToolsOnOfferTheInspectorInTheMenu) {
    QRVNWebView::setWebkitDeveloperToolsEnabled(true);
    // The fixture's view was set up before the default was switched on, so this test needs a view
    // of its own.
    auto tools = std::make_unique<QRVNWebView>();
    tools->ensureSetUp();   // the default is read when the view sets itself up
    // Put back at once, so later views are not affected; this one keeps the value it read during
    // setup.
    QRVNWebView::setWebkitDeveloperToolsEnabled(false);
    tools->resize(300, 200);
    tools->show();
    Recorder toolsRecorder;
    tools->setDelegate(&toolsRecorder);
    tools->setSource(QUrl::fromLocalFile(pagePath()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toolsRecorder.readyCalls > 0; }, kDeadlineMs));
    QWidget* surface = tools->webview()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(40, 40));
    QTest::mouseRelease(surface, Qt::RightButton, {}, QPoint(40, 40));
    // The recorder offers no items, so the single entry found below was added by the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, kDeadlineMs));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Inspect Element");
    menu->close();
}

TEST_F(WebView, pageAlertIsShownWithThePagesText) {
    loadAndWaitReady();
    QString shown;
    QTimer dismiss;   // the alert runs modally: answer it from inside its own loop
    // runInPage() does not return while the alert is open, so the box has to be answered from a
    // timer. It repeats every 20 ms until the box is there, and takes the text before closing it.
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    dismiss.start(20);
    runInPage("alert('<b>Patch</b> saved'); 'done'");
    // The tags come through as plain characters: the text is the one the page passed, unchanged.
    EXPECT_EQ(shown, "<b>Patch</b> saved");
}

TEST(WebViewPage, theMainFrameStaysOnTheSiteTheHostLoaded) {
    struct Case {
        const char* source;
        const char* target;
        bool allowed;
    };
    // Scheme, host and port must all match, while path and query may differ. Pages from data: and
    // about: count as another site, and so does a web address seen from a local file.
    const Case cases[] = {
        {"file:///app/browser/index.html", "file:///app/browser/other.html", true},
        {"file:///app/browser/index.html", "https://example.com/", false},
        {"https://patches.example/index.html", "https://patches.example/list?page=2", true},
        {"https://patches.example/index.html", "http://patches.example/", false},
        {"https://patches.example/index.html", "https://patches.example:8443/", false},
        {"https://patches.example/index.html", "https://evil.example/", false},
        {"file:///app/browser/index.html", "data:text/html,<script>1</script>", false},
        {"file:///app/browser/index.html", "about:blank", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        EXPECT_EQ(QRVNWebViewPage::isSameSite(QUrl(c.source), QUrl(c.target)), c.allowed);
    }
}

TEST(WebViewDefaults, developerToolsDefaultIsStoredAtOnce) {
    QRVNWebView::setWebkitDeveloperToolsEnabled(true);
    // Reads through a new settings object, so the value must have been stored and not merely
    // remembered by the view class.
    EXPECT_TRUE(QSettings().value("WebKitDeveloperExtras").toBool());
    QRVNWebView::setWebkitDeveloperToolsEnabled(false);
    EXPECT_FALSE(QSettings().value("WebKitDeveloperExtras").toBool());
    EXPECT_FALSE(QRVNWebView::webkitDeveloperToolsEnabled());
    // The same call returned true in main, where it ran before the application was created.
    EXPECT_FALSE(QRVNWebView::prepareApplication()) << "too late once the application exists";
}

int main(int argc, char** argv) {
    // Settings land in the build's test folder, not in the user's home.
    const QString tmp = qEnvironmentVariable("VEXEL_TEST_TMP", QDir::tempPath());
    QDir().mkpath(tmp + "/web-view-config");
    // Must be set before Qt first works out its settings folder, hence before the application and
    // the first QSettings.
    qputenv("XDG_CONFIG_HOME", (tmp + "/web-view-config").toUtf8());
    // Has to come before the QApplication below; once that exists, the call returns false.
    EXPECT_TRUE(QRVNWebView::prepareApplication());
    QApplication app(argc, argv);
    // QSettings() without arguments finds its file by these two names, so they are set before a
    // test reads or writes a default.
    QCoreApplication::setOrganizationName("VexelTests");
    QCoreApplication::setApplicationName("test_web_view");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
