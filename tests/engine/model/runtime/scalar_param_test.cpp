// The property base, the parameter base and the scalar parameter over the real core, render queue and
// main queue; and the hue and saturation pair.
#include "engine/model/runtime/properties/HZXParamHueSat.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A kind whose hooks only record that they ran.
class RecordingProperty : public HZXParam {
public:
    // With makeModel off the result is null, as for a kind that has no model, and
    // attachNewModelObject then stops before the two hooks below.
    PropertyRef createModelObject() override { return makeModel ? std::make_shared<HZXModelParamScalar>() : nullptr; }
    // The hook also runs when none is attached, so it records whether a model was present at that
    // moment and not just that it was called.
    void modelObjectAttached() override { attached.push_back(modelObject() != nullptr); }
    void setDefaultValuesInModelObject() override { ++defaultsSet; }
    // The widget has no parent, so whoever asks for the view has to delete it, as the tests here
    // do.
    QWidget* createView() override { return new QWidget(); }
    bool makeModel = false;
    std::vector<bool> attached;
    int defaultsSet = 0;
};

class ScalarParamTest : public ::testing::Test {
protected:
    // The order of steps matters. The options are filled before the model is attached, because a
    // new model takes its default from them. The stored value is then written over that default,
    // and only then is the parameter registered, so the core starts with the given value and not
    // with the default.
    std::shared_ptr<HZXParamScalarSnapshots> makeKnob(const QString& name, double value, std::optional<double> def,
                                                      double min = 0.0, double max = 1.0) {
        auto param = HZXParam::paramWithName<HZXParamScalarSnapshots>(name, rack.module);
        param->setDisplayName(name.toUpper());
        auto options = param->viewOptions();
        options->minValue = min;
        options->maxValue = max;
        options->defaultValue = def;
        param->attachNewModelObject();
        // Writing straight into the model records no undo step, so a test starts with an empty
        // undo history and can count from zero.
        hzx_model_access::setValue(*hzx_model_access::as<HZXModelParamScalar>(param->modelObject()), value);
        rack.registerWithCore(param);
        return param;
    }
    // The result is null if there is no such child, which is why a test asserts the child before
    // it delivers messages to it.
    static HZXRCLegacyNodeAdapter::Ref child(const std::shared_ptr<HZXParam>& param, const char* name) {
        return param->controlNode()->childWithName(QString::fromLatin1(name));
    }

    RackHarness rack;
};

TEST_F(ScalarParamTest, baseKindWithoutModelEndsAttachWithoutModelAndWithoutDefaults) {
    auto property = HZXParam::paramWithName<RecordingProperty>("plain", rack.module);
    property->attachNewModelObject();
    EXPECT_EQ(property->modelObject(), nullptr);
    EXPECT_EQ(property->defaultsSet, 0);
    EXPECT_TRUE(property->attached.empty());

    property->makeModel = true;
    property->attachNewModelObject();
    EXPECT_EQ(property->defaultsSet, 1);
    property->setModelObject(nullptr);
    EXPECT_EQ(property->attached, (std::vector<bool>{true, false})) << "attaching none still tells the kind";
}

TEST_F(ScalarParamTest, nodeCarriesTheNameHangsUnderTheModuleAndFollowsTheDisplayName) {
    auto param = HZXParam::paramWithName<RecordingProperty>("shape", rack.module);
    ASSERT_TRUE(param->controlNode());
    EXPECT_EQ(param->controlNode()->name(), QString("shape"));
    // The node gets its name when the parameter is made, but has no display name until one is set
    // on the parameter, which then passes it on.
    EXPECT_FALSE(param->controlNode()->displayName().has_value());
    EXPECT_EQ(param->controlNode()->parent(), rack.module->node);
    EXPECT_EQ(param->controlNode()->addressPath(), "/module/shape");
    param->setDisplayName("Shape");
    EXPECT_EQ(param->controlNode()->displayName(), QString("Shape"));

    // This reference keeps the node alive after the parameter lets go of it, so its missing parent
    // can be checked. The removal is called twice to show that repeating it does no harm.
    HZXRCLegacyNodeAdapter::Ref old = param->controlNode();
    param->removeControlNode();
    param->removeControlNode();
    EXPECT_EQ(param->controlNode(), nullptr);
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(rack.module->node->childWithName("shape"), nullptr);
}

TEST_F(ScalarParamTest, idsAreReleasedExactlyOnceAlsoWithoutEverReachingTheCore) {
    auto registered = HZXParam::paramWithName<RecordingProperty>("a", rack.module);
    auto neverRegistered = HZXParam::paramWithName<RecordingProperty>("b", rack.module);
    // Zero means that no id has been given yet. Registration with the core gives one.
    EXPECT_EQ(registered->entityId(), 0);
    rack.registerWithCore(registered);
    const std::uint16_t id = registered->entityId();

    std::vector<std::uint16_t> issued;
    // The clean-ups and the two draws run in one synchronous block on the render queue, so no
    // other work on that queue can take an id in between. Two draws are needed: had the id been
    // released twice, both could return it.
    rack.render->dispatchSyncToQueue([&] {
        neverRegistered->cleanUp();  // holds no id: gives none back
        registered->cleanUp();
        registered->cleanUp();  // the second clean-up gives nothing back
        issued.push_back(rack.core->createEntityId());
        issued.push_back(rack.core->createEntityId());
    });
    EXPECT_EQ(issued[0], id) << "the released id is reused";
    EXPECT_NE(issued[1], id) << "an id released twice would be handed out twice";
}

TEST_F(ScalarParamTest, defaultViewIsKeptWhileAliveAndRemadeAfterItWent) {
    auto param = HZXParam::paramWithName<RecordingProperty>("v", rack.module);
    QWidget* first = param->defaultView();
    EXPECT_EQ(param->defaultView(), first);
    // Deleting the view from outside must be noticed by the parameter, or the next call would
    // return a dangling pointer. The new widget may land at the old address, so the test does not
    // compare it with the first.
    delete first;
    QWidget* second = param->defaultView();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(param->defaultView(), second);
    delete second;
}

TEST_F(ScalarParamTest, knobDragReachesTheCoreAndThePresentedValueComesBackToTheKnob) {
    auto level = makeKnob("level", 0.2, 0.5);
    auto* knob = dynamic_cast<FakeKnobView*>(level->defaultView());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->label, "LEVEL");
    EXPECT_EQ(knob->values, (std::vector<double>{0.2})) << "the view starts with the stored value";
    EXPECT_EQ(knob->param.lock(), level) << "a snapshot knob sends its drags to the parameter";

    // Building the knob may already have set the flag. Clearing it here ties the later check to
    // the drag.
    rack.module->paramsChanged = false;
    level->handleDragEventFromUI({0, false, 0.2});
    level->handleDragEventFromUI({1, false, 0.6});
    level->handleDragEventFromUI({2, false, 0.6});
    level->handleDragEventFromUI({3, false, 0.9});  // not a phase: ignored
    // The frame carries the dragged value to the core and brings the presented value back to the
    // knob. The 0.9 sent with phase 3 must leave no trace, so both end at 0.6.
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(level->entityId()), 0.6);
    ASSERT_FALSE(knob->values.empty());
    EXPECT_DOUBLE_EQ(knob->values.back(), 0.6);
    EXPECT_TRUE(rack.module->paramsChanged.load());
    EXPECT_EQ(rack.undo().undoActionName(), "Edit LEVEL");

    // A single undo goes back to 0.2, the value before the drag, so all phases of the drag
    // together form one step.
    rack.undo().undo();
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(level->entityId()), 0.2);
    EXPECT_DOUBLE_EQ(knob->values.back(), 0.2);
    delete knob;
}

TEST_F(ScalarParamTest, resetFromTheKnobGoesToTheDefaultAsAResetStep) {
    // The default of 0.25 differs from the start value and from both ends of the range, so the
    // result can only come from the default.
    auto level = makeKnob("level", 0.9, 0.25);
    level->resetValueFromUI({false});
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(level->entityId()), 0.25);
    EXPECT_EQ(rack.undo().undoActionName(), "Reset LEVEL");
}

TEST_F(ScalarParamTest, knobFollowsEnabledRemoteControlAndValuesSetWhileBuildingAPatch) {
    auto level = makeKnob("level", 0.1, 0.0);
    auto* knob = dynamic_cast<FakeKnobView*>(level->defaultView());
    ASSERT_NE(knob, nullptr);
    level->setEnabled(false);
    EXPECT_FALSE(knob->knob()->isEnabled());
    level->setEnabled(true);
    EXPECT_TRUE(knob->knob()->isEnabled());

    // This path reaches the knob and the core without a frame and leaves no undo step, so building
    // a patch does not fill the undo history.
    level->setValueImmediatelyDuringCreateInitPatch(0.35);
    EXPECT_DOUBLE_EQ(knob->values.back(), 0.35) << "shown at once, on the calling thread";
    EXPECT_DOUBLE_EQ(rack.coreValue(level->entityId()), 0.35);
    EXPECT_FALSE(rack.undo().canUndo());

    // The value is set on the render queue, but the label is a matter for the main queue, which
    // must be drained before the check. The count of 1 also shows that the value set directly
    // above did not show the label.
    rack.render->dispatchSyncToQueue([&] { level->setValueFromRemoteControl(0.5); });
    drainMainQueue();
    EXPECT_EQ(knob->labelShown, 1) << "a remote-control value shows the knob's value label";
    delete knob;
}

TEST_F(ScalarParamTest, overlaysAreMadeForTheNodeAndPointAtTheControlView) {
    double width = 0;
    QPointF offset;
    // The maker has to be installed before the knob is made, since that is when the overlay is
    // created. It is kept statically and captures locals by reference, so it must be cleared again
    // before they go out of scope.
    HZXRCOverlayViews::setCircleMaker([&](double w, QPointF o) {
        width = w;
        offset = o;
        return new QWidget();
    });
    auto level = makeKnob("level", 0.1, 0.0);
    HZXRCOverlayViews::setCircleMaker({});
    EXPECT_EQ(width, 50.0);
    EXPECT_EQ(offset, QPointF(0, 8));
    EXPECT_NE(level->controlNode()->overlayView(), nullptr);
    std::unique_ptr<QWidget> view(level->defaultView());
    // The node learns its target view when the default view is made, so the view has to be asked
    // for first.
    EXPECT_EQ(level->controlNode()->targetView(), view.get());
}

TEST_F(ScalarParamTest, plainScalarKnobShowsValuesButIsNotLinked) {
    auto param = HZXParam::paramWithName<HZXParamScalar>("phase", rack.module);
    param->attachNewModelObject();
    auto* knob = dynamic_cast<FakeKnobView*>(param->defaultView());
    ASSERT_NE(knob, nullptr);
    // The plain kind still gets a knob that can show values, but the knob holds no parameter to
    // send drags to. The snapshot kind made by makeKnob does set this link.
    EXPECT_EQ(knob->param.lock(), nullptr);
    delete knob;
}

TEST_F(ScalarParamTest, remoteControlSetMapsOntoTheRangeAndResetGoesToTheDefault) {
    auto cutoff = makeKnob("cutoff", 30.0, 40.0, 20.0, 80.0);
    ASSERT_TRUE(child(cutoff, "set"));
    EXPECT_EQ(child(cutoff, "set")->displayName(), QString("Set"));
    EXPECT_EQ(child(cutoff, "set")->addressPath(), "/module/cutoff/set");
    // The message carries a fraction of the range, not a value: 20 + 0.5 * (80 - 20) gives 50.
    rack.render->dispatchSyncToQueue([&] { child(cutoff, "set")->deliverMessage(hzx::rc::numberMessage(0.5)); });
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(cutoff->entityId()), 50.0);

    rack.render->dispatchSyncToQueue([&] {
        // A false gate is the release of a trigger and must not reset anything. Only the true gate
        // sent later takes the value to 40.
        child(cutoff, "reset")->deliverMessage(hzx::rc::gateMessage(false));
        child(cutoff, "set")->deliverMessage(hzx::rc::gateMessage(true));  // a gate to a number: ignored
    });
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(cutoff->entityId()), 50.0);
    rack.render->dispatchSyncToQueue([&] { child(cutoff, "reset")->deliverMessage(hzx::rc::gateMessage(true)); });
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(cutoff->entityId()), 40.0);
    EXPECT_FALSE(rack.undo().canUndo()) << "remote-control values are not undoable";
}

TEST_F(ScalarParamTest, resetKnobsAndSwitchesIsOneUndoStepThatRestoresTheExactValues) {
    auto a = makeKnob("a", 0.123456789, 0.5);
    auto b = makeKnob("b", 0.987654321, std::nullopt);
    auto internal = makeKnob("phase", 0.75, 0.0);
    internal->setIsInternal(true);

    // The parameters hear the same notification and add their changes to one shared group, which
    // is why a single undo brings both knobs back.
    rack.postOnRenderQueue(HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION, "Reset Knobs and Switches");
    EXPECT_DOUBLE_EQ(rack.coreValue(a->entityId()), 0.5);
    EXPECT_DOUBLE_EQ(rack.coreValue(b->entityId()), 0.0) << "without a default the reset goes to 0.0";
    EXPECT_DOUBLE_EQ(rack.coreValue(internal->entityId()), 0.75) << "internal parameters are passed by";
    EXPECT_EQ(rack.undo().undoCount(), 1);
    EXPECT_EQ(rack.undo().undoActionName(), "Reset Knobs and Switches");

    rack.undo().undo();
    // The comparison is exact on purpose. The step has to keep the full double, since a value
    // rounded to float on the way would not come back as 0.123456789.
    EXPECT_EQ(rack.coreValue(a->entityId()), 0.123456789);
    EXPECT_EQ(rack.coreValue(b->entityId()), 0.987654321);
    ASSERT_TRUE(rack.undo().canRedo());
    rack.undo().redo();
    EXPECT_EQ(rack.coreValue(a->entityId()), 0.5);
    EXPECT_EQ(rack.coreValue(b->entityId()), 0.0);
}

TEST_F(ScalarParamTest, randomiseVariesSelectedKnobsWithinTheirWindowAndUndoRestoresThem) {
    rack.module->extraLikelihood = 1.0;  // 1.3 beats every draw
    auto a = makeKnob("a", 0.5, 0.5);
    auto unused = makeKnob("b", 0.5, 0.5);
    rack.postOnRenderQueue(HZX_PATCH_MUTATE_NOTIFICATION, "Randomize Knobs");
    const double varied = rack.coreValue(a->entityId());
    // The window is 0.4 wide and centred on 0.5, so the new value has to lie between 0.3 and 0.7.
    EXPECT_GE(varied, 0.3);
    EXPECT_LE(varied, 0.7);
    EXPECT_EQ(rack.undo().undoActionName(), "Randomize Knobs");
    rack.undo().undo();
    EXPECT_EQ(rack.coreValue(a->entityId()), 0.5);

    rack.module->connected = false;  // a module that feeds nothing is not varied
    // The history is cleared first so that the check for undo below speaks only of the second run.
    HZXPatchChangeManager::clearChanges();
    rack.postOnRenderQueue(HZX_PATCH_MUTATE_NOTIFICATION, "Randomize Knobs");
    EXPECT_EQ(rack.coreValue(a->entityId()), 0.5);
    EXPECT_FALSE(rack.undo().canUndo()) << "an empty group registers nothing";
}

TEST_F(ScalarParamTest, randomValueNearShiftsTheWindowInsideTheRange) {
    auto param = makeKnob("w", 0.0, std::nullopt);
    struct Case {
        double value, lo, hi;
    };
    // The window keeps its width of 0.4 and is moved, not cut, at the ends of the range. Around
    // 0.9 it would be 0.7 to 1.1 and becomes 0.6 to 1.0. Around 0.1 it would be -0.1 to 0.3 and
    // becomes 0.0 to 0.4. The draws are random, hence many rounds and a small allowance for
    // rounding.
    for (const Case& c : {Case{0.9, 0.6, 1.0}, Case{0.1, 0.0, 0.4}, Case{0.5, 0.3, 0.7}}) {
        for (int i = 0; i < 200; ++i) {
            const double v = param->randomValueNear(c.value, 0.4);
            ASSERT_GE(v, c.lo - 1e-9) << "near " << c.value;
            ASSERT_LE(v, c.hi + 1e-9) << "near " << c.value;
        }
    }
}

TEST_F(ScalarParamTest, equalValueAddsNoStepAndDefaultsAndClampingReadAsTheySay) {
    auto param = makeKnob("x", 0.4, std::nullopt);
    auto group = HZXUndoComposite::anonymousGroup();
    // The new value equals the stored 0.4, so a step would change nothing and is not added. A
    // group left empty this way also registers no undo.
    rack.render->dispatchSyncToQueue([&] { param->setValueWithUndoGroupNoDispatch(0.4, group); });
    EXPECT_TRUE(group->undos().empty());
    EXPECT_TRUE(param->isAtDefaultValue()) << "no default: always at its default";

    auto unbounded = HZXParam::paramWithName<HZXParamScalar>("u", rack.module);
    unbounded->attachNewModelObject();
    rack.registerWithCore(unbounded);
    // With no bounds set, 0.8 is clamped into the range 0.0 to 0.0. Parameters that are read
    // through this method therefore need both bounds in their options.
    rack.render->dispatchSyncToQueue([&] {
        rack.core->setParamNumberValue(unbounded->entityId(), 0.8);
        EXPECT_EQ(unbounded->getClampedValueFromRenderThread(), 0.0) << "both bounds read as 0.0";
    });
}

TEST_F(ScalarParamTest, snapshotValuesGoToTheCoreAndReadBackAsZeroWhileSnapshotsAreOff) {
    auto param = HZXParam::paramWithName<HZXParamScalarSnapshots>("s", rack.module);
    param->viewOptions()->defaultValue = 0.3;
    param->attachNewModelObject();
    auto model = hzx_model_access::as<HZXModelParamScalarSnapshots>(param->modelObject());
    EXPECT_EQ(model->value3(), 0.3) << "defaults go into all four slots";
    rack.registerWithCore(param);
    rack.render->dispatchSyncToQueue([&] {
        // This overwrites the model's slots with what the core reports. While snapshots are off
        // that is 0.0, so the 0.3 disappears from the model. The core keeps its own values, and
        // 0.3 comes back once snapshots are on.
        param->copyInfoFromCore();
        EXPECT_EQ(model->value0(), 0.0);
        EXPECT_EQ(model->value3(), 0.0);
        rack.core->setSnapshotStatusAndPadPosition(1, HZXPoint{0, 0});
        param->copyInfoFromCore();
        EXPECT_EQ(model->value2(), 0.3);
    });
}

TEST_F(ScalarParamTest, cleanUpRemovesTheCoreParameterAndTheObservers) {
    auto param = makeKnob("gone", 0.7, 0.0);
    // The id is copied beforehand because the core has to be asked for it after the parameter has
    // been cleaned up. An unknown id reads as 0.0, which the stored 0.7 cannot be mistaken for.
    const std::uint16_t id = param->entityId();
    rack.render->dispatchSyncToQueue([&] { param->cleanUp(); });
    EXPECT_EQ(rack.coreValue(id), 0.0);
    EXPECT_EQ(param->modelObject(), nullptr);
    rack.postOnRenderQueue(HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION, "Reset Knobs and Switches");
    EXPECT_FALSE(rack.undo().canUndo()) << "a cleaned-up parameter no longer hears the reset";
}

TEST_F(ScalarParamTest, hueSatPairMovesBothValuesAsOneColorStepAndGivesItsIdBack) {
    auto hue = makeKnob("hue", 0.0, 0.0);
    auto sat = makeKnob("sat", 0.0, 0.0);
    std::unique_ptr<HZXParamHueSat> pair;
    // The pair draws an id of its own from the core, so it is made on the render queue. It works
    // on the two knobs, which are declared first and so outlive it.
    rack.render->dispatchSyncToQueue([&] { pair = std::make_unique<HZXParamHueSat>(*hue, *sat, rack.core); });
    EXPECT_NE(pair->entityId(), hue->entityId());

    pair->handleDragStartFromUI({5});
    // The x of the point goes to the hue and the y to the saturation. Both change within the one
    // drag, so together they count as a single undo step.
    pair->handleDragMoveFromUI({5}, QPointF(0.25, 0.8));
    pair->handleDragEndFromUI({5});
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(hue->entityId()), 0.25);
    EXPECT_DOUBLE_EQ(rack.coreValue(sat->entityId()), 0.8);
    EXPECT_EQ(rack.undo().undoCount(), 1);
    EXPECT_EQ(rack.undo().undoActionName(), "Edit Color");

    const std::uint16_t pairId = pair->entityId();
    std::uint16_t next = 0;
    rack.render->dispatchSyncToQueue([&] {
        pair->cleanUp();
        pair->cleanUp();
        next = rack.core->createEntityId();
    });
    // The second clean-up must give nothing back. The freed id is the next one the core hands out,
    // and the core answers for it with a generic name.
    EXPECT_EQ(next, pairId);
    EXPECT_EQ(rack.core->getParamDisplayName(pairId), "Parameter");
    pair->handleDragMoveFromUI({0}, QPointF(0.9, 0.9));  // after clean-up: nothing is sent
    rack.frame();
    EXPECT_DOUBLE_EQ(rack.coreValue(hue->entityId()), 0.25);
}

TEST_F(ScalarParamTest, hueSatPairWithoutBridgeHasIdZeroAndSendsNothing) {
    auto hue = makeKnob("hue", 0.0, 0.0);
    // Without a core there is no id to draw, so it stays 0. A reset and a clean-up must both cope
    // with the null bridge. One knob serves as both hue and saturation, since no value is sent
    // here.
    HZXParamHueSat pair(*hue, *hue, nullptr);
    EXPECT_EQ(pair.entityId(), 0);
    pair.resetValueFromUI({1});
    pair.cleanUp();
}

}  // namespace
