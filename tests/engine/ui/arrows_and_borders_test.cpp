// Arrow geometry and module borders, checked on the numbers and on the pixels of small images.
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXModuleBorders.h"
#include "engine/ui/HZXModuleBordersView.h"
#include "engine/ui/HZXModuleContainerView.h"
#include "foundation/utils/QRVNColor.h"
#include "tests/engine/ui/UITestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

using P = HZXArrowAttachmentPoint;

// The image starts transparent and the render flags leave out DrawWindowBackground, so a pixel the
// widget does not paint itself keeps alpha 0. The tests read alpha 0 as not painted.
QImage renderOf(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// y up in the arrow's coordinates, the image's row counted from the top.
QRgb pixelAtUp(const QImage& image, double x, double yUp) {
    // Both coordinates are truncated to whole pixels. In an image 20 high, yUp 10 reads row 20 - 1
    // - 10 = 9, the row that covers heights 10 to 11.
    return image.pixel(int(x), image.height() - 1 - int(yUp));
}

class Arrows : public ::testing::Test {
protected:
    // The views and the expected values both look colours up by theme name, so the names have to
    // be registered before a test builds anything.
    void SetUp() override { ui_test::registerApplicationColours(); }
};

TEST_F(Arrows, leftToRightIsAStraightShaftWithItsHeadTipOnTheRightEdge) {
    std::unique_ptr<HZXArrowView> arrow(HZXArrowView::arrowLeftToRight());
    arrow->resize(40, 20);
    // In 40 x 20 the shaft runs at half height, 10, and stops 4 short of the tip at 40. The head
    // is 5 long and 9 wide, so its base is at x 35 from 5.5 to 14.5. The shaft reaches 1 past that
    // base, which leaves no gap between the two.
    EXPECT_EQ(arrow->shaftPoints(), QPolygonF({QPointF(0, 10), QPointF(36, 10)}));
    EXPECT_EQ(arrow->headPolygon(), QPolygonF({QPointF(40, 10), QPointF(35, 5.5), QPointF(35, 14.5)}));
    EXPECT_EQ(arrow->color, HZXTheme::color(kHZXThemePanelTextColor));

    arrow->color = Qt::red;
    const QImage image = renderOf(*arrow);
    EXPECT_EQ(qRed(pixelAtUp(image, 18, 10)), 255) << "shaft";
    EXPECT_EQ(qAlpha(pixelAtUp(image, 18, 13)), 0) << "the shaft is 2 wide";
    EXPECT_EQ(qRed(pixelAtUp(image, 37, 10)), 255) << "head";
    // The slanted edge of the head crosses this pixel: half the width is 4.5 at x 35 and 3.6 at x
    // 36, so the edge falls from 14.5 to 13.6. The pixel is covered only in part, hence a test for
    // more than 0 and not for full red.
    EXPECT_GT(qAlpha(pixelAtUp(image, 35, 13)), 0) << "the head is wider than the shaft";
    EXPECT_EQ(qAlpha(pixelAtUp(image, 10, 2)), 0) << "nothing off the arrow";
}

TEST_F(Arrows, shapesAndCompensationsTable) {
    struct Case {
        P start, end;
        QSize size;
        QPolygonF shaft;
        QPolygonF head;
        const char* what;
    };
    // As the expected shapes show, the first argument of point is the axis the arrow runs along
    // there (0 horizontal, 1 vertical). The second is the place across the width (0 left, 1 right,
    // 2 centre) and the third the place up the height (0 top, 1 bottom, 2 middle). In the Z, the
    // tail at 0 and the head's base at 35 give a bend at 17.5, and half the head, 4.5, moves the
    // top point from 40 to 35.5. In the last case the bend is (40 + 5) / 2 = 22.5.
    const Case cases[] = {
        {P::point(1, 2, 0), P::point(1, 2, 1), QSize(20, 40), QPolygonF({QPointF(10, 40), QPointF(10, 4)}),
         QPolygonF({QPointF(10, 0), QPointF(14.5, 5), QPointF(5.5, 5)}), "top to bottom: straight, tip at the bottom"},
        {P::point(0, 0, 2), P::point(1, 2, 1), QSize(40, 40),
         QPolygonF({QPointF(0, 20), QPointF(20, 20), QPointF(20, 4)}),
         QPolygonF({QPointF(20, 0), QPointF(24.5, 5), QPointF(15.5, 5)}), "left middle to bottom centre bends once at the middle"},
        {P::point(0, 0, 0), P::point(0, 1, 1), QSize(40, 40),
         QPolygonF({QPointF(0, 35.5), QPointF(17.5, 35.5), QPointF(17.5, 4.5), QPointF(36, 4.5)}),
         QPolygonF({QPointF(40, 4.5), QPointF(35, 0), QPointF(35, 9)}),
         "a Z bends halfway from the tail to the head's base; edge points move in by half the head"},
        {P::point(0, 1, 2), P::point(0, 0, 0), QSize(40, 20),
         QPolygonF({QPointF(40, 10), QPointF(22.5, 10), QPointF(22.5, 15.5), QPointF(4, 15.5)}),
         QPolygonF({QPointF(0, 15.5), QPointF(5, 20), QPointF(5, 11)}), "a head on the top edge is moved down, facing left"},
    };
    // The size is set after construction, so the points have to follow the widget's current size.
    // The checks do not stop the loop, and the text of the case tells which row failed.
    for (const Case& c : cases) {
        HZXArrowView arrow(c.start, c.end);
        arrow.resize(c.size);
        EXPECT_EQ(arrow.shaftPoints(), c.shaft) << c.what;
        EXPECT_EQ(arrow.headPolygon(), c.head) << c.what;
    }
    // A straight line needs the same axis and the same place across it. Two vertical ends at the
    // centre are straight, while a left end and a centre end are not, although both are vertical.
    EXPECT_TRUE(P::point(1, 2, 0).isStraightLineTo(P::point(1, 2, 1)));
    EXPECT_FALSE(P::point(1, 0, 0).isStraightLineTo(P::point(1, 2, 1)));
    EXPECT_TRUE(P::point(0, 0, 2).isStraightLineTo(P::point(0, 1, 2)));
    EXPECT_FALSE(P::point(0, 0, 2).isStraightLineTo(P::point(1, 0, 2))) << "different axes are never straight";
}

class Borders : public ::testing::Test {
protected:
    void SetUp() override { ui_test::registerApplicationColours(); }
    // Paints into a rectangle that covers the whole image, so the pixel numbers in the tests are
    // positions within that rectangle.
    static QImage paint(const HZXModuleBorders& borders, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        borders.drawBordersInRect(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }
    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    // Colour parts may differ by 1, for the rounding from fractions to 8 bits. Alpha has to match
    // exactly, since it tells painted pixels from untouched ones.
    static bool near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
    }
};

TEST_F(Borders, defaultPainterFillsTheGutterAndTheBevelledBorder) {
    HZXModuleBorders borders;
    const QColor panel = HZXTheme::color(kHZXThemePanelBackgroundColor);
    // The default border is the panel colour lightened by 0.04. The top and bottom lines are
    // shifted from that border colour by 0.02 more or less, not from the panel.
    const QColor border = QRVNColor::lighten(panel, 0.04);
    EXPECT_TRUE(near(borders.borderColor, border));
    // The default gutter is a very dark grey, about 3 of 255, and not the black registered as the
    // theme's gutter colour. The tolerance of 1 in near still tells them apart.
    const QColor gutter = QColor::fromRgbF(0.01f, 0.01f, 0.01f, 1.0f);
    // In 100 x 50 the gutter takes column 99 and row 49. The border frames the remaining 99 x 49,
    // so its right side is column 98 and its bottom row 48.
    const QImage image = paint(borders, QSize(100, 50));
    for (int y = 0; y <= 49; ++y) EXPECT_TRUE(near(at(image, 99, y), gutter)) << "right gutter at y " << y;
    for (int x = 0; x <= 98; ++x) EXPECT_TRUE(near(at(image, x, 49), gutter)) << "bottom gutter at x " << x;
    // Rows 0 and 48 are left out because the top and bottom lines have shades of their own.
    for (int y = 1; y <= 47; ++y) {
        EXPECT_TRUE(near(at(image, 0, y), border)) << "left border at y " << y;
        EXPECT_TRUE(near(at(image, 98, y), border)) << "right border at y " << y;
    }
    // Columns 0 and 98 are included: the lighter top line owns both upper corners. The loop for
    // the bottom line leaves its two corners unchecked.
    for (int x = 0; x <= 98; ++x) {
        EXPECT_TRUE(near(at(image, x, 0), QRVNColor::lighten(border, 0.02))) << "top border, lighter, at x " << x;
    }
    for (int x = 1; x <= 97; ++x) {
        EXPECT_TRUE(near(at(image, x, 48), QRVNColor::lighten(border, -0.02))) << "bottom border, darker, at x " << x;
    }
    EXPECT_EQ(at(image, 50, 25).alpha(), 0) << "the inside is left alone";
    EXPECT_EQ(at(image, 1, 1).alpha(), 0);
}

TEST_F(Borders, switchedOffEdgesAndCornerRadii) {
    HZXModuleBorders noBottom;
    // Without the bottom edge the frame is not shortened by a gutter row, so in a height of 10 the
    // side lines run down to row 9.
    noBottom.setShouldDrawBorderAndGutterBottom(false);
    const QImage a = paint(noBottom, QSize(20, 10));
    EXPECT_EQ(at(a, 5, 9).alpha(), 0) << "no bottom gutter";
    EXPECT_EQ(at(a, 5, 8).alpha(), 0) << "no bottom border";
    EXPECT_TRUE(near(at(a, 0, 9), noBottom.borderColor)) << "the inner rect keeps its full height";
    EXPECT_TRUE(near(at(a, 19, 9), noBottom.gutterColor));

    HZXModuleBorders rounded;
    // Only the top left corner is rounded. With the default radii the pixel at (0, 0) is painted,
    // as the test of the default painter shows.
    rounded.cornerRadii.topLeft = 1;
    const QImage b = paint(rounded, QSize(20, 10));
    EXPECT_EQ(at(b, 0, 0).alpha(), 0) << "top line starts at x + 1 and the left line at y + 1";
    EXPECT_NE(at(b, 1, 0).alpha(), 0);
    EXPECT_NE(at(b, 0, 1).alpha(), 0);

    HZXModuleBorders noSides;
    noSides.setShouldDrawBorderAndGutterLeft(false);
    noSides.setShouldDrawBorderAndGutterRight(false);
    // The right gutter goes together with the right border, yet the bottom gutter still reaches
    // column 19, the place where the two would meet.
    const QImage c = paint(noSides, QSize(20, 10));
    EXPECT_EQ(at(c, 0, 5).alpha(), 0);
    EXPECT_EQ(at(c, 19, 5).alpha(), 0);
    EXPECT_NE(at(c, 19, 9).alpha(), 0) << "the bottom gutter runs the full width";
}

TEST_F(Borders, linesAndTriangles) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        // An amount of 0 leaves the colour as given, so the checks below can ask for exact red.
        HZXModuleBordersSetColorOrLighten(painter, Qt::red, 0);
        HZXModuleBordersDrawLine(painter, 2, 3, 6, 3);
        // Drawn from the larger y to the smaller, it still covers rows 2 to 4. The pixel left out
        // is the one at the larger coordinate, whichever end is given first.
        HZXModuleBordersDrawLine(painter, 8, 5, 8, 2);
    }
    for (int x = 2; x <= 5; ++x) EXPECT_EQ(at(image, x, 3), QColor(Qt::red)) << x;
    EXPECT_EQ(at(image, 6, 3).alpha(), 0) << "a line ends before its far end";
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(at(image, 8, y), QColor(Qt::red)) << y;
    EXPECT_EQ(at(image, 8, 5).alpha(), 0);

    QImage up(20, 20, QImage::Format_ARGB32);
    up.fill(Qt::transparent);
    // The copy shares its pixels with the first image until a painter opens on one of them. Qt
    // then separates the two, so both triangles start on a transparent image.
    QImage down = up;
    {
        QPainter a(&up);
        a.setBrush(Qt::blue);
        drawUpArrowInRect(a, QRectF(0, 0, 20, 20));
        QPainter b(&down);
        b.setBrush(Qt::blue);
        drawDownArrowInRect(b, QRectF(0, 0, 20, 20));
    }
    EXPECT_NE(at(up, 10, 2).alpha(), 0);
    EXPECT_EQ(at(up, 2, 2).alpha(), 0) << "the up triangle narrows to the top";
    EXPECT_NE(at(up, 2, 18).alpha(), 0);
    EXPECT_NE(at(down, 10, 18).alpha(), 0);
    EXPECT_EQ(at(down, 2, 18).alpha(), 0) << "the down triangle narrows to the bottom";
}

TEST_F(Borders, bordersViewAndContainerPaintThemselves) {
    auto* view = QRVNSetupView::create<HZXModuleBordersView>();
    // The view has no parent, so the test has to own it.
    std::unique_ptr<HZXModuleBordersView> owner(view);
    ASSERT_NE(view->borders(), nullptr);
    view->resize(30, 20);
    const QImage image = renderOf(*view);
    // Column 29 is the last of 30, which is where the right gutter lies.
    EXPECT_TRUE(near(image.pixelColor(29, 10), view->borders()->gutterColor));

    HZXModuleContainerView container;
    container.resize(10, 10);
    const QImage filled = renderOf(container);
    // The container leaves its corner pixel unpainted, so the fill is probed at the centre.
    EXPECT_EQ(filled.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(near(filled.pixelColor(5, 5), QColor::fromRgbF(0.75f, 0.75f, 0.75f)));
}

}  // namespace
