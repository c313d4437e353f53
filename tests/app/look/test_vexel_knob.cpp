// The application's knob look: the visual square, the dial mark's place at every angle, the enabled
// and disabled colours, the shadow rule, the knob class the theme hands the rack, and a screenshot sheet.
#include "app/look/VexelKnob.h"
#include "app/look/VexelTheme.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"
#include "tests/support/VexelScreenshots.h"
#include "widgets/knob/QRVNKnob.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A square, a wide and a tall widget are tried, since width and height can each set the limit.
// Equal centres mean the extra 4 points are split evenly, 2 on each side.
TEST(VexelKnob, visualSquareIsFourPointsLargerThanTheBaseKnobs) {
    VexelKnob knob;
    QRVNKnob base;
    for (QSize size : {QSize(44, 44), QSize(60, 50), QSize(30, 80)}) {
        knob.resize(size);
        base.resize(size);
        const QRectF a = knob.knobVisualRect();
        const QRectF b = base.knobVisualRect();
        EXPECT_DOUBLE_EQ(a.width(), b.width() + 4);
        EXPECT_DOUBLE_EQ(a.height(), b.height() + 4);
        EXPECT_EQ(a.center(), b.center());
    }
}

// The 48-point square starts at 2, so its centre is (26, 26) and its rim radius 24. The dial
// should stay 14.5 from the centre: at 0 degrees that puts it at (40.5, 26).
TEST(VexelKnob, theDialSitsNineAndAHalfPointsInsideTheRimAtEveryAngle) {
    const QRectF rect(2, 2, 48, 48);
    for (double degrees = -150; degrees <= 150; degrees += 25) {
        const double a = degrees * M_PI / 180;
        const QPointF c = VexelKnob::dialCentre(rect, a);
        const QPointF d = c - rect.center();
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 24 - 9.5, 1e-9) << degrees;
        // Widget y grows downwards while the angle grows anticlockwise, so y is negated. Staying
        // within 150 degrees either way keeps clear of the jump at 180, where atan2 changes sign
        // and a plain comparison would fail.
        EXPECT_NEAR(std::atan2(-d.y(), d.x()), a, 1e-9) << degrees;
    }
}

// Expected colours are worked out from the theme's button background instead of written as
// literals, so a new theme colour passes as long as the knob keeps the same steps from it.
TEST(VexelKnob, coloursGradientsAndShadows) {
    VexelKnob knob;
    const QColor top = HZXTheme::color(kHZXThemeButtonBackgroundColor);
    EXPECT_EQ(knob.topColor(), top);
    EXPECT_EQ(knob.topColorDisabled(), QRVNColor::lighten(top, 0.1));
    EXPECT_EQ(knob.gutterColor(), QColor(Qt::black));
    EXPECT_EQ(knob.dialColorDisabled(), QColor::fromRgbF(1, 1, 1, 0.25f));
    EXPECT_EQ(knob.dialShadowColor(), QRVNColor::darken(top, 0.1));
    EXPECT_EQ(knob.dialShadowColorDisabled(), QRVNColor::darken(QRVNColor::transparentize(QRVNColor::lighten(top, 0.1), 0.75), 0.1));
    const QGradientStops rim = knob.rimGradient();
    // This must stop the test on failure, because the next lines index both stops.
    ASSERT_EQ(rim.size(), 2);
    EXPECT_EQ(rim[0], QGradientStop(0.4, QRVNColor::darken(top, 0.05)));
    EXPECT_EQ(rim[1], QGradientStop(1.0, QRVNColor::darken(top, 0.02)));
    const QGradientStops border = knob.borderGradientDisabled();
    EXPECT_EQ(border[0], QGradientStop(0.4, QRVNColor::darken(knob.topColorDisabled(), 0.025)));
    EXPECT_EQ(border[1], QGradientStop(1.0, QRVNColor::lighten(knob.topColorDisabled(), 0.1)));
    EXPECT_EQ(knob.knobShadow().verticalOffset, -4);
    EXPECT_EQ(knob.knobShadowInverted().verticalOffset, 4);
    EXPECT_EQ(knob.knobShadow().blurRadius, 5);
    EXPECT_EQ(knob.knobShadow().color, QColor::fromRgbF(0, 0, 0, 0.25f));
    // Prerendered images are not flipped here: the shadow stays below the body either way.
    for (std::uint64_t resolution : {0u, 64u}) {
        knob.setPrerenderResolution(resolution);
        EXPECT_EQ(knob.chosenShadow().verticalOffset, -4) << resolution;
    }
}

TEST(VexelKnob, theThemeHandsTheRackThisKnob) {
    // knobClass() returns a maker, which the second parentheses call. The raw pointer it gives is
    // owned here, and a null one would fail the cast below.
    std::unique_ptr<QRVNKnob> made(HZXTheme::knobClass()());
    EXPECT_TRUE(dynamic_cast<VexelKnob*>(made.get()));
}

TEST(VexelKnob, lookScreenshot) {
    std::vector<VexelScreenshots::Row> rows;
    // Rows hold plain pointers into these widgets, so the holders must outlive the renderSheet
    // call.
    std::vector<std::unique_ptr<QWidget>> holders;
    struct Look {
        const char* label;
        double value;
        bool enabled;
    };
    for (const Look& l : {Look{"minimum", 0, true}, Look{"middle", 0.5, true}, Look{"maximum", 1, true},
                          Look{"disabled, 0.3", 0.3, false}}) {
        auto holder = std::make_unique<QWidget>();
        // Qt then fills the holder with its Window colour, putting the knob on the panel
        // background.
        holder->setAutoFillBackground(true);
        QPalette palette = holder->palette();
        palette.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
        holder->setPalette(palette);
        holder->resize(80, 80);
        // The holder is the parent and deletes the knob.
        auto* knob = new VexelKnob(holder.get());
        knob->setGeometry(10, 10, 60, 60);
        knob->setValue(l.value);
        knob->setEnabled(l.enabled);
        // The pointer is taken before the move below empties the holder; the widget itself stays
        // where it is.
        rows.push_back({l.label, holder.get()});
        holders.push_back(std::move(holder));
    }
    VexelScreenshots::checkSheet("vexel_knob", VexelScreenshots::renderSheet(rows), "tests/app/look/reference");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(VexelScreenshots::sheetFont());
    // Runs before the tests because they read theme colours and the knob class.
    VexelTheme::setup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
