// The modules' panels with the rack's real control views: bordered container views and their edges,
// the value labels, the knob options reaching the knob widgets, each module's grid, arrows, name label
// and caption, the LED beside a port, and screenshots of the panels and of small kaleidoscope and
// trails frames (checked against reference/ beside this file).
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/base/VexelModuleContainerView.h"
#include "app/modules/base/VexelPercentMappingValueLabel.h"
#include "app/modules/kaleidoscope/VexelKaleidoscope.h"
#include "app/modules/kaleidoscope/VexelKaleidoscopeValueLabel.h"
#include "app/modules/output/VexelOutput.h"
#include "app/modules/rgb_splitter/VexelRGBSplitter.h"
#include "app/modules/trails/VexelTrails.h"
#include "app/modules/transform/VexelDegreeValueLabel.h"
#include "app/modules/transform/VexelTransform.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXControlKnobViewImpl.h"
#include "engine/ui/HZXPanelLabelSmall.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/mapping/QRVNMapping.h"
#include "tests/support/VexelScreenshots.h"
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/knob/QRVNKnob.h"
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>

#include <cmath>
#include <set>

using namespace vexel_test;

namespace {

// Sets the parameter itself instead of turning the knob widget. The name must belong to a scalar
// parameter, as the cast answers null for other kinds.
void setKnob(const std::shared_ptr<HZXModuleController>& module, const QString& name, double value) {
    std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name))->setValueImmediatelyDuringCreateInitPatch(value);
}

// The view's direct children of the class (the rack's view classes carry no meta-object of their own,
// so findChildren would answer every widget).
template <class T>
QList<T*> childrenOf(QWidget* view) {
    QList<T*> found;
    // children() stops at the first level, so labels inside knob views are not mistaken for the
    // panel's own. It also lists objects that are not widgets, which the cast drops.
    for (QObject* child : view->children()) {
        if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    }
    return found;
}

// The label across the top of a panel: the 15-point name label at (0, 15).
HZXControlLabelView* nameLabelOf(QWidget* view) {
    for (auto* label : childrenOf<HZXControlLabelView>(view)) {
        // Place and height identify the label, not its text, so a wrong text fails in the test
        // that compares it instead of looking like a missing label. Null means the panel has none.
        if (label->pos() == QPoint(0, 15) && label->height() == 20) return label;
    }
    return nullptr;
}

}  // namespace

class ModuleViewsTest : public ModuleTest {
protected:
    std::shared_ptr<TemplateWithStandIns> patch;
    void SetUp() override {
        ModuleTest::SetUp();
        // load() needs the delegate and GPU context that the base SetUp makes, so it comes second.
        patch = load();
    }
    // Null when the patch has no module of that name or the module is of another class.
    template <class T = VexelModuleController>
    std::shared_ptr<T> get(const std::string& name) {
        return module<T>(patch, name);
    }
};

TEST_F(ModuleViewsTest, everyPanelIsABorderedContainerAndModulesOpenTheEdgesTheyShare) {
    struct Case {
        const char* module;
        int view;
        QSize size;
        bool bottomOpen;
    };
    // The output module has no knobs, yet its view 0 is still a container, of size 0 by 0. A true
    // last column means the panel leaves its bottom edge open.
    const Case cases[] = {
        {"transform", 0, {199, 315}, true},  {"transform", 1, {242, 196}, true}, {"kaleidoscope", 0, {90, 90}, false},
        {"kaleidoscope", 1, {90, 196}, true}, {"trails", 0, {90, 90}, false},    {"trails", 1, {90, 196}, true},
        {"rgbSplitter", 1, {320, 130}, false}, {"mainOut", 1, {90, 196}, true}, {"mainOut", 0, {0, 0}, false},
    };
    for (const auto& c : cases) {
        auto* view = get(c.module)->containerView(c.view);
        ASSERT_TRUE(view) << c.module << " view " << c.view;
        EXPECT_EQ(view->size(), c.size) << c.module << " view " << c.view;
        // Border drawing is on and background filling off from the start, before any view is put
        // into a container.
        EXPECT_TRUE(view->drawsBorders());
        EXPECT_FALSE(view->drawsBackground());
        const auto& borders = view->borders();
        // Border and gutter go together: an open bottom loses both, and its left corner gets
        // radius 1 where a drawn one has 0.
        EXPECT_EQ(borders.borderEdgesToDraw.bottom, !c.bottomOpen) << c.module << " view " << c.view;
        EXPECT_EQ(borders.gutterEdgesToDraw.bottom, !c.bottomOpen) << c.module << " view " << c.view;
        EXPECT_EQ(borders.cornerRadii.bottomLeft, c.bottomOpen ? 1.0 : 0.0);
        EXPECT_EQ(borders.cornerRadii.topLeft, 0.0);
    }
    // The knob views hosted in the transform's draw no borders of their own.
    QWidget rack;
    for (const char* name : {"kaleidoscope", "trails"}) {
        get(name)->addViewsToContainer(&rack);
        // Being placed in the transform turns the knob view's borders off; in the loop above,
        // before the placing, the same views still drew them. The patch views go to the rack and
        // keep theirs.
        EXPECT_FALSE(get(name)->containerView(0)->drawsBorders()) << name;
        EXPECT_TRUE(get(name)->containerView(1)->drawsBorders()) << name;
    }
}

TEST(ModuleContainerView, anOpenedEdgeLosesBorderAndGutterAndSquaresOnlyItsOwnCorners) {
    struct Case {
        // A pointer to the member function under test, so the three edges share one set of checks.
        void (VexelModuleContainerView::*open)();
        // Edges are listed as top, left, bottom, right, and radii as top left, top right, bottom
        // left, bottom right.
        HZXEdgeBools edges;
        HZXCornerRadii radii;
    };
    const Case cases[] = {
        {&VexelModuleContainerView::dontDrawBordersBottom, {true, true, false, true}, {5, 5, 1, 1}},
        {&VexelModuleContainerView::dontDrawBordersRight, {true, true, true, false}, {5, 1, 5, 1}},
        {&VexelModuleContainerView::dontDrawBordersLeft, {true, false, true, true}, {1, 5, 1, 5}},
    };
    for (const auto& c : cases) {
        VexelModuleContainerView view;
        // Starting from 5 at each corner makes both outcomes visible: the two corners on the
        // opened edge drop to 1 and the opposite two keep their 5.
        view.borders().cornerRadii = {5, 5, 5, 5};
        // The gutters are switched on by hand so that losing one shows. The border edges are left
        // as constructed, which therefore has to be drawn on all four sides.
        view.borders().gutterEdgesToDraw = {true, true, true, true};
        (view.*c.open)();
        const auto& b = view.borders();
        // One expectation serves both sets, since opening an edge must change border and gutter
        // alike.
        for (const auto& edges : {b.borderEdgesToDraw, b.gutterEdgesToDraw}) {
            EXPECT_EQ(edges.top, c.edges.top);
            EXPECT_EQ(edges.left, c.edges.left);
            EXPECT_EQ(edges.bottom, c.edges.bottom);
            EXPECT_EQ(edges.right, c.edges.right);
        }
        EXPECT_EQ(b.cornerRadii.topLeft, c.radii.topLeft);
        EXPECT_EQ(b.cornerRadii.topRight, c.radii.topRight);
        EXPECT_EQ(b.cornerRadii.bottomLeft, c.radii.bottomLeft);
        EXPECT_EQ(b.cornerRadii.bottomRight, c.radii.bottomRight);
    }
}

TEST(ModuleContainerView, drawsTheBackgroundInsetAndTheBorderOnlyWhenAsked) {
    VexelModuleContainerView view;
    view.resize(40, 30);
    const QColor background = HZXTheme::color(kHZXThemePanelBackgroundColor);
    ASSERT_TRUE(background.isValid());
    // Paints into a fresh magenta image each time, so a pixel the view leaves alone is still
    // magenta and nothing carries over from an earlier state.
    auto paint = [&] {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        // Empty render flags keep Qt from filling in the widget's window background, which would
        // hide whether the view painted its own.
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    view.setDrawsBorders(false);
    const QRgb magenta = QColor(Qt::magenta).rgb();
    EXPECT_EQ(paint().pixel(20, 15), magenta) << "neither background nor border";
    view.setDrawsBackground(true);
    auto image = paint();
    EXPECT_EQ(image.pixel(20, 15), background.rgb());
    // Column 39 is the last of the 40, where the gutter will be once borders are on.
    EXPECT_EQ(image.pixel(39, 15), background.rgb()) << "no gutter without borders";
    view.setDrawsBorders(true);
    image = paint();
    // The test asks only that the background stops short of the edge; it does not fix the gutter's
    // colour.
    EXPECT_NE(image.pixel(39, 15), background.rgb()) << "the gutter on the right";
    EXPECT_EQ(image.pixel(20, 15), background.rgb());
}

TEST(ModuleValueLabels, showTheirValueInTheirUnit) {
    // The expected text shows the curve: 0.5 becomes 1 - 0.5 * 0.5 * 0.5 = 0.875, printed as
    // 87.5%, while 0 stays 0.
    auto cubicOut = QRVNMapping::mappingWithFunction(6);
    struct Case {
        HZXControlLabelView* label;
        double value;
        QString text;
    };
    auto* plain = VexelPercentMappingValueLabel::defaultLabel();
    auto* mapped = VexelPercentMappingValueLabel::defaultLabel();
    mapped->setMapping(cubicOut);
    auto* degrees = VexelDegreeValueLabel::defaultLabel();
    auto* kaleidoscope = VexelKaleidoscopeValueLabel::defaultLabel();
    // Values are not clamped: 2 reads 200.0% and -0.5 reads -50.0%. Percentages and degrees have
    // one decimal, so 12.34 becomes 12.3. The kaleidoscope's label splits 4.25 into the whole 4
    // and an angle of 45 degrees for the remaining quarter.
    const Case cases[] = {
        {plain, 0.625, "62.5%"},   {plain, -0.5, "-50.0%"},          {plain, 2, "200.0%"},
        {mapped, 0.5, "87.5%"},    {mapped, 0, "0.0%"},              {degrees, -45, "-45.0°"},
        {degrees, 12.34, "12.3°"}, {kaleidoscope, 4.25, "4 + 45°"}, {kaleidoscope, 0, "0 + 0°"},
    };
    for (const auto& c : cases) {
        // The labels are shared between cases, so each text must depend on the latest value alone.
        c.label->setScalarValue(c.value);
        EXPECT_EQ(c.label->text(), c.text) << c.value;
    }
    // These labels were never given a parent, so nothing else deletes them. The casts bring four
    // classes to one type, which the braced list needs.
    for (auto* label : {static_cast<HZXControlLabelView*>(plain), static_cast<HZXControlLabelView*>(mapped),
                        static_cast<HZXControlLabelView*>(degrees), static_cast<HZXControlLabelView*>(kaleidoscope)}) {
        delete label;
    }
}

TEST_F(ModuleViewsTest, knobOptionsAndValueLabelsReachTheRealKnobViews) {
    struct Case {
        const char* module;
        const char* param;
        std::vector<double> snaps;
        bool wrapping;
        double travel, turns, pointsPerRotation;
        // A plain function pointer: the lambdas below capture nothing and so convert to it.
        bool (*labelIsRight)(QWidget*);
        QString shown;  // the label's text at the default
    };
    auto degree = [](QWidget* w) { return dynamic_cast<VexelDegreeValueLabel*>(w) != nullptr; };
    auto percent = [](QWidget* w) { return dynamic_cast<VexelPercentMappingValueLabel*>(w) != nullptr; };
    auto kscope = [](QWidget* w) { return dynamic_cast<VexelKaleidoscopeValueLabel*>(w) != nullptr; };
    // Read from a knob nobody has configured, so the cases using it state that the module leaves
    // the travel alone, whatever the widget's default is.
    const double defaultTravel = QRVNKnob().travelAngle();
    // In this table the knobs that wrap also travel a full 360 degrees, so their two ends meet.
    // The kaleidoscope's divisions do not wrap but take 16 turns of 360 degrees, at 60 points a
    // turn instead of 120.
    const Case cases[] = {
        {"transform", "angle", VexelTransform::angleSnapValues(), true, 360, 1, 120, degree, "0.0°"},
        {"transform", "scale", VexelTransform::scaleSnapValues(), false, defaultTravel, 1, 120, percent, "100.0%"},
        {"transform", "offsetX", VexelTransform::offsetSnapValues(), true, 360, 1, 120, percent, "0.0%"},
        {"transform", "offsetY", VexelTransform::offsetSnapValues(), true, 360, 1, 120, percent, "0.0%"},
        {"kaleidoscope", "divisions", VexelKaleidoscope::snapValues(), false, 360, 16, 60, kscope, "0 + 0°"},
        {"trails", "controlFbk", {0, 1}, false, defaultTravel, 1, 120, percent, "0.0%"},  // the knob's own: its ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + "." + c.param);
        auto param = std::dynamic_pointer_cast<HZXParamScalar>(get(c.module)->params().at(c.param));
        auto* view = dynamic_cast<HZXControlKnobViewImpl*>(param->defaultView());
        ASSERT_TRUE(view) << "the rack's knob view";
        ASSERT_TRUE(view->isUsingCustomLabelView());
        EXPECT_TRUE(c.labelIsRight(view->valueLabelView()));
        // As a child of the knob view the label moves with it and is deleted with it.
        EXPECT_EQ(view->valueLabelView()->parentWidget(), view);
        // The text is read before any value is set, so it shows the parameter's default.
        EXPECT_EQ(static_cast<QLabel*>(view->valueLabelView())->text(), c.shown);
        const QRVNKnob* knob = view->knobWidget();
        // The knob keeps its snap values as a set, so order and duplicates in the module's list do
        // not matter to the comparison.
        std::set<double> snaps(c.snaps.begin(), c.snaps.end());
        EXPECT_EQ(knob->snapValues(), snaps);
        EXPECT_EQ(knob->isWrapping(), c.wrapping);
        EXPECT_DOUBLE_EQ(knob->travelAngle(), c.travel);
        EXPECT_DOUBLE_EQ(knob->turns(), c.turns);
        EXPECT_DOUBLE_EQ(knob->pointsPerRotation(), c.pointsPerRotation);
    }
    // The loop compares the knobs with the very functions that supply their snap values, so a
    // change in those lists would pass unnoticed. The two counts pin them down.
    EXPECT_EQ(VexelTransform::angleSnapValues().size(), 42u);
    EXPECT_EQ(VexelKaleidoscope::snapValues().size(), 52u);
}

TEST_F(ModuleViewsTest, aKnobViewMadeAgainGetsAFreshValueLabel) {
    auto transform = get<VexelTransform>("transform");
    auto param = transform->params().at("angle");
    // A QPointer turns null when its widget is deleted, so this one does not dangle after the
    // delete below.
    QPointer<QWidget> first = param->defaultView();
    ASSERT_TRUE(first);
    delete first.data();  // the panel went
    // The old value label was a child of the deleted view and went with it. The rebuilt view
    // therefore needs a label of its own; reusing the old pointer would be a use after free.
    auto* again = dynamic_cast<HZXControlKnobViewImpl*>(transform->controlView(param));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isUsingCustomLabelView());
    EXPECT_TRUE(dynamic_cast<VexelDegreeValueLabel*>(again->valueLabelView()));
    // Asking again while the view lives makes no second label.
    const auto before = QApplication::allWidgets().size();
    EXPECT_EQ(transform->controlView(param), again);
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    delete again;
}

TEST_F(ModuleViewsTest, gridsPlaceEachModulesControlsInTheirCells) {
    struct Case {
        const char* module;
        int view;
        // Chooses where the names are looked up: true for the module's parameters, false for its
        // ports.
        bool params;
        std::vector<QString> names;
        int columns;
        QRectF rect;
    };
    // Worked from the 199 by 315 panel: x = 0 - 30 and width 199 + 60 = 259; y = 38 - 40 = -2 and
    // height 315 - 76 = 239.
    const QRectF transformKnobs(-30, -2, 259, 239);  // bounds inset by (-30, 38), lifted by 40
    const Case cases[] = {
        {"transform", 0, true, {"scale", "angle", "offsetX", "offsetY"}, 2, transformKnobs},
        {"transform", 1, false, {"transformIn", "scaleIn", "angleIn", "offsetXIn", "offsetYIn", "transformOut"}, 3,
         VexelModuleController::gridRectForContainerSize({242, 196})},
        {"kaleidoscope", 1, false, {"kscopeIn", "kscopeOut"}, 1, VexelModuleController::gridRectForContainerSize({90, 196})},
        {"trails", 1, false, {"in", "out"}, 1, VexelModuleController::gridRectForContainerSize({90, 196})},
        {"rgbSplitter", 1, false, {"signalIn", "rOut", "gOut", "bOut"}, 4, VexelModuleController::gridRectForContainerSize({320, 130})},
        {"mainOut", 1, false, {"compositeIn", "compositeOut"}, 1, VexelModuleController::gridRectForContainerSize({90, 196})},
    };
    for (const auto& c : cases) {
        auto m = get(c.module);
        // The position in the list is the cell's index, counted along the rows, so the order of
        // the names is part of what is tested.
        for (size_t i = 0; i < c.names.size(); ++i) {
            SCOPED_TRACE(std::string(c.module) + " " + c.names[i].toStdString());
            // Parameters and ports are different classes; the casts bring both to the base that
            // has defaultView().
            auto property = c.params ? std::static_pointer_cast<HZXProperty>(m->params().at(c.names[i]))
                                     : std::static_pointer_cast<HZXProperty>(m->ports().at(c.names[i]));
            QWidget* view = property->defaultView();
            ASSERT_TRUE(view);
            EXPECT_EQ(view->parentWidget(), m->views()[size_t(c.view)].data());
            // The splitter's 320 by 130 panel gives the rectangle (-10, 10, 340, 130). Its four
            // ports in one row are centred at x = 58, 126, 194 and 262, at y = 75.
            const QPointF centre = VexelModuleController::gridCellCentre(int(i), int(c.names.size()), c.columns, c.rect);
            // Widgets sit on whole pixels while cell centres may fall between them, hence the half
            // pixel of tolerance.
            EXPECT_NEAR(view->x() + view->width() / 2.0, centre.x(), 0.5);
            EXPECT_NEAR(view->y() + view->height() / 2.0, centre.y(), 0.5);
        }
    }
    // The real knob view is 80 by 84: the transform's first knob is centred at (-30 + 259 / 3, -2 + 239 / 3).
    auto* scale = get("transform")->params().at("scale")->defaultView();
    EXPECT_EQ(scale->size(), QSize(80, 84));
    // The centre is (56.33, 77.67). Less half the knob's size, 40 and 42, that is (16.33, 35.67),
    // rounded to the nearest pixel.
    EXPECT_EQ(scale->pos(), QPoint(16, 36));
}

TEST_F(ModuleViewsTest, arrowsNameLabelsAndTheCopysCaption) {
    struct Arrow {
        const char* module;
        QRect frame;
        HZXArrowAttachmentPoint start, end;
    };
    using P = HZXArrowAttachmentPoint;
    const Arrow arrows[] = {
        {"transform", {214, 63, 20, 72}, P::point(0, 0, 1), P::point(0, 1, 0)},
        {"kaleidoscope", {68, 63, 16, 72}, P::point(0, 0, 1), P::point(0, 1, 0)},
        {"trails", {68, 63, 16, 72}, P::point(0, 0, 1), P::point(0, 1, 0)},
        {"rgbSplitter", {10, 106, 120, 18}, P::point(1, 1, 0), P::point(1, 0, 1)},
        {"rgbSplitter", {150, 106, 49, 18}, P::point(1, 1, 0), P::point(1, 0, 1)},
        {"rgbSplitter", {257, 106, 30, 18}, P::point(1, 0, 0), P::point(1, 1, 1)},
        {"mainOut", {75, 106, 9, 30}, P::point(0, 0, 1), P::point(1, 1, 0)},
    };
    for (const auto& a : arrows) {
        SCOPED_TRACE(std::string(a.module) + " arrow at " + std::to_string(a.frame.x()));
        bool found = false;
        for (auto* arrow : childrenOf<HZXArrowView>(get(a.module)->views()[1])) {
            // The frame serves as the arrow's identity, as the splitter has three arrows on one
            // panel. An arrow in the wrong place therefore shows up as not found, not as wrong end
            // points.
            if (arrow->geometry() != a.frame) continue;
            found = true;
            EXPECT_EQ(arrow->startPoint, a.start);
            EXPECT_EQ(arrow->endPoint, a.end);
        }
        EXPECT_TRUE(found);
    }
    // The arrows belong to the patch panel; the knob panel has none.
    EXPECT_TRUE(childrenOf<HZXArrowView>(get("transform")->views()[0]).isEmpty());

    struct Name {
        const char* module;
        int view;
        QString text;  // none: no name label
    };
    const Name names[] = {
        {"transform", 0, "Effects"},   {"transform", 1, "Transform"},       {"kaleidoscope", 1, "K. Scope"},
        {"trails", 1, "Trails"},       {"rgbSplitter", 1, "RGB Splitter"}, {"mainOut", 1, "Master"},
        {"kaleidoscope", 0, QString()}, {"trails", 0, QString()},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(std::string(n.module) + " view " + std::to_string(n.view));
        QWidget* view = get(n.module)->views()[size_t(n.view)];
        auto* label = nameLabelOf(view);
        // A null string, unlike an empty one, marks the cases where a label must be absent: the
        // two knob views that sit inside the transform's panel.
        if (n.text.isNull()) {
            EXPECT_FALSE(label);
            continue;
        }
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), n.text);
        EXPECT_EQ(label->size(), QSize(view->width(), 20));
        // QFontInfo reports the font really used after matching, where the label's QFont would
        // only repeat what was asked for.
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 15) << "15 points, one pixel each";
        // On the 90-pixel panels this leaves less than 82 pixels for the name.
        EXPECT_LT(QFontMetricsF(label->font()).horizontalAdvance(n.text), view->width() - 8) << "clear of both borders";
    }

    auto captions = childrenOf<HZXPanelLabelSmall>(get("mainOut")->views()[1]);
    // Asserted before captions[0] is read, as an empty list has no first element.
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0]->text(), "OSC A MOD");
    // Centred 8 left of the arrow's right edge (84), its top 35 above the arrow's (106).
    EXPECT_EQ(captions[0]->geometry(), QRect(60, 71, 32, 35));
    // At 9 points, one pixel each, it wraps to two lines inside its box and the panel.
    const QRect wrapped = QFontMetrics(captions[0]->font()).boundingRect(captions[0]->geometry(), Qt::AlignCenter | Qt::TextWordWrap, "OSC A MOD");
    EXPECT_TRUE(captions[0]->geometry().contains(wrapped)) << "the caption's lines fit its box";
    // The box itself reaches x = 91, beyond the panel's last column 89, so it is the wrapped text
    // that has to stay inside.
    EXPECT_LE(wrapped.right(), get("mainOut")->views()[1]->width() - 1) << "inside the Master panel's edge";
}

TEST_F(ModuleViewsTest, anLEDSitsAbovePortsLeftEdgeInTheButtonThemesRim) {
    auto transform = get("transform");
    auto port = transform->ports().at("scaleIn");
    QWidget* jack = port->defaultView();
    // The LED becomes a sibling of the jack, so the jack must already sit in a panel.
    ASSERT_TRUE(jack && jack->parentWidget());
    QRVNLEDView* led = transform->addLEDToPort(port);
    ASSERT_TRUE(led);
    EXPECT_EQ(led->parentWidget(), jack->parentWidget());
    // 6 pixels in from the jack's left edge and 9 above its top, in the coordinates of the parent
    // they share.
    EXPECT_EQ(led->pos(), jack->pos() + QPoint(6, -9));
    EXPECT_FALSE(led->size().isEmpty());
    EXPECT_EQ(led->color(), HZXTheme::color(kHZXThemeBlue));
    const auto theme = HZXTheme::buttonBaseTheme();
    EXPECT_EQ(led->gutterColor(), theme->gutterColor);
    EXPECT_EQ(led->rimColor(), theme->rimColor);
    // A port whose view sits in no view gets none.
    auto loose = HZXPortIn::portWithName<HZXPortIn>("loose", transform);
    EXPECT_EQ(transform->addLEDToPort(loose), nullptr);
    EXPECT_EQ(transform->addLEDToPort(nullptr), nullptr);
}

// ---- screenshots

namespace {

// A module panel on the rack's background, as the rack shows it.
QWidget* onPanel(QWidget& holder, QWidget* view) {
    // Owned by holder. Since the view then becomes the backing's child, one holder cleans up a
    // whole sheet.
    auto* backing = new QWidget(&holder);
    backing->resize(view->size() + QSize(8, 8));
    backing->setAutoFillBackground(true);
    QPalette shades = backing->palette();
    shades.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
    backing->setPalette(shades);
    // setParent puts the view at the new parent's origin and hides it, so the move and the show
    // have to come after it.
    view->setParent(backing);
    view->move(4, 4);
    view->show();
    return backing;
}

// A disc of radius 3 at (x, y), white on black.
class Disc : public HZXFilter {
public:
    // The comparison gives a hard edge with no grey rim, so any grey in the trails comes from the
    // feedback and not from the disc.
    std::string kernelSource() override {
        return "void main() { kx_output = vec3(length(kx_location - vec2(kx_x, kx_y)) < 3.0 ? 1.0 : 0.0); }\n";
    }
    // The controls x and y reach the kernel as kx_x and kx_y, so the names here and in the source
    // must change together.
    std::vector<std::string> controlNames() override { return {"x", "y"}; }
    void moveTo(double x, double y) {
        setControl("x", x);
        setControl("y", y);
    }
};

// Quadrants of four colours with a diagonal stripe: every fold and turn shows.
class Quadrants : public HZXFilter {
public:
    // u runs from 0 to 1 across the picture with y upwards: red is bottom left, green top left,
    // blue bottom right and yellow top right. The white stripe follows the diagonal from bottom
    // left to top right.
    std::string kernelSource() override {
        return "void main() {\n"
               "  vec2 u = kx_location / kx_contextDimensions;\n"
               "  vec3 c = u.x < 0.5 ? (u.y < 0.5 ? vec3(0.9, 0.2, 0.1) : vec3(0.1, 0.7, 0.2))\n"
               "                     : (u.y < 0.5 ? vec3(0.2, 0.3, 0.9) : vec3(0.9, 0.8, 0.1));\n"
               "  if (abs(u.x - u.y) < 0.06) c = vec3(1.0);\n"
               "  kx_output = c;\n"
               "}\n";
    }
    // The kernel divides by kx_contextDimensions, so it needs this uniform created for it.
    bool automaticallyCreatesContextDimensionsUniform() override { return true; }
};

}  // namespace

class ModuleScreenshotsTest : public ModuleTest {
protected:
    static constexpr int kW = 96, kH = 64;
    void SetUp() override {
        ModuleTest::SetUp();
        // Replaces the base's 16 by 8 context with a larger one. This has to happen before load(),
        // which hands the delegate to the patch, and the delegate's width and height must match
        // the new context.
        delegate->context = KXContext::contextWithDimensions(KXSize{kW, kH});
        ASSERT_TRUE(delegate->context);
        ASSERT_TRUE(delegate->context->makeCurrentContext());
        delegate->width = kW;
        delegate->height = kH;
    }
    // The drawable's picture, top row first, at twice the size so a person can see it.
    QImage picture(const std::shared_ptr<KXDrawable>& drawable) {
        auto& context = *delegate->context;
        auto image = drawable->drawWithContext(context);
        const KXSize size = image->dimensions();
        std::vector<float> rgba(size_t(size.width) * size_t(size.height) * 4);
        auto& gl = context.functions();
        context.executeOpenGLNoContextSwitch([&] {
            // With a pixel pack buffer bound, glGetTexImage would take the pointer as an offset
            // into that buffer and leave rgba unfilled.
            gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            gl.glActiveTexture(GL_TEXTURE0);
            gl.glBindTexture(GL_TEXTURE_RECTANGLE, image->texture());
            gl.glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, rgba.data());
            gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        });
        QImage out(size.width, size.height, QImage::Format_RGB32);
        // Clamping comes first because float textures can hold values outside 0 to 1, which would
        // spill into neighbouring channels. 0.5 becomes 127.5 and rounds to 128.
        auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const size_t i = (size_t(y) * size_t(size.width) + size_t(x)) * 4;
                // The texture's row 0 is the bottom one and QImage's row 0 the top, so in a
                // 64-high picture row 0 goes to row 63.
                out.setPixel(x, size.height - 1 - y, qRgb(byte(rgba[i]), byte(rgba[i + 1]), byte(rgba[i + 2])));
            }
        }
        // scaled() does not smooth by default, so each pixel becomes a plain 2 by 2 block and the
        // reference keeps exact colours.
        return out.scaled(out.size() * 2);
    }
};

TEST_F(ModuleScreenshotsTest, theFiveModulesKnobAndPatchPanels) {
    auto patch = load();
    QWidget rack;
    // Placing the guests first puts their knob views inside the transform's, so they appear in its
    // picture. Their patch views go to rack and are moved on to the sheet below.
    for (const char* name : {"kaleidoscope", "trails"}) module<VexelModuleController>(patch, name)->addViewsToContainer(&rack);
    // Away from its default of 0, so the sheet shows a turned knob and a changed label.
    setKnob(module<VexelModuleController>(patch, "transform"), "angle", 45);
    QWidget holder;
    std::vector<VexelScreenshots::Row> rows;
    auto add = [&](const QString& label, const char* name, int view) {
        rows.push_back({label, onPanel(holder, module<VexelModuleController>(patch, name)->views()[size_t(view)])});
    };
    add("transform knobs", "transform", 0);  // with the k. scope and trails knobs inside
    add("transform patch", "transform", 1);
    add("k. scope patch", "kaleidoscope", 1);
    add("trails patch", "trails", 1);
    add("rgb splitter patch", "rgbSplitter", 1);
    add("master patch", "mainOut", 1);
    VexelScreenshots::checkSheet("module-panels", VexelScreenshots::renderSheet(rows),
                                 "tests/app/modules/reference");
}

TEST_F(ModuleScreenshotsTest, smallKaleidoscopeAndTrailsFrames) {
    auto patch = load();
    std::vector<VexelScreenshots::ImageRow> rows;
    auto kaleidoscope = module<VexelKaleidoscope>(patch, "kaleidoscope");
    // The source replaces whatever the template feeds into this input. Its image is set afterwards
    // and is picked up at the next pull.
    auto source = plugSource(patch, "kaleidoscope", "kscopeIn");
    source->image = KXFilter::filterWithContext<Quadrants>(delegate->context);
    // The untouched input goes first, as the picture to compare the folded ones with.
    rows.push_back({"input", picture(source->image)});
    double t = 0;
    for (double divisions : {0.5, 3.0, 4.25, 6.0 + 1.0 / 3.0}) {
        setKnob(kaleidoscope, "divisions", divisions);
        // Time moves on by a sixtieth of a second before each pull, so no two frames share a time.
        t += 1 / 60.0;
        // The picture is read back within this statement, before the flush that ends the frame.
        rows.push_back({"k. scope " + VexelKaleidoscope::labelText(divisions),
                        picture(pullOutput(patch, "kaleidoscope", "kscopeOut", t))});
        delegate->context->flush();
    }

    auto trails = module<VexelTrails>(patch, "trails");
    auto dotSource = plugSource(patch, "trails", "in");
    auto disc = KXFilter::filterWithContext<Disc>(delegate->context);
    dotSource->image = disc;
    for (double knob : {0.5, 1.0}) {
        setKnob(trails, "controlFbk", knob);
        // Between the two knob settings this keeps the first run's trail out of the second.
        setKnob(trails, "controlFbk", 0);  // restart the feedback from the input
        disc->moveTo(0, 0);
        // One frame is pulled while the feedback is 0 and the disc is out of the way in the bottom
        // left corner. Only then is the knob turned up to the value under test.
        pullOutput(patch, "trails", "out", t += 1 / 60.0);
        delegate->context->flush();
        setKnob(trails, "controlFbk", knob);
        std::shared_ptr<KXDrawable> out;
        for (int i = 0; i < 10; ++i) {
            // A disc going round an ellipse, one step a frame.
            const double a = i * 0.55;
            // The ellipse is centred at (48, 32) with radii 30 and 18, so the disc starts at (78,
            // 32) and stays inside the 96 by 64 picture. The tenth step is at 9 * 0.55 = 4.95
            // radians, short of a full turn, so the trail does not run over its own start.
            disc->moveTo(kW / 2 + 30 * std::cos(a), kH / 2 + 18 * std::sin(a));
            out = pullOutput(patch, "trails", "out", t += 1 / 60.0);
            // The first nine frames are drawn through picture() and the result dropped, because
            // each trail builds on the frame before. The tenth is left for the row below, which
            // reads it once and then flushes.
            if (i < 9) {
                picture(out);
                delegate->context->flush();
            }
        }
        rows.push_back({QString("trails %1, 10 frames").arg(knob), picture(out)});
        delegate->context->flush();
    }
    VexelScreenshots::checkSheet("module-frames", VexelScreenshots::renderSheet(rows), "tests/app/modules/reference");
}
