// Remote-control state: registering collections and announced addresses, browsing and the selected
// address, the mode and its host object, the weak listener lists and the transforms read from dictionaries.
#include "remote_ui/rc/QRVNRCSelectedAddressLocal.h"
#include "remote_ui/rc/QRVNRCState.h"
#include "remote_ui/rc/QRVNRCTransformNumberRange.h"
#include "remote_ui/rc/QRVNRCTransformNumberToGateThreshold.h"
#include "remote_ui/rc/QRVNRCUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Builds a registration record whose display names are the paths plus " name", so a test can work
// out the expected answer from the path alone: "/knob/reset" must come back as "/knob/reset name".
QRVNRCStateCollectionRegInfo collection(const QRVNRCCollectionIdRef& id, const QString& path,
                                        std::vector<std::pair<QString, std::uint8_t>> targets) {
    QRVNRCStateCollectionRegInfo info{id, path + " name", path, {}};
    // The targets keep the order of the argument, and the tests rely on it: it decides the order
    // of a collection's addresses and which target counts as the first.
    for (const auto& [targetPath, capabilities] : targets)
        info.targets.push_back({targetPath + " name", targetPath, capabilities});
    return info;
}

// Each call's id list is stored as its own entry, so one notification with two ids can be told
// from two notifications with one id each.
struct SpaceListener : QRVNRCAddressSpaceListener {
    std::vector<std::vector<QRVNRCCollectionIdRef>> calls;
    void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>& ids) override { calls.push_back(ids); }
};

// One object implements both listener interfaces and writes to one log, which makes the order
// between selection and browsing notifications visible. The log is held by reference and must
// outlive the listener. The name prefix tells several listeners on the same log apart.
struct SelectionListener : QRVNRCSelectedAddressListener, QRNVRCBrowsingCollectionListener {
    explicit SelectionListener(Log& log, std::string name = "") : log(log), name(std::move(name)) {}
    Log& log;
    std::string name;
    // Old and new id of each browse. The tests compare these references as objects, so a copy with
    // the same uuid would not match here.
    std::vector<std::pair<QRVNRCCollectionIdRef, QRVNRCCollectionIdRef>> browses;
    void selectedAddressChanged() override { log.push_back(name + "selected"); }
    void browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef& o, const QRVNRCCollectionIdRef& n) override {
        browses.emplace_back(o, n);
        log.push_back(name + "browse");
    }
};

// Writes to the same log as the popup, so a test can check which of the two is told first. The ids
// of added collections are dropped; only the fact of the call is recorded.
struct ModeListener : QRVNRCProtocolUI {
    ModeListener(Log& log, std::string name) : log(log), name(std::move(name)) {}
    Log& log;
    std::string name;
    void rcModeEntered() override { log.push_back(name + " entered"); }
    void rcModeLeft() override { log.push_back(name + " left"); }
    void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>&) override { log.push_back(name + " collections"); }
    void popupDidPressDelete() override { log.push_back(name + " delete"); }
};

// Stands in for the popup window. The three navigation calls are accepted without a log entry, so
// the expected logs hold only show, hide, front and title calls.
struct RecordingPopup : QRVNRCViewGateway {
    explicit RecordingPopup(Log& log) : log(log) {}
    Log& log;
    void popupShow() override { log.push_back("popup show"); }
    void popupHide() override { log.push_back("popup hide"); }
    void popupBringToFront() override { log.push_back("popup front"); }
    void popupRefreshTitle() override { log.push_back("popup title"); }
    void navigateTo(QWidget*) override {}
    void navigateBack() override {}
    void resetNavigationAndNavigateTo(QWidget*) override {}
};

class AddressSpace : public ::testing::Test {
protected:
    // Used directly, without a state object around it. The test framework builds a new fixture for
    // every test, so registrations and ids do not carry over from one test to the next.
    QRVNRCAddressSpace space;
    QRVNRCCollectionIdRef knob = QRVNRCCollectionId::collectionId();
    QRVNRCCollectionIdRef pad = QRVNRCCollectionId::collectionId();
};

TEST_F(AddressSpace, oneNotificationPerRegistrationWithTheIdsInOrder) {
    auto listener = std::make_shared<SpaceListener>();
    space.addListener(listener);
    space.registerCollections({collection(knob, "/knob", {{"/knob/set", 0}}), collection(pad, "/pad", {{"/pad/hit", 1}})});
    space.registerCollections({});
    // The size checks are assertions that end the test, because the lines below index into the
    // lists and would read past the end if a call were absent.
    ASSERT_EQ(listener->calls.size(), 2u) << "every registration notifies once, an empty one too";
    ASSERT_EQ(listener->calls[0].size(), 2u);
    EXPECT_EQ(listener->calls[0][0], knob);
    EXPECT_EQ(listener->calls[0][1], pad);
    EXPECT_TRUE(listener->calls[1].empty());
}

TEST_F(AddressSpace, addressesAnnouncedBeforeAndAfterTheirCollectionReachTheirTargets) {
    space.registerAddress(7, "/knob/reset");   // before: kept for the collection that comes later
    space.registerCollections({collection(knob, "/knob", {{"/knob/set", 0}, {"/knob/reset", 1}})});
    space.registerAddress(3, "/knob/set");     // after
    // Both announcements have found their target by now: 7 when the collection arrived, 3 at once
    // because the collection was already known. A count above zero would mean that one is still
    // waiting.
    EXPECT_EQ(space.pendingAddressCount(), 0u);
    const auto addresses = space.queryAddressesForCollection(knob);
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 2u);
    EXPECT_EQ((*addresses)[0].unwrap(), 3) << "target order, not announcement order";
    EXPECT_EQ((*addresses)[1].unwrap(), 7);
    EXPECT_EQ(space.queryDisplayNameForAddress(7), QString("/knob/reset name"));
    // Capabilities belong to the target that holds the address: 7 sits on "/knob/reset",
    // registered with 1, and 3 on "/knob/set", registered with 0.
    EXPECT_EQ(space.queryCapabilitiesForAddress(7), 1);
    EXPECT_EQ(space.queryCapabilitiesForAddress(3), 0);
    EXPECT_EQ(space.queryCollectionForAddress(7), knob);

    // A kept address goes to the first target with the path only.
    space.registerAddress(9, "/pad/hit");
    // Two targets share one path while only address 9 waits for it. The first takes it and the
    // second stays without an address, so the list is [9] and not [9, 9].
    space.registerCollections({collection(pad, "/pad", {{"/pad/hit", 1}, {"/pad/hit", 1}})});
    const auto padAddresses = space.queryAddressesForCollection(pad);
    ASSERT_TRUE(padAddresses);
    ASSERT_EQ(padAddresses->size(), 1u);
    EXPECT_EQ(padAddresses->front().unwrap(), 9);
}

// The queries have different ways to say "none": an empty optional, a null id, and for
// capabilities the plain value 1. A caller therefore cannot tell an unknown address from a target
// registered with 1 by its capabilities.
TEST_F(AddressSpace, unknownIdsAndAddressesAnswerNone) {
    space.registerCollections({collection(knob, "/knob", {{"/knob/set", 0}})});
    EXPECT_FALSE(space.queryAddressesForCollection(pad));
    EXPECT_FALSE(space.queryDisplayNameForCollection(pad));
    EXPECT_FALSE(space.queryDisplayNameForAddress(5));
    EXPECT_EQ(space.queryCapabilitiesForAddress(5), 1) << "no target: a gate";
    EXPECT_EQ(space.queryCollectionForAddress(5), nullptr);
    EXPECT_EQ(space.queryCollectionForPath("/nowhere"), nullptr);
    EXPECT_EQ(space.queryCollectionForPath("/knob"), knob);
    const auto none = space.queryAddressesForCollection(knob);
    ASSERT_TRUE(none) << "a known collection without addressed targets gives an empty list, not none";
    EXPECT_TRUE(none->empty());
}

// The address space finds ids by uuid, not by object. The second registration uses a copied id and
// the last name query the original, so both must lead to the same entry for "Renamed" to come
// back.
TEST_F(AddressSpace, idsAreEqualByUuidSoACopyFindsTheCollectionAndAReRegistrationReplacesIt) {
    space.registerCollections({collection(knob, "/knob", {{"/knob/set", 0}})});
    EXPECT_EQ(space.queryDisplayNameForCollection(knob->copy()), QString("/knob name"));
    auto renamed = collection(knob->copy(), "/knob", {{"/knob/set", 0}});
    renamed.displayName = "Renamed";
    space.registerCollections({renamed});
    EXPECT_EQ(space.queryDisplayNameForCollection(knob), QString("Renamed"));
    EXPECT_FALSE(knob->isEqual(*pad));
    EXPECT_TRUE(knob->isEqual(*knob->copy()));
    EXPECT_NE(knob->copy(), knob) << "a copy is another object";
}

// Sets up one collection with two addressed targets and one whose target never gets an address,
// and puts a single listener on both the selection and the browsing list.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        state->addressSpace()->registerCollections({collection(knob, "/knob", {{"/knob/set", 0}, {"/knob/reset", 1}}),
                                                    collection(bare, "/bare", {{"/bare/set", 0}})});
        // Announced in the reverse of the target order, so a test that expects 10 as the first
        // address proves that the target order counts and not the time of the announcement.
        state->addressSpace()->registerAddress(11, "/knob/reset");
        state->addressSpace()->registerAddress(10, "/knob/set");
        state->selection()->addSelectedAddressListener(listener);
        state->selection()->addBrowsingCollectionListener(listener);
    }
    std::shared_ptr<QRVNRCState> state = QRVNRCState::state();
    QRVNRCCollectionIdRef knob = QRVNRCCollectionId::collectionId();
    QRVNRCCollectionIdRef bare = QRVNRCCollectionId::collectionId();
    // Must stay above the listener: members are built in the order of declaration and destroyed in
    // reverse, and the listener keeps a reference to this log.
    Log log;
    std::shared_ptr<SelectionListener> listener = std::make_shared<SelectionListener>(log);
};

// The selection changes before the browse is announced, so a browsing listener that asks for the
// selected address already gets the one of the new collection.
TEST_F(Selection, browsingSelectsTheFirstAddressedTargetBeforeTellingBrowsingListeners) {
    state->selection()->browseCollection(knob);
    EXPECT_EQ(log, (Log{"selected", "browse"}));
    EXPECT_TRUE(state->selection()->queryAddressIsSelected(10));
    EXPECT_FALSE(state->selection()->queryAddressIsSelected(11));

    log.clear();
    state->selection()->browseCollection(bare);
    // Address 10 was still selected from the first browse, so dropping it is a real change and is
    // announced, again ahead of the browse.
    EXPECT_EQ(log, (Log{"selected", "browse"})) << "a collection without addresses clears the selection";
    EXPECT_TRUE(state->selection()->querySelectedAddress().isNone());
    ASSERT_EQ(listener->browses.size(), 2u);
    EXPECT_EQ(listener->browses[1].first, knob);
    EXPECT_EQ(listener->browses[1].second, bare);
}

// Browsing is stricter than the address space: there a copy finds the same collection, here it
// counts as another one. The copy still resolves to the same targets, so address 10 is chosen
// again, and selecting the held address is silent.
TEST_F(Selection, browsingComparesIdObjectsSoTheSameObjectIsSilentAndACopyIsAChange) {
    state->selection()->browseCollection(knob);
    log.clear();
    state->selection()->browseCollection(knob);
    EXPECT_TRUE(log.empty());
    state->selection()->browseCollection(knob->copy());
    EXPECT_EQ(log, (Log{"browse"})) << "the selection stays on the same address, so only the browse is heard";
}

TEST_F(Selection, selectingTheHeldAddressOrClearingNothingIsSilent) {
    state->selection()->selectAddress(11);
    state->selection()->selectAddress(11);
    state->selection()->clearSelectedAddress();
    state->selection()->clearSelectedAddress();
    // Four calls give two notifications: the first select and the first clear change something,
    // while their repeats find the state already as asked.
    EXPECT_EQ(log, (Log{"selected", "selected"}));
}

TEST_F(Selection, resetBrowsesNoneAndClears) {
    state->selection()->browseCollection(knob);
    // Moves the selection off the address that browsing chose (10), so the reset has to clear one
    // that was picked separately.
    state->selection()->selectAddress(11);
    log.clear();
    state->selection()->resetState();
    EXPECT_EQ(state->selection()->queryBrowsingCollectionId(), nullptr);
    EXPECT_TRUE(state->selection()->querySelectedAddress().isNone());
    // The same order as when browsing a collection: listeners learn of the cleared selection first
    // and of the ended browse second.
    EXPECT_EQ(log, (Log{"selected", "browse"}));
}

// The list does not keep its listeners alive and does not filter duplicates. Whoever adds a
// listener must hold on to it, and adding it twice means two calls for each change.
TEST_F(Selection, releasedListenersDropOutAndOneAddedTwiceHearsTwice) {
    auto twice = std::make_shared<SelectionListener>(log, "twice ");
    state->selection()->addSelectedAddressListener(twice);
    state->selection()->addSelectedAddressListener(twice);
    // Gives up the fixture's reference, after which the listener is gone although it was never
    // removed from the lists. Its entry must be skipped, so no unprefixed "selected" appears.
    listener.reset();
    state->selection()->selectAddress(10);
    EXPECT_EQ(log, (Log{"twice selected", "twice selected"}));
}

// A view listens through its QObject: destroying the view drops it from the list.
struct ViewListener : QObject, QRVNRCSelectedAddressListener {
    explicit ViewListener(Log& log) : log(log) {}
    Log& log;
    void selectedAddressChanged() override { log.push_back("view selected"); }
};

TEST_F(Selection, aDestroyedViewListenerDropsOutAndTheOthersKeepTheirOrder) {
    auto* view = new ViewListener(log);
    // The view is a plain pointer without a shared owner, so the list entry follows the life of
    // the QObject instead of a reference count.
    state->selection()->addSelectedAddressListener(QRVNRCWeakRef<QRVNRCSelectedAddressListener>::object(view));
    auto after = std::make_shared<SelectionListener>(log, "after ");
    state->selection()->addSelectedAddressListener(after);
    state->selection()->selectAddress(10);
    EXPECT_EQ(log, (Log{"selected", "view selected", "after selected"}));
    // The entry has to lapse with the view. If it stayed, the next selection would call a method
    // on a destroyed object. The listeners before and after it show that the rest of the list
    // keeps its order.
    delete view;
    log.clear();
    state->selection()->selectAddress(11);
    EXPECT_EQ(log, (Log{"selected", "after selected"}));
}

// The object that holds the selected address can be exchanged. After that, browsing writes its
// choice into the installed one, which the test reads directly instead of through the selection.
TEST_F(Selection, anInstalledSelectedAddressStateTakesOverTheSelection) {
    auto mirror = std::make_shared<QRVNRCSelectedAddressLocal>();
    state->selection()->setSelectedAddressState(mirror);
    state->selection()->browseCollection(knob);
    EXPECT_TRUE(mirror->queryAddressIsSelected(10));
}

// The popup and the protocol share one log, so the order between them can be checked. The order of
// the members matters: the UI is built from the state and the log, which must therefore be
// declared above it.
class RCUI : public ::testing::Test {
protected:
    std::shared_ptr<QRVNRCState> state = QRVNRCState::state();
    Log log;
    std::shared_ptr<QRVNRCUI> ui = QRVNRCUI::create(state, std::make_shared<RecordingPopup>(log));
    std::shared_ptr<ModeListener> midi = std::make_shared<ModeListener>(log, "midi");
    QRVNRCCollectionIdRef knob = QRVNRCCollectionId::collectionId();
};

// Entering and leaving are not filtered by the current mode: a second enter shows the popup and
// tells the protocol again. Listeners must cope with repeated calls. Here the single added
// protocol is also the active one.
TEST_F(RCUI, theModeNotifiesOnEveryCallWithThePopupFirst) {
    ui->addProtocolUI(midi);
    EXPECT_EQ(ui->activeProtocol(), midi);
    ui->enterRCMode();
    ui->enterRCMode();
    EXPECT_TRUE(ui->isInRCMode());
    ui->leaveRCMode();
    ui->leaveRCMode();
    EXPECT_FALSE(ui->isInRCMode());
    EXPECT_EQ(log, (Log{"popup show", "midi entered", "popup show", "midi entered", "popup hide", "midi left",
                        "popup hide", "midi left"}));
}

// Leaving does its full work although the mode was never entered: it hides the popup, ends
// browsing and clears the address. No protocol was added, so the popup is the only one in the log.
TEST_F(RCUI, leavingHidesThePopupAndResetsTheSelectionEvenOutsideTheMode) {
    state->addressSpace()->registerCollections({collection(knob, "/knob", {{"/knob/set", 0}})});
    state->addressSpace()->registerAddress(4, "/knob/set");
    state->selection()->browseCollection(knob);
    ui->leaveRCMode();
    EXPECT_EQ(log, (Log{"popup hide"}));
    EXPECT_EQ(state->selection()->queryBrowsingCollectionId(), nullptr);
    EXPECT_TRUE(state->selection()->querySelectedAddress().isNone());
}

TEST_F(RCUI, protocolsHearNewCollections) {
    ui->addProtocolUI(midi);
    // A collection without targets is announced as well, and the protocol hears of it outside the
    // mode, passed on from the address space through the UI.
    state->addressSpace()->registerCollections({collection(knob, "/knob", {})});
    EXPECT_EQ(log, (Log{"midi collections"}));
}

TEST_F(RCUI, deleteReachesTheProtocolOnlyInTheModeWhileBrowsing) {
    ui->addProtocolUI(midi);
    state->addressSpace()->registerCollections({collection(knob, "/knob", {})});
    // Drops the "midi collections" entry of the registration above, so the final comparison holds
    // only what the mode and the delete presses cause.
    log.clear();
    ui->popupDidPressDelete();                       // neither
    state->selection()->browseCollection(knob);
    ui->popupDidPressDelete();                       // browsing, not in the mode
    ui->enterRCMode();
    ui->popupDidPressDelete();                       // in the mode and browsing
    // Browsing a null id ends browsing while the mode stays on, which leaves just one of the two
    // conditions in place for the last press.
    state->selection()->browseCollection(nullptr);
    ui->popupDidPressDelete();                       // in the mode, not browsing
    // Four presses give one delete, from the third, the only one made with both conditions met.
    EXPECT_EQ(log, (Log{"popup show", "midi entered", "midi delete"}));
}

// The mode is on and a collection is browsed, so the missing protocol is the only thing that stops
// the delete. The press must get past the null protocol without calling it.
TEST(RCUIWithoutProtocol, deleteWithoutProtocolDoesNothing) {
    auto state = QRVNRCState::state();
    Log log;
    auto ui = QRVNRCUI::create(state, std::make_shared<RecordingPopup>(log));
    auto id = QRVNRCCollectionId::collectionId();
    ui->enterRCMode();
    state->selection()->browseCollection(id);
    ui->popupDidPressDelete();
    EXPECT_EQ(ui->activeProtocol(), nullptr);
}

// A threshold built directly starts at 0.5, but one read from a dictionary falls back to 0.0 when
// the key is absent or holds something other than a number. The two ways of making it are not
// interchangeable.
TEST(Transforms, thresholdAndRangeDefaultsDependOnHowTheyAreMade) {
    EXPECT_EQ(QRVNRCTransformNumberToGateThreshold().threshold(), 0.5);
    EXPECT_EQ(QRVNRCTransformNumberToGateThreshold::fromDictionary(nlohmann::json::object()).threshold(), 0.0);
    EXPECT_EQ(QRVNRCTransformNumberToGateThreshold::fromDictionary({{"threshold", 0.25}}).threshold(), 0.25);
    EXPECT_EQ(QRVNRCTransformNumberToGateThreshold::fromDictionary({{"threshold", "high"}}).threshold(), 0.0);
    // Values are taken as they are read, without putting them in order: with only min_value given,
    // the range runs from 0.2 to 0.0.
    const auto range = QRVNRCTransformNumberRange::fromDictionary({{"min_value", 0.2}});
    EXPECT_EQ(range.minValue(), 0.2);
    EXPECT_EQ(range.maxValue(), 0.0);
    EXPECT_EQ(QRVNRCTransformNumberRange().maxValue(), 0.0);
}

// Address 0 is a valid address and also what an empty optional unwraps to. Compare with these
// methods or ask isNone first, since the unwrapped number alone cannot tell the two apart. Two
// empty optionals do not count as equal either.
TEST(OptionalAddress, someAndEqualNeedsBothHeld) {
    const auto none = QRVNRCOptionalAddress::none();
    const auto zero = QRVNRCOptionalAddress::withAddress(0);
    EXPECT_FALSE(none.isSomeAndEqualTo(none));
    EXPECT_FALSE(none.isSomeAndEqualToAddress(0)) << "none unwraps to 0 but holds no address";
    EXPECT_TRUE(zero.isSomeAndEqualTo(QRVNRCOptionalAddress::withAddress(0)));
    EXPECT_FALSE(zero.isSomeAndEqualTo(none));
    EXPECT_EQ(none.unwrap(), 0);
}

} // namespace
