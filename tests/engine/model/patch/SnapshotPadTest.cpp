// The snapshot pad: its parameters and save nodes, view gestures and remote-control messages into core
// events, and the core's answers back to the view.
#include "TestModules.h"

#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/remote/HZXRCMessage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace test_modules;

namespace {

// Stands in for the on-screen pad and keeps what it is told, so tests can read back the last
// position, the disabled flag and the order of LED flashes.
class RecordingPadView : public HZXSnapshotPadDisplay {
public:
    void setXValue(double value) override { x = value; }
    void setYValue(double value) override { y = value; }
    void setDisabled(bool value) override { disabled = value; }
    void flashLEDForRecording(std::uint8_t slot) override { flashed.push_back(slot); }
    // Starts at -1, a value the tests don't expect, so a reading of 0.0 proves the pad really
    // pushed its position to the view.
    double x = -1, y = -1;
    // Starts false, the opposite of what a new pad should report, so seeing true means setDisabled
    // was called.
    bool disabled = false;
    std::vector<int> flashed;
};

// Minimal host module for a pad. The pad is a plain member rather than a module, so the host must
// attach its nodes and pass on both copy calls.
class HZXPadController : public CountingModule {
public:
    std::shared_ptr<HZXSnapshotPad> pad;
    std::shared_ptr<RecordingPadView> view = std::make_shared<RecordingPadView>();
    void setup() override {
        // Created here rather than in a constructor because shared_from_this() needs the module to
        // be owned by a shared_ptr already.
        pad = HZXSnapshotPad::create(shared_from_this(), core(), view);
        for (const auto& node : pad->saveSnapshotNodes()) controlNode()->addChild(node);
    }
    void copyInfoToCore() override {
        CountingModule::copyInfoToCore();
        pad->copyInfoToCore();
    }
    // The tests call this on the module, and the pad's models are reached only through the
    // forwarding call after the base class has done its own copy.
    void copyInfoFromCore() override {
        CountingModule::copyInfoFromCore();
        pad->copyInfoFromCore();
    }
};

// Builds a continuous-value message: kind 1 goes with value.number, while gate() below pairs kind
// 0 with value.gate. Kind and field must be changed together.
HZXRCMessage number(double value) {
    HZXRCMessage message{};
    message.kind = 1;
    message.value.number = value;
    return message;
}
HZXRCMessage gate(bool on) {
    HZXRCMessage message{};
    message.kind = 0;
    message.value.gate = on;
    return message;
}

class SnapshotPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestModules();
        HZXModuleTypeRegistry::shared().registerClass<HZXPadController>("HZXPadController");
        delegate = std::make_shared<TestPatchDelegate>();
        patch = std::make_shared<HZXPatch>();
        patch->initWithDelegate(delegate, Patch::make());
        module = as<HZXPadController>(patch->createModule("Pad", "pad"));
        ASSERT_TRUE(module);
        solid = as<HZXSolidController>(patch->createModule("Solid", "solid"));
    }
    void TearDown() override { patch->removeAllModules(); }
    // Runs one core update, then delivers what it posted to the Qt event loop. Several passes let
    // events posted by earlier handlers arrive too. Checks on core state or on its answers to the
    // view belong after this call.
    void update() {
        delegate->theCore->update();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    std::shared_ptr<TestPatchDelegate> delegate;
    std::shared_ptr<HZXPatch> patch;
    std::shared_ptr<HZXPadController> module;
    std::shared_ptr<HZXSolidController> solid;
};

}  // namespace

TEST_F(SnapshotPadTest, aNewPadIsDisabledAtTheOriginWithItsParametersAndNodes) {
    auto& pad = *module->pad;
    EXPECT_TRUE(module->view->disabled);
    EXPECT_EQ(module->view->x, 0.0);
    EXPECT_EQ(module->view->y, 0.0);
    EXPECT_FALSE(pad.hasSavedSnapshots());
    EXPECT_TRUE(pad.snapshotStatus()->isInternal());
    EXPECT_TRUE(pad.xParam()->isInternal());
    EXPECT_EQ(pad.xParam()->displayName(), QString("X Position"));
    EXPECT_EQ(module->params().count("snapshotStatus") + module->params().count("x") + module->params().count("y"), 3u);
    EXPECT_FALSE(pad.snapshotStatus()->controlNode()->childWithName("increment"));
    EXPECT_FALSE(pad.xParam()->controlNode()->childWithName("reset"));
    ASSERT_TRUE(pad.yParam()->controlNode()->childWithName("set"));
    EXPECT_EQ(pad.yParam()->controlNode()->childWithName("set")->displayName(), QString("Set Y"));
    // Indexes count from 0 but names count from 1, so index 2 is snapshot 3.
    EXPECT_EQ(pad.saveSnapshotNodes()[2]->name(), QString("saveSnapshot3"));
    EXPECT_EQ(pad.saveSnapshotNodes()[2]->displayName(), QString("Save Snapshot 3"));
}

TEST_F(SnapshotPadTest, remoteControlSavesAndMovesThePadAndTheCoreAnswersTheView) {
    auto& pad = *module->pad;
    // Sent before any save, while the status is still 0; after a successful save this check could
    // not tell whether the gate had done anything.
    pad.saveSnapshotNodes()[0]->action()->handleMessage(gate(false));
    update();
    EXPECT_EQ(delegate->theCore->getSnapshotStatus(), 0) << "a save gate turning off sends nothing";

    pad.saveSnapshotNodes()[1]->action()->handleMessage(gate(true));
    update();
    EXPECT_NE(delegate->theCore->getSnapshotStatus(), 0);
    EXPECT_FALSE(module->view->disabled) << "the status reached the view";

    pad.xParam()->controlNode()->childWithName("set")->action()->handleMessage(number(0.25));
    pad.yParam()->controlNode()->childWithName("set")->action()->handleMessage(number(0.25));
    update();
    const HZXPoint position = delegate->theCore->getSnapshotPadPosition();
    EXPECT_DOUBLE_EQ(position.x, 0.25);
    // The message carried 0.25 and the core holds 1 - 0.25 = 0.75. A value of 0.5 would look the
    // same with or without the inversion.
    EXPECT_DOUBLE_EQ(position.y, 0.75) << "Set Y is inverted";
    EXPECT_DOUBLE_EQ(module->view->x, 0.25);
    EXPECT_DOUBLE_EQ(module->view->y, 0.75);

    // Saved with the patch: the models take the core's position.
    module->copyInfoFromCore();
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<ParamScalar>(pad.xParam()->modelObject())->value(), 0.25);
    // The model holds the core's 0.75, not the 0.25 that was sent, so the inversion belongs to the
    // Set Y message and is not undone on the way back.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<ParamScalar>(pad.yParam()->modelObject())->value(), 0.75);
}

TEST_F(SnapshotPadTest, viewGesturesGoToTheCoreAndTheLEDsFlashInSlotOrder) {
    auto& pad = *module->pad;
    // A snapshot is saved first so that the gesture acts on a pad that has something stored.
    pad.writeButtonClicked(0);
    update();
    ASSERT_NE(delegate->theCore->getSnapshotStatus(), 0);
    pad.padPositionUpdatesFromViewStarted();
    pad.padPositionUpdatedFromView(0.4, 0.6);
    // Checked before update(), so the value can't have come back from a core update; the core's
    // own position is checked only after the gesture is complete.
    EXPECT_DOUBLE_EQ(module->view->x, 0.4) << "the view follows the pointer at once";
    pad.padPositionUpdatesFromViewComplete();
    update();
    EXPECT_DOUBLE_EQ(delegate->theCore->getSnapshotPadPosition().x, 0.4);

    // Drops flashes recorded by earlier steps, so the comparison covers flashAllLEDs() alone.
    module->view->flashed.clear();
    pad.flashAllLEDs();
    EXPECT_EQ(module->view->flashed, (std::vector<int>{0, 1, 2, 3}));
}

// Preparing a save copies the core's status into the model at once, on the render queue, so the save that
// follows in the same task stores it, and leaves nothing in the Edit menu.
TEST_F(SnapshotPadTest, copyingFromTheCoreWritesTheStatusAtOnceWithoutAnUndoStep) {
    auto& pad = *module->pad;
    pad.saveSnapshotToSlotFromUI(2);
    update();
    ASSERT_NE(delegate->theCore->getSnapshotStatus(), 0);
    // The save above may have left changes of its own; clearing them means a later undo step can
    // only come from the copy.
    HZXPatchChangeManager::clearChanges();

    delegate->queue = QRVNDispatch::dispatchWithSerialQueue("Render");
    int statusSeenBySave = -1;
    // The synchronous dispatch blocks until the task ends, which keeps the captured locals valid.
    // Reading the model inside the same task matters: a write merely queued behind it would not be
    // visible yet.
    delegate->queue->dispatchSyncToQueue([&] {
        module->copyInfoFromCore();
        statusSeenBySave = std::dynamic_pointer_cast<ParamChoice>(pad.snapshotStatus()->modelObject())->value();
    });
    EXPECT_NE(statusSeenBySave, 0) << "the save in the same render-queue task stores the status";

    // The queue is serial, so this empty task returns only after everything queued before it.
    delegate->queue->dispatchSyncToQueue([] {});  // anything the copy queued has run
    // Delivers events the queue's work may have posted to this thread, so an undo step registered
    // late is still caught.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(HZXPatchChangeManager::undoManager().canUndo())
        << "a save leaves no step: " << HZXPatchChangeManager::undoManager().undoActionName().toStdString();
    // Removes the queue before TearDown takes the modules out of the patch.
    delegate->queue.reset();
}
