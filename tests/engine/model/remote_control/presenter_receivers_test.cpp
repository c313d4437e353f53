// The presenter receivers against the real engine: announcements, selection, learn, mapping JSON and
// endpoints reach the service as owned values in the engine's order; unreadable JSON and missing strings
// arrive as none, and every engine string and buffer is freed once (the sanitizer build checks).
#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "engine/model/remote_control/QRVNRCContextPresenterReceiver.h"
#include "engine/model/remote_control/QRVNRCMidiPresenterReceiver.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/hzx_rc.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using hzx::rc::testing::FakeMidiClient;

// One object serves both receivers, so the calls from the two of them land in one list and their
// order against each other can be checked.
struct RecordingServices : QRVNRCContextPresenterService, QRVNRCMidiPresenterService {
    void addressRegistered(std::uint16_t address, std::string path) override {
        calls.push_back("address " + std::to_string(address) + " " + path);
    }
    void addressSelected(std::uint16_t address) override { calls.push_back("selected " + std::to_string(address)); }
    void learnModeEnabled() override { calls.push_back("learn on"); }
    void learnModeDisabled() override { calls.push_back("learn off"); }
    // A missing value is written as "none", which differs from valid but empty JSON such as
    // {"mappings":[]}.
    void mappingsAdded(std::optional<nlohmann::json> mappings) override {
        calls.push_back("added " + (mappings ? mappings->dump() : std::string("none")));
    }
    void mappingsRemoved(std::optional<nlohmann::json> ids) override {
        calls.push_back("removed " + (ids ? ids->dump() : std::string("none")));
    }
    void endpointAdded(std::optional<std::string> name, std::int32_t id, bool isSource) override {
        // The suffix appears only for an endpoint that is no source, so a plain "endpoint+ 42
        // Controller" also tells that the source flag was true.
        calls.push_back("endpoint+ " + std::to_string(id) + " " + name.value_or("(none)") + (isSource ? "" : " (no source)"));
    }
    void endpointRemoved(std::int32_t id) override { calls.push_back("endpoint- " + std::to_string(id)); }

    // Hands out the calls so far and leaves the list empty, so each check sees only what came
    // after the last one.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

// The receiver that gets the buffer frees it, so each one may be passed on only once. The copy is
// skipped for empty text because memcpy must not be given a null pointer, even for zero bytes.
QuilletBuffer bufferOf(const std::string& text) {
    QuilletBuffer buffer = quillet_buffer_create(text.size());
    if (!text.empty()) {
        std::memcpy(buffer.ptr, text.data(), text.size());
    }
    return buffer;
}

HZXString stringOf(const std::string& text) {
    // An engine string, allocated the way hzx_string_free releases it.
    HZXString string{};
    string.ptr = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(string.ptr, text.c_str(), text.size() + 1);
    // The length leaves out the closing zero: "Pads" takes five bytes and has the length 4. The
    // receiver frees the memory.
    string.len = text.size();
    return string;
}

class PresenterReceiversTest : public ::testing::Test {
protected:
    // Only the fake client is prepared. Creating the engine already reports addresses, and one
    // test calls the receivers without an engine, so each test decides whether to call create.
    void SetUp() override {
        hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
        midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
    }
    // The system is still null here after a test that never called create. The receivers are
    // members of the fixture and outlive the system, which calls into them.
    void TearDown() override {
        hzx_rc_system_free(system);
        hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
    }
    // The receivers are handed over at creation, since the addresses are announced before create
    // returns. The sender handle can only be asked for afterwards, once the system exists.
    void create() {
        hzx_rc_system_create(&system, context.receiverInfo(), midiReceiver.receiverInfo());
        HZXRCConfigSender* sender = nullptr;
        hzx_rc_system_get_config_sender(system, &sender);
        config.setConfigSender(sender);
    }

    std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
    // Declared before the two receivers that keep its address, so it is built before them and
    // destroyed after them.
    RecordingServices services;
    QRVNRCContextPresenterReceiver context{&services};
    QRVNRCMidiPresenterReceiver midiReceiver{&services};
    HZXRCConfigSenderWrapper config;
    HZXRCSystem* system = nullptr;
};

TEST_F(PresenterReceiversTest, everyAddressIsAnnouncedOnceDuringCreation) {
    create();
    const auto calls = services.take();
    ASSERT_EQ(calls.size(), 103u);
    EXPECT_EQ(calls.front(), "address 0 /synth/oscillatorA/shape/set");
    EXPECT_EQ(calls[1], "address 1 /synth/oscillatorA/shape/reset");
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Searching backwards from position 0 is a test for a prefix. The index is also the
        // expected address, so the addresses have to run from 0 to 102 without gaps and in rising
        // order. The space after the number keeps "address 1" from matching "address 10".
        EXPECT_EQ(calls[i].rfind("address " + std::to_string(i) + " /synth/", 0), 0u) << calls[i];
    }
}

TEST_F(PresenterReceiversTest, engineReportsReachTheServiceInOrderAsOwnedValues) {
    create();
    // Drops the announcements made during creation, so that the next list holds only what updates
    // report.
    services.take();
    hzx_rc_update(system);
    EXPECT_EQ(services.take(), std::vector<std::string>{"endpoint+ 42 Controller"});

    config.allowSource(42);
    config.enableMidiLearn();
    config.setSelectedAddress(60);
    // This update has to come before the message: the source must be allowed, learn must be on and
    // an address must be selected for the controller to be learned.
    hzx_rc_update(system);
    // In MIDI, 0xB2 is a control change on channel 2, counted from 0; 9 is the controller and 100
    // its value. The mapping checked below has the same channel and controller.
    ASSERT_TRUE(midi->sendBytes(42, {0xB2, 9, 100}));
    hzx_rc_update(system);
    const auto learned = services.take();
    ASSERT_EQ(learned.size(), 3u);
    // Selection events come before the MIDI protocol's work in an update.
    EXPECT_EQ(learned[0], "selected 60");
    EXPECT_EQ(learned[1], "learn on");
    // The text after the six characters of "added " is parsed again, so the checks read single
    // fields and do not depend on how the rest of the mapping is written.
    const nlohmann::json added = nlohmann::json::parse(learned[2].substr(std::string("added ").size()));
    ASSERT_EQ(added.at("mappings").size(), 1u);
    EXPECT_EQ(added["mappings"][0]["address"], 60);
    EXPECT_EQ(added["mappings"][0]["input_handler"]["ControlChange"]["controller"], 9);
    EXPECT_EQ(added["mappings"][0]["input_handler"]["ControlChange"]["channel"], 2);

    config.removeMidiMapping(added["mappings"][0]["mapping_id"].get<std::uint64_t>());
    config.disableMidiLearn();
    hzx_rc_update(system);
    const auto removed = services.take();
    // The removal and the end of learn come from the same update, and their order is left open, so
    // both are searched for.
    EXPECT_NE(std::find(removed.begin(), removed.end(), R"(removed {"mapping_ids":[0]})"), removed.end());
    EXPECT_NE(std::find(removed.begin(), removed.end(), "learn off"), removed.end());

}

TEST_F(PresenterReceiversTest, unreadableJsonAndMissingStringsArriveAsNone) {
    // The callbacks are called straight from the records the engine would get. That allows broken
    // input and needs no system.
    const MidiPresenterReceiverInfo info = midiReceiver.receiverInfo();
    const ContextPresenterReceiverInfo contextInfo = context.receiverInfo();
    struct Case {
        std::string text;
        std::string expected;
    };
    // Text that is cut off, empty or not UTF-8 arrives as none. The valid one comes last and shows
    // that the receiver still works after the bad ones.
    for (const Case& c : std::vector<Case>{{R"({"mappings":[)", "added none"},
                                           {"", "added none"},
                                           {"\xff\xfe", "added none"},
                                           {R"({"mappings":[]})", R"(added {"mappings":[]})"}}) {
        info.mappings_added(info.context, bufferOf(c.text));
        EXPECT_EQ(services.take(), std::vector<std::string>{c.expected}) << c.text;
    }
    info.mappings_removed(info.context, bufferOf("[1,"));
    // A buffer without memory has to be taken like unreadable text, without reading through its
    // null pointer.
    info.mappings_removed(info.context, QuilletBuffer{});
    // An endpoint without a name is still reported, because its id is enough to use it.
    info.endpoint_added(info.context, HZXString{}, 7, true);
    info.endpoint_added(info.context, stringOf("Pads"), 8, false);
    info.endpoint_removed(info.context, 7);
    // An address without a path is not passed on at all: the list below has address 6 but no entry
    // for address 5.
    contextInfo.address_registered(contextInfo.context, 5, HZXString{});
    contextInfo.address_registered(contextInfo.context, 6, stringOf("/synth/x"));
    EXPECT_EQ(services.take(), (std::vector<std::string>{"removed none", "removed none", "endpoint+ 7 (none)",
                                                         "endpoint+ 8 Pads (no source)", "endpoint- 7", "address 6 /synth/x"}));
}

} // namespace
