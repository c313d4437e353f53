// MIDI stores and state: the newest mapping of an address, duplicates over two and three addresses and
// their deletion, notifications and their absence, endpoints allowed before they appear, the overlay
// queries and the order in which the state's parts hear changes.
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace midi_test;

// Keeps the addresses in the order they arrive, so a test can check both how many changes were
// reported and which address each one named.
struct MappingsListener : QRVNRCMidiMappingsListener {
    std::vector<std::uint16_t> addresses;
    void mappingsUpdatedForAddress(std::uint16_t a) override { addresses.push_back(a); }
};

struct EndpointsListener : QRVNRCMidiEndpointsListener {
    int calls = 0;
    void endpointsUpdated() override { ++calls; }
};

// One recorder for four listener interfaces. Several instances share a log: the name in front of
// an entry tells which instance heard the call, and the entry's position tells when. The log is
// held by reference, so it has to be declared before the instances and outlive them.
struct Everything : QRVNRCMidiTargetListener, QRVNRCMidiBrowseListener, QRVNRCMidiStateListener, QRVNRCMidiOverlayListener {
    Everything(Log& log, std::string name) : log(log), name(std::move(name)) {}
    Log& log;
    std::string name;
    void selectedAddressChanged() override { log.push_back(name + " selected"); }
    void mappingsChanged() override { log.push_back(name + " mappings"); }
    void browsingCollectionChanged() override { log.push_back(name + " browse"); }
    // Only the number of ids is written, which keeps the expected entry a fixed string although
    // collection ids are made at run time.
    void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>& ids) override {
        log.push_back(name + " collections " + std::to_string(ids.size()));
    }
    void beganEditingMidiMapping() override { log.push_back(name + " began"); }
    void stoppedEditingMidiMapping() override { log.push_back(name + " stopped"); }
    void overlayNeedsRefreshForBrowsingCollectionChange() override { log.push_back(name + " overlay browse"); }
    void overlayNeedsRefreshForMappingsChange() override { log.push_back(name + " overlay mappings"); }
};

// The first two arguments of cc are the mapping id and the address. During an edit the addition
// arrives before the removal, so address 1 briefly holds mappings 4 and 9, and queries in that
// interval must already give 9.
TEST(MidiMappings, theNewestMappingOfAnAddressAnswersWhileAnEditHoldsTwo) {
    QRVNRCMidiMappings store;
    store.createMapping(cc(4, 1, 1, 10));   // the edited address's old mapping
    store.createMapping(cc(9, 1, 1, 20));   // the engine reports the addition first ...
    EXPECT_EQ(store.queryMappingForAddress(1)->mappingId, 9u);
    store.deleteMapping(4);                 // ... then the removal
    // Removing the older mapping must not clear the answer for the address, because 9 is still
    // stored under it.
    EXPECT_EQ(store.queryMappingForAddress(1)->mappingId, 9u);
    EXPECT_EQ(store.queryMappingForAddress(2), nullptr);
}

// Mappings 1 and 2 carry the same input, 1/74, on addresses 3 and 5, so each duplicates the other.
// Mapping 3 differs only in its last number and mapping 4 is made by pb instead of cc, so neither
// matches anything.
TEST(MidiMappings, duplicatesAreEqualInputsOnOtherAddresses) {
    QRVNRCMidiMappings store;
    store.createMapping(cc(1, 3, 1, 74));
    store.createMapping(cc(2, 5, 1, 74));
    store.createMapping(cc(3, 6, 1, 75));
    store.createMapping(pb(4, 7, 1));
    EXPECT_TRUE(store.queryMappingIsDuplicateForAddress(3));
    EXPECT_TRUE(store.queryMappingIsDuplicateForAddress(5));
    EXPECT_FALSE(store.queryMappingIsDuplicateForAddress(6));
    EXPECT_FALSE(store.queryMappingIsDuplicateForAddress(7));
    EXPECT_FALSE(store.queryMappingIsDuplicateForAddress(8)) << "no mapping";
    // The set holds mapping ids, not addresses, and leaves out the queried address's own mapping:
    // address 3 owns id 1 and gets {2}.
    EXPECT_EQ(store.queryMappingDuplicatesForAddress(3), (std::set<std::uint64_t>{2}));
    EXPECT_FALSE(store.queryMappingDuplicatesForAddress(6)) << "no duplicates is none, not an empty set";
    EXPECT_FALSE(store.queryMappingDuplicatesForAddress(8));

    store.createMapping(cc(5, 3, 1, 74));   // the same input twice on one address is no duplicate of itself
    // Address 3 now holds ids 1 and 5 with equal input. Neither is listed, since mappings on the
    // queried address itself are not counted.
    EXPECT_EQ(store.queryMappingDuplicatesForAddress(3), (std::set<std::uint64_t>{2}));

    // Only the id and the address are filled in, so the input stays as the default constructor
    // leaves it.
    QRVNRCMidiMapping noInput;
    noInput.mappingId = 6;
    noInput.address = 9;
    store.createMapping(noInput);
    EXPECT_FALSE(store.queryMappingIsDuplicateForAddress(9)) << "a mapping without input duplicates nothing";
}

TEST(MidiMappings, changesNotifyWithTheirAddressAndAnUnknownDeletionIsSilent) {
    QRVNRCMidiMappings store;
    auto listener = std::make_shared<MappingsListener>();
    store.addListener(listener);
    store.createMapping(cc(1, 3, 1, 74));
    store.createMapping(cc(1, 4, 1, 74));   // same id: replaces, on another address
    store.deleteMapping(99);
    store.deleteMapping(1);
    store.deleteMapping(1);
    // Traced: creating id 1 reports 3. Reusing the id on address 4 reports only 4, not the address
    // the mapping left. Deleting 99 reports nothing, the first deletion of 1 reports 4, and the
    // second finds nothing to delete.
    EXPECT_EQ(listener->addresses, (std::vector<std::uint16_t>{3, 4, 4}));
    // The replacement emptied address 3 although no notification named it, so a listener that
    // watches only address 3 does not hear of this loss.
    EXPECT_EQ(store.queryMappingForAddress(3), nullptr);
}

TEST(MidiEndpoints, allowedBeforeItAppearsAndRemovingAnUnknownIdStillNotifies) {
    QRVNRCMidiEndpoints store;
    auto listener = std::make_shared<EndpointsListener>();
    store.addEndpointsListener(listener);
    store.allowEndpoint(42);
    store.allowEndpoint(7);
    store.denyEndpoint(7);
    EXPECT_EQ(listener->calls, 0) << "allowing and denying notify nobody";
    EXPECT_TRUE(store.queryMidiEndpoints().empty());
    store.addEndpoint({"Keys", 42, true});
    store.addEndpoint({"Synth Out", 7, false});
    store.removeEndpoint(1000);
    // Two additions and one removal. The removal counts although no endpoint has the id 1000.
    EXPECT_EQ(listener->calls, 3);
    const auto rows = store.queryMidiEndpoints();
    ASSERT_EQ(rows.size(), 2u);
    // The rows do not follow the order of insertion: 42 was added first, yet 7 leads.
    EXPECT_EQ(rows[0].name, QString("Synth Out"));
    // Endpoint 7 was allowed and then denied before it was added, so the later of the two calls
    // decides.
    EXPECT_FALSE(rows[0].isEnabled);
    EXPECT_FALSE(rows[0].isSource);
    EXPECT_EQ(rows[1].name, QString("Keys"));
    EXPECT_TRUE(rows[1].isEnabled) << "allowed before it appeared";
    store.removeEndpoint(42);
    EXPECT_EQ(store.queryMidiEndpoints().size(), 1u);
    EXPECT_TRUE(store.allowedSources().contains(42)) << "the allowed set outlives the endpoint";
}

// GoogleTest builds a new fixture object for each test, so mapping ids such as 10 can be used
// again without clashing. Protected inheritance still lets the TEST_F bodies, which are derived
// classes, reach the fixture's members.
class MidiState : public ::testing::Test, protected Fixture {};

TEST_F(MidiState, duplicatesOverTwoAndThreeAddressesAndDeletingThemKeepsTheSelectedOne) {
    mappings->createMapping(cc(10, 1, 1, 74));
    mappings->createMapping(cc(11, 2, 1, 74));
    // The count leaves out the address's own mapping: two addresses with one input give 1 each,
    // and a third raises it to 2.
    EXPECT_EQ(state->queryMappingNumberOfDuplicatesForAddress(1), 1u);
    EXPECT_EQ(state->queryMappingNumberOfDuplicatesForAddress(2), 1u);
    mappings->createMapping(cc(12, 3, 1, 74));
    EXPECT_EQ(state->queryMappingNumberOfDuplicatesForAddress(1), 2u);
    EXPECT_EQ(state->queryMappingNumberOfDuplicatesForAddress(5), 0u);

    // Both deletions below act on the selected address and take no argument, so the selection has
    // to be made first.
    state->selectAddress(1);
    state->deleteDuplicatesForSelectedAddress();
    // Ids 11 and 12 on addresses 2 and 3 are deleted, and id 10 on the selected address 1 is kept.
    EXPECT_EQ(mappings->mappings().size(), 1u);
    EXPECT_EQ(state->queryMappingForAddress(1)->mappingId, 10u);

    state->deleteMappingAtSelectedAddress();
    EXPECT_TRUE(mappings->mappings().empty());
    state->deleteMappingAtSelectedAddress();   // nothing left: nothing happens
    rc->selection()->clearSelectedAddress();
    // This mapping gives a deletion without a selection something to hit, so the size check below
    // would expose it.
    mappings->createMapping(cc(13, 2, 1, 1));
    state->deleteMappingAtSelectedAddress();
    EXPECT_EQ(mappings->mappings().size(), 1u) << "no selection: nothing deleted";
}

TEST_F(MidiState, targetQueries) {
    mappings->createMapping(cc(10, 1, 2, 74));
    EXPECT_TRUE(state->queryAddressIsMapped(1));
    EXPECT_FALSE(state->queryAddressIsMapped(2));
    // The description is built from the last two arguments of cc, here 2 and 74.
    EXPECT_EQ(state->queryMappingShortDescriptionForAddress(1), QString("CC: 2/74"));
    EXPECT_FALSE(state->queryMappingShortDescriptionForAddress(2));
    // Address 5 has no mapping in this test, so its name and capabilities do not depend on one.
    EXPECT_EQ(state->queryDisplayNameForAddress(5), QString("Pad Hit"));
    EXPECT_EQ(state->queryCapabilitiesForAddress(5), 1);
    EXPECT_EQ(state->queryCapabilitiesForAddress(1), 0);
}

TEST_F(MidiState, overlayQueries) {
    auto& overlay = *state->overlay();
    // Two kinds of empty answer are kept apart: a collection with addresses but no mappings gives
    // an empty list, while one without addresses, or an unregistered one, gives no list at all.
    auto inKnob = overlay.queryMappingsForCollection(knob);
    ASSERT_TRUE(inKnob);
    EXPECT_TRUE(inKnob->empty()) << "all unmapped: an empty list";
    EXPECT_FALSE(overlay.queryMappingsForCollection(bare)) << "no addresses: none";
    EXPECT_FALSE(overlay.queryMappingsForCollection(QRVNRCCollectionId::collectionId())) << "not registered: none";

    // Address 3 is mapped before address 1 on purpose: the result must follow the collection's
    // order, not the order of creation.
    mappings->createMapping(cc(10, 3, 1, 74));
    mappings->createMapping(pb(11, 1, 2));
    // A copy of the id finds the same collection, so the lookup compares ids by value and not by
    // pointer.
    inKnob = overlay.queryMappingsForCollection(knob->copy());
    ASSERT_TRUE(inKnob);
    ASSERT_EQ(inKnob->size(), 2u);
    EXPECT_EQ((*inKnob)[0]->address, 1) << "target order";
    EXPECT_EQ((*inKnob)[1]->address, 3);

    overlay.browseCollection(pad);
    EXPECT_EQ(overlay.queryBrowsingCollectionId(), pad);
}

TEST_F(MidiState, constructionOrderDecidesWhoHearsFirst) {
    Log log;
    // Each instance is registered for one interface only, so its name appears with that
    // interface's calls alone.
    auto states = std::make_shared<Everything>(log, "state");
    auto browse = std::make_shared<Everything>(log, "browse");
    auto rows = std::make_shared<Everything>(log, "row");
    auto knobOverlay = std::make_shared<Everything>(log, "knob");
    auto padOverlay = std::make_shared<Everything>(log, "pad");
    state->addMidiStateListener(states);
    state->addBrowseListener(browse);
    state->addTargetListener(rows);
    state->overlay()->notifier()->addOverlayListener(knobOverlay, knob);
    state->overlay()->notifier()->addOverlayListener(padOverlay, pad);

    state->overlay()->browseCollection(knob);
    // No editor is open yet, so no stop is logged. The pad overlay is silent too, because pad is
    // neither left nor entered.
    EXPECT_EQ(log, (Log{"row selected", "browse browse", "knob overlay browse"}));

    log.clear();
    state->beginEditing();
    state->overlay()->browseCollection(pad);
    // Moving from knob to pad tells the overlay of the collection that is left and then the
    // overlay of the one that is entered.
    EXPECT_EQ(log, (Log{"state began", "row selected", "state stopped", "browse browse", "knob overlay browse", "pad overlay browse"}))
        << "the selection first, then an open editor closes before the browse listeners hear";
    EXPECT_FALSE(state->queryIsEditingMapping());

    log.clear();
    mappings->createMapping(cc(1, 5, 1, 1));
    mappings->createMapping(cc(2, 99, 1, 1));   // an address no collection has: no overlay
    // The first mapping is on address 5, which lies in pad, so the row listener hears it and then
    // the pad overlay. Address 99 produces the last row entry alone.
    EXPECT_EQ(log, (Log{"row mappings", "pad overlay mappings", "row mappings"}));

    log.clear();
    state->finishEditing();
    EXPECT_EQ(log, (Log{"state stopped"})) << "finishing without an open editor still notifies";

    log.clear();
    rc->addressSpace()->registerCollections({{QRVNRCCollectionId::collectionId(), "New", "/new", {}}});
    EXPECT_EQ(log, (Log{"browse collections 1"}));
}

TEST_F(MidiState, anOverlayListenerIsReplacedPerCollectionAndRemoved) {
    Log log;
    auto first = std::make_shared<Everything>(log, "first");
    auto second = std::make_shared<Everything>(log, "second");
    auto& notifier = *state->overlay()->notifier();
    notifier.addOverlayListener(first, knob);
    // The copy equals knob by value, so second takes over the registration of first instead of
    // joining it.
    notifier.addOverlayListener(second, knob->copy());
    first.reset();   // the notifier holds plain listeners owned
    mappings->createMapping(cc(1, 1, 1, 1));
    EXPECT_EQ(log, (Log{"second overlay mappings"}));
    // Removal goes by collection id alone and takes out whichever listener is registered there, so
    // the second mapping adds nothing to the log.
    notifier.removeOverlayListener(knob);
    mappings->createMapping(cc(2, 2, 1, 1));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MidiState, endpointCallsPassThrough) {
    state->allowEndpoint(3);
    state->addEndpoint({"Pads", 3, true});
    const auto rows = state->queryMidiEndpoints();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].isEnabled);
    state->denyEndpoint(3);
    // Denying works on an endpoint that is already listed: the row stays and only its enabled flag
    // drops.
    EXPECT_FALSE(state->queryMidiEndpoints()[0].isEnabled);
    state->removeEndpoint(3);
    // This reads the store itself and not the state, which shows that the state's calls reached
    // it.
    EXPECT_TRUE(endpoints->queryMidiEndpoints().empty());
}

} // namespace
