// The knob view over a real snapshot-capable scalar parameter, the real core bridge, render queue and main
// queue: building from options, drags as drag events, presented values, the value label and its timer;
// and the label views.
#include "engine/ui/HZXControlKnobViewImpl.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXControlViews.h"
#include "engine/ui/HZXFormatters.h"
#include "engine/ui/HZXPanelLabelSmall.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"
#include "tests/engine/ui/UITestSupport.h"
#include "widgets/knob/QRVNKnob.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <memory>
#include <vector>

namespace {

using namespace ui_test;

// A value label of a module: records what it was asked to show.
class RecordingValueLabel : public QWidget, public HZXScalarView {
public:
    // Keeps the whole history, so a test can look at the last value without caring how many
    // updates came before it.
    void setScalarValue(double value) override { shown.push_back(value); }
    std::vector<double> shown;
};

// The knob view as installed, recording every drag event before it goes to the parameter.
class RecordingKnobView : public HZXControlKnobViewImpl {
public:
    using HZXControlKnobViewImpl::HZXControlKnobViewImpl;
    void sendDragEvent(HZXParamScalarDragEvent event) override {
        events.push_back(event);
        // Passing the event on keeps the parameter in the loop; without it the core would not
        // receive the drag and the tests that compare core values would fail.
        HZXControlKnobViewImpl::sendDragEvent(event);
    }
    std::vector<HZXParamScalarDragEvent> events;
};

class KnobViews : public ::testing::Test {
protected:
    void SetUp() override {
        registerApplicationColours();
        HZXFormatters::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Runs before each test, so a maker swapped by recordingView() in one test is followed by
        // a fresh install in the next.
        HZXControlViews::install();
        window_.resize(400, 300);
        // The views become children of this window, and a child is neither visible on screen nor
        // painted while its window is hidden.
        window_.show();
    }
    void TearDown() override { HZXControlViews::uninstall(); }

    // The order inside counts: range and default go into the view options first, the start value
    // needs the model object that attachNewModelObject() creates, and it is written before
    // registration so that the core starts from it. The drag test relies on this when it finds 0.2
    // in the core before running a frame.
    std::shared_ptr<HZXParamScalarSnapshots> makeParam(double value, double min = 0, double max = 1,
                                                        std::optional<double> def = 0.5) {
        auto param = HZXParam::paramWithName<HZXParamScalarSnapshots>("level", rack_.module);
        param->setDisplayName(QStringLiteral("Level"));
        auto options = param->viewOptions();
        options->minValue = min;
        options->maxValue = max;
        options->defaultValue = def;
        param->attachNewModelObject();
        hzx_model_access::setValue(*hzx_model_access::as<HZXModelParamScalar>(param->modelObject()), value);
        rack_.registerWithCore(param);
        return param;
    }
    // The parameter's own view, built through the installed maker and shown in the window.
    HZXControlKnobViewImpl* viewOf(const std::shared_ptr<HZXParamScalarSnapshots>& param) {
        // The cast gives null if the parameter's view is of another class; placement is then
        // skipped and the caller gets the null to check.
        auto* view = dynamic_cast<HZXControlKnobViewImpl*>(param->createView());
        if (view) {
            view->setParent(&window_);
            view->move(10, 10);
            // A child added to a window that is already on screen stays hidden until it is shown
            // itself.
            view->show();
        }
        return view;
    }
    // The maker must be swapped before viewOf() asks the parameter for its view. That also makes
    // the static cast valid, since this maker builds nothing but recording views; a null from
    // viewOf() stays null.
    RecordingKnobView* recordingView(const std::shared_ptr<HZXParamScalarSnapshots>& param) {
        HZXControlKnobView::setMaker([](const HZXControlKnobViewOptions& o) -> HZXControlKnobView* {
            return new RecordingKnobView(o);
        });
        return static_cast<RecordingKnobView*>(viewOf(param));
    }
    // In the knob's own coordinates, because the mouse events are sent to the knob widget and not
    // to the view around it.
    static QPointF knobCentre(HZXControlKnobViewImpl* view) { return QRectF(view->knobWidget()->rect()).center(); }
    // Asks for visibility relative to the view, so the answer does not depend on the window being
    // on screen. Both halves matter because the two labels share one rectangle: the value must be
    // up and the title gone.
    static bool valueShown(HZXControlKnobViewImpl* view) {
        return view->valueLabelView()->isVisibleTo(view) && !view->titleLabelView()->isVisibleTo(view);
    }
    // Valid only for views without a custom value label, since the cast is unchecked.
    static QString builtInText(HZXControlKnobViewImpl* view) {
        return static_cast<HZXControlLabelView*>(view->valueLabelView())->text();
    }

    // Declared ahead of the window, so the window and the views inside it are destroyed first,
    // while the rack still exists.
    RackHarness rack_;
    QWidget window_;
};

TEST_F(KnobViews, buildFromOptionsWithRangeDefaultAndLayout) {
    struct Case {
        std::optional<double> min, max, def;
        double lo, hi, startValue;
        const char* what;
    };
    const Case cases[] = {
        {{}, {}, {}, 0, 1, 0, "no range or default: 0 to 1 at the widget's default"},
        {0.0, 1.0, 5.0, 0, 1, 1, "a default above the range starts at the top"},
        {-2.0, 2.0, -1.0, -2, 2, -1, "a default inside the range"},
    };
    for (const Case& c : cases) {
        HZXControlKnobViewOptions options;
        options.minValue = c.min;
        options.maxValue = c.max;
        options.defaultValue = c.def;
        options.label = QStringLiteral("Rate");
        HZXControlKnobViewImpl view(options);
        EXPECT_EQ(view.knobWidget()->minValue(), c.lo) << c.what;
        EXPECT_EQ(view.knobWidget()->maxValue(), c.hi) << c.what;
        EXPECT_EQ(view.knobWidget()->value(), c.startValue) << c.what;
        EXPECT_EQ(view.size(), QSize(80, 84));
        EXPECT_EQ(view.sizeHint(), QSize(80, 84));
        // The parts stack without a gap: the knob runs from y 5 to 5 + 59 = 64, where the 20 high
        // labels begin, and 64 + 20 gives the view's height of 84.
        EXPECT_EQ(view.knobWidget()->geometry(), QRect(0, 5, 80, 59));
        EXPECT_EQ(view.titleLabelView()->geometry(), QRect(0, 64, 80, 20));
        EXPECT_EQ(view.valueLabelView()->geometry(), QRect(0, 64, 80, 20));
        EXPECT_EQ(view.titleLabelView()->text(), QStringLiteral("Rate"));
        EXPECT_TRUE(view.titleLabelView()->isVisibleTo(&view)) << "the title shows at rest";
        EXPECT_FALSE(view.valueLabelView()->isVisibleTo(&view));
        // Qt keeps children in stacking order, so the last one is drawn over its siblings and gets
        // the mouse first where they overlap.
        EXPECT_EQ(view.children().last(), view.knobWidget()) << "the knob is on top";
    }
}

TEST_F(KnobViews, shapingSettingsReachTheKnobAndEmptyListsKeepTheWidgetsOwn) {
    HZXControlKnobViewOptions options;
    options.deadZoneWidth = 0.2;
    options.deadZones = std::vector<double>{0.5};
    options.snapValues = std::vector<double>{0.0, 0.25, 1.0};
    options.turns = 3.0;
    options.travelAngle = 270.0;
    options.wrapping = true;
    options.pointsPerRotation = 200;
    options.prerenderResolution = 16;
    HZXControlKnobViewImpl shaped(options);
    QRVNKnob* k = shaped.knobWidget();
    EXPECT_EQ(k->deadZoneWidth(), 0.2);
    // The options take lists and the knob hands back sets, so the order and repeats of the entries
    // play no part in the comparison.
    EXPECT_EQ(k->deadZones(), (std::set<double>{0.5}));
    EXPECT_EQ(k->snapValues(), (std::set<double>{0.0, 0.25, 1.0}));
    EXPECT_EQ(k->turns(), 3.0);
    EXPECT_EQ(k->travelAngle(), 270.0);
    EXPECT_TRUE(k->isWrapping());
    EXPECT_EQ(k->pointsPerRotation(), 200.0);
    EXPECT_EQ(k->prerenderResolution(), 16u);

    // An untouched knob supplies the expected values, so this half keeps holding if the widget's
    // defaults change.
    QRVNKnob plain;
    HZXControlKnobViewOptions empty;
    empty.deadZones = std::vector<double>{};
    empty.snapValues = std::vector<double>{};
    HZXControlKnobViewImpl unshaped(empty);
    EXPECT_EQ(unshaped.knobWidget()->deadZones(), plain.deadZones()) << "an empty list leaves the dead zones";
    EXPECT_EQ(unshaped.knobWidget()->snapValues(), plain.snapValues()) << "an empty list leaves the snap values";
    EXPECT_EQ(unshaped.knobWidget()->turns(), plain.turns());
    EXPECT_EQ(unshaped.knobWidget()->travelAngle(), plain.travelAngle());
}

TEST_F(KnobViews, knobClassComesFromTheThemeWhenTheOptionsAreMade) {
    struct ThemeKnob : QRVNKnob {};
    HZXTheme::setKnobClass([] { return new ThemeKnob(); });
    HZXControlKnobViewOptions made;
    // Cleared before either view is built: the first view can get the theme's knob only if its
    // options captured the maker at construction. Clearing also keeps the class from leaking into
    // later tests, as the setting is shared by the process.
    HZXTheme::setKnobClass({});
    HZXControlKnobViewOptions later;
    HZXControlKnobViewImpl themed(made);
    HZXControlKnobViewImpl plain(later);
    EXPECT_NE(dynamic_cast<ThemeKnob*>(themed.knobWidget()), nullptr);
    EXPECT_EQ(dynamic_cast<ThemeKnob*>(plain.knobWidget()), nullptr);
}

TEST_F(KnobViews, builtInLabelFormatsByTypeAndPercentAsAShareOfTheRange) {
    struct Case {
        long type;
        double min, max, value;
        const char* text;
    };
    // For type 2 the expected text is the value over the span, with the minimum not subtracted: 1
    // / (2 - 0) and 1 / (1 - (-1)) both read 50.0%. Type 3 takes seconds, so 0.25 reads 250ms.
    const Case cases[] = {
        {2, 0, 2, 1, "50.0%"},
        {2, -1, 1, 1, "50.0%"},
        {2, 0.5, 0.5, 0.5, "50.0%"},  // a range without span shows the value, with no division by zero
        {1, 0, 20000, 440, "440Hz"},
        {3, 0, 10, 0.25, "250ms"},
        {0, 0, 1, 0.25, "0.25"},
    };
    for (const Case& c : cases) {
        HZXControlKnobViewOptions options;
        options.type = c.type;
        options.minValue = c.min;
        options.maxValue = c.max;
        // With no title the value label is on screen from the start, so setValue() alone has to
        // bring its text up to date.
        options.showsTitleLabel = false;
        HZXControlKnobViewImpl view(options);
        view.setValue(c.value);
        EXPECT_EQ(builtInText(&view).toStdString(), c.text) << "type " << c.type << " over " << c.min << " to " << c.max;
    }
}

TEST_F(KnobViews, dragsReachTheParameterAsDragEventsAndTheKnobShowsOnlyPresentedValues) {
    auto param = makeParam(0.2);
    RecordingKnobView* view = recordingView(param);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->knobWidget()->value(), 0.2) << "the value the parameter presented while it was set up";

    // Command (Ctrl) is up at the press and held from the second move on.
    drag(view->knobWidget(), knobCentre(view), {{12}, {24, Qt::ControlModifier}}, Qt::ControlModifier);
    // One press, two moves and one release. Phase 0 opens the drag, 1 is a move and 2 closes it,
    // and the checks below rely on that order.
    ASSERT_EQ(view->events.size(), 4u);
    EXPECT_EQ(view->events[0].phase, 0);
    EXPECT_EQ(view->events[1].phase, 1);
    EXPECT_EQ(view->events[2].phase, 1);
    EXPECT_EQ(view->events[3].phase, 2);
    EXPECT_FALSE(view->events[0].commandKeyHeld);
    EXPECT_FALSE(view->events[1].commandKeyHeld);
    EXPECT_TRUE(view->events[2].commandKeyHeld) << "each event reads the Command key at that moment";
    EXPECT_TRUE(view->events[3].commandKeyHeld);
    const double dragged = view->events[3].value;
    EXPECT_GT(dragged, 0.2);
    EXPECT_EQ(rack_.coreValue(param->entityId()), 0.2) << "the core has the drag only after its frame";

    // Overwrites what the drag left in the widget, so the last check cannot pass on a leftover
    // value; it holds only if the frame brings the presented value back.
    view->knobWidget()->setValue(0.0);  // whatever the widget holds, the presented value wins
    rack_.frame();
    EXPECT_DOUBLE_EQ(rack_.coreValue(param->entityId()), dragged);
    EXPECT_DOUBLE_EQ(view->knobWidget()->value(), dragged) << "the knob shows the value the core presented";
}

TEST_F(KnobViews, aDoubleClickResetsThroughTheParameter) {
    auto param = makeParam(0.9);
    HZXControlKnobViewImpl* view = viewOf(param);
    ASSERT_NE(view, nullptr);
    // The release is queued before the double-click goes out, so an event loop running inside the
    // double-click handling can deliver it; sent afterwards, it would come too late for such a
    // loop. Tying the timer to the view drops the call if the view is gone.
    QTimer::singleShot(0, view, [view] {
        send(view->knobWidget(), QEvent::MouseButtonRelease, knobCentre(view), Qt::NoButton);
    });
    send(view->knobWidget(), QEvent::MouseButtonDblClick, knobCentre(view), Qt::LeftButton);
    rack_.frame();
    // The start value is 0.9 and makeParam() sets a default of 0.5, so reaching 0.5 shows that the
    // reset went to the default and through the core.
    EXPECT_DOUBLE_EQ(rack_.coreValue(param->entityId()), 0.5);
    EXPECT_DOUBLE_EQ(view->knobWidget()->value(), 0.5);
    EXPECT_TRUE(valueShown(view)) << "a reset shows the value";
}

TEST_F(KnobViews, valueLabelHidesPointEightSecondsAfterTheLastDrag) {
    auto param = makeParam(0.2);
    HZXControlKnobViewImpl* view = viewOf(param);
    ASSERT_NE(view, nullptr);
    HandClock hand;
    // Swapped in before the first drag, so that the deadline is counted on the hand-driven clock
    // and the test needs no real waiting.
    view->valueLabelTimer().setClock(hand.clock);

    drag(view->knobWidget(), knobCentre(view), {{10}});
    EXPECT_TRUE(valueShown(view));
    hand.advance(0.5);
    EXPECT_FALSE(view->valueLabelTimer().fireIfDue());
    drag(view->knobWidget(), knobCentre(view), {{10}});
    // Hand time is now 1.0. The first drag alone would have run out at 0.8, but the second one at
    // 0.5 moved the deadline to 1.3.
    hand.advance(0.5);
    EXPECT_FALSE(view->valueLabelTimer().fireIfDue()) << "the second drag restarted the 0.8 s";
    EXPECT_TRUE(valueShown(view));
    // Brings hand time to 1.31, a little past 1.3, so rounding in the sums cannot leave it just
    // short of the deadline.
    hand.advance(0.31);
    EXPECT_TRUE(view->valueLabelTimer().fireIfDue());
    EXPECT_FALSE(valueShown(view));
    EXPECT_TRUE(view->titleLabelView()->isVisibleTo(view));
    EXPECT_EQ(view->titleLabelView()->text(), QStringLiteral("Level"));
}

TEST_F(KnobViews, withoutTitleTheValueStaysAndFollowsPresentedValues) {
    auto param = makeParam(0.25);
    // Changed after registration yet still effective, because the view is not built until viewOf()
    // below.
    param->viewOptions()->showsTitleLabel = false;
    param->viewOptions()->type = HZXScalarTypePercent;
    HZXControlKnobViewImpl* view = viewOf(param);
    ASSERT_NE(view, nullptr);
    HandClock hand;
    view->valueLabelTimer().setClock(hand.clock);
    EXPECT_TRUE(valueShown(view));
    EXPECT_EQ(builtInText(view), QStringLiteral("25.0%"));
    drag(view->knobWidget(), knobCentre(view), {{10}});
    // Past the 0.8 s, so the timer really fires; the point is that firing leaves the value label
    // up when there is no title to go back to.
    hand.advance(1.0);
    EXPECT_TRUE(view->valueLabelTimer().fireIfDue());
    EXPECT_TRUE(valueShown(view)) << "the title label is never shown";
    // Called directly in place of a frame, so the label is tested without the core. Over 0 to 1,
    // 0.75 reads 75.0%.
    view->valueUpdated(0.75, *param);
    EXPECT_EQ(builtInText(view), QStringLiteral("75.0%")) << "a presented value refreshes the label on screen";
}

TEST_F(KnobViews, customValueLabelReplacesTheBuiltInOne) {
    // Not deleted here: the view adopts the label as its child, as the parent check below
    // confirms, and destroys it along with itself. The pointer must not be used after the view is
    // gone.
    auto* custom = new RecordingValueLabel();
    HZXControlKnobViewOptions options;
    options.valueLabelView = custom;
    options.showsTitleLabel = false;
    HZXControlKnobViewImpl view(options);
    EXPECT_TRUE(view.isUsingCustomLabelView());
    EXPECT_EQ(view.valueLabelView(), custom);
    EXPECT_EQ(custom->parentWidget(), &view);
    EXPECT_EQ(custom->geometry(), QRect(0, 64, 80, 20)) << "centred along the bottom, 20 high";
    view.setValue(0.4);
    // Has to stop the test on failure, because back() on an empty vector is undefined.
    ASSERT_FALSE(custom->shown.empty());
    EXPECT_EQ(custom->shown.back(), 0.4);
}

TEST_F(KnobViews, aKnobWithoutParameterStillMovesAndShowsItsLabel) {
    HZXControlKnobViewOptions options;
    auto* view = new HZXControlKnobViewImpl(options, &window_);
    view->show();
    drag(view->knobWidget(), knobCentre(view), {{30}});
    // With no range or default the knob starts at 0, so anything above it proves that the widget
    // moved by itself with no parameter presenting values.
    EXPECT_GT(view->knobWidget()->value(), 0.0);
    EXPECT_TRUE(valueShown(view));
}

TEST_F(KnobViews, aDragNeverWaitsOnTheRenderQueue) {
    auto param = makeParam(0.2);
    RecordingKnobView* view = recordingView(param);
    // Two flags form the handshake: blocked tells the test that the queue is really held, and
    // release lets it go. The job captures both by reference, so it must finish before this
    // function returns.
    std::atomic<bool> release{false};
    std::atomic<bool> blocked{false};
    rack_.render->dispatchAsyncToQueue([&] {
        blocked = true;
        while (!release) std::this_thread::yield();
    });
    while (!blocked) std::this_thread::yield();
    drag(view->knobWidget(), knobCentre(view), {{10}, {20}});
    // Deliberately a check that carries on after failure. Returning here would leave the job
    // spinning on flags that no longer exist.
    EXPECT_EQ(view->events.size(), 4u) << "the whole drag ran while the render queue was busy";
    // Comes before the frame, since work queued behind the spinning job cannot run until it ends.
    release = true;
    rack_.frame();
    EXPECT_DOUBLE_EQ(rack_.coreValue(param->entityId()), view->events.back().value);
}

// A knob that counts its repaints.
class CountingKnob : public QRVNKnob {
public:
    int ownPaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++ownPaints;
        QRVNKnob::paintEvent(event);
    }
};

TEST_F(KnobViews, aDragRepaintsOnlyTheTurnedKnobAndItsLabel) {
    // Has to be in place while both parameters are made, because their view options pick up the
    // knob class at creation. It is cleared again before the views are built, which does not
    // affect options already made.
    HZXTheme::setKnobClass([] { return new CountingKnob(); });
    auto turned = makeParam(0.2);
    auto other = HZXParam::paramWithName<HZXParamScalarSnapshots>("other", rack_.module);
    other->viewOptions()->minValue = 0.0;
    other->viewOptions()->maxValue = 1.0;
    other->attachNewModelObject();
    rack_.registerWithCore(other);
    HZXTheme::setKnobClass({});
    HZXControlKnobViewImpl* a = viewOf(turned);
    HZXControlKnobViewImpl* b = viewOf(other);
    ASSERT_TRUE(a && b);
    // The first view covers x 10 to 90, so at 200 the two do not overlap; otherwise repainting one
    // could force the other to repaint as well.
    b->move(200, 10);
    // Lets the first paints and any deferred updates finish, so that the counts taken next are a
    // settled baseline.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    auto* knobA = dynamic_cast<CountingKnob*>(a->knobWidget());
    auto* knobB = dynamic_cast<CountingKnob*>(b->knobWidget());
    ASSERT_TRUE(knobA && knobB) << "the theme's knob class";
    const int paintsA = knobA->ownPaints, paintsB = knobB->ownPaints;
    auto* labelB = static_cast<HZXControlLabelView*>(b->valueLabelView());
    const int labelUpdatesB = labelB->textUpdates();
    drag(a->knobWidget(), knobCentre(a), {{10}, {20}});
    // Events are handled both before and after the frame, so repaints caused by the drag itself
    // and by the presented value are both counted.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    rack_.frame();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_GT(knobA->ownPaints, paintsA) << "the turned knob repaints";
    EXPECT_EQ(knobB->ownPaints, paintsB) << "the other knob does not";
    EXPECT_EQ(labelB->textUpdates(), labelUpdatesB) << "nor does its label";
    EXPECT_TRUE(valueShown(a));
}

TEST(LabelViews, labelTextColourAndSameStringOnce) {
    ui_test::registerApplicationColours();
    HZXControlLabelViewOptions options;
    options.label = QStringLiteral("Hue");
    options.frameSize = QSize(60, 20);
    options.fontSize = 14.0;
    HZXControlLabelView label(options);
    EXPECT_EQ(label.text(), QStringLiteral("Hue"));
    EXPECT_EQ(label.size(), QSize(60, 20));
    // QFontInfo reports the font actually in use, while QFont would only repeat what was
    // requested.
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 14) << "14 points, one pixel each";
    EXPECT_EQ(label.palette().color(QPalette::WindowText), HZXTheme::color(kHZXThemePanelTextColor));
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
    const QString s = QStringLiteral("Saturation");
    // Taken after construction, so an update caused by the initial label does not count.
    const int before = label.textUpdates();
    label.setLabel(s);
    label.setLabel(s);
    EXPECT_EQ(label.textUpdates(), before + 1) << "the same string twice updates the text once";
    label.setScalarValue(0.5);
    // A bare label has no type to format by and writes six decimals, unlike the knob's own label,
    // where 0.25 of type 0 reads 0.25.
    EXPECT_EQ(label.text(), QStringLiteral("0.500000"));

    // The caption comes back without a parent, so the test owns it and the smart pointer deletes
    // it.
    std::unique_ptr<HZXPanelLabelSmall> caption(HZXPanelLabelSmall::labelWithText(QStringLiteral("MIX")));
    EXPECT_EQ(caption->text(), QStringLiteral("MIX"));
    EXPECT_EQ(QFontInfo(caption->font()).pixelSize(), 9) << "9 points, one pixel each";
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), HZXTheme::color(kHZXThemePanelTextColor));
}

// Labels carry names from patch files (modules, parameters): markup in one is shown as its characters.
TEST(LabelViews, namesWithMarkupAreShownAsWritten) {
    ui_test::registerApplicationColours();
    const QString markup = QStringLiteral("<img src=x><b>BOLD</b>");
    HZXControlLabelViewOptions options;
    options.label = markup;
    options.frameSize = QSize(60, 20);
    HZXControlLabelView label(options);
    std::unique_ptr<HZXPanelLabelSmall> caption(HZXPanelLabelSmall::labelWithText(markup));
    for (const QLabel* shown : {static_cast<const QLabel*>(&label), static_cast<const QLabel*>(caption.get())}) {
        EXPECT_EQ(shown->text(), markup);
        // This is the check that counts: text() returns the raw string in either mode, while Qt's
        // default format would detect the tags and render them as rich text.
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    }
}

}  // namespace
