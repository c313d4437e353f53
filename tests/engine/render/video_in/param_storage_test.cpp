// The module's params as the storage of a chosen source: made with the module, written between
// frames on the render queue without undo, read back from a stored patch.
#include "engine/model/runtime/properties/HZXRuntimeModel.h"
#include "engine/model/patch/HZXModuleController.h"
#include "engine/model/runtime/core/HZXCore.h"
#include "engine/render/video_in/HZXParamVideoRefStorage.h"
#include "foundation/utils/QRVNDispatch.h"

#include <gtest/gtest.h>

namespace {

// The delegate gives a module controller a real core and a real serial render queue and answers
// most other questions with null or empty values, so params can be tested without a renderer.
// HZXParamVideoRefStorage puts its writes on that queue, while the tests read from their own
// thread. A test that needs a write finished calls drain() first; the last test leaves this out on
// purpose, so that reads and writes overlap.
class RackStandIn : public HZXModuleDelegate {
 public:
  std::shared_ptr<HZXCore> core() const override { return theCore; }
  std::shared_ptr<HZXDatabase> database() const override { return nullptr; }
  std::int32_t currentPatchVersion() const override { return 5; }
  std::shared_ptr<QRVNDispatch> renderQueue() const override { return queue; }
  double rendererWidth() const override { return 640; }
  double rendererHeight() const override { return 480; }
  QOpenGLContext* rendererOpenGLContext() const override { return nullptr; }
  QSurfaceFormat rendererPixelFormat() const override { return {}; }
  std::shared_ptr<KXContext> kestrixContext() const override { return nullptr; }
  HZXRCLegacyNodeAdapter::Ref controlNode() const override { return root; }
  std::map<std::string, std::shared_ptr<HZXModuleController>> modulesByName() const override { return {}; }
  std::shared_ptr<Port> portByID(const std::optional<std::string>&) const override { return nullptr; }
  std::vector<std::shared_ptr<PortIn>> portInsNormalledToPortOut(const std::shared_ptr<PortOut>&) const override {
    return {};
  }
  std::vector<std::shared_ptr<HZXPort>> normalsForPort(const HZXPort&) const override { return {}; }
  bool saveVideoSourcesWithCurrentPatch() const override { return false; }
  void portMouseEvent(HZXPort&, const HZXControlPortMouseEvent&) override {}

  // The core is shared by the modules of a test and is cleaned up on the render queue in TearDown.
  std::shared_ptr<HZXCore> theCore = HZXCore::create();
  std::shared_ptr<QRVNDispatch> queue = QRVNDispatch::dispatchWithSerialQueue("Render");
  HZXRCLegacyNodeAdapter::Ref root = HZXRCLegacyNodeAdapter::node();
};

class ParamStorageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Writes still waiting are run before the core they may use is cleaned up.
    drain();
    rack->queue->dispatchSyncToQueue([&] { rack->theCore->cleanup(); });
  }
  std::shared_ptr<HZXModuleController> moduleFor(const ModuleRef& model) {
    auto module = std::make_shared<HZXModuleController>();
    // The version passed here is the same 5 that the delegate reports as the current patch
    // version.
    module->initWithDelegate(rack, model, 5);
    return module;
  }
  // The queue is serial, so waiting for an empty block means that everything queued before it has
  // finished.
  void drain() { rack->queue->dispatchSyncToQueue([] {}); }

  std::shared_ptr<RackStandIn> rack = std::make_shared<RackStandIn>();
};

TEST_F(ParamStorageTest, aChoiceIsWrittenBetweenFramesAndComesBackWithThePatch) {
  auto model = std::make_shared<HZXModelModule>();
  auto module = moduleFor(model);
  HZXParamVideoRefStorage storage(module, "videoSourceId", "videoSourceName", "videoSourceType");
  EXPECT_FALSE(storage.isReferenceStored()) << "a new module holds no choice";
  // With a living module the storage answers with an empty reference, not with nullopt.
  EXPECT_TRUE(storage.reference()->isEmpty());
  // This check is fatal so that at() on the next line cannot throw for a missing param.
  ASSERT_TRUE(module->params().count("videoSourceId"));
  EXPECT_EQ(module->params().at("videoSourceId")->displayName(), "Video Input Source");

  storage.setReference(HZXVideoIOReference("cam-7", "Desk Cam", 1));
  drain();
  EXPECT_TRUE(storage.isReferenceStored());
  EXPECT_EQ(storage.reference()->identifier(), QString("cam-7"));
  EXPECT_EQ(storage.reference()->name(), QString("Desk Cam"));
  EXPECT_EQ(storage.reference()->type(), 1);

  // Both controllers share one model object, and that is the only way the first one's choice can
  // reach the second.
  auto reopened = moduleFor(model);  // the same stored module, as after loading the patch
  HZXParamVideoRefStorage again(reopened, "videoSourceId", "videoSourceName", "videoSourceType");
  EXPECT_EQ(again.reference()->identifier(), QString("cam-7")) << "the params take the stored values back";

  again.setReference(HZXVideoIOReference::reference());
  drain();
  EXPECT_FALSE(again.isReferenceStored()) << "None stores an empty reference";
}

TEST_F(ParamStorageTest, aModuleThatWentAwayIsNotWritten) {
  auto module = moduleFor(std::make_shared<HZXModelModule>());
  HZXParamVideoRefStorage storage(module, "id", "name", "type");
  std::shared_ptr<QRVNDispatch> queue = rack->queue;
  queue->dispatchAsyncToQueue([] {});
  storage.setReference(HZXVideoIOReference("x", "X", 1));
  // The test drops its own reference while the write may still be queued. Whether that write runs
  // before or after this line, the storage must then report nothing stored, so it must not keep
  // the module alive itself.
  module.reset();
  drain();
  EXPECT_FALSE(storage.isReferenceStored());
}

// The main thread asks for the choice (a source came or went) while the render queue writes new ones: each
// answer is one whole choice, never a mix (under the thread sanitizer: no race is reported).
TEST_F(ParamStorageTest, aChoiceReadWhileAnotherIsWrittenIsOneWholeChoice) {
  auto module = moduleFor(std::make_shared<HZXModelModule>());
  HZXParamVideoRefStorage storage(module, "videoSourceId", "videoSourceName", "videoSourceType");
  // The two choices differ in all three fields, so any mixture, such as "cam-1" with the name made
  // of b's, equals neither of them.
  const HZXVideoIOReference choices[] = {HZXVideoIOReference("cam-1", QString(40, 'a'), 1),
                                         HZXVideoIOReference("pw-22", QString(40, 'b'), 2)};
  storage.setReference(choices[0]);
  // The first choice is waited for, so that no read in the loop can find the storage still empty.
  drain();
  for (int round = 0; round < 200; ++round) {
    // Round 0 writes the second choice, round 1 the first, and so on, so each write changes the
    // value. Nothing waits for it, and the read below may find either the old or the new choice.
    storage.setReference(choices[(round + 1) % 2]);
    ASSERT_TRUE(storage.isReferenceStored());
    const std::optional<HZXVideoIOReference> read = storage.reference();
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == choices[0] || *read == choices[1])
        << "round " << round << ": " << read->identifier().value_or("-").toStdString() << " / "
        << read->name().value_or("-").toStdString() << " / " << read->type();
  }
}

}  // namespace
