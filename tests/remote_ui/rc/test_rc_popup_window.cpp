// The real panel beside a real window on an X display: placed 40 pixels right of and above the synth
// window's top-right corner, clamped onto its screen, and back where the user left it after a hide.
#include "remote_ui/rc/QRVNRCPopupPlacement.h"
#include "remote_ui/rc/QRVNRCViewGatewayCocoa.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// These tests look only at the window's position, so close and delete reports are ignored.
struct NoController : QRVNRCUIController {
    void popupWasClosed() override {}
    void popupDidPressDelete() override {}
};

// Waits (generously, for a loaded machine) until the window system reports the widget at `pos`.
bool waitForPosition(QWidget* widget, QPoint pos) {
    // Moves take effect asynchronously under a window system, so the position is polled while
    // events are processed. The frame's corner is compared because that is what QWidget::move
    // positions.
    return QTest::qWaitFor([&] { return widget->frameGeometry().topLeft() == pos; }, 20000);
}

TEST(RCPopupWindow, thePanelStandsBesideTheSynthWindowAndStaysOnItsScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QString("xcb")) << "this test shows real windows";
    QWidget synth;
    synth.setWindowTitle("Vexel");
    const QRect screen = synth.screen()->geometry();
    // Leaves room on each side: apart from window decoration, the panel's right edge falls at 200
    // + 600 + 40 = 840 from the screen's left, so a wider screen needs no clamping.
    synth.setGeometry(screen.x() + 200, screen.y() + 200, 600, 400);
    synth.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&synth, 20000));

    auto controller = std::make_shared<NoController>();
    QRVNRCViewGatewayCocoa gateway(controller, QRVNRCTheme::theme(), [] { return QRVNRCPopupViewModel{}; });
    gateway.setParentWindow(&synth);
    gateway.popupShow();
    auto* panel = gateway.popup()->popup();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 20000));
    const QPoint expected =
        QRVNRCPopupFrameBesideWindow(synth.frameGeometry(), panel->size(), screen).topLeft().toPoint();
    EXPECT_TRUE(waitForPosition(panel, expected)) << "at " << panel->frameGeometry().x() << "," << panel->frameGeometry().y();
    // QRect::right() is the last column inside the rectangle, so 1 is added on both sides to
    // compare the real edges.
    EXPECT_EQ(panel->frameGeometry().right() + 1, synth.frameGeometry().right() + 1 + 40);
    EXPECT_EQ(panel->frameGeometry().top(), synth.frameGeometry().top() - 40);

    const QPoint moved(screen.x() + 50, screen.y() + 60);
    panel->move(moved);
    ASSERT_TRUE(waitForPosition(panel, moved));
    gateway.popupHide();
    // Waits until the panel is hidden, so that the next show is a fresh one and not a continuation
    // of the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 20000));
    gateway.popupShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 20000));
    EXPECT_TRUE(waitForPosition(panel, moved)) << "a moved panel comes back where it was left";
}

TEST(RCPopupWindow, aWindowAtTheScreensTopRightCornerKeepsThePanelOnScreen) {
    QWidget synth;
    const QRect screen = synth.screen()->geometry();
    // Puts the window's right edge one pixel short of the screen's and its top 10 below.
    // Unclamped, the panel would stick out on the right and, at 10 - 40 = -30, above the top.
    synth.setGeometry(screen.right() - 600, screen.y() + 10, 600, 400);
    synth.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&synth, 20000));
    auto controller = std::make_shared<NoController>();
    QRVNRCViewGatewayCocoa gateway(controller, QRVNRCTheme::theme(), [] { return QRVNRCPopupViewModel{}; });
    gateway.setParentWindow(&synth);
    gateway.popupShow();
    auto* panel = gateway.popup()->popup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 20000));
    // Both axes are clamped: the panel ends flush with the right edge and starts at the top. On a
    // screen 1920 wide at x 0, a panel 400 wide stands at 1520.
    const QPoint expected(screen.x() + screen.width() - panel->width(), screen.y());
    EXPECT_TRUE(waitForPosition(panel, expected)) << "at " << panel->frameGeometry().x() << "," << panel->frameGeometry().y();
}

} // namespace

int main(int argc, char** argv) {
    // Connects to the window system before the tests create their windows.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
