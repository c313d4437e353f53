// Overlays and the MIDI view gateway: connection of an overlay in either order and again after
// unregistering all, showing twice and hiding, rectangle and circle geometry, dashed or filled drawing with
// the caption, clicks reaching the handler, and the pages the gateway builds inside the popup.
#include "remote_ui/midi/QRVNRCMidiEditView.h"
#include "remote_ui/midi/QRVNRCMidiEndpoints.h"
#include "remote_ui/midi/QRVNRCMidiInputCC.h"
#include "remote_ui/midi/QRVNRCMidiMappings.h"
#include "remote_ui/midi/QRVNRCMidiUI.h"
#include "remote_ui/rc/QRVNRCState.h"
#include "remote_ui/rc/QRVNRCUI.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"
#include "remote_ui/midi/QRVNRCMidiTargetView.h"
#include "remote_ui/midi/QRVNRCMidiViewGatewayCocoa.h"
#include "remote_ui/rc/QRVNRCNavigation.h"

#include "foundation/utils/QRVNColor.h"

#include "RecordingControllers.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <map>
#include <gtest/gtest.h>

namespace {

// Runs the events posted so far, such as queued refreshes and repaints. Called outside a running
// event loop it leaves deferred deletions pending, so tests that check for a freed view send those
// events explicitly.
void turn() { QCoreApplication::processEvents(); }

QRVNRCMidiOverlayViewModel vm(bool selected, bool mapped, const QString& caption = {}) { return {selected, mapped, caption}; }

// Base for the overlay tests: one host, one collection and one dependency set. The handlers read
// and write the fixture itself, so a test changes what an overlay is told by assigning `model` and
// sees clicks in `clicks`.
struct Overlays : ::testing::Test {
    QWidget host;
    QRVNRCCollectionIdRef id = QRVNRCCollectionId::collectionId();
    std::shared_ptr<QRVNRCAddressSpace> space = std::make_shared<QRVNRCAddressSpace>();
    std::shared_ptr<QRVNRCMidiOverlayNotifier> notifier = std::make_shared<QRVNRCMidiOverlayNotifier>(space);
    QRVNRCMidiOverlayViewModel model = vm(false, false);
    int clicks = 0;
    // Declared last and so destroyed first, while the host, the notifier and the address space
    // still exist.
    QRVNRCMidiOverlaysViewGatewayCocoa gateway;

    Overlays() { host.resize(80, 60); }
    // Both lambdas capture the fixture by pointer, so the result must not be called after the test
    // ends. The query returns the value `model` has at the time of the call, not the one it had
    // here.
    QRVNRCMidiOverlayDependencies dependencies() {
        return {[this] { return model; }, [this] { ++clicks; }, notifier};
    }
    // The caller owns the new overlay. Tests keep it in a unique_ptr, or in a QPointer where a
    // host may free it or where they delete it by hand.
    template <class T = QRVNRCMidiOverlayViewRectangle>
    T* overlay() { return QRVNSetupView::create<T>(); }
};

TEST_F(Overlays, connectedWhicheverArrivesSecond) {
    for (const bool registrationFirst : {true, false}) {
        SCOPED_TRACE(registrationFirst ? "registration first" : "dependencies first");
        // A new gateway for each order, so the second pass can't find the half left by the first.
        // It is declared before the view and therefore outlives it.
        QRVNRCMidiOverlaysViewGatewayCocoa g;
        std::unique_ptr<QRVNRCMidiOverlayViewRectangle> view(overlay());
        const QRVNRCMidiOverlayCreationInfo info{id, view.get(), &host};
        if (registrationFirst)
            g.registerView(info);
        else
            g.addDependencies(dependencies(), id);
        EXPECT_FALSE(view->viewModelQuery()) << "half the pair connects nothing";
        if (registrationFirst)
            g.addDependencies(dependencies(), id->copy());   // looked up by the identifier, not the object
        else
            g.registerView(info);
        ASSERT_TRUE(view->viewModelQuery());
        ASSERT_TRUE(view->clickHandler());
        // Called directly, without a mouse event: the count shows that the handler in the view is
        // the one from dependencies().
        view->clickHandler()();
        EXPECT_EQ(clicks, 1);
        // The counter is shared by both orders; without the reset the second pass would read 2.
        clicks = 0;
        g.unregisterAllOverlayViews();
    }
}

TEST_F(Overlays, dependenciesOutliveUnregisteringAll) {
    std::unique_ptr<QRVNRCMidiOverlayViewRectangle> first(overlay());
    gateway.addDependencies(dependencies(), id);
    gateway.registerView({id, first.get(), &host});
    // Shown before unregistering, so that the next step has to take the overlay off its host as
    // well as forget it.
    gateway.show();
    ASSERT_EQ(first->parentWidget(), &host);
    gateway.unregisterAllOverlayViews();
    EXPECT_EQ(first->parentWidget(), nullptr) << "hidden: it left its host";
    EXPECT_EQ(gateway.registeredCount(), 0u);
    EXPECT_EQ(gateway.dependencyCount(), 1u);

    // The next patch registers a new overlay for the kept collection: connected at once.
    std::unique_ptr<QRVNRCMidiOverlayViewRectangle> second(overlay());
    // No second addDependencies() here: the query can come only from the dependencies counted
    // above.
    gateway.registerView({id, second.get(), &host});
    EXPECT_TRUE(second->viewModelQuery());
    // A gone notifier is skipped when listeners are removed.
    notifier.reset();
    gateway.unregisterAllOverlayViews();
}

TEST_F(Overlays, showTwiceThenHide) {
    auto* sibling = new QWidget(&host);
    // Fills the whole host, so an overlay stacked below it would be hidden. Qt keeps widget
    // children in stacking order, the topmost last, which the check on children() relies on.
    sibling->setGeometry(0, 0, 80, 60);
    QPointer<QRVNRCMidiOverlayViewRectangle> view = overlay();
    gateway.registerView({id, view.data(), &host});
    gateway.addDependencies(dependencies(), id);
    // isVisible() is true only while the ancestors are visible too, so the host has to be on
    // screen before the loop checks it.
    host.show();
    // The second pass shows an overlay that is already in place: parent, geometry and stacking
    // must come out the same, with no second entry among the children.
    for (int i = 0; i < 2; ++i) {
        gateway.show();
        EXPECT_EQ(view->parentWidget(), &host);
        EXPECT_EQ(view->geometry(), host.rect());
        EXPECT_EQ(host.children().last(), view.data()) << "raised over the host's other children";
        EXPECT_TRUE(view->isVisible());
    }
    EXPECT_EQ(host.children().count(view.data()), 1) << "added once";
    // The check follows without running the event loop, so the overlay has to be resized within
    // the host's own resize, not by a later posted refresh.
    host.resize(120, 90);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 120, 90)) << "it follows its host's size";
    gateway.hide();
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_FALSE(view->isVisible());
    // After hiding, the overlay has no parent, so the host won't free it and the test must.
    delete view.data();
}

TEST_F(Overlays, anOverlayFreedWithItsHostIsSkipped) {
    // On the heap so that it can go in the middle of the test; the fixture's own host lives until
    // the end.
    auto* doomedHost = new QWidget;
    QPointer<QRVNRCMidiOverlayViewRectangle> view = overlay();
    gateway.registerView({id, view.data(), doomedHost});
    gateway.show();
    delete doomedHost;   // Qt's child deletion frees the shown overlay
    EXPECT_FALSE(view);
    // The registration was not removed, so both calls meet an entry whose overlay and host are
    // gone.
    gateway.show();
    gateway.hide();
}

TEST_F(Overlays, rectangleGeometry) {
    std::unique_ptr<QRVNRCMidiOverlayViewRectangle> view(overlay());
    view->resize(100, 40);
    // The fill reaches the widget's edges, while the outline is inset by 1 on each side: 100 - 2 =
    // 98 wide and 40 - 2 = 38 high. A stroke centred on that path stays within the widget.
    EXPECT_EQ(view->pathForFill().boundingRect(), QRectF(0, 0, 100, 40));
    EXPECT_EQ(view->pathForOutline().boundingRect(), QRectF(1, 1, 98, 38)) << "half the stroke inside";
    // QPainterPath stores a plain rectangle as one move and four lines, 5 elements. Rounded
    // corners add curves of three elements each, hence the larger count below.
    EXPECT_EQ(view->pathForFill().elementCount(), 5) << "square corners: a plain rectangle";
    view->setBorderRadius(6);
    EXPECT_GT(view->pathForFill().elementCount(), 5);
    // Rounding cuts the corners but leaves the extent of the outline as it was.
    EXPECT_EQ(view->pathForOutline().boundingRect(), QRectF(1, 1, 98, 38));
}

TEST_F(Overlays, circleGeometryWithTheKnobValuesAndADerivedWidthKeptOnResize) {
    std::unique_ptr<QRVNRCMidiOverlayViewCircle> knob(overlay<QRVNRCMidiOverlayViewCircle>());
    // -1 stands for a width not set yet; the first paint replaces it, as the second half of this
    // test shows.
    EXPECT_EQ(knob->circleWidth(), -1);
    knob->resize(80, 100);
    knob->setCircleWidth(50);
    // Read after the size and the width are set, so that the difference below counts the offset
    // changes alone.
    const int layouts = knob->captionLayouts();
    knob->setCircleOffset({0, 8});
    knob->setCircleOffset({0, 8});
    EXPECT_EQ(knob->captionLayouts(), layouts + 1) << "the same offset twice lays out once";
    const QRectF fill = knob->pathForFill().boundingRect();
    const QRectF outline = knob->pathForOutline().boundingRect();
    // A circle width of 50 gives a fill 49 wide and an outline 47 wide, so the outline runs 1
    // inside the fill on each side.
    EXPECT_DOUBLE_EQ(fill.width(), 49);
    EXPECT_DOUBLE_EQ(outline.width(), 47);
    // The offset counts upwards while widget coordinates count downwards: the middle of a height
    // of 100 is 50, and an offset of 8 moves the centre to 42. Horizontally it stays at 80 / 2 =
    // 40.
    EXPECT_DOUBLE_EQ(fill.center().y(), 50 - 8) << "8 above the centre (y up)";
    EXPECT_DOUBLE_EQ(outline.center().y(), 50 - 8);
    EXPECT_DOUBLE_EQ(fill.center().x(), 40);
    EXPECT_EQ(knob->captionField()->width(), 50);
    // Widget geometry is in whole pixels, so its centre may be up to 1 away from the exact 42.
    EXPECT_NEAR(knob->captionField()->geometry().center().y(), 50 - 8, 1);

    std::unique_ptr<QRVNRCMidiOverlayViewCircle> derived(overlay<QRVNRCMidiOverlayViewCircle>());
    derived->setViewModelQuery([] { return QRVNRCMidiOverlayViewModel{}; });
    derived->resize(60, 40);
    // grab() paints at once even though the widget was never shown, so no window or event loop is
    // needed.
    derived->grab();   // the first paint derives the width
    // The shorter side less 4: min(60, 40) - 4 = 36.
    EXPECT_EQ(derived->circleWidth(), 40 - 4);
    // Deriving again at this size would give 200 - 4 = 196; the kept 36 shows that a derived width
    // counts as set from then on.
    derived->resize(200, 200);
    derived->grab();
    EXPECT_EQ(derived->circleWidth(), 36) << "derived once, kept";
}

TEST_F(Overlays, dashedWhileUnmappedFilledWithItsCaptionWhileMapped) {
    std::unique_ptr<QRVNRCMidiOverlayViewRectangle> view(overlay());
    view->resize(60, 40);
    view->setViewModelQuery([this] { return model; });
    turn();
    // Drawn onto a transparent image, without a window background.
    auto image = [&] {
        // With an alpha channel and a transparent start, a pixel the overlay did not touch reads
        // as alpha 0.
        QImage out(view->size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        view->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    // The middle of the 60 by 40 overlay, well away from the outline, so alpha there comes from
    // the fill or the caption.
    auto centre = [&] { return image().pixelColor(30, 20); };
    // Samples the top row of pixels. The outline path runs at y = 1, so its stroke covers this
    // row.
    auto edge = [&](int x) { return image().pixelColor(x, 0).alpha(); };
    EXPECT_EQ(centre().alpha(), 0) << "unmapped: no fill";
    EXPECT_TRUE(view->captionField()->isHidden());
    int on = 0, off = 0;
    // Columns 4 to 55 leave out the corners, where the vertical sides would count as line whatever
    // the dashes do. Of these 52 samples an even dash puts about half on each side; a solid line
    // would leave `off` at 0.
    for (int x = 4; x < 56; ++x)
        (edge(x) > 100 ? on : off)++;
    EXPECT_GT(on, 10);
    EXPECT_GT(off, 10) << "dashed: 2 on, 2 off";

    model = vm(true, true, "CC 74");
    // Assigning `model` tells the view nothing. It has to be asked to refresh, and the refresh
    // takes effect once the events have run.
    view->overlayNeedsRefreshForMappingsChange();
    turn();
    EXPECT_GT(centre().alpha(), 0) << "mapped: filled";
    EXPECT_FALSE(view->captionField()->isHidden());
    EXPECT_EQ(view->captionField()->text(), "CC 74");
    EXPECT_EQ(view->existingCaption().value_or(""), "CC 74");
    off = 0;
    for (int x = 4; x < 56; ++x)
        off += edge(x) < 100;
    EXPECT_EQ(off, 0) << "solid outline";

    // A mapped overlay takes its colour unchanged. One neither mapped nor selected is first made
    // more transparent by 0.2, and the result is then darkened by 0.2.
    EXPECT_EQ(view->colorForViewModel(vm(true, true)), view->mappedColor);
    EXPECT_EQ(view->colorForViewModel(vm(false, false)),
              QRVNColor::darken(QRVNColor::transparentize(view->unmappedColor, 0.2), 0.2));
}

// Overlays keep the drawing of each look and blit it: what they show must stay what drawing their paths
// straight onto the control shows, through state, size and shape changes of one overlay.
TEST_F(Overlays, theKeptDrawingShowsWhatDrawingThePathsDirectlyShows) {
    std::unique_ptr<QRVNRCMidiOverlayViewRectangle> rectangle(overlay());
    std::unique_ptr<QRVNRCMidiOverlayViewCircle> circle(overlay<QRVNRCMidiOverlayViewCircle>());
    circle->setCircleWidth(50);
    circle->setCircleOffset({0, 8});
    // One look of one overlay. The radius applies to rectangles and is ignored for circles.
    struct Case {
        const char* what;
        QRVNRCMidiOverlayViewRectangle* view;
        QSize size;
        QRVNRCMidiOverlayViewModel model;
        double borderRadius;
        double circleWidth;   // circles only
    };
    // The order matters: the rows reuse the same two overlays, so each look follows the one before
    // it. Going from unmapped to mapped and back, or changing just the size, radius or width,
    // would expose a kept drawing that was not renewed.
    const Case cases[] = {
        {"rectangle unmapped", rectangle.get(), {60, 40}, vm(false, false), 0, 0},
        {"rectangle mapped, browsed", rectangle.get(), {60, 40}, vm(true, true), 0, 0},
        {"rectangle unmapped again", rectangle.get(), {60, 40}, vm(false, false), 0, 0},
        {"rectangle resized", rectangle.get(), {90, 30}, vm(false, false), 0, 0},
        {"rectangle rounded", rectangle.get(), {90, 30}, vm(false, true), 6, 0},
        {"circle unmapped", circle.get(), {110, 56}, vm(false, false), 0, 50},
        {"circle mapped", circle.get(), {110, 56}, vm(true, true), 0, 50},
        {"circle narrower", circle.get(), {110, 56}, vm(true, true), 0, 30},
    };
    // Opaque, so both images blend the overlay's translucent colours onto the same ground and can
    // be compared channel by channel.
    const QColor ground(40, 44, 52);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model = c.model;
        c.view->setViewModelQuery([this] { return model; });
        c.view->resize(c.size);
        // Circles also pass as rectangle views, so the cast decides which shape setting of the row
        // applies.
        if (auto* knob = dynamic_cast<QRVNRCMidiOverlayViewCircle*>(c.view))
            knob->setCircleWidth(c.circleWidth);
        else
            c.view->setBorderRadius(c.borderRadius);
        turn();
        QImage shown(c.size, QImage::Format_ARGB32_Premultiplied);
        shown.fill(ground);
        // Empty flags leave out the window background and the child widgets, the caption among
        // them, because the direct drawing has neither.
        c.view->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage direct(c.size, QImage::Format_ARGB32_Premultiplied);
        direct.fill(ground);
        {
            // Painted in its own scope: the painter has to be finished before the image's pixels
            // are read.
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor color = c.view->colorForViewModel(c.model);
            // Follows the overlay's own rule: fill and solid outline while mapped, a dashed
            // outline alone while unmapped. The fill goes first so that the outline lies on top.
            if (c.model.mapped)
                QRVNRCMidiOverlayViewDrawFill(painter, c.view->pathForFill(), color);
            QRVNRCMidiOverlayViewDrawOutline(painter, c.view->pathForOutline(), color, !c.model.mapped,
                                             c.view->strokeWidth());
        }
        int worst = 0;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = direct.pixel(x, y);
                // Keeps the largest difference of any colour channel over the whole image, so a
                // single wrong pixel fails the case and is not averaged away.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 2) << "at most rounding apart";
    }
}

TEST_F(Overlays, aClickOnTheHostReachesTheOverlaysHandler) {
    // Covers the host as a real control would. If the overlay were below it or let the mouse
    // through, the click would end here and the count would stay 0.
    auto* control = new QWidget(&host);
    control->setGeometry(host.rect());
    QPointer<QRVNRCMidiOverlayViewRectangle> view = overlay();
    gateway.addDependencies(dependencies(), id);
    gateway.registerView({id, view.data(), &host});
    gateway.show();
    host.show();
    // The native window must exist before windowHandle() can be used, and be exposed before it is
    // clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Sent to the window rather than to the overlay, so Qt itself picks the topmost widget at the
    // middle of the 80 by 60 host. A click aimed at the overlay would skip that choice.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Overlays, aMappingChangeRefreshesOnlyItsCollectionsOverlay) {
    space->registerCollections({{id, "Cutoff", "/cutoff", {{"Cutoff Set", "/cutoff/set", 0}}}});
    auto other = QRVNRCCollectionId::collectionId();
    space->registerCollections({{other, "Pad", "/pad", {{"Pad Hit", "/pad/hit", 1}}}});
    // Binds address 1 to the first collection's path and address 5 to the other's. This is how a
    // change reported for an address finds its way to a collection.
    space->registerAddress(1, "/cutoff/set");
    space->registerAddress(5, "/pad/hit");
    std::unique_ptr<QRVNRCMidiOverlayViewRectangle> a(overlay()), b(overlay());
    gateway.addDependencies(dependencies(), id);
    gateway.addDependencies({[] { return QRVNRCMidiOverlayViewModel{}; }, {}, notifier}, other);
    gateway.registerView({id, a.get(), &host});
    gateway.registerView({other, b.get(), &host});
    // Lets the refreshes caused by connecting finish, so that they don't count towards the numbers
    // read next.
    turn();
    const int beforeA = a->refreshCount(), beforeB = b->refreshCount();
    notifier->mappingsUpdatedForAddress(1);
    notifier->mappingsUpdatedForAddress(1);
    turn();
    EXPECT_EQ(a->refreshCount(), beforeA + 1) << "two changes in one turn, one refresh";
    EXPECT_EQ(b->refreshCount(), beforeB);
}

// Base for the page tests: a real popup over a shown window, with a controller that ignores
// closing and deleting. The window is declared first and so outlives the popup gateway.
struct Gateway : ::testing::Test {
    struct Popup : QRVNRCUIController {
        void popupWasClosed() override {}
        void popupDidPressDelete() override {}
    };
    QWidget synth;
    std::shared_ptr<Popup> popupController = std::make_shared<Popup>();
    std::shared_ptr<QRVNRCViewGatewayCocoa> rc = std::make_shared<QRVNRCViewGatewayCocoa>(
        popupController, QRVNRCTheme::theme(), [] { return QRVNRCPopupViewModel{QStringLiteral("MIDI")}; });
    QRVNRCMidiViewGatewayCocoa gateway{rc};
    std::shared_ptr<midi_test::RecordingEditController> edit = std::make_shared<midi_test::RecordingEditController>();

    void SetUp() override {
        synth.setGeometry(100, 100, 500, 300);
        synth.show();
        rc->setParentWindow(&synth);
        // The popup gets its parent window before it is shown. nav() below goes through the popup
        // and is used only after this.
        rc->popupShow();
    }
    QRVNRCNavigation* nav() { return rc->popup()->nav(); }
};

TEST_F(Gateway, browsingBuildsThePageAFreshHeaderEachTimeAndRows) {
    gateway.browseShowWelcomeView();   // no page yet: nothing
    gateway.beginBrowsing();
    ASSERT_NE(gateway.browse(), nullptr);
    EXPECT_EQ(nav()->currentView(), gateway.browse());
    auto query = [] { return QRVNRCMidiFilterViewModel{}; };
    // The gateway returns weak references: the page owns the header, so the test can watch it
    // being released.
    auto first = gateway.browseAddFilterPickerViewWithViewModelQuery(query, {});
    auto second = gateway.browseAddFilterPickerViewWithViewModelQuery(query, {});
    EXPECT_EQ(gateway.browse()->headerView(), dynamic_cast<QWidget*>(second.lock().get()));
    // The replaced header is deleted later, not at once; without sending these events the
    // reference would still be alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.expired()) << "the old header is released";

    int clicks = 0;
    auto row = gateway.browseAddTargetViewForAddress(1, [] { return QRVNRCMidiTargetViewModel{"Cutoff Set", "", false, false, false}; },
                                                     [&] { ++clicks; });
    gateway.browseHideWelcomeView();
    // One row exactly: the headers and the welcome view are not among the row container's
    // children. The assertion also guards first() on the next line, which needs a list that isn't
    // empty.
    ASSERT_EQ(gateway.browse()->nodeContainer()->childViews().size(), 1);
    auto* rowView = static_cast<QRVNRCMidiTargetView*>(gateway.browse()->nodeContainer()->childViews().first());
    rowView->clickHandler()();
    EXPECT_EQ(clicks, 1);
    gateway.browseRemoveAllTargetViews();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.expired());

    // Browsing again reuses the page while the navigation keeps it.
    QRVNRCMidiBrowseView* page = gateway.browse();
    gateway.beginBrowsing();
    EXPECT_EQ(gateway.browse(), page);
}

TEST_F(Gateway, theEditorIsPushedAndPopped) {
    gateway.beginBrowsing();
    QRVNRCMidiEditViewModel model;
    model.address = 1;
    model.title = "Cutoff Set";
    auto page = gateway.beginEditingWithAddress(1, [model] { return model; }, edit, {});
    ASSERT_FALSE(page.expired());
    // The browse page and the editor on top of it.
    EXPECT_EQ(nav()->depth(), 2u);
    auto* editor = dynamic_cast<QRVNRCMidiEditView*>(nav()->currentView());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editHeader()->titleView()->titleField()->text(), "Cutoff Set");
    gateway.finishEditing();
    EXPECT_EQ(nav()->depth(), 1u);
    EXPECT_EQ(nav()->currentView(), gateway.browse());
    gateway.finishEditing();   // one page left: the navigation stays
    EXPECT_EQ(nav()->depth(), 1u);
    // The navigation frees popped pages with its next push.
    gateway.beginBrowsing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.expired()) << "the popped editor is released";
}

// Counts the paints a widget receives.
struct PaintCounter : QObject {
    std::map<QObject*, int> paints;
    // Also starts the count at 0, so a widget that is never painted still has an entry.
    void watch(QWidget* w) { w->installEventFilter(this); paints[w] = 0; }
    // Returns false so the event goes on to the widget: counting must not stop the painting it
    // measures.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    void reset() {
        for (auto& [w, n] : paints)
            n = 0;
    }
};

TEST_F(Gateway, aMappingChangeRepaintsOnlyItsCollectionsOverlayAndRows) {
    auto rcState = QRVNRCState::state();
    auto mappings = std::make_shared<QRVNRCMidiMappings>();
    auto state = QRVNRCMidiState::create(rcState->addressSpace(), rcState->selection(), mappings,
                                         std::make_shared<QRVNRCMidiEndpoints>());
    // A second MIDI gateway on the fixture's popup, shared with the MIDI UI; the fixture's own
    // gateway is not used in this test.
    auto midiGateway = std::make_shared<QRVNRCMidiViewGatewayCocoa>(rc);
    auto midi = QRVNRCMidiUI::create(state, midiGateway, nullptr);
    auto rcui = QRVNRCUI::create(rcState, rc);
    rcui->addProtocolUI(midi);
    const QRVNRCCollectionIdRef ids[] = {QRVNRCCollectionId::collectionId(), QRVNRCCollectionId::collectionId()};
    // The first collection has two addresses and so gives two rows. The second is there to show
    // what must stay untouched.
    rcState->addressSpace()->registerCollections({
        {ids[0], "Cutoff", "/cutoff", {{"Cutoff Set", "/cutoff/set", 0}, {"Cutoff Reset", "/cutoff/reset", 1}}},
        {ids[1], "Pad", "/pad", {{"Pad Hit", "/pad/hit", 1}}},
    });
    rcState->addressSpace()->registerAddress(1, "/cutoff/set");
    rcState->addressSpace()->registerAddress(2, "/cutoff/reset");
    rcState->addressSpace()->registerAddress(5, "/pad/hit");
    QWidget* hosts[2];
    QWidget* overlays[2];
    for (int i = 0; i < 2; ++i) {
        hosts[i] = new QWidget(&synth);
        // The hosts span x = 10 to 110 and 130 to 230. They don't overlap, so repainting one can't
        // drag in the other.
        hosts[i]->setGeometry(10 + 120 * i, 10, 100, 80);
        // Needed because the window is already visible: a child added to it later stays hidden
        // until shown.
        hosts[i]->show();
        overlays[i] = QRVNSetupView::create<QRVNRCMidiOverlayViewCircle>();
        midiGateway->registerOverlayView({ids[i], overlays[i], hosts[i]});
    }
    rcui->enterRCMode();
    // Opens the browse page for this collection, which builds the rows checked below.
    midi->overlayForCollectionWasSelected(ids[0]);
    // One turn may post work for the next, such as a refresh that then asks for a paint. Several
    // turns let this settle before the counting starts.
    for (int i = 0; i < 5; ++i)
        turn();
    ASSERT_NE(midiGateway->browse(), nullptr);
    const QList<QWidget*> rows = midiGateway->browse()->nodeContainer()->childViews();
    ASSERT_EQ(rows.size(), 2);

    PaintCounter counter;
    for (QWidget* w : {overlays[0], overlays[1], rows[0], rows[1], static_cast<QWidget*>(hosts[1])})
        counter.watch(w);
    // A control check: a count of 0 at the end means something only if this overlay does get paint
    // events when it is updated.
    overlays[1]->update();
    turn();
    ASSERT_GE(counter.paints[overlays[1]], 1) << "the other overlay is on screen and would show a repaint";
    counter.reset();
    QRVNRCMidiMapping m;
    m.mappingId = 7;
    // Address 2 belongs to the second row, yet both rows are expected to repaint: the refresh goes
    // by collection, not by single address.
    m.address = 2;
    m.input = std::make_shared<QRVNRCMidiInputCC>(1, 74);
    mappings->createMapping(m);
    for (int i = 0; i < 5; ++i)
        turn();
    // At least one, since Qt may merge or split repaints. For the other collection the count must
    // be exactly 0.
    EXPECT_GE(counter.paints[overlays[0]], 1) << "its collection's overlay repaints";
    EXPECT_GE(counter.paints[rows[0]], 1);
    EXPECT_GE(counter.paints[rows[1]], 1);
    EXPECT_EQ(counter.paints[overlays[1]], 0) << "another collection's overlay does not";
    // Updating a translucent child makes Qt repaint the parent behind it, so the host would reveal
    // a repaint of that area too.
    EXPECT_EQ(counter.paints[hosts[1]], 0);
    rcui->leaveRCMode();
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before the first widget; the fixtures create theirs as members while the tests
    // run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
