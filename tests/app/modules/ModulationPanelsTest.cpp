// The panels of the LFOs, the signal processor and the snapshot pad on the rack's real views: borders
// and corner radii, LEDs beside the outputs driven by the modules, the dual LFO's B label in both modes,
// the mode name, and the screenshot sheet of those panels (the pad enabled and disabled).
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/base/VexelModuleContainerView.h"
#include "app/modules/dual_lfo/VexelDualLFO.h"
#include "app/modules/dual_lfo/VexelSkewMorphView.h"
#include "app/modules/lfo/VexelLFO.h"
#include "app/modules/signal_processor/VexelSignalProcessor.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/ui/HZXMultiLabelView.h"
#include "engine/ui/HZXSnapshotPadView.h"
#include "engine/ui/HZXSnapshotPadXYPadView.h"
#include "engine/ui/HZXTheme.h"
#include "tests/support/VexelScreenshots.h"
#include "widgets/led/QRVNLEDView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPalette>

using namespace vexel_test;

namespace {

// Runs pending events in slices of at most 20 ms until done() holds or 10 seconds have gone, then
// asks done() afresh, so a condition met by the last slice still counts. Conditions that hold at
// once cost no event processing.
bool processUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Reparenting hands the view to the backing and the backing to holder, so both are deleted with
// holder. The 8 extra pixels each way leave a 4-pixel margin: an 89 by 196 view gets a 97 by 204
// backing.
QWidget* onPanel(QWidget& holder, QWidget* view) {
    auto* backing = new QWidget(&holder);
    backing->resize(view->size() + QSize(8, 8));
    backing->setAutoFillBackground(true);
    QPalette shades = backing->palette();
    shades.setColor(QPalette::Window, HZXTheme::color(kHZXThemePanelBackgroundColor));
    backing->setPalette(shades);
    view->setParent(backing);
    view->move(4, 4);
    // setParent hides a widget, so without this call the view would be missing from the sheet.
    view->show();
    return backing;
}

// The name must be that of a scalar parameter: for another kind the cast answers null and there is
// nothing to set.
void setKnob(const std::shared_ptr<HZXModuleController>& module, const QString& name, double value) {
    std::dynamic_pointer_cast<HZXParamScalar>(module->params().at(name))->setValueImmediatelyDuringCreateInitPatch(value);
}

}  // namespace

class ModulationPanelsTest : public ModuleTest {};

TEST_F(ModulationPanelsTest, bordersAndCornerRadiiOfTheNewPanels) {
    auto patch = load();
    struct Case {
        const char* module;
        int view;
        QSize size;
        // True where the edge is drawn, false where the panel leaves it open.
        bool bottom, right;
        double bottomRight;
    };
    // The bottom right radius follows the two edges that meet there: 5 when both are open, 1 when
    // only the bottom is open, 0 when both are drawn.
    const Case cases[] = {
        {"lfo", 1, {89, 196}, false, false, 5.0},
        {"duallfo", 0, {199, 206}, true, true, 0.0},
        {"duallfo", 1, {326, 196}, false, true, 1.0},
        {"sigProc", 1, {262, 195}, true, true, 0.0},
        {"snapshotPad", 0, {373, 307}, false, false, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " view " + std::to_string(c.view));
        auto m = module<VexelModuleController>(patch, c.module);
        // A failed ASSERT leaves the whole test, so the remaining cases are not tried; it guards
        // the dereference below.
        ASSERT_TRUE(m);
        VexelModuleContainerView* view = m->containerView(c.view);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->size(), c.size);
        const auto& borders = view->borders();
        EXPECT_EQ(borders.borderEdgesToDraw.bottom, c.bottom);
        EXPECT_EQ(borders.borderEdgesToDraw.right, c.right);
        EXPECT_DOUBLE_EQ(borders.cornerRadii.bottomRight, c.bottomRight);
    }
    // The reference outlives the temporary shared pointer because the patch still holds the
    // module. These two corners each touch one of the pad's open edges, bottom or right, and so
    // are 1 rather than 5.
    const auto& pad = module<VexelModuleController>(patch, "snapshotPad")->containerView(0)->borders().cornerRadii;
    EXPECT_DOUBLE_EQ(pad.topRight, 1.0);
    EXPECT_DOUBLE_EQ(pad.bottomLeft, 1.0);
}

TEST_F(ModulationPanelsTest, theModulesDriveTheirOwnLEDsAndLabels) {
    auto patch = load();
    auto lfo = module<VexelLFO>(patch, "lfo");
    auto dual = module<VexelDualLFO>(patch, "duallfo");
    ASSERT_TRUE(lfo->ledView() && dual->ledViewA() && dual->ledViewB()) << "LEDs beside the outputs";
    // The LED belongs to the patch panel, view 1, where the output jack is.
    EXPECT_EQ(lfo->ledView()->parentWidget(), lfo->viewNumber(1));
    // The output is worked out by hand for one frame at time 0: static parameters first, then the
    // per-frame ones, after which the port has a value to read.
    lfo->setStaticParams();
    lfo->setPerFrameParameters(0);
    const double out = lfo->portControlValue("out").value_or(0);
    // The brightness maps an output of -1 to 1 onto 0 to 1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    // It is waited for, since the LED may change only once events are processed.
    EXPECT_TRUE(processUntil([&] { return std::abs(lfo->ledView()->brightness() - (out * 0.5 + 0.5)) < 1e-9; }));

    ASSERT_TRUE(dual->controlValueLabelA() && dual->controlValueLabelB()) << "made with the knob views";
    EXPECT_TRUE(dual->controlValueLabelB()->text().contains("Hz")) << dual->controlValueLabelB()->text().toStdString();
    // In the mode at the start B reads as a rate in Hz; choice 1 turns it into a percentage while
    // A stays in Hz.
    std::dynamic_pointer_cast<HZXParamChoice>(dual->params().at("controlMode"))->setValueImmediately(1);
    dual->setStaticParams();
    ASSERT_TRUE(processUntil([&] { return dual->controlValueLabelB()->text().contains("%"); }))
        << dual->controlValueLabelB()->text().toStdString();
    EXPECT_TRUE(dual->controlValueLabelA()->text().contains("Hz"));

    // The mode's value label scrolls through the mode names with the knob: between two modes both show.
    auto sigProc = module<VexelSignalProcessor>(patch, "sigProc");
    HZXMultiLabelView* modes = nullptr;
    // findChildren also goes into nested widgets, and the cast picks out the label by its C++
    // class. The first match is kept.
    for (QWidget* widget : sigProc->params().at("mode")->view()->findChildren<QWidget*>())
        if (!modes) modes = dynamic_cast<HZXMultiLabelView*>(widget);
    ASSERT_TRUE(modes) << "the mode knob's value label is a multi-label view";
    EXPECT_EQ(modes->labels(), VexelSignalProcessor::modeLabels());
    EXPECT_EQ(modes->sizeHint(), QSize(100, 19));
    // The knob's value reaches the strip as it is, between modes too (the strip's scrolling has its own tests).
    for (double value : {0.0, 1.5, 2.0, 4.0}) {
        // Exact comparison works because these values are exact in binary and the strip must
        // receive them unrounded; 1.5 lies half way between the second and third names.
        setKnob(sigProc, "mode", value);
        EXPECT_TRUE(processUntil([&] { return modes->scalarValue() == value; })) << value;
    }

    // The skew picture morphs two ramps (y up) and strokes them 2 wide.
    QWidget* skewView = dual->params().at("skewA")->view();
    VexelSkewMorphView* skew = nullptr;
    for (QWidget* widget : skewView->findChildren<QWidget*>())
        if (!skew) skew = dynamic_cast<VexelSkewMorphView*>(widget);
    ASSERT_TRUE(skew) << "the skew knob's value label";
    ASSERT_TRUE(skew->morph());
    // Two frames are enough for three shapes: the triangle at 0.5 is the blend of both ramps, its
    // peak at x = (3 + 33) / 2 = 18.
    ASSERT_EQ(skew->morph()->frames().size(), 2u);
    const struct {
        double value;
        QPointF peak;
        const char* what;
    } peaks[] = {{0, {3, 15}, "skew 0 peaks at the start: a falling ramp"},
                 {0.5, {18, 15}, "skew 0.5 a triangle"},
                 {1, {33, 15}, "skew 1 peaks at the end: a rising ramp"}};
    for (const auto& c : peaks) {
        const auto path = skew->morph()->interpolateAtPosition(c.value);
        // A ramp or triangle is three elements, start, peak and end, so element 1 holds the peak.
        // The count is asserted first because the next line indexes into the elements.
        ASSERT_TRUE(path && path->elements().size() == 3u) << c.what;
        EXPECT_EQ(path->elements()[1].points[0], c.peak) << c.what;
    }
    // A view outside any panel, set up by hand and sized 36 by 18, so path coordinates and pixels
    // agree one to one and the ramp keeps 3 pixels free at either side.
    VexelSkewMorphView alone;
    alone.ensureSetUp();
    alone.resize(36, 18);
    alone.setScalarValue(0);
    QImage drawn(36, 18, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the image transparent wherever nothing is
    // stroked, so alpha alone tells the stroke from the rest.
    alone.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // The falling ramp's upright edge on x = 3: a 2-wide stroke covers pixels 2 and 3 whole.
    for (int x : {2, 3}) EXPECT_EQ(drawn.pixelColor(x, 9).alpha(), 255) << "column " << x;
    // Empty neighbours show that the edge is sharp: moved by half a pixel, the stroke would leave
    // partial alpha in column 1 or 4.
    for (int x : {1, 4}) EXPECT_EQ(drawn.pixelColor(x, 9).alpha(), 0) << "column " << x;
}

TEST_F(ModulationPanelsTest, screenshotsOfTheModulationSignalProcessorAndPadPanels) {
    auto patch = load();
    auto sigProc = module<VexelSignalProcessor>(patch, "sigProc");
    setKnob(sigProc, "mode", 3);
    auto dual = module<VexelDualLFO>(patch, "duallfo");
    setKnob(dual, "skewA", 0.2);
    auto pad = module<VexelSnapshotPad>(patch, "snapshotPad");
    QWidget holder;
    std::vector<VexelScreenshots::Row> rows;
    auto add = [&](const QString& label, const char* name, int view) {
        rows.push_back({label, onPanel(holder, module<VexelModuleController>(patch, name)->views()[size_t(view)])});
    };
    add("lfo patch", "lfo", 1);
    add("dual lfo knobs", "duallfo", 0);
    add("dual lfo patch", "duallfo", 1);
    add("sig. proc. patch", "sigProc", 1);
    // The pad's views are switched to panel 1 before its view is taken for the sheet.
    pad->showViewsForPanel(1);
    add("pad disabled", "snapshotPad", 0);
    VexelScreenshots::checkSheet("modulation-panels", VexelScreenshots::renderSheet(rows), "tests/app/modules/reference");

    // The pad enabled, its puck at (0.3, 0.6) and the LEDs lit by the weights.
    QWidget holder2;
    // The first sheet is already rendered here, so changing the pad no longer affects it.
    pad->padView()->setDisabled(false);
    pad->padView()->setXValue(0.3);
    pad->padView()->setYValue(0.6);
    std::vector<VexelScreenshots::Row> padRows;
    // This takes the pad's view out of the first holder's backing, which is why the first sheet
    // has to be finished before.
    padRows.push_back({"pad enabled", onPanel(holder2, pad->views()[0])});
    // The disabled pad with the pointer over it shows its hint.
    VexelScreenshots::checkSheet("snapshot-pad-enabled", VexelScreenshots::renderSheet(padRows), "tests/app/modules/reference");
}

TEST_F(ModulationPanelsTest, screenshotOfTheDisabledPadsHint) {
    auto patch = load();
    auto pad = module<VexelSnapshotPad>(patch, "snapshotPad");
    pad->showViewsForPanel(1);
    QWidget holder;
    QWidget* backing = onPanel(holder, pad->views()[0]);
    auto* xy = pad->padView()->xyPadView();
    // A move with no button held is plain hovering. The global position is computed after the view
    // has its place on the backing.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), xy->mapToGlobal(QPointF(100, 100)), Qt::NoButton, Qt::NoButton, {});
    // sendEvent delivers before it returns, so the hint can be checked on the next line without
    // running the event loop.
    QApplication::sendEvent(xy, &move);
    // The holder is never shown, so isVisible() would be false whatever the pad did; isVisibleTo
    // asks whether the hint would show if the backing did.
    ASSERT_TRUE(xy->messageView()->isVisibleTo(backing));
    VexelScreenshots::checkSheet("snapshot-pad-hint", VexelScreenshots::renderSheet({{"pad hint", backing}}),
                                 "tests/app/modules/reference");
}
