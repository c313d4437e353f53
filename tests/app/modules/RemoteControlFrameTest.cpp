// A mapped MIDI message on the factory rack with real renderer frames: the remote control is pumped by the
// renderer (through a forwarder it holds weakly, as the shell passes it), and a control change that reaches
// the engine before frame N moves its parameter in frame N.
#include "app/modules/patch/VexelPatch.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/remote_control/HZXRemoteControl.h"
#include "engine/model/remote_control/QRVNRCContextPresenterReceiver.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/MappingPersistence.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/render/renderer/HZXRendererRemoteControl.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/app/modules/ModuleTestSupport.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using hzx::rc::testing::FakeMidiClient;

// The least glue that lets announcements and collections through.
class MinimalUserInterface : public HZXRemoteControlUserInterface, QRVNRCContextPresenterService {
public:
    ContextPresenterReceiverInfo contextPresenterReceiverInfo() override { return context_.receiverInfo(); }
    MidiPresenterReceiverInfo midiPresenterReceiverInfo() override { return {}; }
    void setParentWindow(QWidget*) override {}
    void enterRCMode() override {}
    void leaveRCMode() override {}
    bool isInRCMode() const override { return false; }
    // Adds up the sizes of the collections over all calls, so the test can tell that the
    // patch-load walk found something.
    void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override { registered += collections.size(); }
    void unregisterOverlayViews() override {}
    void setAllowedMidiSources(const std::vector<std::int32_t>&) override {}
    std::vector<HZXRemoteControlEndpoint> queryAllowedMidiSources() const override { return {}; }
    void cleanup() override {}

    // Filled by addressRegistered, keyed by path; a path announced twice keeps its last address
    // and still counts once.
    std::map<std::string, std::uint16_t> addressOfPath;
    std::size_t registered = 0;

private:
    void addressRegistered(std::uint16_t address, std::string path) override { addressOfPath[path] = address; }
    void addressSelected(std::uint16_t) override {}
    QRVNRCContextPresenterReceiver context_{this};
};

// What the shell hands the renderer: a forwarder to the remote control it owns.
class Forwarder : public HZXRendererRemoteControl {
public:
    explicit Forwarder(std::weak_ptr<HZXRemoteControl> remote) : remote_(std::move(remote)) {}
    void update() override {
        // The lock keeps the remote control alive for the length of the call; once its owner has
        // let go of it, a frame simply skips the update.
        if (auto remote = remote_.lock()) remote->update();
    }
    void cleanup() override {
        if (auto remote = remote_.lock()) remote->cleanup();
    }

private:
    std::weak_ptr<HZXRemoteControl> remote_;
};

TEST(RemoteControlFrameTest, aControlChangeBeforeFrameNMovesItsParameterInFrameN) {
    // The state is shared between the factory's clients and the test, which is how sendBytes
    // further down can play the part of the device.
    auto midi = std::make_shared<FakeMidiClient::State>();
    midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
    // The default factory is process-wide, so it is set before the remote control is created and
    // put back to ALSA at the end.
    hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));

    // Only observes: the unique_ptr goes to the caller of the lambda, so this pointer must not be
    // used after that owner destroys the interface.
    MinimalUserInterface* ui = nullptr;
    HZXRemoteControl::Options options;
    // The test adds its single mapping and its single allowed source by hand further down, so it
    // asks for neither a store nor a file.
    options.installMappingStore = false;
    options.allowedSourcesFile = std::nullopt;
    auto remote = HZXRemoteControl::create(
        {},
        [&ui](HZXRemoteControlUIDelegate&, HZXRCConfigSenderWrapper&) {
            auto made = std::make_unique<MinimalUserInterface>();
            ui = made.get();
            return made;
        },
        options);
    // Counts distinct paths announced while create() ran. The number is exact, so adding or
    // removing a remote-control address means updating it here.
    ASSERT_EQ(ui->addressOfPath.size(), 103u);

    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return std::make_shared<vexel_test::TemplateWithStandIns>(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto forwarder = std::make_shared<Forwarder>(remote);
    auto renderer = HZXRenderer::create(rack->renderQueue(), forwarder);
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(64, 48));
    ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
    remote->setRootNode(rack->controlNode());
    rack->newInitPatch();
    // From here on the test issues the frames itself through runOneFrameAt, which lets it place a
    // message exactly between two of them.
    renderer->stop();

    // The rack's control views are not built here: each parameter's node gets a stand-in target view, as the
    // knob gives it, and the patch-load hook runs the walk.
    const auto patch = rack->workingPatchController();
    ASSERT_TRUE(patch);
    const auto transform = patch->modulesByName().at("transform");
    const auto scale = std::dynamic_pointer_cast<HZXParamScalar>(transform->params().at("scale"));
    ASSERT_TRUE(scale);
    QWidget knob;
    // The target view has to be in place before didLoadPatch, because that call runs the walk
    // which registers collections.
    scale->controlNode()->setTargetView(&knob);
    remote->didLoadPatch();
    ASSERT_GE(ui->registered, 1u) << "the transform's collection, at least, is registered";

    // at() throws if this path was not announced, so a renamed parameter path stops the test here.
    const std::uint16_t address = ui->addressOfPath.at("/synth/transform/scale/set");
    // Ties control change 7 on channel 0 to the scale address, with the output range 0 to 1. The
    // checks below expect controller value 127 to land on the parameter's maximum and 0 on its
    // minimum.
    ASSERT_TRUE(remote->configSender().addMidiMapping(nlohmann::json{
        {"address", address},
        {"input_handler", {{"ControlChange", {{"channel", 0}, {"controller", 7}}}}},
        {"mapping_id", 0},
        {"transforms", nlohmann::json::array({{{"tag", "NumberRange"}, {"min_value", 0.0}, {"max_value", 1.0}}})}}));
    // The same id as the fake source declared at the top and the one sendBytes uses; all three
    // must agree.
    remote->configSender().allowSource(42);

    auto queue = rack->renderQueue();
    double time = 0.0;
    // Renders one frame and reads the parameter inside the same synchronous block on the render
    // queue, so the value belongs to that frame and is read where getValueFromRenderThread
    // expects. Time advances by a sixtieth of a second per call.
    auto frame = [&] {
        double value = 0.0;
        queue->dispatchSyncToQueue([&] {
            renderer->runOneFrameAt(time, 1.0 / 60.0);
            value = scale->getValueFromRenderThread();
        });
        time += 1.0 / 60.0;
        return value;
    };
    frame();  // the mapping and the source take effect
    const auto knobOptions = scale->viewOptions();
    ASSERT_TRUE(knobOptions);
    const double lowest = knobOptions->minValueAsNumber();
    const double highest = knobOptions->maxValueAsNumber();
    // With equal limits the two checks below could not tell a moved parameter from one that stayed
    // put.
    ASSERT_NE(lowest, highest);

    // Sending both ends makes a stale value visible: even if the parameter already sat at its
    // maximum, the second message must bring it to the minimum.
    for (const auto& [controller, expected] : std::vector<std::pair<int, double>>{{127, highest}, {0, lowest}}) {
        // Status byte 0xB0 is a control change on channel 0, followed by controller 7 and its
        // value. It is sent before frame(), so an update arriving one frame late would still show
        // the previous value and fail.
        ASSERT_TRUE(midi->sendBytes(42, {0xB0, 7, std::uint8_t(controller)}));
        EXPECT_DOUBLE_EQ(frame(), expected) << "in the frame the message arrived before";
    }

    remote->cleanup();
    rack.reset();
    renderer.reset();
    hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
}

}  // namespace
