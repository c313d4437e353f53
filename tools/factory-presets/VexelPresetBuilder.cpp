/*
 * Builds presets by driving a real rack and renderer one frame at a time. The constructor joins
 * the two and stops the renderer, so that time moves only through frame(), in steps of 1/60
 * second. For each preset begin() loads a fresh patch and sets the clock to zero, the recipe's
 * steps change that patch and render as they go, and finish() adds the details and preview and
 * writes it to disk. Rendering happens on the rack's render queue, and the builder waits for it,
 * then lets the main queue catch up before the next step.
 */
#include "tools/factory-presets/VexelPresetBuilder.h"

#include "app/modules/patch/VexelPatch.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "engine/model/Author.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <stdexcept>

namespace {

// Several passes, because handling one event can post another; the fixed count means it ends even
// if events keep coming.
void runMainQueue() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// A recipe names a module, jack or knob the factory rack lacks: the recipe is wrong, not the rack.
[[noreturn]] void recipeFault(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

VexelPresetBuilder::VexelPresetBuilder(QSizeF renderSize) {
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return VexelPatch::make(); });
    rack_ = HZXRackController::create(config, nullptr);
    renderer_ = HZXRenderer::create(rack_->renderQueue());
    link_ = HZXRendererRackLink::connect(renderer_, rack_);
    renderer_->setupKestrixWithRenderingDimensions(renderSize);
    renderer_->setOutputDims(renderSize);
    renderer_->stop();
}

VexelPresetBuilder::~VexelPresetBuilder() {
    if (renderer_) renderer_->stop();
    // An empty block that waits its turn on the queue, so that work queued earlier is done before
    // the rack and renderer are let go.
    if (rack_) rack_->renderQueue()->dispatchSyncToQueue([] {});
    runMainQueue();
    rack_.reset();
    renderer_.reset();
    runMainQueue();
}

bool VexelPresetBuilder::ready() const { return renderer_ && renderer_->kestrixContext(); }

std::shared_ptr<HZXPatch> VexelPresetBuilder::working() const { return rack_->workingPatchController(); }

void VexelPresetBuilder::begin() {
    rack_->newInitPatch();
    renderer_->stop();
    runMainQueue();
    // Every preset starts at time zero, so its movement and preview do not depend on the presets
    // built before it.
    time_ = 0;
    frames(2);
}

namespace {

std::shared_ptr<HZXModuleController> moduleNamed(const std::shared_ptr<HZXPatch>& patch, const char* name) {
    const auto modules = patch->modulesByName();
    const auto found = modules.find(name);
    if (found == modules.end()) recipeFault(std::string("no module ") + name);
    return found->second;
}

template <class T>
std::shared_ptr<T> paramNamed(const std::shared_ptr<HZXPatch>& patch, const char* module, const char* param) {
    const auto controller = moduleNamed(patch, module);
    const auto found = controller->params().find(QString::fromLatin1(param));
    // A missing control and one of another type both end as null, so using knob() on a choice is
    // reported the same way as a misspelt name.
    auto typed = found == controller->params().end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
    if (!typed) recipeFault(std::string("no control ") + module + "." + param);
    return typed;
}

}  // namespace

void VexelPresetBuilder::knob(const char* module, const char* param, double value) {
    paramNamed<HZXParamScalar>(working(), module, param)->setValueFromRemoteControl(value);
    frame();
}

void VexelPresetBuilder::choice(const char* module, const char* param, int index) {
    auto choice = paramNamed<HZXParamChoice>(working(), module, param);
    // Set on the queue that renders, so no frame is running at the same moment; the call waits,
    // which keeps the captured references valid.
    rack_->renderQueue()->dispatchSyncToQueue([&] { choice->setValueImmediately(index); });
    frame();
}

void VexelPresetBuilder::cable(const char* fromModule, const char* output, const char* toModule, const char* input) {
    const auto patch = working();
    auto out = std::dynamic_pointer_cast<HZXPortOut>(moduleNamed(patch, fromModule)->getPort(QString::fromLatin1(output)));
    auto in = std::dynamic_pointer_cast<HZXPortIn>(moduleNamed(patch, toModule)->getPort(QString::fromLatin1(input)));
    // The casts check direction too: an input named as the source fails here, before any cable is
    // made.
    if (!out || !in) recipeFault(std::string("no jacks ") + fromModule + "." + output + " -> " + toModule + "." + input);
    rack_->makeConnectionFrom(out, in, nullptr);
    runMainQueue();
    frame();
}

void VexelPresetBuilder::saveSnapshot(int slot) {
    auto pad = std::dynamic_pointer_cast<VexelSnapshotPad>(moduleNamed(working(), "snapshotPad"));
    if (!pad || !pad->pad()) recipeFault("no snapshot pad");
    frame();  // the knobs turned last are in the core before the save reads them
    // The slot is narrowed to eight bits, so 256 would become 0; the recipes use 0 to 3.
    pad->pad()->saveSnapshotToSlotFromUI(static_cast<std::uint8_t>(slot));
    frames(2);
}

void VexelPresetBuilder::movePad(double x, double y) {
    auto pad = std::dynamic_pointer_cast<VexelSnapshotPad>(moduleNamed(working(), "snapshotPad"));
    if (!pad || !pad->pad()) recipeFault("no snapshot pad");
    // Start, move and finish are sent as one complete drag, the way the pad's view would report
    // it.
    pad->pad()->padPositionUpdatesFromViewStarted();
    pad->pad()->padPositionUpdatedFromView(x, y);
    pad->pad()->padPositionUpdatesFromViewComplete();
    frames(2);
}

void VexelPresetBuilder::frame() {
    rack_->renderQueue()->dispatchSyncToQueue([&] { renderer_->runOneFrameAt(time_, 1.0 / 60.0); });
    // Moved on after rendering, so the first frame after begin() is at time 0.
    time_ += 1.0 / 60.0;
    runMainQueue();
}

void VexelPresetBuilder::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

std::optional<std::filesystem::path> VexelPresetBuilder::finish(const QString& name, const std::shared_ptr<Author>& author,
                                                                const std::filesystem::path& folder) {
    const auto patch = working();
    patch->prepareToBeSaved();
    patch->setName(name);
    auto model = patch->modelObject();
    model->setAuthor(author);
    model->setPresetPackID(std::nullopt);
    model->setModifiedDateToNow();
    // Must come before the write so that the preview is part of the saved patch. It shows the
    // picture as the recipe left it, so the recipe's closing frame count decides what is seen.
    renderer_->captureSynthFrameAndPerformBlock([&](const QImage& image) { patch->setPreview(image); });
    auto package = model->writePatchToDirectory(folder);
    // A failed write is reported and returned as an empty result, not thrown as recipe mistakes
    // are, so the caller has to check it.
    if (!package) std::fprintf(stderr, "vexel-factory-presets: \"%s\" could not be written\n", qUtf8Printable(name));
    return package;
}
