// The value widgets: the multi-label strip at whole and fractional values, out of range, empty and laid
// out late; the fade composed into the panel background; the bezier morph view's drawing and redraws.
#include "engine/ui/HZXBezierMorphView.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXMultiLabelView.h"
#include "tests/engine/ui/UITestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

// Drives the label strip, its fade and the morph view through their setters, then checks what
// would be seen: label positions in window coordinates, alpha and colour of pixels, and how often
// a redraw was asked for. The strip tests share a fixture with a shown window and one view of 100
// by 20, so a whole step of the value moves the labels by 20 vertically or by 100 sideways. The
// morph tests make their own window and simple horizontal lines, and render into a transparent
// image. Theme colours must be registered before pixels are compared with them.
const QStringList kModes = {"Sum", "XOR", "Fade", "Soft Key", "Hard Key"};

// Where each label lies in the window's coordinates (y down).
std::vector<QRect> labelRects(HZXMultiLabelView& view) {
    // Mapping to the view includes the strip's scroll offset, so a negative top means the label
    // lies above the window. The tests take the order of the child list as the order of the
    // labels.
    std::vector<QRect> rects;
    for (auto* label : view.textView()->findChildren<HZXControlLabelView*>(Qt::FindDirectChildrenOnly)) {
        rects.push_back(QRect(label->mapTo(&view, QPoint(0, 0)), label->size()));
    }
    return rects;
}

class MultiLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::registerApplicationColours();
        HZXTheme::addColor(QBrush(QColor(40, 36, 34)), kHZXThemePanelBackgroundPattern);
        window.resize(600, 200);
        window.show();
        view = QRVNSetupView::create<HZXMultiLabelView>(&window);
        view->resize(100, 20);
        view->show();
    }
    // Shown, as on a panel: widgets hear of their size when shown.
    QWidget window;
    HZXMultiLabelView* view = nullptr;
};

TEST_F(MultiLabelTest, stripShowsTheLabelAtTheValueAndNeighboursShareTheWindowBetween) {
    view->setLabels(kModes);
    struct Case {
        double value;
        std::vector<int> tops;  // top edge of each label in the window
    };
    // Label i is expected at 20 * (value - i), with the value held to 0..4. At 2.5 the third label
    // lies at 20 * (2.5 - 2) = 10 and the fourth at 20 * (2.5 - 3) = -10, so higher labels sit
    // above lower ones.
    const std::vector<Case> cases = {
        {0, {0, -20, -40, -60, -80}},
        {2, {40, 20, 0, -20, -40}},       // the third label alone
        {2.5, {50, 30, 10, -10, -30}},    // its upper half below, the fourth's lower half above
        {-1, {0, -20, -40, -60, -80}},    // stops at the first
        {7, {80, 60, 40, 20, 0}},         // and at the last
        {4, {80, 60, 40, 20, 0}},
    };
    for (const Case& c : cases) {
        view->setScalarValue(c.value);
        const std::vector<QRect> rects = labelRects(*view);
        // Must stop the test on a mismatch, because the loop indexes the five expected tops by
        // label.
        ASSERT_EQ(rects.size(), 5u);
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].top(), c.tops[i]) << "value " << c.value << " label " << i;
            EXPECT_EQ(rects[i].size(), QSize(100, 20));
        }
    }
    auto* third = view->textView()->findChildren<HZXControlLabelView*>(Qt::FindDirectChildrenOnly).at(2);
    EXPECT_EQ(third->text(), "Fade");
}

TEST_F(MultiLabelTest, sideBySideStripScrollsAlongX) {
    view->setLabels(kModes);
    view->textView()->setIsHorizontal(true);
    view->setScalarValue(1.5);
    const std::vector<QRect> rects = labelRects(*view);
    ASSERT_EQ(rects.size(), 5u);
    // Sideways the sign turns round: label i lies at 100 * (i - value), so at 1.5 the second is at
    // -50 and the third at 50, each half in the window.
    EXPECT_EQ(rects[1].left(), -50);
    EXPECT_EQ(rects[2].left(), 50);
    EXPECT_EQ(view->textView()->size(), QSize(500, 20));
}

TEST_F(MultiLabelTest, emptyListGivesAnEmptyStripAndAcceptsValues) {
    view->setLabels({});
    // There is no last label to stop at here, so a value of 3 has to be accepted without one.
    view->setScalarValue(3);
    EXPECT_EQ(view->textView()->height(), 0);
    EXPECT_TRUE(labelRects(*view).empty());
    view->setLabels({"A", "B"});
    view->setLabels({});
    // The labels are looked up as children straight after the call, so they must have left the
    // strip by then; no events are processed in between.
    EXPECT_TRUE(labelRects(*view).empty()) << "old labels go";
}

TEST_F(MultiLabelTest, labelsSetBeforeTheSizeComeRightAtTheFirstResize) {
    auto* late = QRVNSetupView::create<HZXMultiLabelView>(&window);
    late->show();
    late->setContentSize(QSizeF(100, 19));
    late->setLabels(kModes);
    late->setScalarValue(1);
    // The content size alone does not size the labels; they stay at 0 by 0 until the view itself
    // is resized.
    EXPECT_EQ(labelRects(*late).front().size(), QSize(0, 0));
    late->resize(100, 19);
    const std::vector<QRect> rects = labelRects(*late);
    // The value was set while the labels had no size, so the offset has to be worked out again
    // from the new height for the second label to land at 0.
    EXPECT_EQ(rects[1], QRect(0, 0, 100, 19));
    EXPECT_EQ(late->sizeHint(), QSize(100, 19));
    EXPECT_EQ(late->fadeView()->geometry(), QRect(0, 0, 100, 19));
}

TEST_F(MultiLabelTest, fadeIsThePanelBackgroundAtTheEndsAndClearInTheMiddle) {
    // At 100 pixels a row number is also a percentage of the height, which the rows sampled below
    // rely on.
    view->resize(100, 100);
    const QImage fade = view->fadeView()->fadeImage();
    const QColor panel = HZXTheme::color(kHZXThemePanelBackgroundPattern);
    ASSERT_TRUE(panel.isValid());
    for (int row : {0, 99}) {
        const QColor end = QColor::fromRgba(fade.pixel(50, row));
        EXPECT_GT(end.alpha(), 240) << row;
        EXPECT_NEAR(end.red(), panel.red(), 3) << row;
    }
    EXPECT_EQ(qAlpha(fade.pixel(50, 50)), 0);
    EXPECT_EQ(qAlpha(fade.pixel(50, 25)), 0) << "the middle 60 % stays clear";
    // Row 10 is halfway through the outer fifth (rows 0 to 20), so its alpha must be clearly
    // between clear and opaque.
    const int ramp = qAlpha(fade.pixel(50, 10));
    EXPECT_GT(ramp, 20);
    EXPECT_LT(ramp, 235) << "ramping over the outer fifth";

    view->fadeView()->setIsHorizontal(true);
    const QImage across = view->fadeView()->fadeImage();
    EXPECT_GT(qAlpha(across.pixel(0, 50)), 240);
    // The middle of the top edge was nearly opaque in the vertical fade and must be clear now,
    // which shows that the direction really changed.
    EXPECT_EQ(qAlpha(across.pixel(50, 0)), 0);
}

std::shared_ptr<QRVNBezierPath> horizontalLine(double y) {
    auto path = std::make_shared<QRVNBezierPath>();
    path->moveTo(QPointF(2, y));
    path->lineTo(QPointF(38, y));
    return path;
}

TEST(BezierMorphView, strokesThePathAtTheValueInPanelTextWithYUpwards) {
    ui_test::registerApplicationColours();
    QWidget window;
    window.show();
    auto* view = QRVNSetupView::create<HZXBezierMorphView>(&window);
    view->resize(40, 40);
    view->show();
    QImage empty(40, 40, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    // Drawing children only leaves out the window background, so pixels the view does not paint
    // keep the transparent fill.
    view->render(&empty, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(empty.pixel(20, 20), QColor(Qt::transparent).rgba()) << "no morph, nothing drawn";

    auto morph = QRVNBezierMorph::morph();
    morph->setFrames(std::vector<QRVNBezierPathRef>{horizontalLine(10), horizontalLine(30)});
    view->setMorph(morph);
    view->setScalarValue(0.5);
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Halfway: y = 20 from the bottom; a 2-wide stroke covers rows 19 and 20 from the top.
    EXPECT_EQ(QColor::fromRgba(image.pixel(20, 19)).rgb(), HZXTheme::color(kHZXThemePanelTextColor).rgb());
    // Rows 9 and 29 are where the two frames would be stroked unblended: y = 30 is 10 from the top
    // and y = 10 is 30 from the top.
    EXPECT_EQ(qAlpha(image.pixel(20, 9)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 29)), 0);

    const int updates = view->updatesRequested();
    view->setScalarValue(0.5);
    EXPECT_EQ(view->updatesRequested(), updates) << "the same value does not redraw";
    view->setScalarValue(0.75);
    EXPECT_EQ(view->updatesRequested(), updates + 1);
}

// A subclass builds its shapes from its size, at setup and at every resize.
class SizedMorph : public HZXBezierMorphView {
public:
    using HZXBezierMorphView::HZXBezierMorphView;
    // Uses the current height, so the line is in the middle of the view: a height of 40 gives y =
    // 20.
    void recalculateMorph() override {
        ++builds;
        auto morph = QRVNBezierMorph::morph();
        morph->setFrames(std::vector<QRVNBezierPathRef>{horizontalLine(height() / 2.0)});
        setMorph(morph);
    }
    int builds = 0;
};

TEST(BezierMorphView, subclassRebuildsItsShapesAtSetupAndResize) {
    QWidget window;
    window.show();
    auto* view = QRVNSetupView::create<SizedMorph>(&window);
    // One build straight after creation shows that setup reaches the override, which a virtual
    // call from the base constructor could not do.
    EXPECT_EQ(view->builds, 1);
    view->show();
    view->resize(40, 40);
    // A lower bound, because showing the view may bring a resize of its own.
    EXPECT_GE(view->builds, 2);
    EXPECT_EQ(view->morph()->frames().front()->elementAt(0).points[0], QPointF(2, 20));
}

}  // namespace
