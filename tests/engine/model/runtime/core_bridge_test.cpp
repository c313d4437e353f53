// The bridge to the parameter core: presenter messages to the right presenter on the right queue, undo
// requests of the core as keep-first steps of the undo manager, and the wake-up signals.
#include "engine/core/hzx_core.h"
#include "engine/model/runtime/core/HZXCore.h"
#include "engine/model/runtime/core/HZXSignalReceiver.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "tests/engine/model/runtime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Feeds the bridge real core gestures and hand-built messages, then checks what reaches recording
// presenters and the undo manager. Core work runs on a serial render queue. A frame first lets the
// core update there and then drains the main queue, where undo steps and pad calls arrive, so most
// results can be read only after that drain. The undo manager is reached through static calls and
// outlives a test, so the fixture empties it on both sides of each one. The tests at the end need
// no core and cover the sender table, node paths and the wake-up signal.
struct RecordingNumberPresenter : HZXCoreParamNumberPresenter {
    std::optional<QString> name;
    std::vector<double> values;
    std::vector<bool> onRenderQueue;
    std::shared_ptr<QRVNDispatch> renderQueue;

    std::optional<QString> displayName() const override { return name; }
    void presentSetValueFromCore(double value) override {
        values.push_back(value);
        // Stays false when no render queue was given, so only a test that sets renderQueue can
        // check the thread.
        onRenderQueue.push_back(renderQueue && renderQueue->queue()->isCurrent());
    }
};

// Writes each call down as text in order of arrival, so one vector comparison checks the kind,
// arguments, order and number of calls.
struct RecordingPad : HZXCoreSnapshotPadPresenter {
    std::vector<std::string> calls;
    bool allOnMain = true;
    void note(std::string call) {
        // One call off the main queue turns this false for good. It is also true when nothing was
        // called, so it proves something only next to a check of calls.
        allOnMain = allOnMain && QRVNDispatch::isOnMainQueue();
        calls.push_back(std::move(call));
    }
    void positionUpdatedFromCore(double x, double y) override {
        // std::to_string prints a double with six decimals: 0.5 is expected as "0.500000".
        note("position " + std::to_string(x) + " " + std::to_string(y));
    }
    void statusUpdatedFromCore(std::uint8_t status) override { note("status " + std::to_string(status)); }
    void flashAllLEDs() override { note("flashAll"); }
    void flashLEDForSlot(std::uint8_t slot) override { note("flash " + std::to_string(slot)); }
};

class CoreBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        HZXPatchChangeManager::clearChanges();
        render = QRVNDispatch::dispatchWithSerialQueue("Render");
        core = HZXCore::create();
    }
    void TearDown() override {
        // Drained before the clearing: a step still waiting on the main queue would otherwise be
        // registered afterwards and show up in the next test's undo manager.
        drainMainQueue();
        HZXPatchChangeManager::clearChanges();
        render->dispatchSyncToQueue([&] { core->cleanup(); });
    }
    // One frame: the core applies its queued events on the render queue; then the main queue runs what
    // the frame handed to it.
    void frame() {
        // The synchronous dispatch returns only when the update is done, so what it posted to the
        // main queue is already there for the drain.
        render->dispatchSyncToQueue([&] { core->update(); });
        drainMainQueue();
    }
    // Gives the presenter a fresh id with a start value and the range 0 to 1. The bridge does not
    // keep the presenter alive, so the caller must hold it. The set-up itself presents nothing,
    // which the test that expects exactly one value relies on.
    std::uint16_t makeParam(const std::shared_ptr<RecordingNumberPresenter>& presenter, double value) {
        std::uint16_t id = 0;
        render->dispatchSyncToQueue([&] {
            id = core->createEntityId();
            core->registerPresenter(presenter, id);
            core->setParamNumberValue(id, value);
            core->setParamNumberMinAndMaxValue(id, 0.0, 1.0);
        });
        return id;
    }
    // Queues a whole gesture: start, one move, end. The move carries the target value and not a
    // distance: from 0.2, a drag to 0.7 ends at 0.7. The parameter changes only when frame() lets
    // the core apply the events.
    void drag(std::uint16_t id, double to) {
        HZXUIEvent event{};
        core->sendUIEvent(*hzx_core_ui_event_drag_started(&event, id, 0));
        core->sendUIEvent(*hzx_core_ui_event_drag_moved_number(&event, id, false, to));
        core->sendUIEvent(*hzx_core_ui_event_drag_ended(&event, id, 0));
    }
    // Reads on the render queue and waits, so the read cannot overlap an update running there.
    double value(std::uint16_t id) {
        double v = 0;
        render->dispatchSyncToQueue([&] { v = core->getParamNumberValue(id); });
        return v;
    }
    UndoManager& undo() { return HZXPatchChangeManager::undoManager(); }

    // Declared before the core, so the fixture lets go of the core first and of its queue last.
    std::shared_ptr<QRVNDispatch> render;
    std::shared_ptr<HZXCore> core;
};

TEST_F(CoreBridgeTest, finishedDragIsPresentedOnTheRenderQueueAndBecomesAnEditStepNamedAfterTheParameter) {
    auto level = std::make_shared<RecordingNumberPresenter>();
    level->name = QString("Level");
    level->renderQueue = render;
    const std::uint16_t id = makeParam(level, 0.2);

    drag(id, 0.7);
    frame();
    // Guards the back() calls below, which are undefined on an empty vector. The test looks at the
    // last value only and leaves open how often a drag is presented.
    ASSERT_FALSE(level->values.empty());
    EXPECT_DOUBLE_EQ(level->values.back(), 0.7);
    EXPECT_TRUE(level->onRenderQueue.back()) << "number presenters are called on the thread of the update";
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Edit Level");
}

TEST_F(CoreBridgeTest, stepOfAnIdWithoutDisplayNameUsesParameter) {
    auto anonymous = std::make_shared<RecordingNumberPresenter>();
    const std::uint16_t id = makeParam(anonymous, 0.0);
    drag(id, 0.5);
    frame();
    EXPECT_EQ(undo().undoActionName(), "Edit Parameter");
    // An id that was never registered gets the same fallback as a presenter whose name is empty.
    EXPECT_EQ(core->getParamDisplayName(4321), "Parameter");
}

TEST_F(CoreBridgeTest, undoThenRedoThroughTheUndoManagerRestoresTheExactValues) {
    auto level = std::make_shared<RecordingNumberPresenter>();
    level->name = QString("Level");
    const std::uint16_t id = makeParam(level, 0.25);
    drag(id, 0.75);
    frame();
    ASSERT_DOUBLE_EQ(value(id), 0.75);

    undo().undo();  // queues undo request 0 and registers the redo step
    EXPECT_FALSE(undo().canUndo());
    EXPECT_TRUE(undo().canRedo());
    // The undo manager's own state has already changed, but the core takes the request up in its
    // next update, so the value is read after a frame.
    frame();
    EXPECT_DOUBLE_EQ(value(id), 0.25);
    // The restored value is also presented, so a control on screen follows an undo just as it
    // follows a drag.
    EXPECT_DOUBLE_EQ(level->values.back(), 0.25);

    undo().redo();  // request 1, and an undo step again
    EXPECT_TRUE(undo().canUndo());
    EXPECT_FALSE(undo().canRedo());
    frame();
    EXPECT_DOUBLE_EQ(value(id), 0.75);
    EXPECT_EQ(undo().undoActionName(), "Edit Level");
}

TEST_F(CoreBridgeTest, undoActionKindsAreNamedByTheTable) {
    struct Case {
        std::uint8_t kind;
        std::optional<QString> name;
    };
    auto level = std::make_shared<RecordingNumberPresenter>();
    level->name = QString("Mix");
    const std::uint16_t id = makeParam(level, 0.0);
    // Kinds 0 and 1 build the name from the parameter, here "Mix". Kinds 2 to 6 have fixed texts,
    // although the action carries the same param_id. Kind 7 is past the table and gives no name.
    const Case cases[] = {
        {0, QString("Edit Mix")},          {1, QString("Reset Mix")},
        {2, QString("Randomize Knobs")},   {3, QString("Reset Cables")},
        {4, QString("Reset Knobs and Switches")}, {5, QString("Change Snapshot Position")},
        {6, QString("Save Snapshot")},     {7, std::nullopt},
    };
    for (const Case& c : cases) {
        HZXUndoAction action{};
        action.kind = c.kind;
        action.param_id = id;
        // The cast to int makes a failure print the kind as a number; a std::uint8_t would be
        // streamed as a character.
        EXPECT_EQ(core->undoActionName(action), c.name) << "kind " << int(c.kind);
    }
}

// A missing name must not cost the user the step: it is registered all the same, and the manager
// reports an empty action name. The step goes through the main queue, hence the drain before the
// checks.
TEST_F(CoreBridgeTest, unnamedKindStillRegistersAStep) {
    HZXUndoAction action{};
    action.kind = 9;
    core->registerUndo(action);
    drainMainQueue();
    EXPECT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "");
}

TEST_F(CoreBridgeTest, snapshotPadMessagesGoToThePadOnTheMainQueueAndAutomaticWritesDoNotFlash) {
    auto pad = std::make_shared<RecordingPad>();
    core->setSnapshotPadPresenter(pad);
    HZXUpdate update{};
    update.tag = HZXUpdate_SnapshotsPosition;
    update.snapshots_position.x = 0.5;
    update.snapshots_position.y = 0.25;
    core->presentUpdate(update);
    // Zeroed before the next tag is set, so that no field of the previous message is carried over.
    update = {};
    update.tag = HZXUpdate_SnapshotsStatus;
    update.snapshots_status.status = 1;
    core->presentUpdate(update);
    update = {};
    update.tag = HZXUpdate_SnapshotsWrite;
    update.snapshots_write.slot = 2;
    // Slot 2 is sent twice, first as an automatic write and then as a manual one. The single
    // "flash 2" expected below can therefore come only from the second.
    update.snapshots_write.automatic = 1;
    core->presentUpdate(update);
    update.snapshots_write.automatic = 0;
    core->presentUpdate(update);
    update = {};
    // A tag that matches no message must leave no trace in the pad's calls.
    update.tag = 9;
    core->presentUpdate(update);
    EXPECT_TRUE(pad->calls.empty()) << "pad messages wait for the main queue";
    drainMainQueue();
    EXPECT_EQ(pad->calls, (std::vector<std::string>{"position 0.500000 0.250000", "status 1", "flash 2"}));
    EXPECT_TRUE(pad->allOnMain);
}

TEST_F(CoreBridgeTest, aPadGoingAwayAfterTheNextPatchsPadTookItsPlaceLeavesTheNewOneInPlace) {
    auto outgoing = std::make_shared<RecordingPad>();
    auto incoming = std::make_shared<RecordingPad>();
    core->setSnapshotPadPresenter(outgoing);
    core->setSnapshotPadPresenter(incoming);
    // Removal names the pad that is leaving, and takes effect only if that pad is still the
    // current one. Without this comparison the late goodbye of the old pad would disconnect the
    // new one.
    core->removeSnapshotPadPresenter(outgoing.get());
    HZXUpdate update{};
    update.tag = HZXUpdate_SnapshotsStatus;
    update.snapshots_status.status = 1;
    core->presentUpdate(update);
    core->removeSnapshotPadPresenter(incoming.get());
    core->presentUpdate(update);
    // Both updates were presented before this drain. The one sent ahead of the removal still
    // arrives, the one sent after it does not, which gives exactly one "status 1".
    drainMainQueue();
    EXPECT_TRUE(outgoing->calls.empty());
    EXPECT_EQ(incoming->calls, (std::vector<std::string>{"status 1"})) << "kept, then let go by its own pad";
}

TEST_F(CoreBridgeTest, snapshotStatusByteReachesThePadAsTheCoreSentIt) {
    auto pad = std::make_shared<RecordingPad>();
    core->setSnapshotPadPresenter(pad);
    // Neither clamped nor turned into a flag: the largest byte, 255, arrives as 255.
    for (std::uint8_t status : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{255}}) {
        HZXUpdate update{};
        update.tag = HZXUpdate_SnapshotsStatus;
        update.snapshots_status.status = status;
        core->presentUpdate(update);
    }
    drainMainQueue();
    EXPECT_EQ(pad->calls, (std::vector<std::string>{"status 0", "status 2", "status 255"}));
}

TEST_F(CoreBridgeTest, flashAllForAPadlessPatchStillUpdatesTheParameter) {
    auto level = std::make_shared<RecordingNumberPresenter>();
    const std::uint16_t id = makeParam(level, 0.0);
    HZXUpdate update{};
    update.tag = HZXUpdate_ParamNumber;
    update.param_number.param_id = id;
    update.param_number.value = 0.4;
    update.param_number.with_snapshots = true;
    core->presentUpdate(update);
    // Checked without a drain: number presenters are called during presentUpdate itself, unlike
    // pads. With no pad set, the with_snapshots flag has nothing to flash and does no harm.
    ASSERT_EQ(level->values.size(), 1u);
    EXPECT_DOUBLE_EQ(level->values[0], 0.4);

    auto pad = std::make_shared<RecordingPad>();
    core->setSnapshotPadPresenter(pad);
    // The same message again, now with a pad, which adds the flash.
    core->presentUpdate(update);
    drainMainQueue();
    EXPECT_EQ(pad->calls, (std::vector<std::string>{"flashAll"}));
}

TEST_F(CoreBridgeTest, presenterThatWentAwayIsDroppedAndDeleteForgetsNameAndPresenter) {
    auto level = std::make_shared<RecordingNumberPresenter>();
    level->name = QString("Level");
    const std::uint16_t id = makeParam(level, 0.0);
    std::weak_ptr<RecordingNumberPresenter> weak = level;
    level.reset();
    EXPECT_TRUE(weak.expired()) << "the bridge holds presenters weakly";
    drag(id, 0.9);
    frame();  // nobody to present to: nothing happens

    // This presenter stays alive to the end, so the fallback name below comes from the deletion
    // and not from an expired pointer.
    auto other = std::make_shared<RecordingNumberPresenter>();
    other->name = QString("Other");
    const std::uint16_t otherId = makeParam(other, 0.0);
    render->dispatchSyncToQueue([&] { core->deleteParamNumber(otherId); });
    EXPECT_EQ(core->getParamDisplayName(otherId), "Parameter");
}

TEST_F(CoreBridgeTest, vec2PairKeepsItsDisplayNameUntilDeleted) {
    render->dispatchSyncToQueue([&] {
        const std::uint16_t x = core->createEntityId();
        const std::uint16_t y = core->createEntityId();
        const std::uint16_t pair = core->createEntityId();
        // The name is handed over as text and no presenter is registered for the pair, so the
        // bridge has to keep the name itself until the deletion.
        core->createParamVec2(pair, x, y, "Color");
        EXPECT_EQ(core->getParamDisplayName(pair), "Color");
        core->deleteParamVec2(pair);
        EXPECT_EQ(core->getParamDisplayName(pair), "Parameter");
    });
}

// Calls that come late, after cleanup, must do nothing, and a read gives 0.0. Cleanup itself may
// be repeated: TearDown runs it once more after this test.
TEST_F(CoreBridgeTest, afterCleanupEveryOperationIsHarmless) {
    render->dispatchSyncToQueue([&] { core->cleanup(); });
    EXPECT_TRUE(core->isCleanedUp());
    HZXUIEvent event{};
    core->sendUIEvent(*hzx_core_ui_event_reset(&event, 1, 0));
    core->resetUndoManager();
    core->handleUndoRequest();
    EXPECT_EQ(core->getParamNumberValue(1), 0.0);
    core->cleanup();
}

TEST(PresenterReceiverTest, connectedSenderTableIsClearedWhenTheReceiverGoes) {
    struct Sink : HZXCorePresenterService {
        int updates = 0;
        void presentUpdate(HZXUpdate) override { ++updates; }
        void registerUndo(HZXUndoAction) override {}
    } sink;
    // Lives outside the inner block, so it can still be inspected once the receiver is destroyed.
    CorePresenterSender table{};
    {
        HZXCorePresenterReceiver receiver(&sink);
        receiver.connectToSender(&table);
        receiver.setSender(&table);
        ASSERT_EQ(table.user_data, &receiver);
        HZXUpdate update{};
        // Calls through the table as its holder would, with user_data leading back to the
        // receiver. A table left filled after the receiver's end would call into a dead object.
        table.present_update(table.user_data, update);
        EXPECT_EQ(sink.updates, 1);
    }
    EXPECT_EQ(table.present_update, nullptr);
    EXPECT_EQ(table.register_undo, nullptr);
    EXPECT_EQ(table.user_data, nullptr);
}

TEST(NodeTreeTest, renamingAModuleNodeMovesEveryPathBelowItAndRemovalClearsThem) {
    auto root = HZXRCLegacyNodeAdapter::node();
    auto synth = root->addChildWithName("synth");
    auto module = synth->addChildWithName("oscillatorA");
    // The test keeps no handle to "shape"; its parent's child list keeps it alive.
    auto set = module->addChildWithName("shape")->addChildWithName("set");
    EXPECT_EQ(root->addressPath(), "/");
    EXPECT_EQ(set->addressPath(), "/synth/oscillatorA/shape/set");
    module->setName(QString("oscillatorB"));
    EXPECT_EQ(set->addressPath(), "/synth/oscillatorB/shape/set");
    module->removeFromParent();
    // A node cut loose becomes the top of its own tree, so the path loses "/synth" but keeps
    // everything from the module down.
    EXPECT_EQ(set->addressPath(), "/oscillatorB/shape/set");
    EXPECT_EQ(synth->childWithName("oscillatorB"), nullptr);
    // Null is ignored both ways; an added null would show up in children() below.
    synth->removeChild(nullptr);
    synth->addChild(nullptr);
    EXPECT_TRUE(synth->children().empty());
}

TEST(SignalTest, checkConsumesOneSignal) {
    HZXSignalReceiver receiver;
    auto sender = receiver.sender();
    sender->send();
    EXPECT_TRUE(receiver.check());
    EXPECT_FALSE(receiver.check());
}

// The signal may come before or during the wait. It is kept until consumed, so either order wakes
// the receiver.
TEST(SignalTest, waitReturnsWhenSignalledFromAnotherThreadAndAfterTheTimeoutOtherwise) {
    HZXSignalReceiver receiver;
    auto sender = receiver.sender();
    std::thread other([&] { sender->send(); });
    const auto start = std::chrono::steady_clock::now();
    receiver.waitWithTimeout(10);
    // The timeout is 10 seconds, so returning within 5 shows that the signal ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    other.join();
    EXPECT_FALSE(receiver.check());

    const auto waitStart = std::chrono::steady_clock::now();
    receiver.waitWithTimeout(1);
    // Allows 10 ms less than the full second for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - waitStart, std::chrono::milliseconds(990));
}

}  // namespace
