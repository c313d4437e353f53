// The synth window's "Main Output" in a private PipeWire session with WirePlumber: the launch publishes
// it as "Vexel Main Output" (a Video/Source of the application "Vexel"), GStreamer's pipewiresrc in a
// process of its own takes output-size frames of the running window, the quit confirmation asks only
// while that consumer is linked and streaming, and closing the window withdraws the source.
#include "app/shell/AppDelegate.h"
#include "app/shell/VexelSynthWindowController.h"
#include "app/look/VexelTheme.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/video_in/HZXPipeWireOutput.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/views/QRVNWebView.h"
#include "tests/app/shell/ShellTestHome.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Points at a local of main(), which sets it before RUN_ALL_TESTS and outlives the tests. The
// fixture and the test dereference it without a null check, so a test must not run before that
// assignment.
PipeWireTestSession* session = nullptr;
constexpr int kDeadlineMs = 60000;

// The properties of the PipeWire node with this id, as another program reads them from the registry.
std::optional<QJsonObject> nodeProperties(uint32_t id) {
    // Runs the dump as a separate process and blocks up to 30 seconds without turning the event
    // loop. An empty answer covers a dump that failed or timed out as well as an id that is not
    // listed.
    QProcess dump;
    dump.start(QStandardPaths::findExecutable("pw-dump"), {"-N"});
    if (!dump.waitForFinished(30000) || dump.exitCode() != 0) return std::nullopt;
    for (const QJsonValue& object : QJsonDocument::fromJson(dump.readAllStandardOutput()).array()) {
        const QJsonObject o = object.toObject();
        // The dump mixes nodes with ports, links, clients and other objects, so the type is
        // checked beside the id before the properties are taken.
        if (o.value("type").toString() == "PipeWire:Interface:Node" && uint32_t(o.value("id").toInt()) == id)
            return o.value("info").toObject().value("props").toObject();
    }
    return std::nullopt;
}

class MainOutput : public ::testing::Test {
protected:
    // Without a PipeWire session the test is skipped, while a missing tool fails it; in both cases
    // gtest leaves out the test body, which may therefore rely on all three. The settings are
    // cleared so that stored values from an earlier run cannot change the launch.
    void SetUp() override {
        if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable("gst-launch-1.0").isEmpty()) << "gst-launch-1.0 is missing (gstreamer1.0-tools)";
        ASSERT_FALSE(QStandardPaths::findExecutable("pw-dump").isEmpty()) << "pw-dump is missing (pipewire-bin)";
        QSettings().clear();
    }
};

TEST_F(MainOutput, isPublishedAtLaunchFeedsAnOutsideConsumerAsksBeforeQuittingMeanwhileAndGoesAtClose) {
    // The confirmation answers as a user pressing Cancel would and counts how often it is
    // consulted. So a true result from applicationShouldTerminate() with an unchanged count means
    // that no question was put, and a false one that it was put and refused.
    AppDelegate app;
    int asked = 0;
    app.setQuitConfirmation([&] {
        ++asked;
        return false;  // Cancel
    });
    app.showSynthWindow(&app);
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return app.synthController() && app.synthController()->synthWindowShown(); },
                                             kDeadlineMs));
    const auto controller = app.synthController();
    // Held as a shared pointer so that the output can still be examined after the controller has
    // closed the window.
    const std::shared_ptr<HZXPipeWireOutput> output = controller->mainOutput();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->name(), "Vexel Main Output");
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return output->nodeId() != 0; }, kDeadlineMs)) << "the source never appeared";
    // Copied now because the output's own id falls back to 0 on closing, and the last check needs
    // the old id to look for the node in the registry.
    const uint32_t node = output->nodeId();
    const auto props = nodeProperties(node);
    ASSERT_TRUE(props) << "node " << node << " is not in the registry";
    EXPECT_EQ(props->value("media.class").toString(), "Video/Source");
    EXPECT_EQ(props->value("node.description").toString(), "Vexel Main Output");
    EXPECT_EQ(props->value("application.name").toString(), "Vexel");

    EXPECT_TRUE(app.applicationShouldTerminate()) << "nobody takes the frames yet: no question";
    EXPECT_EQ(asked, 0);

    const QSizeF size = controller->renderer()->outputDims();
    const QString file = QDir(session->runtimeDir()).filePath("consumer.rgba");
    QProcess consumer;
    consumer.setProcessChannelMode(QProcess::ForwardedChannels);
    // The 30-buffer limit makes the consumer end by itself, which the wait below relies on. Fixing
    // the format to RGBA gives 4 bytes per pixel, so the file size can be checked against the
    // frame size.
    consumer.start(QStandardPaths::findExecutable("gst-launch-1.0"),
                   {"-q", "pipewiresrc", "path=" + QString::number(node), "always-copy=true", "num-buffers=30", "!",
                    "video/x-raw,format=RGBA", "!", "filesink", "location=" + file});
    ASSERT_TRUE(consumer.waitForStarted(20000));
    bool refusedWhileStreaming = false;
    ASSERT_TRUE(PipeWireTestSession::waitFor(
        [&] {
            // The quit request has to fall inside the streaming period, so it is made from within
            // the polling condition. Once a refusal is recorded the flag stops further requests,
            // and the polling goes on until the consumer exits.
            if (!refusedWhileStreaming && controller->isOutputBeingUsed()) refusedWhileStreaming = !app.applicationShouldTerminate();
            return consumer.state() == QProcess::NotRunning;
        },
        kDeadlineMs))
        << "the consumer never got its frames";
    EXPECT_EQ(consumer.exitCode(), 0);
    EXPECT_TRUE(refusedWhileStreaming) << "quitting asks while a consumer is linked and streaming; Cancel keeps it running";
    EXPECT_GE(asked, 1);
    // For example, an output of 640 by 480 gives 640 * 480 * 4 = 1228800 bytes a frame. The file
    // must be a non-zero multiple of that; a different frame size or a cut frame would normally
    // leave a remainder.
    const qint64 frameBytes = qint64(size.width()) * qint64(size.height()) * 4;
    ASSERT_GT(frameBytes, 0);
    const qint64 got = QFileInfo(file).size();
    EXPECT_GT(got, 0);
    EXPECT_EQ(got % frameBytes, 0) << "whole frames of the output size (" << size.width() << "x" << size.height() << ")";

    // The consumer's exit and the loss of its link reach this process separately, so the state is
    // awaited before asking to quit again.
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !controller->isOutputBeingUsed(); }, kDeadlineMs))
        << "still in use after the consumer left";
    const int askedBefore = asked;
    EXPECT_TRUE(app.applicationShouldTerminate());
    EXPECT_EQ(asked, askedBefore) << "no question once nobody takes the frames";

    controller->closeWithoutAsking();
    // The output's own state is checked at once after closing, without a wait. The registry
    // belongs to the server and may lag behind, so the node's removal is polled for.
    EXPECT_FALSE(output->hasServer()) << "the shutdown disconnects the output";
    EXPECT_EQ(output->nodeId(), 0u);
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !nodeProperties(node); }, kDeadlineMs)) << "the node is still announced";
}

}  // namespace

// The order matters: the home folder and the session come first because they set up what the
// application will find, and the web view is prepared before QApplication exists. Locals go in
// reverse order, so the application ends before the session and the session before the folder. The
// organization and application names must be set before the first default QSettings.
int main(int argc, char** argv) {
    const auto home = makeShellTestHome("vexel-main-output");
    PipeWireTestSession pipewire;  // before anything connects to PipeWire
    session = &pipewire;
    QRVNWebView::prepareApplication();
    QCoreApplication::setOrganizationName("Quorvane");
    QCoreApplication::setApplicationName("Vexel");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QRVNDispatch::markMainQueue();
    HZXGlobalSettings::setAppName("Vexel");
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    VexelTheme::setup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
