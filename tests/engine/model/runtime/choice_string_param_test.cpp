// Choice and string parameters: the real choice button bound to the parameter, undoable changes on the
// render queue, the remote-control increment, the reset, and the observers that follow the model.
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamString.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"

#if HZX_RUNTIME_HAS_CHOICE_BUTTON
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/button/QRVNChoiceButton.h"
#endif

#include <QFontInfo>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Runs choice parameters on a small rack with a real core, render queue and main queue. A plain
// setValue is applied on the render queue and leaves an undo step, while setValueImmediately
// writes the stored index at once. Observers and buttons hear of a change on the main queue, so
// the tests drain the render queue first and the main queue after it before they look at the
// result.
class ChoiceParamTest : public ::testing::Test {
protected:
    std::shared_ptr<HZXParamChoice> makeChoice(int labels, std::optional<int> defaultIndex) {
        auto choice = HZXParam::paramWithName<HZXParamChoice>("shape", rack.module);
        choice->setDisplayName("Shape");
        auto options = choice->viewOptions();
        for (int i = 0; i < labels; ++i) {
            options->labels.append(QString("choice %1").arg(i));
        }
        options->defaultIndex = defaultIndex;
        // The model object takes its first value from the default index, so the options have to be
        // complete before this call.
        choice->attachNewModelObject();
        rack.registerWithCore(choice);
        return choice;
    }
    void increment(const std::shared_ptr<HZXParamChoice>& choice, bool on) {
        // The message is delivered on the render queue, and the call waits for it, so the new
        // value can be read as soon as this helper returns.
        rack.render->dispatchSyncToQueue([&] {
            choice->controlNode()->childWithName("increment")->deliverMessage(hzx::rc::gateMessage(on));
        });
    }

    RackHarness rack;
};

TEST_F(ChoiceParamTest, newChoiceWithoutDefaultIsStoredAsZeroAndIsAlwaysAtItsDefault) {
    auto choice = makeChoice(3, std::nullopt);
    EXPECT_EQ(choice->value(), 0);
    // With no default index there is nothing to differ from, so even index 2 counts as being at
    // the default.
    choice->setValueImmediately(2);
    EXPECT_TRUE(choice->isAtDefaultValue());
    auto withDefault = makeChoice(3, 1);
    EXPECT_EQ(withDefault->value(), 1);
    EXPECT_TRUE(withDefault->isAtDefaultValue());
}

TEST_F(ChoiceParamTest, incrementWrapsAndAGateOffDoesNothing) {
    auto choice = makeChoice(3, std::nullopt);
    choice->setValueImmediately(2);
    increment(choice, false);
    EXPECT_EQ(choice->value(), 2);
    increment(choice, true);
    EXPECT_EQ(choice->value(), 0);
    EXPECT_FALSE(rack.undo().canUndo()) << "remote-control steps are not undoable";

    // The step gives -3, and -3 modulo 3 is 0.
    choice->setValueImmediately(-4);  // imported out of range: the step still lands on a label
    increment(choice, true);
    EXPECT_EQ(choice->value(), 0);
    // Without labels there is no number to wrap by, so the step must leave the value alone and not
    // divide by zero.
    auto empty = makeChoice(0, std::nullopt);
    increment(empty, true);
    EXPECT_EQ(empty->value(), 0);
}

TEST_F(ChoiceParamTest, incrementFromTheLargestStoredIndexLandsOnALabel) {
    auto choice = makeChoice(3, std::nullopt);
    choice->setValueImmediately(std::numeric_limits<int>::max());  // 2^31 - 1: the step must not overflow
    increment(choice, true);
    EXPECT_EQ(choice->value(), 2) << "(2^31) modulo 3";
    // The remainder of -4 by 3 is -1 in C++, so 3 has to be added to reach label 2.
    choice->setValueImmediately(-5);
    increment(choice, true);
    EXPECT_EQ(choice->value(), 2) << "-4 modulo 3, taken into the labels";
}

TEST_F(ChoiceParamTest, sameIndexAddsNoStepAndDoesNotMarkTheModule) {
    auto choice = makeChoice(3, std::nullopt);
    // Cleared here because setting up the parameter may already have raised the flag.
    rack.module->paramsChanged = false;
    choice->setValue(0);
    // Both queues are emptied, so a step or a mark that was merely late would show up in the
    // checks below.
    drainQueue(*rack.render);
    drainMainQueue();
    EXPECT_FALSE(rack.undo().canUndo());
    EXPECT_FALSE(rack.module->paramsChanged.load());
}

TEST_F(ChoiceParamTest, changeIsAppliedOnTheRenderQueueAndUndoThenRedoRestoresIt) {
    auto choice = makeChoice(3, std::nullopt);
    int announced = 0;
    WQObservation observation = choice->observe("value", [&] { ++announced; });
    choice->setValue(1);
    drainQueue(*rack.render);
    drainMainQueue();
    EXPECT_EQ(choice->value(), 1);
    EXPECT_TRUE(rack.module->paramsChanged.load());
    EXPECT_GE(announced, 1) << "the parameter announces its new value on the main queue";
    // The action is named after the display name, Shape, and not after the parameter's own name,
    // shape.
    EXPECT_EQ(rack.undo().undoActionName(), "Edit Shape");

    rack.undo().undo();
    // Read without draining a queue: the old value is back by the time undo returns, and redo
    // works the same way.
    EXPECT_EQ(choice->value(), 0);
    ASSERT_TRUE(rack.undo().canRedo());
    EXPECT_EQ(rack.undo().redoCount(), 1);
    rack.undo().redo();
    EXPECT_EQ(choice->value(), 1);
}

TEST_F(ChoiceParamTest, resetGoesToTheDefaultInsideTheGroupAndPassesInternalChoicesBy) {
    auto choice = makeChoice(4, 2);
    auto internal = makeChoice(4, 2);
    // Both choices hold 3 with a default of 2, so this flag is the only reason for their different
    // results after the reset.
    internal->setIsInternal(true);
    choice->setValueImmediately(3);
    internal->setValueImmediately(3);
    rack.postOnRenderQueue(HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION, "Reset Knobs and Switches");
    EXPECT_EQ(choice->value(), 2);
    EXPECT_EQ(internal->value(), 3);
    rack.undo().undo();
    EXPECT_EQ(choice->value(), 3);
}

TEST_F(ChoiceParamTest, cleanUpLeavesNoModelAndReadsZero) {
    auto choice = makeChoice(3, 1);
    rack.render->dispatchSyncToQueue([&] { choice->cleanUp(); });
    // The default index was 1, so 0 shows that no model is read any more and that the default does
    // not step in.
    EXPECT_EQ(choice->value(), 0);
    EXPECT_FALSE(choice->modelObjectObserver()->isObserving());
}

#if HZX_RUNTIME_HAS_CHOICE_BUTTON
QRVNChoiceButton* buttonIn(QWidget* container) {
    if (!container) {
        return nullptr;
    }
    // The search covers nested children too, and the first choice button found is returned. A null
    // container or one without a button gives null.
    for (QWidget* child : container->findChildren<QWidget*>()) {
        if (auto* button = dynamic_cast<QRVNChoiceButton*>(child)) {
            return button;
        }
    }
    return nullptr;
}

TEST_F(ChoiceParamTest, theButtonShowsTheValueAndAClickChangesItThroughTheBinding) {
    auto choice = makeChoice(3, std::nullopt);
    choice->setValueImmediately(1);
    // The caller owns the returned view, and the button inside it lives only as long as this
    // container.
    std::unique_ptr<QWidget> container(choice->defaultView());
    QRVNChoiceButton* button = buttonIn(container.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->selectedIndex(), 1u);

    button->handleClick(nullptr);  // the button advances and pushes 2 through its binding
    drainQueue(*rack.render);
    drainMainQueue();
    EXPECT_EQ(choice->value(), 2);
    EXPECT_EQ(button->selectedIndex(), 2u);
    EXPECT_EQ(rack.undo().undoActionName(), "Edit Shape");

    rack.undo().undo();
    drainMainQueue();
    EXPECT_EQ(choice->value(), 1);
    EXPECT_EQ(button->selectedIndex(), 1u) << "the button follows undo through the observer";
}

TEST_F(ChoiceParamTest, aDerivedChoiceClassDressesItsButtonInItsOwnTheme) {
    struct LoudChoice : HZXParamChoice {
        std::shared_ptr<QRVNButtonTheme> classTheme() const override { return loud; }
        // Kept in a member so that every call of classTheme returns the same object, which the
        // pointer comparison below depends on.
        std::shared_ptr<QRVNButtonTheme> loud = HZXParamChoice::altTheme();
    };
    auto loud = HZXParam::paramWithName<LoudChoice>("mode", rack.module);
    loud->viewOptions()->labels = QStringList{"a", "b"};
    loud->attachNewModelObject();
    std::unique_ptr<QWidget> container(loud->defaultView());
    QRVNChoiceButton* button = buttonIn(container.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->sharedTheme(), loud->loud);

    auto plain = makeChoice(2, std::nullopt);
    std::unique_ptr<QWidget> other(plain->defaultView());
    ASSERT_TRUE(buttonIn(other.get())->sharedTheme());
    // Only the padding is compared, because theme() returns a new copy on each call and the
    // pointers would differ.
    EXPECT_EQ(buttonIn(other.get())->sharedTheme()->padding, HZXParamChoice::theme()->padding);
}

TEST_F(ChoiceParamTest, cleanUpUnbindsTheButtonInsideTheContainer) {
    auto choice = makeChoice(3, std::nullopt);
    std::unique_ptr<QWidget> container(choice->defaultView());
    QRVNChoiceButton* button = buttonIn(container.get());
    ASSERT_TRUE(button->infoForBinding("selectedIndex").has_value());
    rack.render->dispatchSyncToQueue([&] { choice->cleanUp(); });
    // The clean-up runs on the render queue, but the button is unbound on the main queue, so the
    // binding is gone only after this drain.
    drainMainQueue();
    EXPECT_FALSE(button->infoForBinding("selectedIndex").has_value());
}

TEST_F(ChoiceParamTest, storedValueOutOfRangeNeverReachesTheButton) {
    auto choice = makeChoice(3, 2);
    choice->setValueImmediately(7);  // as an imported patch may hold it
    std::unique_ptr<QWidget> container(choice->defaultView());
    QRVNChoiceButton* button = buttonIn(container.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->selectedIndex(), 2u) << "the default index stands in";
    EXPECT_EQ(choice->value(), 7) << "the stored value itself is kept";

    auto noDefault = makeChoice(2, std::nullopt);
    // With neither a valid index nor a default to fall back on, the button shows the first label.
    noDefault->setValueImmediately(-1);
    std::unique_ptr<QWidget> other(noDefault->defaultView());
    EXPECT_EQ(buttonIn(other.get())->selectedIndex(), 0u);
}
#endif

// Follows one write from the render queue: the module is marked before the call returns, while the
// announcement waits until the main queue is drained. A string counts as being at its default
// whatever it holds.
TEST(StringParamTest, setValueImmediatelyMarksTheModuleAndTheObserverAnnouncesOnTheMainQueue) {
    RackHarness rack;
    auto text = HZXParam::paramWithName<HZXParamString>("source", rack.module);
    text->attachNewModelObject();
    EXPECT_FALSE(text->value().has_value());
    int announced = 0;
    WQObservation observation = text->observe("value", [&] { ++announced; });
    rack.module->paramsChanged = false;
    rack.render->dispatchSyncToQueue([&] { text->setValueImmediately(QString("camera-1")); });
    EXPECT_TRUE(rack.module->paramsChanged.load());
    EXPECT_EQ(announced, 0) << "announced on the main queue, not on the writing thread";
    drainMainQueue();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(text->value(), QString("camera-1"));
    EXPECT_TRUE(text->isAtDefaultValue());
}

}  // namespace

#if HZX_RUNTIME_HAS_CHOICE_BUTTON
#include "widgets/button/QRVNButtonTheme.h"

namespace {
TEST(ChoiceThemeTest, themeHasTheChoiceLookAndTheAltThemeLightensItsText) {
    std::shared_ptr<QRVNButtonTheme> theme = HZXParamChoice::theme();
    ASSERT_TRUE(theme->font.has_value());
    EXPECT_EQ(QFontInfo(*theme->font).pixelSize(), 12) << "12 points, one pixel each";
    EXPECT_EQ(theme->padding, QMarginsF(7, 5, 7, 5));
    EXPECT_EQ(theme->imageSpacing, 2.0);
    std::shared_ptr<QRVNButtonTheme> alt = HZXParamChoice::altTheme();
    // The alternative theme adds 0.4 to the red part and stops at 1.0, so a red of 0.8 would give
    // 1.0 and not 1.2. The tolerance covers the limited precision in which QColor stores its
    // parts.
    EXPECT_NEAR(alt->textColor.redF(), std::min(1.0, theme->textColor.redF() + 0.4), 1e-3);
    // The first copy is still held here, so the second cannot be placed at the same address by
    // chance.
    EXPECT_NE(theme.get(), HZXParamChoice::theme().get()) << "each call gives a copy";
}
}  // namespace
#endif
