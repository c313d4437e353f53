// Patching cables with real mouse events in a rack of test modules over the real rack controller and
// render queue: plugging, picking up, dropping anywhere else, replacing, Shift-unplugging, one named undo
// step per gesture and exact undo; hover and the normals display; the drag's hold on the mouse.
#include "tests/engine/ui/RackUITestSupport.h"

#include "engine/ui/HZXCableView.h"
#include "engine/ui/HZXNormalView.h"

#include <QKeyEvent>

namespace {

using namespace rack_ui;

// The normal views on the overlay (the views have no meta-object of their own, so findChildren would
// answer every child widget).
std::vector<HZXNormalView*> normalViews(HZXRackContainerView* container) {
    std::vector<HZXNormalView*> views;
    for (QObject* child : container->overlayView()->children()) {
        if (auto* view = dynamic_cast<HZXNormalView*>(child)) views.push_back(view);
    }
    return views;
}

class Patching : public RackUI {};

TEST_F(Patching, rackShowsEveryJackAndTheInitialCable) {
    auto solid = module<HZXSolidController>("solid");
    auto out = module<HZXOutputController>("mainOut");
    ASSERT_NE(jack(solid->out), nullptr);
    ASSERT_NE(jack(out->in), nullptr);
    // The rack starts with this one cable, from solid to mainOut; the other tests count from it,
    // and front() below needs the list not to be empty.
    ASSERT_EQ(cableCount(), 1u);
    auto cable = overlay->cables().cables().front();
    EXPECT_EQ(cable->source(), solid->out);
    EXPECT_EQ(cable->destination(), out->in);
    EXPECT_TRUE(cable->view()->isDimmed()) << "cables at rest are dim";
    const QPointF end = cable->view()->mapToGlobal(cable->view()->sourcePos());
    EXPECT_NEAR(end.x(), socket(solid->out).x(), 1e-6) << "the plug sits on the socket";
    EXPECT_NEAR(end.y(), socket(solid->out).y(), 1e-6);
    EXPECT_TRUE(cable->view()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(container->rackView()->childAt(container->rackView()->mapFromGlobal(socket(solid->out).toPoint())),
              jack(solid->out))
        << "the jack is found under its socket";
    EXPECT_EQ(container->childAt(container->mapFromGlobal(socket(solid->out).toPoint())), jack(solid->out))
        << "the overlay above it is skipped";
}

TEST_F(Patching, outputToInputPlugsInAsOneUndoStepThatUndoesExactly) {
    auto solid = module<HZXSolidController>("solid");
    auto pass0 = module<HZXPassController>("pass0");
    dragCable(solid->out, socket(pass0->in));
    EXPECT_EQ(sourceIdOf(pass0->in), idOf(solid->out));
    EXPECT_EQ(cableCount(), 2u);
    EXPECT_FALSE(overlay->isDragging());
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Patch Cable"));
    // Undo takes back just the drag: the cable the rack started with stays, which is why the count
    // returns to 1 and not 0.
    undo().undo();
    settle();
    EXPECT_EQ(sourceIdOf(pass0->in), std::nullopt);
    EXPECT_EQ(cableCount(), 1u) << "the cable views are rebuilt from the connections";
    undo().redo();
    settle();
    EXPECT_EQ(sourceIdOf(pass0->in), idOf(solid->out));
}

TEST_F(Patching, dropsThatPlugNothingTable) {
    auto solid = module<HZXSolidController>("solid");
    auto pass1 = module<HZXPassController>("pass1");
    auto counter = module<HZXCounterController>("counter");
    struct Case {
        std::shared_ptr<HZXPort> from;
        // A function, because the drop point is looked up when its own drag starts, not when the
        // table is built.
        std::function<QPointF()> to;
        const char* what;
    };
    const Case cases[] = {
        {solid->out, [&] { return socket(pass1->out); }, "an output onto another output"},
        {solid->out, [&] { return emptySpace(); }, "a new cable onto empty space"},
        {solid->out, [&] { return socket(counter->in); }, "an image output onto a control-only input"},
        {pass1->in, [&] { return socket(counter->in); }, "a new cable from an input onto another input"},
    };
    // The cases share one rack, so the counts of 1 cable and 0 undo steps hold for the run so far:
    // a case that left something behind would also fail those after it. The counter's input is
    // checked even where it is not the target.
    for (const Case& c : cases) {
        dragCable(c.from, c.to());
        EXPECT_EQ(cableCount(), 1u) << c.what << ": the dragged cable is discarded";
        EXPECT_EQ(undo().undoCount(), 0) << c.what << ": no undo step";
        EXPECT_EQ(sourceIdOf(counter->in), std::nullopt) << c.what;
        EXPECT_FALSE(overlay->isDragging()) << c.what;
    }
}

TEST_F(Patching, aControlOutputPlugsIntoAnImageInput) {
    auto counter = module<HZXCounterController>("counter");
    auto pass1 = module<HZXPassController>("pass1");
    dragCable(counter->out, socket(pass1->in));
    EXPECT_EQ(sourceIdOf(pass1->in), idOf(counter->out));
    // Pressing on a cabled input takes hold of that cable's end, and its source stays the
    // counter's output. In the table above, a press on an input without a cable starts a new one
    // instead.
    dragCable(pass1->in, socket(counter->in));  // picked up from the image input, plugged into its twin
    EXPECT_EQ(sourceIdOf(counter->in), idOf(counter->out));
    EXPECT_EQ(sourceIdOf(pass1->in), std::nullopt);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Patch Cable"));
    // Just the second gesture is undone: the first drag has its own step, so its cable into pass1
    // is back rather than gone.
    undo().undo();
    settle();
    EXPECT_EQ(sourceIdOf(pass1->in), idOf(counter->out)) << "one step undoes the unplugging and the new plug";
    EXPECT_EQ(sourceIdOf(counter->in), std::nullopt);
}

TEST_F(Patching, pickingUpACableAndDroppingItOnEmptySpaceUnpatchesWithOneStep) {
    auto solid = module<HZXSolidController>("solid");
    auto out = module<HZXOutputController>("mainOut");
    // The press on mainOut's input picks up the starting cable. As it ends nowhere, the step is
    // named for unpatching, while the same kind of pick-up dropped on an input in the test above
    // is named for patching.
    dragCable(out->in, emptySpace());
    EXPECT_EQ(sourceIdOf(out->in), std::nullopt);
    EXPECT_EQ(cableCount(), 0u);
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Unpatch Cable"));
    undo().undo();
    settle();
    EXPECT_EQ(sourceIdOf(out->in), idOf(solid->out));
    ASSERT_EQ(cableCount(), 1u);
    EXPECT_EQ(overlay->cables().cables().front()->destination(), out->in);
}

TEST_F(Patching, droppingOnAnOccupiedInputReplacesItsCableInTheSameStep) {
    auto solid = module<HZXSolidController>("solid");
    auto pass0 = module<HZXPassController>("pass0");
    auto out = module<HZXOutputController>("mainOut");
    dragCable(pass0->out, socket(out->in));
    EXPECT_EQ(sourceIdOf(out->in), idOf(pass0->out));
    // One cable is added and one removed, so the count stays at 1; the undo below has to bring
    // back the old one and take away the new.
    ASSERT_EQ(cableCount(), 1u) << "the input's old cable disappeared";
    EXPECT_EQ(overlay->cables().cables().front()->source(), pass0->out);
    EXPECT_EQ(undo().undoCount(), 1);
    undo().undo();
    settle();
    EXPECT_EQ(sourceIdOf(out->in), idOf(solid->out)) << "undo restores the connection exactly";
    // A connection is recorded at both ends: the input knows its source and the output keeps the
    // set of input ids it feeds. Undo has to restore both, so solid's set holds mainOut's input
    // again and pass0's is empty.
    auto solidModel = std::dynamic_pointer_cast<PortOut>(solid->out->modelObject());
    auto passModel = std::dynamic_pointer_cast<PortOut>(pass0->out->modelObject());
    EXPECT_EQ(solidModel->outputIDs(), (std::set<std::string>{idOf(out->in)}));
    EXPECT_TRUE(passModel->outputIDs().empty());
}

TEST_F(Patching, shiftPressUnplugsEveryCableOfAJackAndNothingWithoutCables) {
    auto solid = module<HZXSolidController>("solid");
    auto pass0 = module<HZXPassController>("pass0");
    auto out = module<HZXOutputController>("mainOut");
    dragCable(solid->out, socket(pass0->in));
    // The drag above made an undo step of its own; clearing the history lets the counts below
    // start at 0.
    HZXPatchChangeManager::clearChanges();
    ASSERT_EQ(cableCount(), 2u);

    auto lonely = module<HZXPassController>("pass1")->in;
    sendAt(jack(lonely), QEvent::MouseButtonPress, socket(lonely), Qt::LeftButton, Qt::ShiftModifier);
    sendAt(jack(lonely), QEvent::MouseButtonRelease, socket(lonely), Qt::NoButton, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(undo().undoCount(), 0) << "a jack without cables registers nothing";

    // Two cables leave this output, to mainOut and to pass0. They go as one step whose name is in
    // the plural, and the single undo below brings both back.
    sendAt(jack(solid->out), QEvent::MouseButtonPress, socket(solid->out), Qt::LeftButton, Qt::ShiftModifier);
    sendAt(jack(solid->out), QEvent::MouseButtonRelease, socket(solid->out), Qt::NoButton, Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(overlay->isDragging()) << "no drag follows";
    EXPECT_EQ(cableCount(), 0u);
    EXPECT_EQ(sourceIdOf(out->in), std::nullopt);
    EXPECT_EQ(sourceIdOf(pass0->in), std::nullopt);
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Unpatch Cables"));
    undo().undo();
    settle();
    EXPECT_EQ(sourceIdOf(out->in), idOf(solid->out));
    EXPECT_EQ(sourceIdOf(pass0->in), idOf(solid->out));
    EXPECT_EQ(cableCount(), 2u);
}

TEST_F(Patching, theDragHoldsTheMouseKeysBeepAndTheFreeEndStaysInside) {
    auto solid = module<HZXSolidController>("solid");
    auto pass0 = module<HZXPassController>("pass0");
    HZXControlPortView* start = jack(solid->out);
    // The events are sent one by one instead of through dragCable, so the state can be checked
    // mid-drag. The moves and the release keep going to the jack that was pressed, wherever the
    // pointer is.
    sendAt(start, QEvent::MouseButtonPress, socket(solid->out), Qt::LeftButton);
    ASSERT_TRUE(overlay->isDragging());
    auto cable = overlay->draggingCable();
    EXPECT_FALSE(cable->view()->isDimmed()) << "the dragged cable is bright";
    sendAt(start, QEvent::MouseMove, container->mapToGlobal(QPointF(-50, -50)), Qt::LeftButton);
    // Positions are in the overlay's coordinates: (-50, -50) is clamped to (12, 12), and (5000,
    // 5000) below to (1158, 597) in the 1170 by 609 overlay.
    EXPECT_EQ(cable->destPosition(), QPointF(12, 12)) << "kept 12 points inside the overlay";
    sendAt(start, QEvent::MouseMove, container->mapToGlobal(QPointF(5000, 5000)), Qt::LeftButton);
    EXPECT_EQ(cable->destPosition(), QPointF(1170 - 12, 609 - 12));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(start, &key);
    EXPECT_EQ(overlay->beeps(), 1);
    EXPECT_TRUE(overlay->isDragging()) << "a key beeps and the drag goes on";
    // Hover needs the active window and a 0.2-second delay. Both are satisfied here, with the
    // window active and the clock 1 s on, so that the missing normals come from the drag alone.
    QApplication::setActiveWindow(jack(pass0->in)->window());
    QEnterEvent enter(QPointF(36, 18), QPointF(36, 18), jack(pass0->in)->mapToGlobal(QPointF(36, 18)));
    QApplication::sendEvent(jack(pass0->in), &enter);
    normalsClock->advance(1);
    for (auto& [id, normal] : overlay->normals().normals()) normal->showTimer().fireIfDue();
    EXPECT_TRUE(normalViews(container).empty()) << "jacks see no enters mid-drag";
    // The last move left the free end clamped at the bottom right corner; the release carries its
    // own position over pass0's socket, and the drop goes by that.
    sendAt(start, QEvent::MouseButtonRelease, socket(pass0->in), Qt::NoButton);
    settle();
    EXPECT_EQ(sourceIdOf(pass0->in), idOf(solid->out)) << "the drop uses the true pointer position";
    EXPECT_TRUE(cable->view()->isDimmed());
}

// Hover is driven by hand: enter and leave send the events, while wait moves a test clock and then
// fires the timers that are due. The delay takes no real time, so the tests can stop just short of
// 0.2 s or just past it.
class Normals : public RackUI {
protected:
    void enter(const std::shared_ptr<HZXPort>& port) {
        QApplication::setActiveWindow(jack(port)->window());  // hover looks only in the active window
        QEnterEvent e(QPointF(36, 18), QPointF(36, 18), socket(port));
        QApplication::sendEvent(jack(port), &e);
    }
    void leave(const std::shared_ptr<HZXPort>& port) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(jack(port), &e);
    }
    void wait(double seconds) {
        normalsClock->advance(seconds);
        for (auto& [id, normal] : overlay->normals().normals()) normal->showTimer().fireIfDue();
    }
    std::vector<HZXNormalView*> shown() const {
        std::vector<HZXNormalView*> views;
        for (auto* v : normalViews(container)) {
            // isVisibleTo asks about the view's own hidden state below the overlay, so the answer
            // does not depend on whether the window is on screen. made() below counts hidden views
            // too.
            if (v->isVisibleTo(container->overlayView())) views.push_back(v);
        }
        return views;
    }
    std::size_t made() const { return normalViews(container).size(); }
};

TEST_F(Normals, hoveringAJackShowsItsNormalsAfterTheDelayAndLeavingHidesThem) {
    auto pass1 = module<HZXPassController>("pass1");
    auto solid = module<HZXSolidController>("solid");
    enter(pass1->in);
    wait(0.15);
    EXPECT_TRUE(shown().empty()) << "nothing before 0.2 s";
    leave(pass1->in);
    // By now 0.35 s have passed since the enter, so a timer the leave had not stopped would have
    // fired.
    wait(0.2);
    EXPECT_TRUE(shown().empty()) << "leaving within 0.2 s shows nothing";

    enter(pass1->in);
    wait(0.21);
    ASSERT_EQ(shown().size(), 1u);
    HZXNormalView* normal = shown().front();
    const QPointF from = normal->mapToGlobal(normal->source());
    const QPointF to = normal->mapToGlobal(normal->destination());
    EXPECT_NEAR(from.x(), socket(solid->out).x(), 1e-6) << "from the output's socket";
    EXPECT_NEAR(to.y(), socket(pass1->in).y(), 1e-6) << "to the input's socket";
    leave(pass1->in);
    // made() and not shown(): after the leave the view is gone from the overlay, not merely
    // hidden.
    EXPECT_EQ(made(), 0u);
}

TEST_F(Normals, cabledInputsHideTheirNormalsAndADragHidesThemAtOnce) {
    auto pass1 = module<HZXPassController>("pass1");
    auto solid = module<HZXSolidController>("solid");
    auto counter = module<HZXCounterController>("counter");
    enter(solid->out);
    wait(0.3);
    EXPECT_EQ(shown().size(), 1u) << "the output's one normalled input";
    EXPECT_FALSE(overlay->cables().cables().front()->view()->isDimmed()) << "hovering brightens the jack's cables";
    leave(solid->out);
    EXPECT_TRUE(overlay->cables().cables().front()->view()->isDimmed());

    dragCable(counter->out, socket(pass1->in));
    enter(solid->out);
    wait(0.3);
    EXPECT_EQ(made(), 1u) << "the view is made";
    EXPECT_TRUE(shown().empty()) << "but hidden: its input has a cable";
    leave(solid->out);

    // Undoing takes the counter's cable out of pass1's input, so its normal can show again for the
    // last part.
    undo().undo();
    settle();
    enter(pass1->in);
    wait(0.3);
    ASSERT_EQ(shown().size(), 1u);
    // No leave is sent first, so it is the press itself, before any movement, that clears the
    // normals. The release on empty space ends the drag before the test does.
    sendAt(jack(solid->out), QEvent::MouseButtonPress, socket(solid->out), Qt::LeftButton);
    EXPECT_EQ(made(), 0u) << "a drag hides the normals at once";
    sendAt(jack(solid->out), QEvent::MouseButtonRelease, emptySpace(), Qt::NoButton);
    settle();
}

TEST_F(Normals, hidingTheOverlayHidesNormalsAndDimsCables) {
    auto pass1 = module<HZXPassController>("pass1");
    auto out = module<HZXOutputController>("mainOut");
    enter(pass1->in);
    wait(0.3);
    // No leave precedes this enter, so pass1's normal is still shown while mainOut's cable turns
    // bright. Both states are asserted before the overlay is hidden, or the checks after it would
    // prove nothing.
    enter(out->in);
    ASSERT_EQ(shown().size(), 1u);
    ASSERT_FALSE(overlay->cables().cables().front()->view()->isDimmed());
    container->overlayView()->hide();
    EXPECT_EQ(made(), 0u);
    EXPECT_TRUE(overlay->cables().cables().front()->view()->isDimmed());
}

}  // namespace
