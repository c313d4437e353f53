// Source references, the picker's list and presenter, and the settings storage.
#include "engine/render/video_in/HZXUserDefaultsVideoRefStorage.h"
#include "engine/render/video_in/HZXVideoIOReferenceList.h"
#include "engine/render/video_in/HZXVideoInputStatePresenter.h"
#include "tests/engine/render/video_in/VideoInFakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// Each pair is compared in both directions. Equal pairs must also hash alike; for unequal ones
// nothing is asked of the hash, since different values may share one.
struct EqualityCase {
  const char* what;
  HZXVideoIOReference a, b;
  bool equal;
};

TEST(VideoIOReference, equalityTakesIdentifierAndTypeNeverTheName) {
  const EqualityCase cases[] = {
      {"same id and type, other names", camera("c1", "Front"), camera("c1", "Renamed"), true},
      {"no identifier, type 0, both", HZXVideoIOReference::reference(), HZXVideoIOReference::noneReference(), true},
      {"absent identifier against present", HZXVideoIOReference({}, "Front", 1), camera("c1", "Front"), false},
      {"same id, other type", camera("x", "X"), sharedSource("x", "X"), false},
      {"other ids", camera("c1", "Front"), camera("c2", "Front"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (reversed)";
    if (c.equal) {
      EXPECT_EQ(c.a.hash(), c.b.hash()) << c.what << ": equal references must hash alike";
    }
  }
  EXPECT_FALSE(camera("c1", "Front").isEqualToReference(std::nullopt)) << "an absent other reference is never equal";
  // The first two differ only in name and count as one entry. The third has the same identifier
  // but another type and stays separate, which makes two.
  std::unordered_set<HZXVideoIOReference> set{camera("c1", "A"), camera("c1", "B"), sharedSource("c1", "A")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(VideoIOReference, kindsAndDescription) {
  EXPECT_TRUE(HZXVideoIOReference::noneReference().isNone());
  EXPECT_TRUE(HZXVideoIOReference::noneReference().isEmpty());
  EXPECT_EQ(HZXVideoIOReference::noneReference().name(), QString("None"));
  EXPECT_TRUE(camera("a", "b").isWebcam());
  EXPECT_TRUE(sharedSource("a", "b").isSyphon());
  EXPECT_EQ(camera("id7", "Desk").description(), "HZXVideoIOReference:<Webcam, id7, 'Desk'>");
  // Type 5 is none of the known kinds and gets the general text. An absent identifier or name
  // prints as (null), the name inside its quotes.
  EXPECT_EQ(HZXVideoIOReference({}, {}, 5).description(), "HZXVideoIOReference:<Unspecified Type, (null), '(null)'>");
}

TEST(VideoIOReferenceList, selectionFollowsItsEntryAndGoesWithIt) {
  HZXVideoIOReferenceList list;
  list.add(HZXVideoIOReference::noneReference());
  list.add(camera("a", "A"));
  list.add(camera("b", "B"));
  EXPECT_EQ(list.selectedIndex(), HZXVideoIOReferenceList::kNotFound);
  // Selects "b". Removing "a" in front of it moves "b" from index 2 to 1, and the selection must
  // follow. The entry to remove is found by identifier and type, so the other name does not
  // matter.
  list.setSelectedIndex(2);
  list.remove(camera("a", "other name"));
  EXPECT_EQ(list.selectedIndex(), 1u) << "the selection moves with its entry";
  EXPECT_EQ(list.selectedReference()->identifier(), QString("b"));
  // The selection does not jump to a neighbour, although None is still in the list.
  list.remove(camera("b", "B"));
  EXPECT_EQ(list.selectedIndex(), HZXVideoIOReferenceList::kNotFound) << "the selection goes with its entry";
  EXPECT_EQ(list.indexOfReference(camera("zz", "")), HZXVideoIOReferenceList::kNotFound);
}

// The fixture is itself the presenter's delegate and records each choice that is reported to it.
class PresenterTest : public ::testing::Test, public HZXVideoInputStatePresenterDelegate {
 protected:
  void SetUp() override {
    presenter = std::make_shared<HZXVideoInputStatePresenter>(picker);
    // GoogleTest owns and deletes the fixture, so this pointer must not delete it and has an empty
    // deleter. It is kept in a member so that it lasts as long as the fixture, whatever the
    // presenter holds.
    self = std::shared_ptr<PresenterTest>(this, [](PresenterTest*) {});
    presenter->setDelegate(self);
  }
  void inputWasChosen(const std::optional<HZXVideoIOReference>& r) override { chosen.push_back(r); }

  std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
  std::shared_ptr<HZXVideoInputStatePresenter> presenter;
  std::shared_ptr<PresenterTest> self;
  std::vector<std::optional<HZXVideoIOReference>> chosen;
};

// List and picker are matched by index, so each add or remove must change both or neither. An item
// added twice to the picker alone would shift every later choice by one.
TEST_F(PresenterTest, listAndPickerStayInStep) {
  presenter->add(HZXVideoIOReference::noneReference());
  presenter->add(camera("a", "Front"));
  presenter->add(camera("a", "Front"));  // announced twice
  presenter->add(HZXVideoIOReference("b", {}, 1));
  EXPECT_EQ(picker->items, QStringList({"None", "Front", "(Unnamed Input)"})) << "a duplicate never adds an item";
  EXPECT_EQ(presenter->count(), 3u);

  presenter->remove(camera("zz", "Nowhere"));
  EXPECT_EQ(picker->items.size(), 3) << "removing what the list does not hold changes nothing";
  presenter->remove(camera("a", "Front"));
  EXPECT_EQ(picker->items, QStringList({"None", "(Unnamed Input)"}));
  EXPECT_EQ(presenter->count(), 2u);

  presenter->selectInput(camera("zz", ""));
  // Still -1, the state before any selection, because the unknown reference has no index to pass
  // on.
  EXPECT_EQ(picker->selected, -1) << "selecting an unknown reference leaves the picker as it is";
  // Found by identifier and type although the name differs. With "Front" removed its index is 1.
  presenter->selectInput(HZXVideoIOReference("b", "x", 1));
  EXPECT_EQ(picker->selected, 1);
  EXPECT_TRUE(chosen.empty()) << "the presenter's own selection is not a choice of the user";
}

TEST_F(PresenterTest, aChoiceFromThePickerReachesTheDelegate) {
  presenter->add(HZXVideoIOReference::noneReference());
  presenter->add(camera("a", "Front"));
  // Acts as the user would, so this path reports to the delegate, unlike selectInput().
  picker->choose(1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->identifier(), QString("a"));
  picker->choose(0);
  EXPECT_TRUE(chosen.back()->isNone()) << "a picker of only None reports index 0, the none reference";
  // The presenter's own index follows the user's choice as well.
  EXPECT_EQ(presenter->selectedIndex(), 0u);
}

TEST(UserDefaultsVideoRefStorage, keepsAllThreeFieldsAndRemovesAbsentOnes) {
  QTemporaryDir dir;
  // A file in a temporary directory keeps the test away from the user's real settings.
  auto settings = std::make_shared<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat);
  // The keys are given in the order identifier, name, type.
  HZXUserDefaultsVideoRefStorage storage("HZXVideoInputStateIdMain", "HZXVideoInputStateNameMain",
                                         "HZXVideoInputStateTypeMain", settings);
  EXPECT_FALSE(storage.isReferenceStored());
  // The reference has a value even when no key exists, so callers have to test isEmpty() or
  // isReferenceStored(), not just the optional.
  EXPECT_TRUE(storage.reference()->isEmpty()) << "nothing stored reads as a reference without identifier";
  EXPECT_EQ(storage.reference()->type(), 0);
  storage.setReference(camera("cam-1", "Desk"));
  QSettings reread(dir.filePath("settings.ini"), QSettings::IniFormat);
  EXPECT_EQ(reread.value("HZXVideoInputStateIdMain").toString(), "cam-1") << "written and synced at once";
  EXPECT_EQ(reread.value("HZXVideoInputStateTypeMain").toInt(), 1);
  EXPECT_TRUE(storage.isReferenceStored());
  EXPECT_EQ(storage.reference()->name(), QString("Desk"));
  // Storing an empty reference has to clear what "Desk" left behind; otherwise the old name would
  // be read back with no identifier beside it.
  storage.setReference(HZXVideoIOReference::reference());
  EXPECT_FALSE(storage.isReferenceStored());
  EXPECT_FALSE(settings->contains("HZXVideoInputStateNameMain")) << "an absent name removes its key";
}

}  // namespace
