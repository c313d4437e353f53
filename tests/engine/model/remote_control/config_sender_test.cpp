// The configuration sender wrapper against the real engine: requests reach it once there is a handle, are
// dropped before and after, and a mapping that cannot be written as JSON is not sent.
#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/hzx_rc.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"
#include "tests/engine/remote/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hzx::rc::testing::FakeMidiClient;
using hzx::rc::testing::Recorder;

class ConfigSenderTest : public ::testing::Test {
protected:
    // The fake factory has to be in place before the system is created, or the engine would ask
    // for the real MIDI client. The first update reports the source that is already there; that
    // report is taken out here so that each test starts with an empty list.
    void SetUp() override {
        hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
        midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
        hzx_rc_system_create(&system, recorder.context(), recorder.midiInfo());
        hzx_rc_update(system);
        recorder.takeMidi();
    }
    // The factory is a setting for the whole process, so it goes back to the ALSA one for the
    // tests that follow, after the engine using the fake is gone.
    void TearDown() override {
        hzx_rc_system_free(system);
        hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
    }

    // Asks the engine for a handle for the caller to pass to a wrapper, which then takes charge of
    // freeing it. If the engine sets none, the result stays null.
    HZXRCConfigSender* newHandle() {
        HZXRCConfigSender* sender = nullptr;
        hzx_rc_system_get_config_sender(system, &sender);
        return sender;
    }
    // Requests show their effect in an update, so this runs one and returns what it reported about
    // MIDI. Selections are not in this list; the recorder keeps them in its selected field.
    std::vector<std::string> afterUpdate() {
        hzx_rc_update(system);
        return recorder.takeMidi();
    }

    std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
    Recorder recorder;
    HZXRCSystem* system = nullptr;
};

// A control change on channel 0 without transforms. The mapping id is a fixed 0, so two mappings
// made here do not differ in it.
nlohmann::json mappingFor(std::uint16_t address, int controller) {
    return {{"address", address},
            {"input_handler", {{"ControlChange", {{"channel", 0}, {"controller", controller}}}}},
            {"mapping_id", 0},
            {"transforms", nlohmann::json::array()}};
}

TEST_F(ConfigSenderTest, requestsWithoutAHandleAreDropped) {
    HZXRCConfigSenderWrapper wrapper;
    wrapper.enableMidiLearn();
    wrapper.setSelectedAddress(3);
    wrapper.allowSource(42);
    // Of these requests only adding a mapping has its result checked, and it says that nothing was
    // sent. The update below shows that the others were dropped and not stored for later.
    EXPECT_FALSE(wrapper.addMidiMapping(mappingFor(3, 7)));
    EXPECT_TRUE(afterUpdate().empty());
    EXPECT_TRUE(recorder.selected.empty());
}

TEST_F(ConfigSenderTest, requestsReachTheEngineInOrder) {
    HZXRCConfigSenderWrapper wrapper;
    wrapper.setConfigSender(newHandle());
    wrapper.enableMidiLearn();
    wrapper.setSelectedAddress(12);
    EXPECT_EQ(afterUpdate(), std::vector<std::string>{"learn on"});
    EXPECT_EQ(recorder.selected, std::vector<std::uint16_t>{12});

    EXPECT_TRUE(wrapper.addMidiMapping(mappingFor(60, 21)));
    const auto added = afterUpdate();
    ASSERT_EQ(added.size(), 1u);
    // The JSON keys come out in alphabetical order, so the address and the handler stand next to
    // each other and can be found as one piece of text.
    EXPECT_NE(added[0].find(R"("address":60,"input_handler":{"ControlChange":{"channel":0,"controller":21}})"), std::string::npos);

    wrapper.removeAllMidiMappings();
    wrapper.disableMidiLearn();
    // The engine reports in its own order within one update.
    EXPECT_THAT(afterUpdate(), ::testing::UnorderedElementsAre("learn off", R"(removed {"mapping_ids":[0]})"));
}

TEST_F(ConfigSenderTest, aMappingThatIsNoJsonTextIsNotSent) {
    HZXRCConfigSenderWrapper wrapper;
    wrapper.setConfigSender(newHandle());
    nlohmann::json mapping = mappingFor(60, 21);
    // The bytes 0xFF and 0xFE never occur in UTF-8. The JSON value accepts them as they are; the
    // library objects when the value is turned into text, so the failure shows in addMidiMapping
    // and not here.
    mapping["note"] = std::string("\xff\xfe");
    EXPECT_FALSE(wrapper.addMidiMapping(mapping));
    EXPECT_TRUE(afterUpdate().empty());
}

TEST_F(ConfigSenderTest, replacingAndFreeingTheHandleFreesEachOnce) {
    HZXRCConfigSenderWrapper wrapper;
    HZXRCConfigSender* first = newHandle();
    wrapper.setConfigSender(first);
    wrapper.setConfigSender(first);  // the same handle again is kept, not freed
    // A different handle frees the first one, and the requests after it have to go through the new
    // one.
    wrapper.setConfigSender(newHandle());
    wrapper.enableMidiLearn();
    EXPECT_EQ(afterUpdate(), std::vector<std::string>{"learn on"});
    wrapper.freeInner();
    EXPECT_FALSE(wrapper.hasInner());
    wrapper.disableMidiLearn();
    EXPECT_TRUE(afterUpdate().empty());
    // Freeing with nothing held does nothing, so the wrapper must forget the handle when it frees
    // it. A second free of the same handle would be undefined behaviour.
    wrapper.freeInner();
}

} // namespace
