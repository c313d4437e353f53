// The video-input state's choice of source: restored at creation, kept in the patch and on this
// machine, followed as inputs come and go, and the newest frame handed on only when there is one.
#include "engine/render/video_in/HZXVideoInputStatePresenter.h"
#include "tests/engine/render/video_in/VideoInFakes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using Ref = std::optional<HZXVideoIOReference>;

// A test fills inputs, patch and defaults first and calls create() afterwards, because the state
// reads them while it is being made. The state is the last member and so is destroyed first, while
// the machine and the other fakes still exist.
struct Rig {
  FakeMachine machine;
  std::shared_ptr<FakeModule> module = std::make_shared<FakeModule>();
  std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
  std::shared_ptr<FakeParamStorage> patch = std::make_shared<FakeParamStorage>();
  std::shared_ptr<FakeParamStorage> defaults = std::make_shared<FakeParamStorage>();
  std::shared_ptr<HZXVideoInputState> state;

  void create() {
    state = HZXVideoInputState::create(module, QSizeF(1280, 720), std::make_shared<HZXVideoInputStatePresenter>(picker),
                                       patch, defaults, machine.maker());
  }
  // Throws when no webcam manager has been made, so call it only after create().
  FakeInputManager& cameras() { return *machine.managers.at(HZXVideoIOReference::kWebcam); }
};

// Answers "-" both for no reference at all and for one without an identifier. Where the two must
// be told apart, the tests look at has_value() or isNone() as well.
QString idOf(const Ref& r) { return r && r->identifier() ? *r->identifier() : QStringLiteral("-"); }

// The three differ in identifier and in name, so a match by name cannot be mistaken for a match by
// identifier.
const HZXVideoIOReference kDesk = camera("desk-1", "Desk Cam");
const HZXVideoIOReference kSide = camera("side-1", "Side Cam");
const HZXVideoIOReference kShared = sharedSource("srv-1", "Mixer Out");

struct RestoreCase {
  const char* what;
  bool keepsSources;
  Ref patchStored;
  Ref defaultStored;
  std::vector<HZXVideoIOReference> cameras;
  std::vector<HZXVideoIOReference> shared;
  const char* selected;  // identifier, "-" none reference, "absent" nothing chosen
  const char* patchAfter;
  const char* defaultAfter;
  // Empty when the picker has no item selected, which happens when nothing was chosen. That is not
  // the same as "None", the title shown when the none reference is selected.
  const char* pickerShows;
};

// A patch without a stored identifier selects nothing, even if this machine has a default. A
// module that keeps its sources takes the patch's input or goes to none, with both stores left
// alone. Otherwise this machine's default decides, by identifier and then by name; if it is
// missing, the first camera is taken, or else a shared source, and written to both. So default
// "gone" with Side and Desk plugged in gives "side-1" everywhere. With no inputs at all the stored
// values stay.
TEST(VideoInputStateRestore, atCreation) {
  const RestoreCase cases[] = {
      {"a new module selects nothing even with cameras", false, std::nullopt, std::nullopt, {kDesk}, {},
       "absent", "-", "-", ""},
      {"the patch keeps its sources and its camera is here", true, kSide, kDesk, {kDesk, kSide}, {},
       "side-1", "side-1", "side-1", "Side Cam"},
      {"the patch keeps its sources and its camera is missing", true, camera("gone", "Gone"), kDesk, {kDesk}, {},
       "-", "gone", "desk-1", "None"},
      {"this machine's choice is restored", false, kSide, kDesk, {kSide, kDesk}, {},
       "desk-1", "desk-1", "desk-1", "Desk Cam"},
      {"this machine's camera is missing: the first camera, written to both", false, kSide, camera("gone", "Gone"),
       {kSide, kDesk}, {}, "side-1", "side-1", "side-1", "Side Cam"},
      {"never chosen here: the first camera becomes this machine's default", false, camera("theirs", "Theirs"),
       std::nullopt, {kDesk}, {kShared}, "desk-1", "desk-1", "desk-1", "Desk Cam"},
      {"never chosen here, only shared sources", false, camera("theirs", "Theirs"), std::nullopt, {}, {kShared},
       "srv-1", "srv-1", "srv-1", "Mixer Out"},
      {"a camera back under a new identifier is found by name", false, kDesk, camera("old-id", "Desk Cam"),
       {kSide, kDesk}, {}, "desk-1", "desk-1", "desk-1", "Desk Cam"},
      {"a wanted shared source missing: any input, a camera first", false, kShared, kShared, {kSide}, {},
       "side-1", "side-1", "side-1", "Side Cam"},
      {"nothing at all to fall back on", false, kSide, kSide, {}, {}, "-", "side-1", "side-1", "None"},
      {"None chosen before: nothing selected", false, HZXVideoIOReference::reference(), kDesk, {kDesk}, {},
       "absent", "-", "desk-1", ""},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.module->keepsSources = c.keepsSources;
    // An absent value leaves the storage untouched, while an empty reference is really written.
    // The first and the last case differ in this, though both read back as "-".
    if (c.patchStored) rig.patch->setReference(c.patchStored);
    if (c.defaultStored) rig.defaults->setReference(c.defaultStored);
    // The keys are the kinds of input: 1 for cameras, 2 for shared sources.
    rig.machine.inputs[1] = c.cameras;
    rig.machine.inputs[2] = c.shared;
    rig.create();
    // Splits what idOf would merge: "absent" is no value at all, "-" a none reference.
    const std::string selected = !rig.state->selected() ? "absent" : idOf(rig.state->selected()).toStdString();
    EXPECT_EQ(selected, c.selected) << c.what;
    EXPECT_EQ(idOf(rig.patch->reference()).toStdString(), c.patchAfter) << c.what << ": the patch's params";
    EXPECT_EQ(idOf(rig.defaults->reference()).toStdString(), c.defaultAfter) << c.what << ": this machine's settings";
    EXPECT_EQ(rig.picker->selectedTitle().toStdString(), c.pickerShows) << c.what << ": the picker";
    // Only a real input counts as a source; both "absent" and "-" must answer false.
    EXPECT_EQ(rig.state->hasSelectedSource(), std::string(c.selected) != "absent" && std::string(c.selected) != "-")
        << c.what;
    const size_t listed = 1 + c.cameras.size() + c.shared.size();
    EXPECT_EQ(size_t(rig.picker->items.size()), listed) << c.what << ": None and every input are listed";
  }
}

TEST(VideoInputManager, findsTheSameInputFirstThenTheFirstOfTheSameName) {
  FakeInputManager manager({}, QSizeF(640, 480), {});
  // All three share one name, so a search by name ends at "a", the first in the list. It ignores
  // the kind, which is why a shared source finds a camera here. A wanted reference without a name
  // finds nothing.
  manager.plug(camera("a", "Cam"));
  manager.plug(sharedSource("b", "Cam"));
  manager.plug(camera("c", "Cam"));
  struct Case {
    const char* what;
    HZXVideoIOReference wanted;
    const char* found;
  };
  const Case cases[] = {
      {"an exact match later in the list wins", camera("c", "Other"), "c"},
      {"a gone identifier: the first of that name", camera("gone", "Cam"), "a"},
      {"a shared source named like a camera is found by name only", sharedSource("zz", "Cam"), "a"},
      {"no name and no match", HZXVideoIOReference("zz", {}, 1), "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(idOf(manager.findInputOrSimilar(c.wanted)).toStdString(), c.found) << c.what;
}

// The stored choice is what the state looks for when an input arrives. If losing the camera
// overwrote it with None, plugging the camera back in would select nothing.
TEST(VideoInputStateChanges, unplugAndReplugKeepTheStoredChoice) {
  Rig rig;
  rig.patch->setReference(kDesk);
  rig.defaults->setReference(kDesk);
  rig.machine.inputs[1] = {kDesk, kSide};
  rig.create();
  ASSERT_EQ(idOf(rig.state->selected()), "desk-1");
  // Creation may already have cleared the output, so only the increase counts.
  const int clearedBefore = rig.module->cleared;

  // Reported on the main thread, the loss takes effect before the call returns, so the checks can
  // follow directly without running the event loop.
  rig.cameras().unplug(kDesk);
  EXPECT_TRUE(rig.state->selected()->isNone()) << "the module goes to no input";
  EXPECT_FALSE(rig.state->hasSelectedSource());
  EXPECT_EQ(rig.module->cleared, clearedBefore + 1) << "its output is cleared";
  EXPECT_FALSE(rig.module->ledStates.back()) << "its LED goes dark";
  EXPECT_EQ(rig.picker->items, QStringList({"None", "Side Cam"}));
  EXPECT_EQ(rig.picker->selectedTitle(), "None");
  EXPECT_EQ(idOf(rig.patch->reference()), "desk-1") << "losing an input never changes what is stored";
  EXPECT_EQ(idOf(rig.defaults->reference()), "desk-1");

  rig.cameras().plug(kDesk);
  EXPECT_EQ(idOf(rig.state->selected()), "desk-1") << "plugged back in, it is selected again";
  EXPECT_TRUE(rig.module->ledStates.back());
  EXPECT_EQ(rig.picker->selectedTitle(), "Desk Cam");
}

TEST(VideoInputStateChanges, arrivalsOfANewModuleAreListedNotSelected) {
  Rig rig;
  rig.machine.inputs[1] = {};
  rig.create();
  // Nothing is stored, so this arrival matches no wanted input and is only added to the list.
  rig.cameras().plug(kDesk);
  rig.cameras().plug(kDesk);  // announced twice
  EXPECT_EQ(rig.picker->items, QStringList({"None", "Desk Cam"}));
  // Still no value, not a none reference: nobody has chosen yet, not even None.
  EXPECT_FALSE(rig.state->selected().has_value());
  EXPECT_FALSE(rig.patch->isReferenceStored());
  rig.cameras().unplug(kSide);  // never listed
  EXPECT_EQ(rig.picker->items.size(), 2);
}

TEST(VideoInputStateChanges, choosingNoneWritesThePatchOnlyAndSticksAfterReopening) {
  Rig rig;
  rig.machine.inputs[1] = {kDesk, kSide};
  rig.create();
  // The picker holds None at 0, Desk Cam at 1 and Side Cam at 2.
  rig.picker->choose(2);  // Side Cam
  EXPECT_EQ(idOf(rig.state->selected()), "side-1");
  EXPECT_EQ(idOf(rig.patch->reference()), "side-1") << "a choice is saved in both places";
  EXPECT_EQ(idOf(rig.defaults->reference()), "side-1");
  // The choice also has to reach the manager of that kind, which is what delivers the frames.
  EXPECT_EQ(rig.cameras().selectedInput()->identifier(), QString("side-1"));

  rig.picker->choose(0);  // None
  EXPECT_TRUE(rig.state->selected()->isNone());
  EXPECT_FALSE(rig.cameras().selectedInput().has_value()) << "every child stops";
  // A reference is there but has no identifier, and that makes isReferenceStored() false. This is
  // how None is kept in the patch.
  EXPECT_TRUE(rig.patch->reference().has_value());
  EXPECT_FALSE(rig.patch->isReferenceStored()) << "the params hold an empty reference";
  EXPECT_EQ(idOf(rig.defaults->reference()), "side-1") << "this machine keeps the last real input";

  // A new machine, module and picker over the same two stores. The default still names Side Cam
  // and that camera is plugged in, so selecting nothing shows that the patch's None wins over the
  // default.
  Rig reopened;
  reopened.patch = rig.patch;
  reopened.defaults = rig.defaults;
  reopened.machine.inputs[1] = {kDesk, kSide};
  reopened.create();
  EXPECT_FALSE(reopened.state->selected().has_value()) << "after reopening the module still has no input";
}

// The count goes 0, 1, 1, 1: no frame yet, one new frame asked for twice, then a frame waiting
// while None is chosen.
TEST(VideoInputStateChanges, theNewestFrameIsHandedOnOnlyWhenThereIsOne) {
  Rig rig;
  rig.patch->setReference(kDesk);
  rig.defaults->setReference(kDesk);
  rig.machine.inputs[1] = {kDesk};
  rig.create();
  int calls = 0;
  auto action = [&](const std::shared_ptr<KXDrawable>&) { ++calls; };
  rig.state->performActionWithLatestFrame(action);
  EXPECT_EQ(calls, 0);
  // Marks one frame as waiting in the fake; handing it on uses the mark up, so the second call
  // finds nothing.
  rig.cameras().fresh = true;
  rig.state->performActionWithLatestFrame(action);
  rig.state->performActionWithLatestFrame(action);
  EXPECT_EQ(calls, 1) << "two ticks without a new frame between them call the block once";
  rig.picker->choose(0);
  // A frame is waiting again, so it is the missing selection that keeps the block from being
  // called.
  rig.cameras().fresh = true;
  rig.state->performActionWithLatestFrame(action);
  EXPECT_EQ(calls, 1) << "with no input selected nothing is called";
}

TEST(VideoInputStateChanges, reportsFromOtherThreadsNeverWaitForTheMainThread) {
  Rig rig;
  rig.machine.inputs[1] = {};
  rig.create();
  std::promise<void> reported;
  std::future<void> done = reported.get_future();
  // The reporter holds a lock of its own (PipeWire's loop lock, say) while it reports; the main
  // thread is busy waiting for it. Waiting for the main thread here would hang both.
  std::thread reporter([&] {
    // Comes from a thread that is not the main one, so it may only leave work for the main thread
    // and must then return.
    rig.cameras().plug(kDesk);
    reported.set_value();
  });
  const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Joined before the fatal check, which leaves the function: destroying a thread that was not
  // joined would end the process.
  reporter.join();
  ASSERT_TRUE(returned) << "the report waited for the main thread";
  // Only None so far. The main thread has not run its events since the report, so a second item
  // here would have been added from the reporter's thread.
  EXPECT_EQ(rig.picker->items.size(), 1) << "the picker is touched on the main thread only";
  // Runs the queued work until the camera shows up; the limit of 1000 rounds ends the loop if it
  // never does.
  for (int i = 0; i < 1000 && rig.picker->items.size() < 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(rig.picker->items, QStringList({"None", "Desk Cam"}));
}

}  // namespace
