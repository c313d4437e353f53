// The theme's colour table, its look-and-feel choices, and the value texts by scalar type.
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/ui/HZXFormatters.h"
#include "engine/ui/HZXTheme.h"
#include "engine/ui/HZXTransformHelpers.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"
#include "widgets/knob/QRVNKnob.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks the theme's colours and its knob and button choices, the texts that scalar values turn
// into, and the rotation helpers. rgb builds the expected colours, fully opaque, and QColor
// compares them exactly. The theme and the formatters' locale are static state shared by all the
// tests, so those that replace yellow, the knob class or the base button theme put them back at
// the end, and the Formats fixture sets its locale before each test.
QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

TEST(Theme, defaultsAreFilledOnFirstUseWithTheEngineColours) {
    struct Case {
        const char* name;
        QColor colour;
    };
    const Case cases[] = {
        {"black", rgb(0.16, 0.14, 0.15)},      {"darkgray", rgb(0.18, 0.18, 0.18)},
        {"mediumgray", rgb(0.31, 0.29, 0.29)}, {"lightgray", rgb(0.54, 0.51, 0.50)},
        {"white", rgb(0.95, 0.93, 0.91)},      {"red", rgb(0.99, 0.45, 0.28)},
        {"green", rgb(0.27, 0.82, 0.47)},      {"blue", rgb(0.41, 0.73, 0.69)},
        {"yellow", rgb(0.94, 0.78, 0.26)},     {"selected", rgb(0.00, 0.53, 0.77)},
        {"portVideo", rgb(0.28, 0.28, 0.29)},  {"portControl", rgb(0.64, 0.64, 0.65)},
        {"portVideoAccent", rgb(0.94, 0.78, 0.26)}, {"portControlAccent", rgb(0.95, 0.93, 0.91)},
        {"panelRecessed", rgb(0.10, 0.10, 0.10)},
    };
    // A lower bound, because the table is shared and other tests add names to it, such as
    // "panelText".
    EXPECT_GE(HZXTheme::colors().size(), 15);
    for (const Case& c : cases) {
        EXPECT_EQ(HZXTheme::color(c.name), c.colour) << c.name;
    }
    EXPECT_EQ(&HZXTheme::colors(), &HZXTheme::colors()) << "later calls answer the same table";
    EXPECT_FALSE(HZXTheme::color("neverRegistered").isValid()) << "an unknown name has no colour";
}

TEST(Theme, accentsShareTheirColourObjectAndKeepItWhenTheNameIsReplaced) {
    // Compares the entries themselves and not their colours: the accent name refers to the very
    // same colour object as yellow.
    EXPECT_EQ(HZXTheme::colorObject(kHZXThemePortVideoAccentColor), HZXTheme::colorObject(kHZXThemeYellow));
    EXPECT_EQ(HZXTheme::colorObject(kHZXThemePortControlAccentColor), HZXTheme::colorObject(kHZXThemeWhite));
    const QColor oldYellow = HZXTheme::color(kHZXThemeYellow);
    // Holds on to the old entry so that its colour can be put back under the name on the last
    // line; other tests expect the original yellow.
    const HZXTheme::Entry before = HZXTheme::colorObject(kHZXThemeYellow);
    addHZXThemeColor(kHZXThemeYellow, 1, 1, 0);
    EXPECT_EQ(HZXTheme::color(kHZXThemeYellow), rgb(1, 1, 0));
    EXPECT_EQ(HZXTheme::color(kHZXThemePortVideoAccentColor), oldYellow) << "the accent keeps the old colour";
    HZXTheme::addColor(*before, kHZXThemeYellow);
}

TEST(Theme, takesAnyNameAndPatternsAndPaintsOnlyWithKnownNames) {
    addHZXThemeColor("panelText", 0.37, 0.35, 0.35);
    QImage tile(2, 2, QImage::Format_ARGB32);
    tile.fill(Qt::red);
    HZXTheme::addColor(QBrush(tile), kHZXThemePanelBackgroundPattern);
    EXPECT_EQ(HZXTheme::brush(kHZXThemePanelBackgroundPattern).style(), Qt::TexturePattern);

    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Fill and stroke start out in two different colours, so a call that touches the wrong one, or
    // both, shows up in the checks below.
    painter.setBrush(Qt::blue);
    painter.setPen(QPen(Qt::green));
    HZXTheme::setFillColor(painter, "noSuchColour");
    EXPECT_EQ(painter.brush().color(), QColor(Qt::blue)) << "a missing name leaves the fill";
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green)) << "and the stroke";
    HZXTheme::setStrokeColor(painter, "panelText");
    EXPECT_EQ(painter.pen().color(), rgb(0.37, 0.35, 0.35));
    EXPECT_EQ(painter.brush().color(), QColor(Qt::blue)) << "the stroke colour alone changes";
    HZXTheme::setFillColor(painter, "red");
    EXPECT_EQ(painter.brush().color(), HZXTheme::color("red"));
    EXPECT_EQ(painter.pen().color(), HZXTheme::color("red")) << "fill sets both";
}

TEST(Theme, knobClassIsTheWidgetKnobUntilOneIsSet) {
    struct BigKnob : QRVNKnob {};
    // knobClass() answers a factory and the second pair of parentheses calls it. The new knob
    // belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QRVNKnob> plain(HZXTheme::knobClass()());
    // typeid of the dereferenced pointer names the object's actual class, so a subclass would fail
    // here, unlike with dynamic_cast.
    EXPECT_EQ(typeid(*plain), typeid(QRVNKnob));
    HZXTheme::setKnobClass([] { return new BigKnob(); });
    std::unique_ptr<QRVNKnob> big(HZXTheme::knobClass()());
    EXPECT_NE(dynamic_cast<BigKnob*>(big.get()), nullptr);
    // An empty factory brings the default knob back for later tests.
    HZXTheme::setKnobClass({});
}

TEST(Theme, choiceRowsCopyTheBaseButtonTheme) {
    EXPECT_NE(std::dynamic_pointer_cast<QRVNButtonRoundedTheme>(HZXTheme::buttonBaseTheme()), nullptr)
        << "a rounded theme until one is set";
    auto base = QRVNButtonTheme::theme<QRVNButtonRoundedTheme>();
    base->textColor = rgb(0.2, 0.6, 0.1);
    // Has to come before HZXParamChoice::theme(), which copies the base theme as it stands when
    // called.
    HZXTheme::setButtonBaseTheme(base);
    auto choice = HZXParamChoice::theme();
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(choice, base) << "a copy, not the shared theme";
    EXPECT_EQ(choice->textColor, rgb(0.2, 0.6, 0.1));
    EXPECT_NE(std::dynamic_pointer_cast<QRVNButtonRoundedTheme>(choice), nullptr);
    HZXTheme::setButtonBaseTheme(nullptr);
}

class Formats : public ::testing::Test {
protected:
    // Set again before every test because the locale is static and one test switches it to German.
    void SetUp() override { HZXFormatters::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(Formats, valueTextsByScalarType) {
    struct Case {
        double value;
        long type;
        const char* text;
    };
    // The unit follows from the size of the value, and the number is rounded to one decimal:
    // 123456 / 1000 = 123.456 gives "123.5kHz". Beyond the largest unit the number just grows,
    // with grouping: 4.2e12 / 1e9 = 4200 gives "4,200GHz". Negative values stay in the smallest
    // unit, as "-5,000Hz" and "-2,000ms" show. An unknown type such as 7 or -1 reads as plain.
    const Case cases[] = {
        // plain
        {0.25, 0, "0.25"}, {3, 0, "3"}, {0.25, 7, "0.25"}, {0.25, -1, "0.25"},
        // frequency
        {440, 1, "440Hz"}, {999.9, 1, "999.9Hz"}, {1000, 1, "1kHz"}, {1500, 1, "1.5kHz"},
        {123456, 1, "123.5kHz"}, {0, 1, "0Hz"}, {-5000, 1, "-5,000Hz"},
        // millions and thousands of millions of hertz read as mega and giga, never milli
        {2500000, 1, "2.5MHz"}, {3e9, 1, "3GHz"}, {4.2e12, 1, "4,200GHz"},
        // percent
        {0.5, 2, "50.0%"}, {1, 2, "100.0%"}, {-0.25, 2, "-25.0%"}, {0.1, 2, "10.0%"},
        // time
        {0, 3, "0ms"}, {0.0015, 3, "1.5ms"}, {0.5, 3, "500ms"}, {-2, 3, "-2,000ms"}, {59.9, 3, "59.9s"},
        {90, 3, "1.5m"}, {3600, 3, "1h"}, {7200000, 3, "2,000h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HZXFormatters::asScalarType(c.value, c.type).toStdString(), c.text)
            << "value " << c.value << " type " << c.type;
    }
}

TEST_F(Formats, frequencyAndTimeFollowTheLocale) {
    HZXFormatters::setLocale(QLocale(QLocale::German, QLocale::Germany));
    // German swaps the two separators: a comma before decimals and a dot between thousands, as in
    // 7200000 / 3600 = 2000, written "2.000h".
    EXPECT_EQ(HZXFormatters::asFrequency(1500).toStdString(), "1,5kHz");
    EXPECT_EQ(HZXFormatters::asTime(7200000).toStdString(), "2.000h");
    EXPECT_EQ(HZXFormatters::asPercent(0.5).toStdString(), "50.0%") << "percent keeps its fixed format";
}

TEST(Transforms, rotateAboutThePoint) {
    // (20, 10) lies 10 to the right of the centre (10, 10). A quarter turn makes that 10 along
    // positive y, so the point lands on (10, 20), which is clockwise on a screen where y grows
    // downwards.
    const QTransform quarter = HZXTransformHelpers::transformByRotatingAroundPointByDegrees(QPointF(10, 10), 90);
    const QPointF moved = quarter.map(QPointF(20, 10));
    EXPECT_NEAR(moved.x(), 10, 1e-9);
    EXPECT_NEAR(moved.y(), 20, 1e-9);
    EXPECT_EQ(quarter.map(QPointF(10, 10)), QPointF(10, 10)) << "the point itself stays";
    // The same quarter turn given in radians, so both variants have to agree on the point.
    const QPointF radians = HZXTransformHelpers::transformByRotatingAroundPoint(QPointF(10, 10), M_PI / 2).map(QPointF(20, 10));
    EXPECT_NEAR(radians.x(), moved.x(), 1e-9);
    EXPECT_NEAR(radians.y(), moved.y(), 1e-9);
}

}  // namespace
