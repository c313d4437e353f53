// MIDI presenters against recording gateways: the row, filter, overlay and editor view models with their
// texts, browsing from the welcome view to rows by address, row clicks, the Delete key, edits sent as a
// removal then a creation, and queries and click handlers whose state is gone.
#include "MidiTestSupport.h"

#include "remote_ui/midi/QRVNRCMidiUI.h"
#include "remote_ui/midi/QRVNRCMidiViewModels.h"
#include "remote_ui/rc/QRVNRCUI.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace midi_test;

// Drives the presenters through fakes that write into one shared Log, so a test can compare the
// order of view calls and listener notices as a single list. The gateway keeps the queries and
// click handlers it is handed, and a test runs them as a view would: the click enters the
// presenter, the state changes, the listeners are told and the gateway is called again. Several
// tests clear the log between steps, so that an expectation covers just the action before it.
// Fixture-based tests use a store that applies changes, while the first editing test uses one that
// only records requests.
struct RecordingRow : QRVNRCMidiTargetListener, QRVNRCMidiEndpointsListener {
    explicit RecordingRow(Log& log, std::string name) : log(log), name(std::move(name)) {}
    Log& log;
    std::string name;
    void selectedAddressChanged() override { log.push_back(name + " hears selection"); }
    void mappingsChanged() override { log.push_back(name + " hears mappings"); }
    void endpointsUpdated() override { log.push_back(name + " hears endpoints"); }
};

// Records every call; keeps the views it "creates" as the view hierarchy would, and drops the rows when
// told to remove them.
struct RecordingGateway : QRVNRCMidiViewGateway, QRVNRCViewGateway {
    explicit RecordingGateway(Log& log) : log(log) {}
    // A reference, so the Log must be declared before the gateway and outlive it and its rows.
    Log& log;
    std::map<std::uint16_t, QRVNRCMidiTargetViewModelQuery> rowQueries;
    std::map<std::uint16_t, QRVNRCMidiClickHandler> rowClicks;
    // These shared pointers own the rows. The presenter is handed a QRVNRCWeakRef, so clearing the
    // vector is what ends a row's life as a listener.
    std::vector<std::shared_ptr<RecordingRow>> rows;
    std::shared_ptr<RecordingRow> filterView, editorPage;
    QRVNRCMidiFilterViewModelQuery filterQuery;
    QRVNRCMidiEditViewModelQuery editQuery;
    // Held weakly so that recording the controller does not prolong its life.
    std::weak_ptr<QRVNRCMidiEditController> editController;
    std::vector<QRVNRCMidiClickHandler> overlayClicks;
    std::vector<QRVNRCMidiOverlayViewModelQuery> overlayQueries;

    void beginBrowsing() override { log.push_back("begin browsing"); }
    QRVNRCWeakRef<QRVNRCMidiEndpointsListener> browseAddFilterPickerViewWithViewModelQuery(
        QRVNRCMidiFilterViewModelQuery q, std::weak_ptr<QRVNRCMidiFilterController>) override {
        log.push_back("filter");
        filterQuery = std::move(q);
        filterView = std::make_shared<RecordingRow>(log, "filter");
        return filterView;
    }
    void browseShowWelcomeView() override { log.push_back("welcome"); }
    void browseHideWelcomeView() override { log.push_back("no welcome"); }
    // Query and click are filed under the address, so a test can reach the row for address 2 with
    // at(2), whatever its position. The listener is named "row 2" too, which makes its notices
    // read "row 2 hears selection" beside the creation entry "row 2".
    QRVNRCWeakRef<QRVNRCMidiTargetListener> browseAddTargetViewForAddress(std::uint16_t address, QRVNRCMidiTargetViewModelQuery q,
                                                                          QRVNRCMidiClickHandler click) override {
        log.push_back("row " + std::to_string(address));
        rowQueries[address] = std::move(q);
        rowClicks[address] = std::move(click);
        rows.push_back(std::make_shared<RecordingRow>(log, "row " + std::to_string(address)));
        return rows.back();
    }
    // Listeners, queries and clicks go together. After this call rowClicks.at() throws for an old
    // address, so a test cannot click a row that is no longer displayed.
    void browseRemoveAllTargetViews() override {
        log.push_back("remove rows");
        rows.clear();
        rowQueries.clear();
        rowClicks.clear();
    }
    void showOverlays() override { log.push_back("show overlays"); }
    void hideOverlays() override { log.push_back("hide overlays"); }
    // Queries and clicks are pushed in step, so one index fits both vectors and follows the order
    // in which overlays were added.
    void overlayAddForCollection(const QRVNRCCollectionIdRef&, QRVNRCMidiOverlayViewModelQuery q, QRVNRCMidiClickHandler click,
                                 std::shared_ptr<QRVNRCMidiOverlayNotifier>) override {
        log.push_back("overlay");
        overlayQueries.push_back(std::move(q));
        overlayClicks.push_back(std::move(click));
    }
    void popupBringToFront() override { log.push_back("popup front"); }
    void popupRefreshTitle() override { log.push_back("popup title"); }
    // The page becomes a listener of its own under the name "editor", owned by editorPage until
    // finishEditing resets it. From then on no "editor hears" entry can appear.
    QRVNRCWeakRef<QRVNRCMidiTargetListener> beginEditingWithAddress(std::uint16_t address, QRVNRCMidiEditViewModelQuery q,
                                                                    std::weak_ptr<QRVNRCMidiEditController> c,
                                                                    std::weak_ptr<QRVNRCMidiController>) override {
        log.push_back("edit " + std::to_string(address));
        editQuery = std::move(q);
        editController = std::move(c);
        editorPage = std::make_shared<RecordingRow>(log, "editor");
        return editorPage;
    }
    void finishEditing() override {
        log.push_back("finish editing");
        editorPage.reset();
    }
    void popupShow() override { log.push_back("popup show"); }
    void popupHide() override { log.push_back("popup hide"); }
    // Navigation leaves no trace in the log, so the expected lists need not account for it.
    void navigateTo(QWidget*) override {}
    void navigateBack() override {}
    void resetNavigationAndNavigateTo(QWidget*) override {}
};

// The engine bridge's kind of store: records what the user interface asks for and changes nothing.
struct RecordingMappings : QRVNRCMidiMappings {
    explicit RecordingMappings(Log& log) : log(log) {}
    Log& log;
    // Logs the address, the input's short description, or "-" when the mapping has no input, and
    // the number of transforms. The base class is not called, so the mapping never enters the
    // store.
    void createMapping(const QRVNRCMidiMapping& m) override {
        log.push_back("create " + std::to_string(m.address) + " " + (m.input ? m.input->shortDescription().toStdString() : "-") +
                      " transforms " + std::to_string(m.transforms.size()));
    }
    void deleteMapping(std::uint64_t id) override { log.push_back("delete " + std::to_string(id)); }
    // Calls the base version by its qualified name, which bypasses the override: the mapping is
    // really stored and the log stays empty. This is how a test sets up existing mappings.
    void store(const QRVNRCMidiMapping& m) { QRVNRCMidiMappings::createMapping(m); }
};

// Members are initialised in declaration order: the log comes first because the gateway refers to
// it, and the gateway precedes both user interfaces because they share it. One gateway can serve
// both since it implements both gateway interfaces, and that puts popup and MIDI calls into one
// ordered log.
class MidiPresenters : public ::testing::Test, protected Fixture {
protected:
    void SetUp() override {
        // Connects the two: without it enterRCMode and popupDidPressDelete on rcui would have no
        // MIDI interface to pass on to.
        rcui->addProtocolUI(midi);
    }
    Log log;
    std::shared_ptr<RecordingGateway> gateway = std::make_shared<RecordingGateway>(log);
    std::shared_ptr<QRVNRCMidiUI> midi = QRVNRCMidiUI::create(state, gateway, nullptr);
    std::shared_ptr<QRVNRCUI> rcui = QRVNRCUI::create(rc, gateway);
};

TEST_F(MidiPresenters, browsingStartsAtTheWelcomeViewThenListsTheCollectionsAddressesInTargetOrder) {
    rcui->enterRCMode();
    EXPECT_EQ(log, (Log{"popup show", "begin browsing", "filter", "remove rows", "welcome", "show overlays"}));
    log.clear();
    // Old rows are removed before new ones are added, even when there are none, as here after the
    // welcome view.
    midi->overlayForCollectionWasSelected(knob);
    EXPECT_EQ(log, (Log{"remove rows", "no welcome", "row 1", "row 2", "row 3", "popup front", "popup title"}));
    // Browsing also selects the first address. No "hears selection" entry stands in the log above,
    // so the selection is made before the new rows start listening.
    EXPECT_TRUE(state->queryAddressIsSelected(1));

    log.clear();
    // The rows stay silent: they listen for selection and mapping changes, not for endpoints.
    state->addEndpoint({"Keys", 1, true});
    EXPECT_EQ(log, (Log{"filter hears endpoints"})) << "the filter view is registered for endpoint changes";

    log.clear();
    rcui->leaveRCMode();
    EXPECT_EQ(log, (Log{"popup hide", "row 1 hears selection", "row 2 hears selection", "row 3 hears selection", "remove rows",
                        "welcome", "hide overlays"}))
        << "the popup hides, the cleared selection redraws the rows, the reset browse shows the welcome view";
}

TEST_F(MidiPresenters, newCollectionsGetOverlaysWhoseClicksBrowseThem) {
    auto fresh = QRVNRCCollectionId::collectionId();
    // The collection refers to its target by path, so "/fresh/set" is given the address 40 first.
    // That is the address under which the row is expected at the end.
    rc->addressSpace()->registerAddress(40, "/fresh/set");
    rc->addressSpace()->registerCollections({{fresh, "Fresh", "/fresh", {{"Fresh Set", "/fresh/set", 0}}}});
    // Just one overlay: the fixture's knob and pad collections existed before the interface and
    // bring no entry here.
    ASSERT_EQ(gateway->overlayClicks.size(), 1u);
    gateway->overlayClicks[0]();
    EXPECT_EQ(state->queryBrowsingCollectionId(), fresh);
    // The query was made before the click, yet it answers "selected", because it reads the state
    // when it is run and not when it is created.
    EXPECT_TRUE(gateway->overlayQueries[0]().selected);
    EXPECT_TRUE(gateway->rowClicks.contains(40));
}

TEST_F(MidiPresenters, theFirstClickSelectsAndTheSecondOpensTheEditor) {
    rcui->enterRCMode();
    midi->overlayForCollectionWasSelected(knob);
    log.clear();
    // Browsing has already selected address 1, so this is a first click for row 2. It moves the
    // selection, and the three rows hear of it, not only the two whose look changes.
    gateway->rowClicks.at(2)();
    EXPECT_TRUE(state->queryAddressIsSelected(2));
    EXPECT_EQ(log, (Log{"row 1 hears selection", "row 2 hears selection", "row 3 hears selection"}));
    EXPECT_FALSE(state->queryIsEditingMapping());
    log.clear();
    // The row is selected by now, so the same handler opens the editor instead. The selection does
    // not change, hence no notice in the log.
    gateway->rowClicks.at(2)();
    EXPECT_EQ(log, (Log{"edit 2"}));
    EXPECT_TRUE(state->queryIsEditingMapping());
    EXPECT_EQ(gateway->editQuery().address, 2);

    log.clear();
    // The mappingsChanged notice carries no address, so a mapping for address 2 reaches the rows
    // of 1 and 3 as well. The editor registered last and hears it last.
    mappings->createMapping(cc(1, 2, 1, 1));
    EXPECT_EQ(log, (Log{"row 1 hears mappings", "row 2 hears mappings", "row 3 hears mappings", "editor hears mappings"}));

    log.clear();
    midi->editingBackButtonPressed();
    EXPECT_EQ(log, (Log{"finish editing"}));
    EXPECT_FALSE(state->queryIsEditingMapping());
}

TEST_F(MidiPresenters, deleteIsIgnoredWhileEditingAndDeletesTheSelectedMappingOtherwise) {
    mappings->createMapping(cc(1, 1, 1, 1));
    rcui->enterRCMode();
    midi->overlayForCollectionWasSelected(knob);
    // Address 1 was already selected by browsing, so the first Delete has a mapped target and only
    // the open editor holds it back.
    midi->beginEditingWithAddress(1);
    rcui->popupDidPressDelete();
    EXPECT_TRUE(state->queryAddressIsMapped(1));
    midi->editingBackButtonPressed();
    // The same key press now removes the mapping: leaving the editor kept address 1 selected.
    rcui->popupDidPressDelete();
    EXPECT_FALSE(state->queryAddressIsMapped(1));
}

TEST_F(MidiPresenters, browsingAnotherCollectionClosesTheEditor) {
    rcui->enterRCMode();
    midi->overlayForCollectionWasSelected(knob);
    midi->beginEditingWithAddress(1);
    log.clear();
    // The selection moves first, while the old rows and the editor still listen, so they hear it.
    // The editor then closes and the rows are replaced. Row 5 is built afterwards and has no
    // notice to hear.
    midi->overlayForCollectionWasSelected(pad);
    EXPECT_EQ(log, (Log{"row 1 hears selection", "row 2 hears selection", "row 3 hears selection", "editor hears selection",
                        "finish editing", "remove rows", "no welcome", "row 5", "popup front", "popup title"}))
        << "the editor page is popped before the rows of the new collection are built";
    EXPECT_FALSE(state->queryIsEditingMapping());
}

TEST_F(MidiPresenters, sourceFilterClicksAllowAndDeny) {
    // The permission is kept by endpoint number and needs no endpoint yet. When "Pads" arrives as
    // number 8, it is enabled at once.
    midi->browse()->midiSourceSelected(8);
    state->addEndpoint({"Pads", 8, true});
    EXPECT_TRUE(state->queryMidiEndpoints()[0].isEnabled);
    // Denying works on an endpoint that is already listed, without adding it again.
    midi->browse()->midiSourceDeselected(8);
    EXPECT_FALSE(state->queryMidiEndpoints()[0].isEnabled);
}

TEST(MidiPresentersEditing, anEditIsSentAsRemovalThenCreationAndTheStoreWaitsForTheEngine) {
    Log log;
    auto rc = QRVNRCState::state();
    // Built by hand in place of the fixture, because this test needs a store that records requests
    // without carrying them out.
    auto store = std::make_shared<RecordingMappings>(log);
    auto state = QRVNRCMidiState::create(rc->addressSpace(), rc->selection(), store, std::make_shared<QRVNRCMidiEndpoints>());
    auto gateway = std::make_shared<RecordingGateway>(log);
    auto midi = QRVNRCMidiUI::create(state, gateway, nullptr);
    store->store(cc(17, 4, 1, 74));
    // The remove button works on the selected address, not on the address of the last edit, so 4
    // has to be selected for the final step.
    rc->selection()->selectAddress(4);

    QRVNRCMidiEditViewUpdate update;
    update.address = 4;
    // Type 1 on channel 3 with controller 20 is logged as "CC: 3/20". The transforms set below
    // give the creation its count of 1.
    update.input = {1, 3, 20, 0, 0};
    update.transforms = QRVNRCMidiEditViewModelTransforms{0, QRVNRCMidiEditViewModelTransformDest{0, 1}};
    midi->editingMappingEdited(update);
    // Input type 0 means no input: the existing mapping is removed and nothing is created, which
    // gives the second, lone "delete 17".
    update.input.inputType = 0;
    midi->editingMappingEdited(update);
    update.address = 5;   // an address without mapping: only the creation
    // Type 3 uses only the channel of the same input, so the text is "Pitch Bend: 3" and the 20 is
    // dropped. With the transforms reset the count is 0.
    update.input.inputType = 3;
    update.transforms.reset();
    midi->editingMappingEdited(update);
    // Address 4 is still selected although the last edit was for 5, so mapping 17 is named a third
    // time. That is possible because the recording store never removed it.
    midi->editingRemoveButtonPressed();
    EXPECT_EQ(log, (Log{"delete 17", "create 4 CC: 3/20 transforms 1", "delete 17", "create 5 Pitch Bend: 3 transforms 0", "delete 17"}));
    EXPECT_EQ(store->queryMappingForAddress(4)->mappingId, 17u) << "nothing changes until the engine reports back";
}

TEST(MidiPresentersEditing, removeDuplicatesKeepsTheEditedMapping) {
    Log log;
    Fixture f;
    auto midi = QRVNRCMidiUI::create(f.state, std::make_shared<RecordingGateway>(log), nullptr);
    // Three mappings share controller 9 on channel 1. The arguments are mapping id, address,
    // channel and controller, so the third sits on address 5, in the pad collection: duplicates
    // are removed across collections.
    f.mappings->createMapping(cc(1, 1, 1, 9));
    f.mappings->createMapping(cc(2, 2, 1, 9));
    f.mappings->createMapping(cc(3, 5, 1, 9));
    f.state->selectAddress(2);
    midi->editingRemoveDuplicatesPressed();
    ASSERT_EQ(f.mappings->mappings().size(), 1u);
    EXPECT_TRUE(f.mappings->mappings().contains(2));
}

class MidiViewModels : public ::testing::Test, protected Fixture {};

TEST_F(MidiViewModels, targetRows) {
    auto odd = QRVNRCCollectionId::collectionId();
    rc->addressSpace()->registerAddress(60, "/odd/x");
    rc->addressSpace()->registerAddress(61, "");
    // The number closing each action is its capabilities value. An unmapped row with 2 has no hint
    // text, and one with 0 is told to twist a knob.
    rc->addressSpace()->registerCollections({{odd, "Odd", "/odd", {{"Odd", "/odd/x", 2}, {"", "", 0}}}});
    // Addresses 1 and 3 share CC 1/74 and so mark each other as duplicates. Address 2 has an input
    // of its own and stays without the suffix.
    mappings->createMapping(cc(1, 1, 1, 74));
    mappings->createMapping(cc(2, 3, 1, 74));
    mappings->createMapping(pb(3, 2, 4));
    rc->selection()->selectAddress(2);
    struct Case {
        std::uint16_t address;
        // The fields run title, input or hint text, selected, mapped, duplicate.
        QRVNRCMidiTargetViewModel expected;
    };
    const Case cases[] = {
        {1, {"Cutoff Set - Duplicate", "CC: 1/74", false, true, true}},
        {3, {"Cutoff Jump - Duplicate", "CC: 1/74", false, true, true}},
        {2, {"Cutoff Reset", "Pitch Bend: 4", true, true, false}},
        {5, {"Pad Hit", "Push a button to map", false, false, false}},
        {60, {"Odd", "", false, false, false}},                       // neither knob nor button
        {61, {"", "Twist a knob to map", false, false, false}},
        {99, {"", "Push a button to map", false, false, false}},      // unknown: capabilities 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(QRVNRCMidiTargetQueryViewModel(state.get(), c.address), c.expected);
    }
    EXPECT_EQ(QRVNRCMidiTargetQueryViewModel(nullptr, 1), QRVNRCMidiTargetViewModel::defaultViewModel());
}

TEST_F(MidiViewModels, filter) {
    struct Case {
        std::vector<QRVNRCMidiEndpointInfo> endpoints;
        std::optional<QString> message;
        std::vector<QRVNRCMidiFilterSource> sources;
    };
    const Case cases[] = {
        {{}, "No Available Sources", {}},
        {{{"Out", 1, false}}, "No Available Sources", {}},
        {{{"Out", 1, false}, {"Keys", 2, true}, {"Pads", 3, true}}, std::nullopt, {{"Keys", 2, true}, {"Pads", 3, false}}},
    };
    for (const auto& c : cases) {
        QRVNRCMidiEndpoints store;
        // Only endpoint 2 is allowed, before it is added. In the last case "Keys" is therefore
        // checked and "Pads" is not, while "Out" is left out because its flag says it is no input.
        store.allowEndpoint(2);
        for (const auto& e : c.endpoints)
            store.addEndpoint(e);
        const auto model = QRVNRCMidiFilterQueryViewModel(&store);
        EXPECT_EQ(model.noSourcesMessage, c.message);
        ASSERT_TRUE(model.sources);
        EXPECT_EQ(*model.sources, c.sources);
    }
    // Without a store both fields stay unset. That differs from an empty store, which answers with
    // an empty list and a message.
    const auto gone = QRVNRCMidiFilterQueryViewModel(nullptr);
    EXPECT_FALSE(gone.noSourcesMessage);
    EXPECT_FALSE(gone.sources);
}

TEST_F(MidiViewModels, overlays) {
    auto* overlay = state->overlay().get();
    EXPECT_EQ(QRVNRCMidiOverlayQueryViewModel(overlay, knob), (QRVNRCMidiOverlayViewModel{false, false, ""}));
    // The pitch bend is created first and has the lower id, yet the caption reads "1/74, PB/2": it
    // follows the order of the addresses, 1 before 3.
    mappings->createMapping(pb(1, 3, 2));
    mappings->createMapping(cc(2, 1, 1, 74));
    // A copy of the id is browsed and the query is asked with the original, so the match has to
    // compare ids by value and not by object.
    overlay->browseCollection(knob->copy());
    EXPECT_EQ(QRVNRCMidiOverlayQueryViewModel(overlay, knob), (QRVNRCMidiOverlayViewModel{true, true, "1/74, PB/2"}));
    EXPECT_EQ(QRVNRCMidiOverlayQueryViewModel(overlay, pad), (QRVNRCMidiOverlayViewModel{false, false, ""}));
    EXPECT_EQ(QRVNRCMidiOverlayQueryViewModel(nullptr, knob), QRVNRCMidiOverlayViewModel::defaultViewModel());
    // A missing list and an empty one both give no caption at all. The view model turns that into
    // an empty text, as the first check shows.
    EXPECT_FALSE(QRVNRCMidiOverlayCaptionForMappings(std::nullopt));
    EXPECT_FALSE(QRVNRCMidiOverlayCaptionForMappings(std::vector<QRVNRCMidiMappingRef>{}));
}

TEST_F(MidiViewModels, editor) {
    struct Case {
        int others;
        const char* text;
    };
    const Case cases[] = {{0, nullptr}, {1, "CC: 1/74 is also used in 1 other mapping."}, {2, "CC: 1/74 is also used in 2 other mappings."}};
    for (const auto& c : cases) {
        // A new fixture per case, since mappings left from the case before would raise the count
        // of duplicates.
        Fixture f;
        f.mappings->createMapping(cc(1, 1, 1, 74));
        // Ids start at 10 to stay clear of mapping 1. With two others the addresses are 2 and 3,
        // and the edited mapping itself is not counted, so the text says 2.
        for (int i = 0; i < c.others; ++i)
            f.mappings->createMapping(cc(10 + i, std::uint16_t(2 + i), 1, 74));
        const auto model = QRVNRCMidiEditQueryViewModel(f.state.get(), 1);
        SCOPED_TRACE(c.others);
        EXPECT_EQ(model.address, 1);
        EXPECT_EQ(model.title, QString("Cutoff Set")) << "no duplicate suffix in the editor";
        EXPECT_TRUE(model.mapped);
        EXPECT_EQ(model.input, (QRVNRCMidiEditViewModelInput{1, 1, 74, 0, 0}));
        EXPECT_EQ(model.duplicates.has_value(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(model.duplicates->actionText, QString(c.text));
        }
    }
    // The address comes from the argument and not from the state, so it survives as 7 while the
    // rest falls back to defaults.
    const auto gone = QRVNRCMidiEditQueryViewModel(nullptr, 7);
    EXPECT_EQ(gone.address, 7);
    EXPECT_EQ(gone.input, QRVNRCMidiEditViewModelInput::defaultViewModel());
    EXPECT_FALSE(gone.mapped);
}

TEST(MidiBlocks, queriesAnswerDefaultsAndClicksDoNothingOnceTheirStateIsGone) {
    // Declared outside the inner block so that the closures outlive the state and presenters they
    // were made from.
    QRVNRCMidiTargetViewModelQuery target;
    QRVNRCMidiEditViewModelQuery edit;
    QRVNRCMidiOverlayViewModelQuery overlay;
    QRVNRCMidiFilterViewModelQuery filter;
    QRVNRCMidiClickHandler rowClick, overlayClick;
    Log log;
    {
        Fixture f;
        f.mappings->createMapping(cc(1, 1, 1, 74));
        auto gateway = std::make_shared<RecordingGateway>(log);
        auto midi = QRVNRCMidiUI::create(f.state, gateway, nullptr);
        target = QRVNRCMidiCreateTargetViewModelQuery(std::weak_ptr<const QRVNRCMidiTargetState>(f.state), 1);
        edit = QRVNRCMidiCreateEditViewModelQuery(std::weak_ptr<const QRVNRCMidiEditState>(f.state), 1);
        overlay = QRVNRCMidiCreateOverlayViewModelQuery(f.state->overlay(), f.knob);
        filter = QRVNRCMidiCreateFilterViewModelQuery(std::weak_ptr<const QRVNRCMidiEndpointsState>(f.state));
        rowClick = QRVNRCMidiCreateTargetViewClickHandler(midi->browse(), 1);
        overlayClick = QRVNRCMidiCreateOverlayClickHandler(midi, f.knob);
        // Run once while the state lives: the defaults expected below then prove that the state is
        // gone, and not that the query never worked.
        EXPECT_TRUE(target().mapped);
        EXPECT_TRUE(overlay().mapped);
        EXPECT_EQ(edit().title, QString("Cutoff Set"));
        EXPECT_TRUE(filter().noSourcesMessage);
    }
    EXPECT_EQ(target(), QRVNRCMidiTargetViewModel::defaultViewModel());
    EXPECT_EQ(overlay(), QRVNRCMidiOverlayViewModel::defaultViewModel());
    EXPECT_EQ(edit().input, QRVNRCMidiEditViewModelInput::defaultViewModel());
    EXPECT_FALSE(filter().noSourcesMessage);
    // The handlers run after their presenters are destroyed and must return without a call. The
    // log is outside the block too, so it can still be read.
    rowClick();
    overlayClick();
    EXPECT_TRUE(log.empty());
}

} // namespace
