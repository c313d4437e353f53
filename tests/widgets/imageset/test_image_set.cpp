// Image sets: lazy drawing (a variant draws once per pixel ratio, never before it is needed, always into
// its own extent), clamping of variant numbers, the blend's alphas, opaque drawing, and the drop shadow.
#include "widgets/imageset/QRVNDropShadow.h"
#include "widgets/imageset/QRVNImageSet.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One call of the drawing routine. The tests read a log of these to see when the set draws and
// into which rectangle, apart from what ends up on the target.
struct Drawn {
    std::uint64_t variant;
    QRectF rect;
};

// Variant i is filled with grey 10 i, opaque.
std::shared_ptr<QRVNImageSet> greys(std::uint64_t n, std::vector<Drawn>* log) {
    // The lambda keeps the bare log pointer and runs whenever a variant is first needed, long
    // after this function has returned, so the vector must outlive all drawing with the set.
    return QRVNImageSet::imageSetWithVariants(n, QSizeF(4, 3), [log](QPainter& p, QRectF rect, std::uint64_t i) {
        log->push_back({i, rect});
        p.fillRect(rect, QColor(static_cast<int>(10 * i), static_cast<int>(10 * i), static_cast<int>(10 * i)));
    });
}

QImage canvas(QColor fill = Qt::white) {
    QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

TEST(ImageSet, variantsAreDrawnLazilyOncePerPixelRatioIntoTheirOwnExtent) {
    std::vector<Drawn> log;
    auto set = greys(8, &log);
    EXPECT_TRUE(log.empty()) << "nothing is drawn at creation";
    QImage target = canvas();
    {
        QPainter p(&target);
        set->drawVariant(p, 3, QRectF(2, 2, 6, 4));
        // A different rectangle for the same variant: had the image been drawn for the size asked
        // for, this call would add a second log entry. It covers the whole canvas, so the pixel
        // read below comes from a scaled copy of the kept 4 by 3 image.
        set->drawVariant(p, 3, QRectF(0, 0, 8, 6));
    }
    ASSERT_EQ(log.size(), 1u) << "a variant is drawn once and kept";
    EXPECT_EQ(log[0].variant, 3u);
    EXPECT_EQ(log[0].rect, QRectF(0, 0, 4, 3)) << "whatever rectangle it is later drawn into";
    EXPECT_EQ(QColor(target.pixel(4, 3)), QColor(30, 30, 30));
    QImage sharp(16, 12, QImage::Format_ARGB32_Premultiplied);
    // At ratio 2 the 16 by 12 pixels measure 8 by 6 in painter coordinates, so the call below asks
    // for the same rectangle as before and only the ratio differs.
    sharp.setDevicePixelRatio(2);
    {
        QPainter p(&sharp);
        set->drawVariant(p, 3, QRectF(0, 0, 8, 6));
    }
    EXPECT_EQ(log.size(), 2u) << "a new pixel ratio draws again";
    // The count belongs to one variant's image and runs on across ratios: one rendering at ratio 1
    // plus one at ratio 2.
    EXPECT_EQ((*set)[3]->renderCount(), 2);
    EXPECT_EQ((*set)[5]->renderCount(), 0) << "a variant never drawn never calls the routine";
}

TEST(ImageSet, variantNumbersAreFlooredAndClampedToTheLast) {
    std::vector<Drawn> log;
    auto set = greys(8, &log);
    struct Case {
        double x;
        std::size_t index;
    };
    // Fractions are cut off, so 2.9 gives 2. With eight variants everything from 7 up gives 7,
    // while negative numbers and not-a-number give 0. The expectation compares pointers, so the
    // set must hand out the very same image object as indexed access does.
    for (const Case& c : std::vector<Case>{{0, 0}, {2.9, 2}, {7, 7}, {8, 7}, {9, 7}, {1000, 7}, {-3, 0}, {std::nan(""), 0}})
        EXPECT_EQ(set->imageForClampedVariant(c.x), (*set)[c.index]) << "variant " << c.x;
    EXPECT_EQ((*set)[8], nullptr) << "indexed access is not clamped";
}

TEST(ImageSet, blendAlphasKeepTheOpacityUpMidway) {
    struct Case {
        double position;
        std::uint64_t lower, upper;
        double lowerAlpha, upperAlpha;
    };
    // With f the fractional part, the lower neighbour gets sqrt(1 - f) and the upper sqrt(f). For
    // 2.25, f is 0.25, which gives sqrt(0.75) and 0.5. A whole position names the same variant
    // twice and gives the second step alpha 0.
    for (const Case& c : std::vector<Case>{{2.0, 2, 2, 1.0, 0.0},
                                           {2.25, 2, 3, std::sqrt(0.75), 0.5},
                                           {2.5, 2, 3, std::sqrt(0.5), std::sqrt(0.5)},
                                           {0.75, 0, 1, 0.5, std::sqrt(0.75)}}) {
        const auto steps = QRVNImageSet::blendSteps(c.position);
        EXPECT_EQ(steps[0].variant, c.lower) << c.position;
        EXPECT_EQ(steps[1].variant, c.upper) << c.position;
        EXPECT_NEAR(steps[0].alpha, c.lowerAlpha, 1e-12) << c.position;
        EXPECT_NEAR(steps[1].alpha, c.upperAlpha, 1e-12) << c.position;
    }
}

TEST(ImageSet, blendedDrawingComposesBothNeighboursAndClampsPastTheEnd) {
    auto set = QRVNImageSet::imageSetWithVariants(3, QSizeF(4, 3), [](QPainter& p, QRectF rect, std::uint64_t i) {
        p.fillRect(rect, i == 0 ? QColor(Qt::black) : i == 1 ? QColor(Qt::white) : QColor(Qt::red));
    });
    QImage target = canvas(Qt::blue);
    {
        QPainter p(&target);
        set->drawBlendedVariant(p, 0.25, target.rect());
    }
    // Black at sqrt(0.75) over blue, then white at 0.5 over that.
    const double blueLeft = 255 * (1 - std::sqrt(0.75));
    const QColor c(target.pixel(4, 3));
    // Only the white adds red: 255 * 0.5 = 127.5. Blue keeps half of the 34 left under the black
    // and gains 127.5 from the white, about 145. The tolerance of 2 allows for rounding to eight
    // bits in each pass.
    EXPECT_NEAR(c.red(), 127.5, 2);
    EXPECT_NEAR(c.blue(), blueLeft * 0.5 + 127.5, 2);
    QImage past = canvas(Qt::blue);
    {
        QPainter p(&past);
        // A whole position has alphas 1 and 0, so clamping both steps to variant 2 leaves plain
        // opaque red. The half position further down differs: neither pass is opaque there, and
        // some blue shows through.
        set->drawBlendedVariant(p, 5, past.rect());
    }
    EXPECT_EQ(QColor(past.pixel(4, 3)), QColor(Qt::red)) << "positions beyond the last variant show the last one";
    QImage between = canvas(Qt::blue);
    {
        QPainter p(&between);
        set->drawBlendedVariant(p, 5.5, between.rect());
    }
    // The last variant twice, at sqrt(0.5) each: 1 - (1 - 0.707)^2 of it over the blue.
    EXPECT_NEAR(QColor(between.pixel(4, 3)).blue(), 255 * 0.0858, 3);
    EXPECT_EQ(QColor(between.pixel(4, 3)).green(), 0);
}

TEST(ImageSet, opaqueDrawingReplacesTheDestinationTransparencyIncluded) {
    // The routine ignores its rectangle and fills just the left half, half transparent. The right
    // half of the image stays fully transparent, and the two ways of drawing differ most there.
    auto set = QRVNImageSet::imageSetWithVariants(1, QSizeF(8, 6), [](QPainter& p, QRectF, std::uint64_t) {
        p.fillRect(QRectF(0, 0, 4, 6), QColor(255, 0, 0, 128));
    });
    QImage over = canvas(Qt::blue), copy = canvas(Qt::blue);
    {
        QPainter p(&over);
        set->drawVariant(p, 0, over.rect());
    }
    {
        QPainter p(&copy);
        set->drawVariantOpaquely(p, 0, copy.rect());
    }
    EXPECT_GT(QColor(over.pixel(6, 3)).blue(), 250) << "source-over leaves the uncovered half";
    EXPECT_EQ(qAlpha(copy.pixel(6, 3)), 0) << "copy replaces it with the image's transparency";
    // Alpha 128 without any blue shows that the left half was replaced too. Mixed with the opaque
    // blue canvas, the alpha would have been 255.
    EXPECT_NEAR(qAlpha(copy.pixel(1, 3)), 128, 2);
    EXPECT_EQ(qBlue(copy.pixel(1, 3)), 0);
}

TEST(ImageSet, templateImagesTakeThePenColour) {
    auto set = QRVNImageSet::imageSetWithVariants(1, QSizeF(8, 6), [](QPainter& p, QRectF rect, std::uint64_t) {
        p.fillRect(rect, Qt::black);
    });
    // The routine paints black, yet green is expected: a template supplies just its coverage, and
    // the colour comes from the pen at the time of drawing.
    set->setTemplate(true);
    QImage target = canvas();
    {
        QPainter p(&target);
        p.setPen(Qt::green);
        set->drawVariant(p, 0, target.rect());
    }
    EXPECT_EQ(QColor(target.pixel(3, 3)), QColor(Qt::green));
}

TEST(DropShadow, aBlurredOffsetCopyUnderTheShape) {
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainterPath square;
    square.addRect(10, 10, 10, 10);
    {
        QPainter p(&target);
        // The square spans rows 10 to 20, so its shadow spans 18 to 28 before blurring. Row 22 is
        // well inside it, row 29 lies just past the lower edge where the blur fades out, and row 5
        // is far above.
        QRVNDropShadow::drawShadow(p, square, QPointF(0, 8), 4, Qt::black);
    }
    EXPECT_LT(qGray(target.pixel(15, 22)), 80) << "under the shape, moved down";
    EXPECT_EQ(qGray(target.pixel(15, 5)), 255) << "nothing above";
    const int edge = qGray(target.pixel(15, 29));
    EXPECT_GT(edge, 40) << "the edge is soft";
    EXPECT_LT(edge, 250);
    // The copy shares its pixels with the target until the painter below writes to the target,
    // which detaches it. The copy therefore keeps the state from before the second shadow.
    QImage untouched = target;
    {
        QPainter p(&target);
        QRVNDropShadow::drawShadow(p, square, QPointF(0, 0), 4, Qt::transparent);
    }
    EXPECT_EQ(target, untouched) << "a transparent shadow draws nothing";
}

} // namespace

namespace {

TEST(DropShadow, aKeptShadowIsRedrawnOnlyWhenItsInputsChange) {
    QPainterPath circle;
    circle.addEllipse(10, 10, 12, 12);
    // The circle is captured by reference here and in the helper below, so the ellipse added near
    // the end of the test reaches both the kept shadow and the fresh one.
    auto render = [&](QRVNDropShadow& shadow, QColor color, QPointF offset) {
        QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter p(&target);
        shadow.draw(p, circle, offset, 4, color);
        return target;
    };
    auto once = [&](QColor color, QPointF offset) {
        QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter p(&target);
        QRVNDropShadow::drawShadow(p, circle, offset, 4, color);
        return target;
    };
    // One object serves all the renderings, so a stale cache would show up as a difference from
    // the shadow drawn from scratch with the same inputs. The order matters: each step changes an
    // input that the kept image was made for.
    QRVNDropShadow kept;
    EXPECT_EQ(render(kept, Qt::black, {0, 4}), once(Qt::black, {0, 4}));
    EXPECT_EQ(render(kept, Qt::black, {3, 0}), once(Qt::black, {3, 0})) << "a new offset moves the kept image";
    EXPECT_EQ(render(kept, Qt::red, {0, 4}), once(Qt::red, {0, 4})) << "a new colour blurs again";
    circle.addEllipse(25, 25, 4, 4);
    EXPECT_EQ(render(kept, Qt::red, {0, 4}), once(Qt::red, {0, 4})) << "so does a new shape";
}

} // namespace
