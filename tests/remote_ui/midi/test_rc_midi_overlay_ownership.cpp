// An overlay made through the rack's overlay makers belongs to its control node and, while shown, to its
// host view as a child: whichever goes first, it is freed exactly once, also when it is hidden after its
// node went (run under ASan by the sanitizer build).
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "remote_ui/midi/QRVNRCMidiOverlayMakers.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"
#include "remote_ui/midi/QRVNRCMidiOverlaysViewGatewayCocoa.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

struct Makers : ::testing::Test {
    void SetUp() override {
        HZXRCOverlayViews::setCircleMaker(&QRVNRCMidiMakeCircleOverlay);
        HZXRCOverlayViews::setRectangleMaker(&QRVNRCMidiMakeRectangleOverlay);
    }
    void TearDown() override {
        HZXRCOverlayViews::setCircleMaker(nullptr);
        HZXRCOverlayViews::setRectangleMaker(nullptr);
    }
};

TEST_F(Makers, parametersGetTheOverlaysTheyAskFor) {
    std::unique_ptr<QWidget> knob(HZXRCOverlayViews::circleOverlay(50, QPointF(0, 8)));
    auto* circle = dynamic_cast<QRVNRCMidiOverlayViewCircle*>(knob.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->circleWidth(), 50);
    EXPECT_EQ(circle->circleOffset(), QPointF(0, 8));
    std::unique_ptr<QWidget> choice(HZXRCOverlayViews::rectangleOverlay(6));
    auto* rectangle = dynamic_cast<QRVNRCMidiOverlayViewRectangle*>(choice.get());
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->borderRadius(), 6);
    EXPECT_EQ(dynamic_cast<QRVNRCMidiOverlayViewCircle*>(choice.get()), nullptr);
}

TEST_F(Makers, theOverlayIsFreedOnceWhicheverOwnerGoesFirst) {
    enum class First { node, hostWhileShown, nodeAfterHiding, nodeThenHiding };
    for (const First first : {First::node, First::hostWhileShown, First::nodeAfterHiding, First::nodeThenHiding}) {
        SCOPED_TRACE(int(first));
        auto* host = new QWidget;
        host->resize(80, 80);
        auto node = HZXRCLegacyNodeAdapter::node();
        QPointer<QWidget> overlay = HZXRCOverlayViews::circleOverlay(50, QPointF(0, 8));
        node->setOverlayView(overlay);
        node->setTargetView(host);
        QRVNRCMidiOverlaysViewGatewayCocoa gateway;
        const auto id = QRVNRCCollectionId::collectionId();
        gateway.registerView({id, node->overlayView(), node->targetView()});
        gateway.show();
        ASSERT_EQ(overlay->parentWidget(), host);
        switch (first) {
        case First::node:   // shown: the host holds it until the node's deferred deletion
            node.reset();
            EXPECT_TRUE(overlay);
            delete host;
            EXPECT_FALSE(overlay);
            break;
        case First::nodeThenHiding:   // a patch loaded in remote-control mode: its nodes go, then the mode
            node.reset();
            gateway.hide();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(overlay) << "given back to nobody by the hiding";
            delete host;
            break;
        case First::hostWhileShown:   // Qt's child deletion frees it; the node's reference clears
            delete host;
            EXPECT_FALSE(overlay);
            EXPECT_EQ(node->overlayView(), nullptr);
            node.reset();
            break;
        case First::nodeAfterHiding:   // hidden, it left the host: the node frees it
            gateway.hide();
            EXPECT_EQ(overlay->parentWidget(), nullptr);
            node.reset();
            EXPECT_FALSE(overlay);
            delete host;
            break;
        }
        gateway.show();   // the gone overlay and host are skipped
        gateway.unregisterAllOverlayViews();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
