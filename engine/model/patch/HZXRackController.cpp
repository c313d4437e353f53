#include "engine/model/patch/HZXRackController.h"

#include "engine/core/CoreLog.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXPatchTraversalState.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "platform/kestrix/KXContext.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

const char* const HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION = "HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION";
const char* const HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION = "HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION";
const char* const HZX_WINDOW_TITLE_DID_CHANGE_NOTIFICATION = "HZX_WINDOW_TITLE_DID_CHANGE_NOTIFICATION";

namespace {
const char* const kUndoNotification = "NSUndoManagerDidUndoChangeNotification";
const char* const kRedoNotification = "NSUndoManagerDidRedoChangeNotification";
QString appName() {
    return QString::fromStdString(HZXGlobalSettings::appName());
}
// The preview of a patch saved while no renderer is connected: black, at the default output size.
QImage defaultPreviewImage() {
    QImage image(640, 480, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    return image;
}
}  // namespace

// A switch in progress: main thread, but for `order` and `next`, which only its render-queue steps touch.
struct HZXRackController::Switch {
    enum class Stage { Build, Prepare, Exchange, Finish };
    Stage stage = Stage::Build;
    std::shared_ptr<Patch> patch;         // the incoming model as asked for
    std::shared_ptr<HZXPatch> working;    // built beside the running patch
    std::shared_ptr<HZXPatch> replaced;   // the outgoing patch once exchanged
    std::optional<std::string> originalBefore;
    // The incoming patch's rendering size when it is not the running one's: the two change together at the
    // exchange, between two frames.
    std::optional<QSizeF> newSize;
    bool exchanged = false;
    bool abandoning = false;
    bool stored = true;  // the incoming patch's copy is in the library (or none was written)
    std::vector<QPointer<QWidget>> hiddenViews;  // the incoming views, shown at the exchange
    std::vector<std::shared_ptr<HZXModuleController>> order;  // first-frame preparation, render queue
    std::size_t next = 0;
    bool preparing = false;  // its render-queue steps run
    std::int64_t waitingForProgramsSince = 0;  // render queue: steady-clock nanoseconds, 0 while not waiting
    std::vector<std::shared_ptr<HZXModuleController>> takingApart;  // set and let go on the main thread
    std::size_t nextToTakeApart = 0;                                // render queue
};

HZXRackController::HZXRackController(std::shared_ptr<HZXRackConfig> config, const std::shared_ptr<HZXRackDelegate>& delegate)
    : delegate_(delegate), config_(config ? std::move(config) : std::make_shared<HZXRackConfig>()) {}

std::shared_ptr<HZXRackController> HZXRackController::create(std::shared_ptr<HZXRackConfig> config,
                                                             const std::shared_ptr<HZXRackDelegate>& delegate) {
    std::shared_ptr<HZXRackController> rack(new HZXRackController(std::move(config), delegate));
    rack->init();
    return rack;
}

void HZXRackController::init() {
    core_ = HZXCore::create();
    renderQueue_ = QRVNDispatch::dispatchWithSerialQueue("Render");
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    auto& center = QRVNNotificationCenter::defaultCenter();
    auto recreate = [weakSelf](const QRVNNotification&) {
        if (auto self = weakSelf.lock()) self->recreateAllCableViews();
    };
    observations_.push_back(center.addObserver(kUndoNotification, nullptr, recreate));
    observations_.push_back(center.addObserver(kRedoNotification, nullptr, recreate));
    observations_.push_back(center.addObserver(HZX_PATCH_WRITTEN_NOTIFICATION, nullptr, [weakSelf](const QRVNNotification& n) {
        if (auto self = weakSelf.lock()) self->patchWritten(n);
    }));
    observations_.push_back(center.addObserver(HZX_PATCH_REMOVED_NOTIFICATION, nullptr, [weakSelf](const QRVNNotification& n) {
        if (auto self = weakSelf.lock()) self->patchRemoved(n);
    }));
    setupModelObject();
    controlNode_ = HZXRCLegacyNodeAdapter::node();
}

HZXRackController::~HZXRackController() {
    observations_.clear();
    if (workingPatchController_.load()) {
        // The modules give their ids back to the core on the render queue.
        auto release = [this] { setWorkingPatch(nullptr); };
        if (renderQueue_ && !renderQueue_->queue()->isCurrent()) {
            renderQueue_->dispatchSyncToQueue(release);
        } else {
            release();
        }
    }
    if (core_) core_->cleanup();
}

void HZXRackController::runOnRenderQueue(const QRVNTask& task) const {
    if (renderQueue_->queue()->isCurrent()) {
        task();
    } else {
        renderQueue_->dispatchSyncToQueue(task);
    }
}

HZXRCLegacyNodeAdapter::Ref HZXRackController::controlNode() const {
    auto staging = stagingNode_.load();
    return staging ? staging : controlNode_;
}

std::shared_ptr<HZXDatabase> HZXRackController::database() const {
    auto owner = delegate();
    return owner ? owner->database() : nullptr;
}

std::shared_ptr<Rack> HZXRackController::modelObject() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modelObject_;
}

QString HZXRackController::windowTitle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return windowTitle_;
}

void HZXRackController::setupModelObject() {
    std::shared_ptr<Rack> rack;
    if (auto db = database()) {
        // Read first, in a read transaction: a library that cannot be written still gives its rack state.
        db->read([&](HZXDatabaseTransaction& transaction) {
            const auto keys = transaction.allKeys(kHZXCollectionRacks);
            if (keys.empty()) return;
            rack = transaction.objectForKey<Rack>(keys.front(), kHZXCollectionRacks);
            if (!rack) {
                hzx_logging::CoreLog::warn("rack", "The stored rack state could not be read; starting a new one.");
            }
        });
        if (!rack && !db->isReadOnly()) {
            rack = Rack::make();
            db->write([&](HZXDatabaseTransaction& transaction) { transaction.setObject(rack->copy(), rack->uuid(), kHZXCollectionRacks); });
        }
    }
    if (!rack) rack = Rack::make();
    std::lock_guard<std::mutex> lock(mutex_);
    modelObject_ = rack;
}

void HZXRackController::setContainerView(QWidget* rackView, std::shared_ptr<HZXRackCableOverlay> overlay) {
    rackView_ = rackView;
    overlay_ = std::move(overlay);
}

void HZXRackController::connectToRenderer(std::shared_ptr<HZXRackRenderer> renderer) {
    renderer_.store(renderer);
    if (!renderer) return;
    renderer->setOutputDims(feature_check_hd() ? renderer->storedOutputDims() : QSizeF(640.0, 480.0));
}

void HZXRackController::present(const HZXAlert& alert, HZXAlertCompletion completion) {
    if (!alerts_) alerts_ = std::make_shared<HZXLoggingLibraryAlerts>();
    alerts_->present(alert, std::move(completion));
}

void HZXRackController::postPatchNotification(const char* name, const std::shared_ptr<Patch>& patch) {
    if (!patch) return;
    QVariantMap userInfo;
    userInfo.insert(QStringLiteral("patch"), QVariant::fromValue(patch));
    QRVNNotificationCenter::defaultCenter().post(QString::fromUtf8(name), this, userInfo);
}

bool HZXRackController::loadPatch(const std::shared_ptr<Patch>& patch) {
    if (!patch) {
        hzx_logging::CoreLog::warn("rack", "[WARN]: Not loading a missing patch");
        return false;
    }
    // 1. Patches from newer versions are refused before anything changes.
    if (patch->hzxModelVersion() > 2 || patch->patchVersion() > currentPatchVersion()) {
        char line[160];
        std::snprintf(line, sizeof line, "[WARN]: Not loading patch of version (HZX Model Version: %i / Patch Version: %i)",
                      patch->hzxModelVersion(), patch->patchVersion());
        hzx_logging::CoreLog::warn("rack", line);
        HZXAlert alert;
        alert.message = QStringLiteral("Sorry, that patch can't be loaded.");
        alert.informativeText = QStringLiteral("It looks like it was created with a newer version of %1.").arg(appName());
        alert.style = HZXAlert::Style::Warning;
        present(alert, nullptr);
        return false;
    }
    if (switch_) return switchToPatch(patch);  // after the running switch, in its place when it can be
    auto owner = delegate();
    if (owner) owner->rackWillLoadPatch();
    // The renderer keeps drawing the outgoing patch while the incoming one is built beside it; the two change
    // places in one step on the render queue, so every frame shows one whole patch. It is stopped only for a
    // change of the rendering size, which the frames must not see half done.
    auto renderer = renderer_.load();
    // The incoming patch's node tree grows off the root the frames walk for remote-control messages.
    stagingNode_.store(HZXRCLegacyNodeAdapter::node());

    auto outgoing = workingPatchController();
    auto outgoingModel = outgoing ? outgoing->modelObject() : nullptr;
    postPatchNotification(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION, outgoingModel ? outgoingModel->copyAs<Patch>() : nullptr);

    patch->setOpenedDateToNow();
    auto loaded = config_->patchClass()();
    loaded->setFactory(config_->patchClass());
    loaded->initWithDelegate(shared_from_this(), patch);

    if (!outgoingModel || outgoingModel->uuid() != patch->uuid()) {
        setOriginalPatch(loaded);
        if (auto db = database()) {
            db->write([&](HZXDatabaseTransaction& transaction) {
                HZXLibrary::storePatch(transaction, patch->copyAs<Patch>());
            });
        }
        postPatchNotification(HZX_PATCH_WRITTEN_NOTIFICATION, patch);
    }

    auto working = loaded->duplicate();
    loaded.reset();  // its node leaves the control tree with it

    if (renderer) {
        const QSizeF size = working->renderDimensions();
        if (renderer->dimensions() != size) {
            renderer->stop();
            renderer->setupKestrixWithRenderingDimensions(size);
        }
    }
    // Built off the render queue: each module registers with the core in a short render-queue task of its
    // own, between frames, while the outgoing patch is still the one drawn.
    working->createModuleControllersFromModelObject();
    prepareFirstFrame(working);
    std::shared_ptr<HZXPatch> replaced;
    runOnRenderQueue([&] { replaced = exchangeWorkingPatch(working); });
    stagingNode_.store(nullptr);
    retirePatch(replaced);
    replaced.reset();
    outgoing.reset();  // its node leaves the control tree before anyone hears of the new patch
    recreateAllCableViews();
    saveRackToDatabase();
    if (renderer) renderer->start();

    updateWindowTitleForPatchName(hzx_model_access::qtext(patch->name()));
    postPatchNotification(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION, patch->copyAs<Patch>());
    HZXPatchChangeManager::clearChanges();
    core_->resetUndoManager();
    if (owner) owner->rackDidLoadPatch(working);
    return true;
}

void HZXRackController::setWorkingPatch(const std::shared_ptr<HZXPatch>& patch) {
    auto rack = modelObject();
    if (auto current = workingPatchController_.load()) {
        current->removeAllModules();
        rack->setWorkingPatch(nullptr);
        current->deleteModelObject();
        workingPatchController_.store(nullptr);
    }
    rack->setWorkingPatch(patch ? patch->modelObject() : nullptr);
    workingPatchController_.store(patch);
}

std::shared_ptr<HZXPatch> HZXRackController::exchangeWorkingPatch(const std::shared_ptr<HZXPatch>& patch) {
    auto rack = modelObject();
    auto previous = workingPatchController_.load();
    // The control tree changes with the patch: the outgoing patch's node leaves the root, the incoming one's
    // moves there from the stand-in it was built under.
    if (auto node = previous ? previous->controlNode() : nullptr) node->removeFromParent();
    if (auto node = patch ? patch->controlNode() : nullptr; node && node->parent() != controlNode_) {
        node->removeFromParent();
        controlNode_->addChild(node);
    }
    rack->setWorkingPatch(patch ? patch->modelObject() : nullptr);
    workingPatchController_.store(patch);
    if (patch) {
        for (const auto& module : patch->moduleControllers()) module->didJoinWorkingPatch();
    }
    return previous;
}

void HZXRackController::prepareFirstFrame(const std::shared_ptr<HZXPatch>& patch) {
    auto renderer = renderer_.load();
    auto context = renderer ? renderer->kestrixContext() : nullptr;
    if (!patch || !context) return;
    std::vector<std::shared_ptr<HZXModuleController>> order;
    runOnRenderQueue([&] {
        order = patch->modulesInPullOrder();
        patch->beginFirstFramePreparation();
    });
    // Each task follows a frame and prepares modules until its share of the refresh is spent (at least one
    // module), so a frame waits for at most one short task.
    constexpr auto kBudget = std::chrono::microseconds(3000);
    std::uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> lock(framesMutex_);
        seen = framesPulled_;
    }
    std::size_t next = 0;
    bool finished = false;
    for (bool first = true; !finished; first = false) {
        if (!first) waitForFrameAfter(seen);  // each task after the first follows a frame
        runOnRenderQueue([&] {
            if (!context->makeCurrentContext()) {
                finished = true;
                return;
            }
            const auto started = std::chrono::steady_clock::now();
            const auto spent = [&] { return std::chrono::steady_clock::now() - started >= kBudget; };
            while (next < order.size()) {
                const double time = lastDrawTime_.load();
                order[next++]->prepareForFirstFrame(time, *context);
                if (spent()) break;
            }
            // Then the whole prepared frame, drawn through its end (wired now) as the frames draw it.
            if (next == order.size() && !spent()) {
                patch->finishFirstFramePreparation();
                finished = true;
            }
            context->functions().glFlush();  // the passes go now, not with the next frame
        });
    }
}

void HZXRackController::waitForFrameAfter(std::uint64_t& seen) {
    // Frames count as running when one was pulled in the last 100 ms; a stopped renderer is not waited for.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::unique_lock<std::mutex> lock(framesMutex_);
    if (now - lastPullNanos_.load() < 100'000'000) {
        framePulled_.wait_for(lock, std::chrono::milliseconds(100), [&] { return framesPulled_ > seen; });
    }
    seen = framesPulled_;
}

void HZXRackController::retirePatch(const std::shared_ptr<HZXPatch>& patch) {
    if (!patch) return;
    // Modules give their ids back to the core on the render queue, in tasks of a short budget (at least one
    // module each): no frame waits for a whole patch's worth of them, nor the main thread for one task each.
    constexpr auto kBudget = std::chrono::microseconds(1000);
    const auto modules = patch->moduleControllers();
    std::size_t next = 0;
    while (next < modules.size()) {
        runOnRenderQueue([&] {
            const auto started = std::chrono::steady_clock::now();
            do {
                patch->removeModule(modules[next++]);
            } while (next < modules.size() && std::chrono::steady_clock::now() - started < kBudget);
        });
    }
    patch->deleteModelObject();
}

std::shared_ptr<Patch> HZXRackController::createEmptyWorkingPatchController() {
    auto patch = config_->patchClass()();
    patch->setFactory(config_->patchClass());
    patch->initWithDelegate(shared_from_this());
    workingPatchController_.store(patch);
    auto rack = modelObject();
    rack->setWorkingPatch(patch->modelObject());
    rack->setOriginalPatchID(std::nullopt);
    return patch->modelObject();
}

void HZXRackController::resumeWorkingPatch() {
    auto rack = modelObject();
    bool loaded = false;
    if (auto stored = rack->workingPatch()) {
        auto controller = config_->patchClass()();
        controller->setFactory(config_->patchClass());
        controller->initWithDelegate(shared_from_this(), stored);
        workingPatchController_.store(controller);
        loaded = loadPatch(stored);
    } else {
        loaded = loadPatch(createEmptyWorkingPatchController());
    }
    if (!loaded) newInitPatch();
}

void HZXRackController::newInitPatch() {
    if (switch_) {
        waitingNewPatch_ = true;
        waitingPatch_.reset();
        return;
    }
    if (auto renderer = renderer_.load()) renderer->stop();
    std::shared_ptr<Patch> fresh;
    runOnRenderQueue([&] {
        setWorkingPatch(nullptr);
        fresh = createEmptyWorkingPatchController();
    });
    loadPatch(fresh);
}

void HZXRackController::revertWorkingPatchWithLibrary(HZXLibrary& library) {
    if (!workingPatchController()) return;
    auto rack = modelObject();
    if (rack->originalPatchID()) {
        if (auto original = library.patchWithID(*rack->originalPatchID())) loadPatch(original);
    } else {
        newInitPatch();
    }
}

void HZXRackController::saveWorkingPatchToOriginalInLibrary(HZXLibrary& library) {
    auto working = workingPatchController();
    if (!working) return;
    if (!hasOriginalPatch()) {
        saveCopyOfWorkingPatchInLibrary(library);
        return;
    }
    HZXAlert alert;
    alert.asSheet = true;
    alert.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel")};
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    HZXLibrary* target = &library;
    if (working->isPreset()) {
        alert.message = QStringLiteral("Sorry, you can't overwrite presets.");
        alert.informativeText = QStringLiteral("Would you like to duplicate it instead?");
        alert.buttons = {QStringLiteral("Duplicate"), QStringLiteral("Cancel")};
        present(alert, [weakSelf, target](int code, const QString&) {
            auto self = weakSelf.lock();
            if (self && code == HZXAlert::kFirstButton) self->saveCopyOfWorkingPatchInLibrary(*target);
        });
    } else {
        alert.message = QStringLiteral("Overwrite \"%1\"?").arg(working->friendlyName());
        present(alert, [weakSelf, target](int code, const QString&) {
            auto self = weakSelf.lock();
            if (self && code == HZXAlert::kFirstButton) self->saveWorkingPatchToOriginalInLibraryConfirmed(*target);
        });
    }
}

void HZXRackController::saveWorkingPatchToOriginalInLibraryConfirmed(HZXLibrary& library) {
    if (!hasOriginalPatch()) return;
    auto working = workingPatchController();
    if (!working) return;
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    HZXLibrary* target = &library;
    auto save = [weakSelf, working, target](const QImage& image) {
        working->setPreview(image);
        QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, working, target] {
            auto self = weakSelf.lock();
            if (!self) return;
            working->prepareToBeSaved();
            self->setWorkingPatchAuthorToMainAuthorWithLibrary(*target);
            target->addPatchRawObject(working->modelObject());
        });
    };
    if (auto renderer = renderer_.load()) {
        renderer->captureSynthFrameAndPerformBlock(save);
    } else {
        save(defaultPreviewImage());
    }
}

void HZXRackController::saveCopyOfWorkingPatchInLibrary(HZXLibrary& library) {
    auto working = workingPatchController();
    if (!working) return;
    if (auto name = working->name()) {
        saveCopyOfWorkingPatchInLibrary(library, *name);
        return;
    }
    HZXAlert alert;
    alert.asSheet = true;
    alert.message = QStringLiteral("Pick a name for your Patch:");
    alert.informativeText = QStringLiteral("No pressure.");
    alert.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel")};
    alert.hasTextField = true;
    alert.textFieldValue = working->friendlyName();
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    HZXLibrary* target = &library;
    present(alert, [weakSelf, target](int code, const QString& text) {
        auto self = weakSelf.lock();
        if (!self || code != HZXAlert::kFirstButton) return;
        auto current = self->workingPatchController();
        const QString name = text.isEmpty() && current ? current->friendlyName() : text;
        self->saveCopyOfWorkingPatchInLibrary(*target, name);
    });
}

void HZXRackController::saveCopyOfWorkingPatchInLibrary(HZXLibrary& library, const QString& name) {
    auto working = workingPatchController();
    if (!working) return;
    // Observers get a copy: the working model itself takes a new uuid and name below.
    if (auto outgoing = working->modelObject()) {
        postPatchNotification(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION, outgoing->copyAs<Patch>());
    }
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    HZXLibrary* target = &library;
    auto save = [weakSelf, working, target, name](const QImage& image) {
        auto self = weakSelf.lock();
        if (!self) return;
        const QString unique = QString::fromStdString(target->uniquePatchNameFromName(name.toStdString()).value_or(name.toStdString()));
        working->prepareToBeSaved();
        self->setWorkingPatchAuthorToMainAuthorWithLibrary(*target);
        auto copy = working->duplicate();
        auto copyModel = copy->modelObject();
        copyModel->setUuid(HZXModelObject::generateNewID());
        copy->setName(unique);
        copyModel->setPresetPackID(std::nullopt);
        working->modelObject()->setPresetPackID(std::nullopt);
        working->copyPatchDirectoryToPatch(copy);  // while the working patch still has its old uuid
        working->setName(unique);
        working->modelObject()->setUuid(copyModel->uuid());
        working->setPreview(image);
        QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, copy, target, unique] {
            auto self = weakSelf.lock();
            if (!self) return;
            target->addPatchRawObject(copy->modelObject());
            self->setOriginalPatch(copy);
            self->saveRackToDatabase();
            self->updateWindowTitleForPatchName(unique);
            if (auto incoming = copy->modelObject()) {
                self->postPatchNotification(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION, incoming->copyAs<Patch>());
            }
        });
    };
    if (auto renderer = renderer_.load()) {
        renderer->captureSynthFrameAndPerformBlock(save);
    } else {
        save(defaultPreviewImage());
    }
}

void HZXRackController::saveRackState() {
    if (auto working = workingPatchController()) working->prepareToBeSaved();
    saveRackToDatabase();
    auto renderer = renderer_.load();
    if (feature_check_hd() && renderer) renderer->storeOutputDims(renderer->outputDims());
}

void HZXRackController::saveRackToDatabase() {
    auto db = database();
    auto rack = modelObject();
    if (!db || !rack) return;
    auto copy = rack->copyAs<Rack>();
    db->write([&](HZXDatabaseTransaction& transaction) { transaction.setObject(copy, copy->uuid(), kHZXCollectionRacks); });
}

bool HZXRackController::hasOriginalPatch() const {
    return modelObject()->originalPatchID().has_value();
}

void HZXRackController::setOriginalPatch(const std::shared_ptr<HZXPatch>& patch) {
    auto model = patch ? patch->modelObject() : nullptr;
    modelObject()->setOriginalPatchID(model ? std::optional<std::string>(model->uuid()) : std::nullopt);
}

void HZXRackController::setWorkingPatchAuthorToMainAuthorWithLibrary(HZXLibrary& library) {
    auto working = workingPatchController();
    auto model = working ? working->modelObject() : nullptr;
    if (!model) return;
    auto author = library.authorProfile();
    if (author && author->isValid()) model->setAuthor(author);
}

bool HZXRackController::saveVideoSourcesWithCurrentPatch() const {
    auto working = workingPatchController();
    return working && working->saveVideoSourcesWithCurrentPatch();
}

void HZXRackController::setSaveVideoSourcesWithCurrentPatch(bool save) {
    if (auto working = workingPatchController()) working->setSaveVideoSourcesWithCurrentPatch(save);
}

void HZXRackController::updateWindowTitleForPatchName(const std::optional<QString>& name) {
    const QString app = appName();
    QString title;
    if (!app.isEmpty()) title = name ? QStringLiteral("%1 - %2").arg(app, *name) : app;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (windowTitle_ == title) return;
        windowTitle_ = title;
    }
    QRVNNotificationCenter::defaultCenter().post(QString::fromLatin1(HZX_WINDOW_TITLE_DID_CHANGE_NOTIFICATION), this,
                                                 {{QStringLiteral("windowTitle"), title}});
}

void HZXRackController::patchWritten(const QRVNNotification& notification) {
    auto working = workingPatchController();
    auto patch = notification.userInfo.value(QStringLiteral("patch")).value<std::shared_ptr<Patch>>();
    auto model = working ? working->modelObject() : nullptr;
    if (!model || !patch || patch->uuid() != model->uuid() || notification.object == this) return;
    working->setName(hzx_model_access::qtext(patch->name()));
    saveRackToDatabase();
    updateWindowTitleForPatchName(hzx_model_access::qtext(patch->name()));
}

void HZXRackController::patchRemoved(const QRVNNotification& notification) {
    auto working = workingPatchController();
    auto patch = notification.userInfo.value(QStringLiteral("patch")).value<std::shared_ptr<Patch>>();
    auto model = working ? working->modelObject() : nullptr;
    if (!model || !patch || patch->uuid() != model->uuid()) return;
    modelObject()->setOriginalPatchID(std::nullopt);
    saveRackToDatabase();
}

void HZXRackController::updateCore() {
    core_->update();
}

void HZXRackController::updateForDraw(double time) {
    lastDrawTime_.store(time);
    std::function<void()> after;
    {
        std::lock_guard<std::mutex> lock(framesMutex_);
        ++framesPulled_;
        lastPullNanos_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
        if (afterNextFrame_) after.swap(afterNextFrame_);
    }
    // A switch's next render-queue step goes after this frame (queued behind the task drawing it).
    if (after) renderQueue_->dispatchAsyncToQueue(std::move(after));
    framePulled_.notify_all();
    if (auto working = workingPatchController_.load()) {
        finalOutput_.store(working->updateForDraw(time));
    }
}

void HZXRackController::rendererDimensionsChanged(double width, double height) {
    runOnRenderQueue([&] {
        if (auto working = workingPatchController_.load()) working->rendererDimensionsChanged(width, height);
    });
}

double HZXRackController::rendererWidth() const {
    auto renderer = renderer_.load();
    return renderer ? renderer->dimensions().width() : 0.0;
}

double HZXRackController::rendererHeight() const {
    auto renderer = renderer_.load();
    return renderer ? renderer->dimensions().height() : 0.0;
}

QOpenGLContext* HZXRackController::rendererOpenGLContext() const {
    auto renderer = renderer_.load();
    return renderer ? renderer->openGLContext() : nullptr;
}

QSurfaceFormat HZXRackController::rendererPixelFormat() const {
    auto renderer = renderer_.load();
    return renderer ? renderer->openGLPixelFormat() : QSurfaceFormat();
}

std::shared_ptr<KXContext> HZXRackController::kestrixContext() const {
    auto renderer = renderer_.load();
    return renderer ? renderer->kestrixContext() : nullptr;
}

std::shared_ptr<KXFilter> HZXRackController::frameReaderForWarming() const {
    auto renderer = renderer_.load();
    return renderer ? renderer->frameReaderForWarming() : nullptr;
}

void HZXRackController::addModuleController(const std::shared_ptr<HZXModuleController>& module) {
    if (!module || !rackView_) return;
    // A switch keeps the views it adds hidden until the frames show the incoming patch: the rack shows the outgoing
    // one until then. (The views a module keeps hidden itself, for its panels, stay its own business.)
    const bool building = QThread::currentThread() == rackView_->thread() && switch_ && !switch_->exchanged;
    std::vector<QWidget*> shown;
    if (building) {
        for (QObject* child : rackView_->children()) {
            if (child->isWidgetType() && !static_cast<QWidget*>(child)->isHidden()) shown.push_back(static_cast<QWidget*>(child));
        }
    }
    module->addViewsToContainer(rackView_.data());
    if (!building) return;
    for (QObject* child : rackView_->children()) {
        auto* view = child->isWidgetType() ? static_cast<QWidget*>(child) : nullptr;
        if (!view || view->isHidden() || std::find(shown.begin(), shown.end(), view) != shown.end()) continue;
        view->hide();
        switch_->hiddenViews.emplace_back(view);
    }
}

void HZXRackController::removeModuleController(const std::shared_ptr<HZXModuleController>& module) {
    if (auto working = workingPatchController()) working->removeModule(module);
}

void HZXRackController::portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) {
    if (overlay_) overlay_->portMouseEvent(port, event);
}

void HZXRackController::makeConnectionFrom(const std::shared_ptr<HZXPortOut>& output, const std::shared_ptr<HZXPortIn>& input,
                                           const HZXUndoGroupRef& group) {
    runOnRenderQueue([&] {
        if (input && output) input->connectTo(output, group);
        updateAllCableColors();
    });
}

void HZXRackController::removeAllConnectionsTo(const std::shared_ptr<HZXPort>& port, const HZXUndoGroupRef& group) {
    if (!port) return;
    runOnRenderQueue([&] {
        if (port->isOutput()) {
            auto output = std::static_pointer_cast<HZXPortOut>(port);
            const std::set<std::string> ids = output->outputIDs();  // the set shrinks below
            for (const auto& id : ids) {
                if (auto input = std::dynamic_pointer_cast<HZXPortIn>(portFromID(id))) input->removeFrom(output, group);
            }
        } else {
            auto input = std::static_pointer_cast<HZXPortIn>(port);
            auto model = std::dynamic_pointer_cast<PortIn>(input->modelObject());
            auto other = model ? std::dynamic_pointer_cast<HZXPortOut>(portFromID(model->inputID())) : nullptr;
            if (other) input->removeFrom(other, group);
        }
        updateAllCableColors();
    });
}

void HZXRackController::resetCables(const HZXUndoGroupRef& group) {
    if (auto working = workingPatchController()) working->removeAllConnectionsWithUndoGroup(group);
    auto overlay = overlay_;
    QRVNDispatch::dispatchAsyncToMainQueue([overlay] {
        if (overlay) overlay->removeAllCables();
    });
}

std::shared_ptr<HZXPort> HZXRackController::portFromID(const std::optional<std::string>& uuid) const {
    auto working = workingPatchController();
    auto model = working ? working->portByID(uuid) : nullptr;
    return model ? model->controller() : nullptr;
}

QWidget* HZXRackController::viewForLocation(const QPoint& point) const {
    return rackView_ ? rackView_->childAt(point) : nullptr;
}

void HZXRackController::recreateAllCableViews() {
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    renderQueue_->dispatchAsyncToQueue([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto overlay = self->overlay_;
        if (overlay) {
            QRVNDispatch::dispatchAsyncToMainQueue([overlay] { overlay->removeAllCables(); });
            if (auto working = self->workingPatchController()) {
                for (const auto& module : working->moduleControllers()) {
                    for (const auto& output : module->outputPorts()) {
                        for (const auto& id : output->outputIDs()) {
                            auto input = std::dynamic_pointer_cast<HZXPortIn>(self->portFromID(id));
                            if (!input) continue;
                            QRVNDispatch::dispatchAsyncToMainQueue([overlay, output, input] { overlay->createCable(output, input); });
                        }
                    }
                }
            }
        }
        self->updateAllCableColors();
    });
}

void HZXRackController::updateAllCableColors() {
    if (HZXGlobalSettings::cableColoring() != 1 || !overlay_) return;
    auto overlay = overlay_;
    QRVNDispatch::dispatchAsyncToMainQueue([overlay] { overlay->colorAllCables(QColor(Qt::gray)); });
    auto working = workingPatchController();
    if (!working) return;
    working->traversePortsFromMainOutputAndPerformAction([overlay](const std::shared_ptr<HZXPatchTraversalState>& state) {
        auto port = state->currentPort();
        if (!port || !port->isInput()) return;
        const double m = static_cast<double>(std::max<std::uint64_t>(1, state->maxCableCount()));
        const double c = static_cast<double>(state->currentCableCount());
        const double hue = 0.6 - c / std::max(8.0, m) * 0.6;
        const QColor color = QColor::fromHsvF(static_cast<float>(std::clamp(hue, 0.0, 1.0)), 0.9f, 1.0f, 1.0f);
        QRVNDispatch::dispatchAsyncToMainQueue([overlay, port, color] { overlay->colorCablesConnectedToPort(port, color); });
    });
}

// ---- the sliced load

bool HZXRackController::switchToPatch(const std::shared_ptr<Patch>& patch) {
    if (!patch) {
        hzx_logging::CoreLog::warn("rack", "[WARN]: Not loading a missing patch");
        return false;
    }
    if (patch->hzxModelVersion() > 2 || patch->patchVersion() > currentPatchVersion()) return loadPatch(patch);  // refused there
    if (switch_) {
        waitingPatch_ = patch;
        waitingNewPatch_ = false;
        return true;
    }
    beginSwitch(patch, true);
    return true;
}

void HZXRackController::beginSwitch(const std::shared_ptr<Patch>& patch, bool tellWillLoad) {
    auto step = std::make_shared<Switch>();
    step->patch = patch;
    switch_ = step;
    auto owner = delegate();
    auto outgoing = workingPatchController();
    auto outgoingModel = outgoing ? outgoing->modelObject() : nullptr;
    if (tellWillLoad) {
        if (owner) owner->rackWillLoadPatch();
        postPatchNotification(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION, outgoingModel ? outgoingModel->copyAs<Patch>() : nullptr);
    }
    stagingNode_.store(HZXRCLegacyNodeAdapter::node());
    step->originalBefore = modelObject()->originalPatchID();

    patch->setOpenedDateToNow();
    auto loaded = config_->patchClass()();
    loaded->setFactory(config_->patchClass());
    loaded->initWithDelegate(shared_from_this(), patch);
    if (!outgoingModel || outgoingModel->uuid() != patch->uuid()) {
        setOriginalPatch(loaded);
        std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
        auto written = [weakSelf, step, patch](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->postPatchNotification(HZX_PATCH_WRITTEN_NOTIFICATION, patch);
            step->stored = true;
            if (self->switch_ == step && step->stage == Switch::Stage::Finish) self->scheduleSwitchStep(step);
        };
        if (auto db = database()) {
            // The writer thread archives a copy of its own; the incoming model goes on being built here.
            step->stored = false;
            auto copy = patch->copyAs<Patch>();
            db->writeInBackground([copy](HZXDatabaseTransaction& transaction) { HZXLibrary::storePatch(transaction, copy); }, written);
        } else {
            written(true);
        }
    }
    step->working = loaded->duplicate();
    loaded.reset();  // its node leaves the control tree with it

    if (auto renderer = renderer_.load()) {
        const QSizeF size = step->working->renderDimensions();
        if (renderer->dimensions() != size) step->newSize = size;
    }
    step->working->beginModuleControllers();
    scheduleSwitchStep(step);
}

void HZXRackController::scheduleSwitchStep(const std::shared_ptr<Switch>& step) {
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, step] {
        if (auto self = weakSelf.lock()) self->switchStep(step);
    });
}

void HZXRackController::switchStep(const std::shared_ptr<Switch>& step) {
    if (switch_ != step || step->abandoning) return;
    // A patch asked for since is loaded instead, as long as this one has not taken the frames yet.
    if ((waitingPatch_ || waitingNewPatch_) && !step->exchanged && !step->preparing) {
        abandonSwitch(step);
        return;
    }
    switch (step->stage) {
    case Switch::Stage::Build: {
        // Modules until the task's share of a refresh is spent: at least one (the controller and views of one module
        // are the largest piece of a load the main thread cannot hand elsewhere) and never more than four, so that a
        // patch is always built in several tasks.
        constexpr auto kBudget = std::chrono::microseconds(2000);
        constexpr int kMostModules = 4;
        const auto started = std::chrono::steady_clock::now();
        bool more = true;
        for (int built = 1; (more = step->working->loadNextModuleController()) && built < kMostModules &&
                            std::chrono::steady_clock::now() - started < kBudget;
             ++built) {
        }
        if (!more) {
            step->working->finishModuleControllers();
            step->stage = Switch::Stage::Prepare;
        }
        scheduleSwitchStep(step);
        return;
    }
    case Switch::Stage::Prepare: {
        auto renderer = renderer_.load();
        auto context = renderer ? renderer->kestrixContext() : nullptr;
        step->stage = Switch::Stage::Exchange;
        if (!context) {
            scheduleSwitchStep(step);
            return;
        }
        step->preparing = true;
        std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
        renderQueue_->dispatchAsyncToQueue([weakSelf, step] {
            auto self = weakSelf.lock();
            if (!self) return;
            step->order = step->working->modulesInPullOrder();
            step->working->beginFirstFramePreparation();
            self->prepareSwitchOnRenderQueue(step);
        });
        return;
    }
    case Switch::Stage::Exchange: {
        std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
        renderQueue_->dispatchAsyncToQueue([weakSelf, step] {
            auto self = weakSelf.lock();
            if (!self) return;
            // A patch of another size: the frames change size with the patch, so the outgoing one never draws at
            // the new size nor the incoming one at the old.
            auto renderer = self->renderer_.load();
            if (step->newSize && renderer) {
                renderer->setDimensionsBetweenFrames(*step->newSize);
                step->working->rendererDimensionsChanged(step->newSize->width(), step->newSize->height());
            }
            step->replaced = self->exchangeWorkingPatch(step->working);
            QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, step] {
                auto self = weakSelf.lock();
                if (!self || self->switch_ != step) return;
                step->exchanged = true;
                if (step->newSize) {
                    if (auto renderer = self->renderer_.load()) renderer->destinationsReshaped();
                }
                self->stagingNode_.store(nullptr);
                for (const auto& view : step->hiddenViews) {
                    if (view) view->show();
                }
                step->hiddenViews.clear();
                auto replaced = std::move(step->replaced);
                step->replaced.reset();
                if (!replaced) {
                    step->stage = Switch::Stage::Finish;
                    self->switchStep(step);
                    return;
                }
                step->order.clear();
                step->takingApart = replaced->moduleControllers();
                // Widgets are the main thread's: the views go here, before the render queue takes the modules apart.
                for (const auto& module : step->takingApart) module->removeAllViews();
                self->renderQueue_->dispatchAsyncToQueue([weakSelf, step, replaced] {
                    if (auto self = weakSelf.lock()) self->takeApartOnRenderQueue(step, replaced);
                });
            });
        });
        return;
    }
    case Switch::Stage::Finish:
        finishSwitch(step);
        return;
    }
}

void HZXRackController::runAfterNextFrame(std::function<void()> task) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::uint64_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(framesMutex_);
        // Frames count as running when one was pulled in the last 100 ms; a stopped renderer is not waited for.
        if (now - lastPullNanos_.load() < 100'000'000) {
            afterNextFrame_ = std::move(task);
            waiting = ++afterNextFrameCount_;
        }
    }
    if (!waiting) {
        renderQueue_->dispatchAsyncToQueue(std::move(task));
        return;
    }
    // Frames that stop meanwhile (the renderer stopped) do not hold the task: it goes 100 ms later without one.
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, waiting] {
        auto self = weakSelf.lock();
        if (!self) return;
        QTimer::singleShot(100, self.get(), [weakSelf, waiting] {
            auto self = weakSelf.lock();
            if (!self) return;
            std::function<void()> late;
            {
                std::lock_guard<std::mutex> lock(self->framesMutex_);
                if (self->afterNextFrameCount_ == waiting && self->afterNextFrame_) late.swap(self->afterNextFrame_);
            }
            if (late) self->renderQueue_->dispatchAsyncToQueue(std::move(late));
        });
    });
}

bool HZXRackController::waitsForPrograms(Switch& step, KXContext& context) {
    // Bounded: past the limit the patch is shown and its first frame builds what is still missing.
    size_t missing = 0;
    const auto wait = context.waitForNeededPrograms(step.waitingForProgramsSince, missing);
    if (wait == KXContext::NeededProgramsWait::GaveUp) {
        hzx_logging::CoreLog::warn("rack", "The incoming patch waited " + std::to_string(KXContext::kNeededProgramsWaitSeconds) +
                                               " s for " + std::to_string(missing) +
                                               " programs being built; its first frame builds them itself");
    }
    return wait == KXContext::NeededProgramsWait::Wait;
}

void HZXRackController::prepareSwitchOnRenderQueue(const std::shared_ptr<Switch>& step) {
    // As prepareFirstFrame, without a main thread waiting: each task follows a frame and prepares modules until its
    // share of the refresh is spent (at least one module), then asks to run again after the next frame.
    auto renderer = renderer_.load();
    auto context = renderer ? renderer->kestrixContext() : nullptr;
    bool finished = !context || !context->makeCurrentContext();
    if (!finished) {
        constexpr auto kBudget = std::chrono::microseconds(3000);
        const auto started = std::chrono::steady_clock::now();
        const auto spent = [&] { return std::chrono::steady_clock::now() - started >= kBudget; };
        while (step->next < step->order.size()) {
            step->order[step->next++]->prepareForFirstFrame(lastDrawTime_.load(), *context);
            if (spent()) break;
        }
        if (step->waitingForProgramsSince != 0) {
            finished = !waitsForPrograms(*step, *context);
            // What the first warming left to the builder is drawn once now, in a corner, so that the frame that
            // shows the patch only loads it.
            if (finished) step->working->finishFirstFramePreparation();
        } else if (step->next == step->order.size() && !spent()) {
            step->working->finishFirstFramePreparation();
            // The running patch shows until the programs the incoming one needs are built: the first frame it
            // shows then draws with them instead of building them itself (a cold shader cache).
            finished = !waitsForPrograms(*step, *context);
        }
        context->functions().glFlush();  // the passes go now, not with the next frame
    }
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    if (finished) {
        QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, step] {
            auto self = weakSelf.lock();
            if (!self) return;
            step->preparing = false;
            self->switchStep(step);
        });
        return;
    }
    auto again = [weakSelf, step] {
        if (auto self = weakSelf.lock()) self->prepareSwitchOnRenderQueue(step);
    };
    runAfterNextFrame(again);
}

void HZXRackController::takeApartOnRenderQueue(const std::shared_ptr<Switch>& step, std::shared_ptr<HZXPatch> patch) {
    // A module's ids go back to the core in tasks of a millisecond (at least one module each), between frames. The
    // list of modules is the step's, made and let go on the main thread: a module controller is destroyed there,
    // with its views.
    constexpr auto kBudget = std::chrono::microseconds(1000);
    const auto started = std::chrono::steady_clock::now();
    auto& modules = step->takingApart;
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    while (step->nextToTakeApart < modules.size()) {
        patch->removeModule(modules[step->nextToTakeApart++]);
        if (step->nextToTakeApart < modules.size() && std::chrono::steady_clock::now() - started >= kBudget) {
            renderQueue_->dispatchAsyncToQueue([weakSelf, step, patch] {
                if (auto self = weakSelf.lock()) self->takeApartOnRenderQueue(step, patch);
            });
            return;
        }
    }
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, step, patch] {
        if (auto self = weakSelf.lock()) self->afterTakingApart(step, patch);
    });
}

void HZXRackController::afterTakingApart(const std::shared_ptr<Switch>& step, const std::shared_ptr<HZXPatch>& patch) {
    // The module controllers are let go here, a few to a task: each takes its parameters and ports with it.
    constexpr auto kBudget = std::chrono::microseconds(3000);
    const auto started = std::chrono::steady_clock::now();
    step->order.clear();
    while (!step->takingApart.empty()) {
        step->takingApart.pop_back();
        if (!step->takingApart.empty() && std::chrono::steady_clock::now() - started >= kBudget) {
            std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
            QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, step, patch] {
                if (auto self = weakSelf.lock()) self->afterTakingApart(step, patch);
            });
            return;
        }
    }
    patch->deleteModelObject();
    if (switch_ != step) return;
    if (step->abandoning) {
        // The abandoned patch is gone; the rack is as it was before it.
        modelObject()->setOriginalPatchID(step->originalBefore);
        switch_.reset();
        startWaitingRequest(true);
        return;
    }
    step->stage = Switch::Stage::Finish;
    switchStep(step);
}

void HZXRackController::abandonSwitch(const std::shared_ptr<Switch>& step) {
    step->abandoning = true;
    for (const auto& view : step->hiddenViews) {
        if (view) view->hide();
    }
    step->hiddenViews.clear();
    auto patch = step->working;
    step->working.reset();
    step->takingApart = patch->moduleControllers();
    for (const auto& module : step->takingApart) module->removeAllViews();
    std::weak_ptr<HZXRackController> weakSelf = weak_from_this();
    renderQueue_->dispatchAsyncToQueue([weakSelf, step, patch] {
        if (auto self = weakSelf.lock()) self->takeApartOnRenderQueue(step, patch);
    });
}

void HZXRackController::startWaitingRequest(bool willLoadTold) {
    if (waitingNewPatch_) {
        waitingNewPatch_ = false;
        newInitPatch();
    } else if (auto patch = std::move(waitingPatch_)) {
        waitingPatch_.reset();
        beginSwitch(patch, !willLoadTold);
    }
}

void HZXRackController::finishSwitch(const std::shared_ptr<Switch>& step) {
    if (!step->stored) return;  // the library's write ends first; its answer runs this step again
    auto working = step->working;
    recreateAllCableViews();
    // The rack state (the new working patch in it) is archived and written by the writer thread from a copy.
    if (auto db = database()) {
        if (auto rack = modelObject()) {
            auto copy = rack->copyAs<Rack>();
            db->writeInBackground([copy](HZXDatabaseTransaction& transaction) { transaction.setObject(copy, copy->uuid(), kHZXCollectionRacks); });
        }
    }
    if (auto renderer = renderer_.load()) renderer->start();
    updateWindowTitleForPatchName(hzx_model_access::qtext(step->patch->name()));
    postPatchNotification(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION, step->patch->copyAs<Patch>());
    HZXPatchChangeManager::clearChanges();
    core_->resetUndoManager();
    switch_.reset();
    if (auto owner = delegate()) owner->rackDidLoadPatch(working);
    startWaitingRequest(false);
}
