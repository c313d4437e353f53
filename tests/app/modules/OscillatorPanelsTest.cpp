// The oscillator's panel widgets and the panels of the oscillator, mixer and crossfader on the rack's
// real control views: the sync and frequency labels, the sine glyph, the waveform, key-window and
// crossfade pictures at their key values, the choice buttons' states, the knob panel's layout with the
// colour swatch (every control inside the panel), the switch to the key-window picture, the mixer's
// arrows and caption; screenshots of the panels and widgets (checked against reference/ beside this file).
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/base/VexelModuleContainerView.h"
#include "app/modules/base/VexelPercentMappingValueLabel.h"
#include "app/modules/crossfader/VexelCrossfadeMorphView.h"
#include "app/modules/crossfader/VexelCrossfader.h"
#include "app/modules/mixer/VexelMixer.h"
#include "app/modules/oscillator/VexelKeyerWindowMorphView.h"
#include "app/modules/oscillator/VexelOscFreqValueLabel.h"
#include "app/modules/oscillator/VexelOscIcons.h"
#include "app/modules/oscillator/VexelOscModChoice.h"
#include "app/modules/oscillator/VexelOscShapeKeySwitchView.h"
#include "app/modules/oscillator/VexelOscShapeMorphView.h"
#include "app/modules/oscillator/VexelOscillator.h"
#include "app/modules/oscillator/VexelSyncValueLabel.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXColorPicker.h"
#include "engine/ui/HZXColorPickerParamAdapter.h"
#include "engine/ui/HZXFormatters.h"
#include "engine/ui/HZXPanelLabelSmall.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/mapping/QRVNMapping.h"
#include "tests/support/VexelScreenshots.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNChoiceButton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPalette>

#include <cmath>

using namespace vexel_test;

namespace {

// Looks at direct children only and keeps the parent's child order, so callers can index the
// result. dynamic_cast also matches subclasses of T.
template <class T>
QList<T*> childrenOf(QWidget* view) {
    QList<T*> found;
    for (QObject* child : view->children()) {
        if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    }
    return found;
}

// Depth-first search below `view`; the view itself is not tested. The first match in child order
// wins, null means no match, and `view` must not be null.
template <class T>
T* descendantOf(QWidget* view) {
    for (QObject* child : view->children()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            if (auto* t = descendantOf<T>(widget)) return t;
        }
    }
    return nullptr;
}

// The path's points in order (every point of every element).
std::vector<QPointF> pointsOf(const QRVNBezierPath& path) {
    std::vector<QPointF> points;
    for (const auto& element : path.elements()) {
        // A curve carries two handles and an end point, a close carries no point, and a move or
        // line carries one. Reading past that count would compare unused array entries.
        const int n = element.kind == QRVNBezierElementKind::CurveTo ? 3 : element.kind == QRVNBezierElementKind::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i) points.push_back(element.points[size_t(i)]);
    }
    return points;
}

// Compares coordinates only, so a line and a move to the same point count as equal. It returns
// void because ASSERT_EQ needs that, and a size mismatch leaves just this helper: the calling test
// carries on.
void expectSamePath(const QRVNBezierPath& a, const QRVNBezierPath& b, const std::string& what) {
    const auto pa = pointsOf(a), pb = pointsOf(b);
    ASSERT_EQ(pa.size(), pb.size()) << what;
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_NEAR(pa[i].x(), pb[i].x(), 1e-9) << what << " point " << i;
        EXPECT_NEAR(pa[i].y(), pb[i].y(), 1e-9) << what << " point " << i;
    }
}

// Runs the event loop for up to 20 seconds, so that work queued for the main thread can arrive.
// The condition is evaluated again on each turn and once more at the end, so it must be cheap and
// free of side effects.
bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Moves `view` out of its current parent onto a backing owned by `holder`, with a margin of 4
// pixels on each side. The backing takes its size from the view at this moment and does not follow
// later resizes.
QWidget* onPanel(QWidget& holder, QWidget* view) {
    auto* backing = new QWidget(&holder);
    backing->resize(view->size() + QSize(8, 8));
    // Without this Qt leaves a child widget's background unpainted, and the Window colour set
    // below would not show.
    backing->setAutoFillBackground(true);
    QPalette shades = backing->palette();
    shades.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
    backing->setPalette(shades);
    view->setParent(backing);
    view->move(4, 4);
    // Changing a widget's parent hides it, so it has to be shown again before it can appear in a
    // picture.
    view->show();
    return backing;
}

}  // namespace

TEST(VexelOscillatorLabels, syncAndFrequencyTexts) {
    // Below 1 the text gives the distance to 1 as drift: 0.89 is 11.0%. From 10% down it has two
    // decimals, so 0.9 gives 10.00% and 0.95 gives 5.00%. Between 1 and 2 it gives the part above
    // 1, so 1.25 is 25.0% Vert. Exactly 0, 1 and 2 have names of their own.
    const struct {
        double value;
        const char* text;
    } sync[] = {{0, "Unsynced"},       {0.5, "50.0% Drift"}, {0.95, "5.00% Drift"}, {0.999, "0.10% Drift"},
                {1, "H. Sync"},        {1.25, "25.0% Vert"}, {2, "V. Sync"},      {0.9, "10.00% Drift"},
                {0.89, "11.0% Drift"}, {1.999, "99.9% Vert"}};
    for (const auto& c : sync) {
        // The static formatter and a live label are checked against the same text, so the two
        // cannot drift apart.
        EXPECT_EQ(VexelSyncValueLabel::textForValue(c.value), QString::fromUtf8(c.text)) << c.value;
        VexelSyncValueLabel label(*HZXControlLabelViewOptions::defaultOptions());
        label.setScalarValue(c.value);
        EXPECT_EQ(label.text(), QString::fromUtf8(c.text)) << c.value;
    }

    auto mapping = QRVNMapping::mapping();
    // The two segments meet at x = 1 with the value 30, so the expected frequency there is the
    // same whichever segment answers.
    mapping->addSegmentWithStartX(0, 0.125, 1, 30, 1);
    mapping->addSegmentWithStartX(1, 30, 2, 210, 1);
    VexelOscFreqValueLabel label(*HZXControlLabelViewOptions::defaultOptions());
    label.setRotationsToFreqMapping(mapping);
    // The coefficient is set while the label is not vertically synced, and the next check still
    // expects plain 30: it must have no effect until sync is switched on.
    label.setVerticalCoefficient(1920);
    label.setScalarValue(1.0);
    EXPECT_EQ(label.text(), HZXFormatters::asFrequency(30));
    // Vertically synced: 1920 times the mapped frequency.
    label.setIsVerticallySynced(true);
    // The value is sent again after the switch, so the check does not depend on the switch itself
    // refreshing the text. The expected frequency is 30 * 1920 = 57600.
    label.setScalarValue(1.0);
    EXPECT_EQ(label.text(), HZXFormatters::asFrequency(30 * 1920.0));
    label.setScalarValue(1.5);
    // At 1.5 the expected value is read from the mapping itself, so this tests the multiplication
    // and not the shape of the curve between the segment's ends.
    EXPECT_EQ(label.text(), HZXFormatters::asFrequency(mapping->valueAtPosition(1.5) * 1920.0));
}

TEST(VexelOscillatorGlyphs, sineHandlesFollowTheAspectRatio) {
    // A 9 by 8 rectangle: handles of 1.3 * 8 / 9 = 1.156 points.
    const QPainterPath path = VexelOscIcons::bezierPathWithSineInRect(QRectF(1, 2, 9, 8));
    ASSERT_EQ(path.elementCount(), 13);  // a move and four curves of three points
    const double k = 1.3 * 8 / 9;
    // The rectangle spans x 1 to 10 and y 2 to 10, so the mid line is y = 6 and a quarter of the
    // width is 2.25. The curve starts on the mid line and goes to y = 10 first. Handles are
    // vertical where it crosses the mid line and horizontal at the two extremes.
    const QPointF expected[] = {{1, 6},          {1, 6 + k},       {3.25 - k, 10}, {3.25, 10},     {3.25 + k, 10},
                                {5.5, 6 + k},    {5.5, 6},         {5.5, 6 - k},   {7.75 - k, 2},  {7.75, 2},
                                {7.75 + k, 2},   {10, 6 - k},      {10, 6}};
    for (int i = 0; i < 13; ++i) {
        EXPECT_NEAR(path.elementAt(i).x, expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(path.elementAt(i).y, expected[i].y(), 1e-9) << i;
    }
    // Pins the handle length as a plain number too: 10.4 / 9 = 1.1556, which is within 0.005 of
    // 1.16.
    EXPECT_NEAR(k, 1.16, 0.005);
    const QImage camera = VexelOscIcons::cameraIcon();
    // The image's size is in device pixels, so it is divided by the pixel ratio to get the same 14
    // by 11 on every display scale.
    EXPECT_EQ(camera.size() / camera.devicePixelRatio(), QSize(14, 11));
}

TEST(VexelOscillatorGlyphs, morphPicturesAtTheirKeyValues) {
    // The views are created without a parent, so nothing else deletes them; the loop at the end of
    // the test does.
    auto* shape = QRVNSetupView::create<VexelOscShapeMorphView>();
    auto* keyer = QRVNSetupView::create<VexelKeyerWindowMorphView>();
    auto* fade = QRVNSetupView::create<VexelCrossfadeMorphView>();
    for (QWidget* view : {static_cast<QWidget*>(shape), static_cast<QWidget*>(keyer), static_cast<QWidget*>(fade)}) {
        EXPECT_EQ(view->sizeHint(), QSize(36, 18));
    }
    ASSERT_TRUE(shape->morph());
    // Positions count frames from 0, so three frames give the range 0 to 2 and five give 0 to 4.
    // The positions expected below rest on these counts.
    ASSERT_EQ(shape->morph()->frames().size(), 3u);
    ASSERT_EQ(keyer->morph()->frames().size(), 5u);
    ASSERT_EQ(fade->morph()->frames().size(), 3u);
    // Saw at 0, the triangle at 0.5, the sine at 1; 0.25 is halfway between saw and triangle.
    const struct {
        HZXBezierMorphView* view;
        // `value` is what the control sends, `position` the place among the frames. The key
        // window's frames are unevenly spaced in value (0, 0.33, 0.5, 0.67, 1) but one apart in
        // position, and the crossfade's input runs from -1 to 1.
        double value, position;
    } cases[] = {{shape, 0, 0},      {shape, 0.25, 0.5}, {shape, 0.5, 1},  {shape, 1, 2},  {keyer, 0, 0},
                 {keyer, 0.33, 1},   {keyer, 0.5, 2},    {keyer, 0.67, 3}, {keyer, 1, 4},  {fade, -1, 0},
                 {fade, 0, 1},       {fade, 1, 2}};
    for (const auto& c : cases) {
        c.view->setScalarValue(c.value);
        EXPECT_NEAR(c.view->value(), c.position, 1e-9) << c.value;
    }
    // Halfway between saw and triangle: the peak halfway along between x0 and x0 + w / 2.
    const auto half = shape->morph()->interpolateAtPosition(0.5);
    ASSERT_TRUE(half);
    // With an inset of 3 in a 36 by 18 view, the drawing spans x 3 to 33 and y 3 to 15. The peak
    // moves from x = 3 for the saw to 18 for the triangle, so halfway is 10.5, while its y stays
    // at 15.
    EXPECT_NEAR(pointsOf(*half)[1].x(), 3 + 7.5, 1e-9);
    EXPECT_NEAR(pointsOf(*half)[1].y(), 15, 1e-9);
    // Key window: the left half at 0.33, the centred half at 0.5, the narrow right window at 1.
    QRVNBezierPath left, centred, right;
    // Each expected path has six points: this shared start and five lines. Where a window touches
    // an edge a point is repeated, such as (3, 3) on the left or (33, 3) on the right, which keeps
    // the point count the same in all three.
    for (auto* p : {&left, &centred, &right}) p->moveTo({3, 3});
    // The window is 15 of the 30 available units wide here and in the centred picture (10.5 to
    // 25.5), but only 4 wide in the right one (29 to 33).
    for (QPointF q : {QPointF(3, 3), QPointF(3, 15), QPointF(18, 15), QPointF(18, 3), QPointF(33, 3)}) left.lineTo(q);
    for (QPointF q : {QPointF(10.5, 3), QPointF(10.5, 15), QPointF(25.5, 15), QPointF(25.5, 3), QPointF(33, 3)}) centred.lineTo(q);
    for (QPointF q : {QPointF(29, 3), QPointF(29, 15), QPointF(33, 15), QPointF(33, 3), QPointF(33, 3)}) right.lineTo(q);
    expectSamePath(*keyer->morph()->interpolateAtPosition(1), left, "left half");
    expectSamePath(*keyer->morph()->interpolateAtPosition(2), centred, "centred half");
    expectSamePath(*keyer->morph()->interpolateAtPosition(4), right, "narrow right");
    // Crossfade at 0: the two long lines crossing, full height at both ends.
    QRVNBezierPath crossing;
    crossing.moveTo({3, 3});
    // The path runs up the left edge, along one diagonal to (33, 3), up the right edge and back
    // along the other diagonal to its start.
    for (QPointF q : {QPointF(3, 15), QPointF(33, 3), QPointF(33, 15), QPointF(3, 3)}) crossing.lineTo(q);
    expectSamePath(*fade->morph()->interpolateAtPosition(1), crossing, "crossfade at 0");

    // The switch view shows the waveform until key mode, then the key window; it passes values on.
    auto* sw = QRVNSetupView::create<VexelOscShapeKeySwitchView>();
    sw->resize(36, 18);
    // isVisible is true only when every ancestor is shown as well, so the switch view must be
    // shown before its two pictures can be told apart.
    sw->show();
    ASSERT_TRUE(sw->shapeMorph() && sw->keyerMorph());
    EXPECT_FALSE(sw->isInKeyMode());
    EXPECT_TRUE(sw->shapeMorph()->isVisible());
    EXPECT_FALSE(sw->keyerMorph()->isVisible());
    sw->setScalarValue(0.5);
    // One value reaches both pictures, each through its own scale: 0.5 is frame 1 of the waveform
    // and frame 2 of the key window. The hidden picture is kept up to date, so switching needs no
    // second send.
    EXPECT_DOUBLE_EQ(sw->shapeMorph()->value(), 1.0);
    EXPECT_DOUBLE_EQ(sw->keyerMorph()->value(), 2.0);
    sw->setIsInKeyMode(true);
    EXPECT_FALSE(sw->shapeMorph()->isVisible());
    EXPECT_TRUE(sw->keyerMorph()->isVisible());
    for (QWidget* view : {static_cast<QWidget*>(shape), static_cast<QWidget*>(keyer), static_cast<QWidget*>(fade),
                          static_cast<QWidget*>(sw)}) {
        delete view;
    }
}

// Loads a fresh patch for each test and gives the mixer's views a container in `rack`, so a change
// made by one test cannot reach another.
class OscillatorPanelsTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        patch = load();
        if (auto mixer = module<VexelMixer>(patch, "mixer")) mixer->addViewsToContainer(&rack);
    }
    std::shared_ptr<VexelOscillator> osc(const char* name) { return module<VexelOscillator>(patch, name); }
    // Members are destroyed in reverse order, so the fixture lets go of `patch` before `rack` is
    // destroyed.
    QWidget rack;
    std::shared_ptr<TemplateWithStandIns> patch;
};

TEST_F(OscillatorPanelsTest, theKnobPanelHoldsEveryControlInsideItAndTheSwatchDrivesTheColour) {
    for (const char* name : {"oscA", "oscB", "oscC"}) {
        auto o = osc(name);
        ASSERT_TRUE(o) << name;
        QWidget* view = o->views()[0];
        // The fixed coordinates below are all measured in a panel of 199 by 521, so the test stops
        // here if the size differs.
        ASSERT_EQ(view->size(), QSize(199, 521));
        // Every control lies wholly inside the panel.
        for (QWidget* child : childrenOf<QWidget>(view)) {
            // isHidden is used and not isVisible, because isVisible is false for every child as
            // long as the panel's window is not on screen, and the check would then pass without
            // testing anything.
            if (child->isHidden()) continue;
            EXPECT_TRUE(QRect(QPoint(0, 0), view->size()).contains(child->geometry()))
                << name << ": a control at " << child->geometry().x() << "," << child->geometry().y() << " "
                << child->width() << "x" << child->height() << " leaves the panel";
        }
        QWidget* frequency = o->params().at("frequency")->view();
        ASSERT_TRUE(frequency);
        EXPECT_EQ(frequency->parentWidget(), view);
        EXPECT_EQ(frequency->width(), 150);
        EXPECT_EQ(frequency->y(), 40);
        // 150 cannot be centred exactly in 199, so x may be 24 or 25. QRect's centre is a whole
        // number and drops the half, which the 0.5 restores: the result is 98.5 or 99.5 against
        // 99.5, both within the tolerance.
        EXPECT_NEAR(frequency->geometry().center().x() + 0.5, view->width() / 2.0, 1.0);
        QWidget* source = o->params().at("sourceMode")->view();
        QWidget* destination = o->params().at("modDest")->view();
        ASSERT_TRUE(source && destination);
        EXPECT_EQ(source->geometry().x(), 24);
        EXPECT_EQ(source->width(), 74);
        // QRect's bottom is y + height - 1, so 1 is added to get the real edge; the gap to the
        // choices is then 18 pixels.
        EXPECT_EQ(source->y(), frequency->geometry().bottom() + 1 + 18);
        EXPECT_EQ(destination->width(), 74);
        // The right edge lies at 199 - 24 = 175, so this choice starts at 101. The source choice
        // ends at 98, which leaves 3 pixels between them.
        EXPECT_EQ(destination->geometry().right() + 1, view->width() - 24);
        EXPECT_NEAR(destination->y() + destination->height() / 2.0, source->y() + source->height() / 2.0, 1.0);
        // The four knobs' centres in two columns.
        const struct {
            const char* param;
            // The columns mirror each other about the panel's middle: 56.3 + 142.7 = 199. The
            // tolerance of 1 allows for widgets sitting on whole pixels.
            double x, y;
        } centres[] = {{"shape", 56.3, 280.3}, {"sync", 142.7, 280.3}, {"modAmount", 56.3, 360.7}, {"fmAmount", 142.7, 360.7}};
        for (const auto& c : centres) {
            QWidget* knob = o->params().at(c.param)->view();
            ASSERT_TRUE(knob) << c.param;
            EXPECT_NEAR(knob->x() + knob->width() / 2.0, c.x, 1.0) << name << " " << c.param;
            EXPECT_NEAR(knob->y() + knob->height() / 2.0, c.y, 1.0) << name << " " << c.param;
        }
        // The swatch stands for both colour knobs and is the colour node's target.
        HZXColorPicker* picker = o->colorPicker();
        ASSERT_TRUE(picker);
        // The swatch ends at x = 89, left of the mixer's level knob, which starts at 98.
        EXPECT_EQ(picker->geometry(), QRect(24, 417, 65, 65));
        EXPECT_EQ(o->params().at("colorizerHue")->view(), picker);
        EXPECT_EQ(o->params().at("colorizerSaturation")->view(), picker);
        EXPECT_EQ(o->colorizerNode()->targetView(), picker);
        ASSERT_TRUE(dynamic_cast<HZXColorPickerParamAdapter*>(picker->controller()));
        EXPECT_DOUBLE_EQ(picker->hue(), o->scalarValue("colorizerHue"));
        // The default hues lie a third of the colour circle apart: red for A, green for B and blue
        // for C.
        EXPECT_DOUBLE_EQ(picker->defaultHue(), std::string(name) == "oscB" ? 1.0 / 3.0 : std::string(name) == "oscC" ? 2.0 / 3.0 : 0.0);
        EXPECT_DOUBLE_EQ(picker->defaultSat(), 1.0);
        // The mixer's level knob in the bottom right.
        const auto mixer = module<VexelMixer>(patch, "mixer");
        // The mixer's views 0 to 2 are the level knobs for A, B and C in that order; view 3 is its
        // patch panel.
        QWidget* level = mixer->views()[std::string(name) == "oscA" ? 0 : std::string(name) == "oscB" ? 1 : 2];
        EXPECT_EQ(level->parentWidget(), view);
        EXPECT_EQ(level->pos(), QPoint(98, 398));
        EXPECT_FALSE(mixer->containerView(0)->drawsBorders());
        // Borders: none at the bottom; A also none at the left with a rounder bottom-left corner.
        auto* container = o->containerView(0);
        EXPECT_FALSE(container->borders().borderEdgesToDraw.bottom);
        EXPECT_EQ(container->borders().borderEdgesToDraw.left, std::string(name) != "oscA");
        EXPECT_DOUBLE_EQ(container->borders().cornerRadii.bottomLeft, std::string(name) == "oscA" ? 5.0 : 1.0);
        EXPECT_DOUBLE_EQ(container->borders().cornerRadii.bottomRight, 1.0);
        // The value displays the oscillator gives its knobs.
        EXPECT_TRUE(o->freqValueLabel());
        // Expects the very mapping the oscillator holds, not an equal copy, so that label and
        // oscillator cannot disagree about a frequency.
        EXPECT_EQ(o->freqValueLabel()->rotationsToFreqMapping(), o->rotationsToFreqMapping());
        EXPECT_TRUE(o->shapeGraphicLabel());
        // The label sits somewhere inside the knob's view, not directly on the panel, so the whole
        // subtree is searched.
        EXPECT_TRUE(descendantOf<VexelSyncValueLabel>(o->params().at("sync")->view()));
        auto* mod = descendantOf<VexelPercentMappingValueLabel>(o->params().at("modAmount")->view());
        ASSERT_TRUE(mod);
        EXPECT_EQ(mod->mapping(), o->modMapping());
    }
    // The patch panel: an arrow on towards the next oscillator from A and B only.
    for (const char* name : {"oscA", "oscB", "oscC"}) {
        QWidget* view = osc(name)->views()[1];
        const auto arrows = childrenOf<HZXArrowView>(view);
        EXPECT_EQ(arrows.size(), std::string(name) == "oscC" ? 0 : 1) << name;
        if (!arrows.isEmpty()) {
            // The arrow is 20 wide and starts 30 from the right, which leaves 10 pixels to the
            // panel's edge.
            EXPECT_EQ(arrows[0]->geometry(), QRect(view->width() - 30, 126, 20, 10));
        }
        EXPECT_EQ(osc(name)->containerView(1)->borders().borderEdgesToDraw.left, std::string(name) != "oscA");
    }
}

TEST_F(OscillatorPanelsTest, theChoicesCarryTheirIconsTipsAndThemesAndKeyModeSwitchesTheShapePicture) {
    auto o = osc("oscA");
    const struct {
        const char* param;
        const char* tip;
        // Titles are listed in button order, and the index is also the parameter's value: in the
        // key mode steps below, 1 stands for Key and 2 for Hue.
        std::vector<const char*> titles;
    } cases[] = {{"modDest", "Mod Input Destination", {"Phase", "Key", "Hue"}}, {"sourceMode", "Oscillator Source", {"Osc", "Cam"}}};
    for (const auto& c : cases) {
        auto* choice = descendantOf<QRVNChoiceButton>(o->params().at(c.param)->view());
        ASSERT_TRUE(choice) << c.param;
        EXPECT_EQ(choice->toolTip(), QString::fromLatin1(c.tip));
        // The count must match before the loop below indexes the buttons.
        ASSERT_EQ(choice->children().size(), qsizetype(c.titles.size()));
        for (size_t i = 0; i < c.titles.size(); ++i) {
            QRVNButtonSimple* button = choice->children()[qsizetype(i)];
            // A button without a title reads as an empty string, so it fails the comparison
            // instead of reading an empty optional.
            EXPECT_EQ(button->title().value_or(QString()), QString::fromLatin1(c.titles[i]));
            // The first state in the choice theme, the others in the lighter one.
            const auto expected = i == 0 ? HZXParamChoice::theme() : HZXParamChoice::altTheme();
            ASSERT_TRUE(button->theme());
            // Only the text colour is compared, which is enough as long as the two themes differ
            // in it.
            EXPECT_EQ(button->theme()->textColor, expected->textColor) << c.param << " " << i;
        }
        EXPECT_EQ(o->params().at(c.param)->controlNode()->targetView(), o->params().at(c.param)->view());
    }

    // Key mode reaches the shape picture from the static hook through the main queue.
    auto modDest = std::dynamic_pointer_cast<HZXParamChoice>(o->params().at("modDest"));
    // The order matters: set the value, mark the parameters as changed, then pull the output so
    // that the oscillator runs. The label changes only once the event loop has delivered the
    // update, hence the wait.
    modDest->setValueImmediately(1);
    o->setParamsChangedSinceLastFrame(true);
    pullOutput(patch, "oscA", "out", 1 / 60.0);
    EXPECT_TRUE(waitFor([&] { return o->shapeGraphicLabel()->isInKeyMode(); }));
    // Going on to Hue shows that the picture also returns to the waveform, and that key mode
    // belongs to the value 1 and not to every value above 0.
    modDest->setValueImmediately(2);
    o->setParamsChangedSinceLastFrame(true);
    pullOutput(patch, "oscA", "out", 2 / 60.0);
    EXPECT_TRUE(waitFor([&] { return !o->shapeGraphicLabel()->isInKeyMode(); }));
    // Vertical sync reaches the frequency label the same way, with the renderer's width.
    std::dynamic_pointer_cast<HZXParamScalar>(o->params().at("sync"))->setValueImmediatelyDuringCreateInitPatch(2);
    pullOutput(patch, "oscA", "out", 3 / 60.0);
    EXPECT_TRUE(waitFor([&] { return o->freqValueLabel()->isVerticallySynced(); }));
    // `delegate->width` takes the place of the fixed 1920 used in the label test, so the displayed
    // frequency follows the width being rendered.
    EXPECT_DOUBLE_EQ(o->freqValueLabel()->verticalCoefficient(), delegate->width);
}

TEST_F(OscillatorPanelsTest, theMixerAndCrossfaderPatchPanelsCarryTheirArrowsCaptionAndPicture) {
    auto mixer = module<VexelMixer>(patch, "mixer");
    QWidget* view = mixer->views()[3];
    const int h = view->height();
    const auto arrows = childrenOf<HZXArrowView>(view);
    ASSERT_EQ(arrows.size(), 4);
    // The first three arrows are placed from the panel's bottom. The fourth is 72 high and centred
    // on h / 2 + 1, with 8 pixels between it and the right edge.
    const QRect frames[] = {{52, h - 166, 129, 20}, {118, h - 158, 20, 12}, {177, h - 171, 15, 25},
                            {view->width() - 28, h / 2 + 1 - 36, 20, 72}};
    // Arrows are matched by index, so this also fixes their order in the panel's child list.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(arrows[i]->geometry(), frames[i]) << "arrow " << i + 1;
    const auto captions = childrenOf<HZXPanelLabelSmall>(view);
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0]->text(), "OSC");
    EXPECT_EQ(captions[0]->size(), QSize(60, 13));
    // Half the caption's width of 60 is added to get its centre, which should lie at 176.5, 4.5
    // short of the first arrow's right end at 181. Whole pixels give 176 or 177.
    EXPECT_NEAR(captions[0]->geometry().x() + 30.0, 52 + 129 - 4.5, 1.0);
    // The caption stands directly on the first arrow's frame, with no gap.
    EXPECT_EQ(captions[0]->geometry().bottom() + 1, h - 166);
    EXPECT_FALSE(mixer->containerView(3)->borders().borderEdgesToDraw.bottom);
    EXPECT_FALSE(mixer->containerView(3)->borders().borderEdgesToDraw.left);
    EXPECT_DOUBLE_EQ(mixer->containerView(3)->borders().cornerRadii.bottomLeft, 5.0);

    auto fader = module<VexelCrossfader>(patch, "crossfader");
    EXPECT_FALSE(fader->containerView(1)->borders().borderEdgesToDraw.right);
    auto* picture = descendantOf<VexelCrossfadeMorphView>(fader->params().at("fade")->view());
    ASSERT_TRUE(picture);
}

TEST_F(OscillatorPanelsTest, screenshotsOfTheOscillatorMixerAndCrossfaderPanels) {
    // B on Key with its picture switched, C on the camera with its knobs disabled.
    auto b = osc("oscB");
    auto c = osc("oscC");
    // Both values are set before the single pull below, so one run of the patch carries both
    // changes.
    std::dynamic_pointer_cast<HZXParamChoice>(b->params().at("modDest"))->setValueImmediately(1);
    std::dynamic_pointer_cast<HZXParamChoice>(c->params().at("sourceMode"))->setValueImmediately(1);
    b->setParamsChangedSinceLastFrame(true);
    c->setParamsChangedSinceLastFrame(true);
    // Pulling the mixer's output is meant to run the oscillators feeding it; the wait below fails
    // if B or C was not reached.
    pullOutput(patch, "mixer", "maxOut", 1 / 60.0);
    // Both effects must have arrived before any picture is taken, or the result would depend on
    // timing: B's key window picture and C's disabled sync knob.
    ASSERT_TRUE(waitFor([&] { return b->shapeGraphicLabel()->isInKeyMode() && !std::dynamic_pointer_cast<HZXParamScalar>(c->params().at("sync"))->isEnabled(); }));
    // Owns the backings and, through them, the panels moved onto them. It has to live until the
    // last grab, since the choice buttons pictured further down sit in those same panels.
    QWidget holder;
    std::vector<VexelScreenshots::Row> panels;
    for (const char* name : {"oscA", "oscB", "oscC"}) {
        panels.push_back({QString("%1 knobs").arg(name), onPanel(holder, osc(name)->views()[0])});
    }
    VexelScreenshots::checkSheet("oscillator-knob-panels", VexelScreenshots::renderSheet(panels), "tests/app/modules/reference");

    std::vector<VexelScreenshots::Row> patchPanels;
    for (const char* name : {"oscA", "oscB", "oscC"}) {
        patchPanels.push_back({QString("%1 patch").arg(name), onPanel(holder, osc(name)->views()[1])});
    }
    patchPanels.push_back({"mixer patch", onPanel(holder, module<VexelMixer>(patch, "mixer")->views()[3])});
    patchPanels.push_back({"crossfader patch", onPanel(holder, module<VexelCrossfader>(patch, "crossfader")->views()[1])});
    VexelScreenshots::checkSheet("oscillator-mixer-crossfader-patch-panels", VexelScreenshots::renderSheet(patchPanels),
                                 "tests/app/modules/reference");

    // The choices in every state and the pictures at their key values, at twice the size.
    std::vector<VexelScreenshots::ImageRow> widgets;
    // Enlarges the grabbed picture in device pixels. Both sides are doubled, so ignoring the
    // aspect ratio distorts nothing.
    auto grabbed = [](QWidget* w) {
        QImage image = w->grab().toImage();
        return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // The choices are taken after the panel sheets are done, because the loops below change the
    // selected buttons, which those sheets show.
    auto* modChoice = descendantOf<QRVNChoiceButton>(b->params().at("modDest")->view());
    auto* sourceChoice = descendantOf<QRVNChoiceButton>(c->params().at("sourceMode")->view());
    ASSERT_TRUE(modChoice && sourceChoice);
    const char* modNames[] = {"Phase", "Key", "Hue"};
    for (int i = 0; i < 3; ++i) {
        modChoice->selectButtonAtIndex(std::uint64_t(i), false);
        widgets.push_back({QString("mod destination %1").arg(modNames[i]), grabbed(b->params().at("modDest")->view())});
    }
    for (int i = 0; i < 2; ++i) {
        sourceChoice->selectButtonAtIndex(std::uint64_t(i), false);
        widgets.push_back({QString("source %1").arg(i == 0 ? "Osc" : "Cam"), grabbed(c->params().at("sourceMode")->view())});
    }
    auto picture = [&](HZXBezierMorphView* view, double value) {
        // The views have no parent and no layout, so they need an explicit size before they are
        // drawn.
        view->resize(36, 18);
        view->setScalarValue(value);
        QImage image(QSize(36, 18), QImage::Format_ARGB32_Premultiplied);
        image.fill(HZXTheme::color(kHZXThemePanelBackgroundColor));
        // DrawChildren alone leaves out the widget's own window background, so the panel colour
        // filled in above stays visible behind the picture. The view never has to be shown on
        // screen. The result is then enlarged to 108 by 54.
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    auto* shape = QRVNSetupView::create<VexelOscShapeMorphView>();
    auto* keyer = QRVNSetupView::create<VexelKeyerWindowMorphView>();
    auto* fade = QRVNSetupView::create<VexelCrossfadeMorphView>();
    // 0.25 and 0.75 fall between the frames at 0, 0.5 and 1, so the sheet also covers blended
    // shapes.
    for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) widgets.push_back({QString("shape %1").arg(v), picture(shape, v)});
    for (double v : {0.0, 0.33, 0.5, 0.67, 1.0}) widgets.push_back({QString("key window %1").arg(v), picture(keyer, v)});
    // The crossfade takes -1 to 1, and its frames sit at -1, 0 and 1; the halves show the blends
    // between them.
    for (double v : {-1.0, -0.5, 0.0, 0.5, 1.0}) widgets.push_back({QString("crossfade %1").arg(v), picture(fade, v)});
    // The rows hold finished images, not the views, so the views can be deleted before the sheet
    // is put together.
    for (QWidget* view : {static_cast<QWidget*>(shape), static_cast<QWidget*>(keyer), static_cast<QWidget*>(fade)}) delete view;
    VexelScreenshots::checkSheet("oscillator-widgets", VexelScreenshots::renderSheet(widgets), "tests/app/modules/reference");
}
