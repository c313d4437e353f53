#pragma once
// Owns the working patch of the synthesizer window. It creates the parameter core and the serial render
// queue "Render" on which every frame and every change of the patch graph runs; keeps the rack state in
// the database; loads a library patch as the working patch (refusing patches from newer versions),
// saves it over its original or as a new library patch, reverts it and starts new patches; makes and
// removes cables with undo and colours them; and posts the working-patch notifications. The renderer
// pumps it once per frame (updateCore, updateForDraw). It is the delegate of the working patch controller
// and, through it, the source of the rack's services for every module.
//
// A switch never stops the frames (a blocking load does, for a change of the rendering size): the incoming
// patch is built beside the running one, its first frame drawn ahead a module at a time in short render-queue
// tasks that follow frames, and the two change places in one render-queue step, together with the rendering
// size when it differs; the outgoing patch is then taken apart a module per task. Every frame shows one whole
// patch at its own size.
//
// Threads: construction, the patch flows, the sheets and the notifications on the main thread; frames,
// the working-patch swap, connections, cable rebuilding and colouring on the render queue. Main-thread
// callers wait on the render queue in loadPatch, newInitPatch, the connection operations and
// rendererDimensionsChanged: none of these may be called from the render queue itself. switchToPatch never
// waits on it: its render-queue steps hand their results back to the main queue.
#include "engine/model/Rack.h"
#include "engine/model/library/HZXLibraryAlerts.h"
#include "engine/model/patch/HZXPatch.h"
#include "engine/model/patch/HZXRackCableOverlay.h"
#include "engine/model/patch/HZXRackConfig.h"
#include "engine/model/patch/HZXRackDelegate.h"
#include "engine/model/patch/HZXRackRenderer.h"
#include "foundation/extensions/QRVNNotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class HZXLibrary;

extern const char* const HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION;
extern const char* const HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION;
// Posted by the rack controller (on the thread that changed it) when its `windowTitle` changes.
extern const char* const HZX_WINDOW_TITLE_DID_CHANGE_NOTIFICATION;

class HZXRackController : public QObject,
                          public HZXPatchDelegate,
                          public std::enable_shared_from_this<HZXRackController> {
public:
    // initWithConfig:andDelegate:
    static std::shared_ptr<HZXRackController> create(std::shared_ptr<HZXRackConfig> config,
                                                     const std::shared_ptr<HZXRackDelegate>& delegate);
    ~HZXRackController() override;

    // Wiring (main thread, at launch).
    void setupModelObject();
    void setContainerView(QWidget* rackView, std::shared_ptr<HZXRackCableOverlay> overlay);
    // The renderer as the rack sees it (the renderer's side makes it: HZXRendererRackLink::connect); the
    // rack keeps it and sets its output size (the stored one when the "hd" feature is on, else 640 by 480).
    void connectToRenderer(std::shared_ptr<HZXRackRenderer> renderer);
    void resumeWorkingPatch();
    // Questions to the user (the refusal of a patch, the save sheets); the log when none is set.
    void setAlerts(std::shared_ptr<HZXLibraryAlerts> alerts) { alerts_ = std::move(alerts); }

    // Patch flows (main thread).
    bool loadPatch(const std::shared_ptr<Patch>& patch);
    // The same load as loadPatch, as a run of short main-thread tasks, so the window stays responsive while it
    // goes: the incoming patch's modules built a few at a time, its first frame prepared and the two patches
    // exchanged in render-queue tasks the main thread does not wait for, the patch and the rack state stored by
    // the database's writer thread. The frames show the outgoing patch until the exchange, and its views stay
    // the ones shown until then. Answers false when the patch is refused (as loadPatch, at once); otherwise true,
    // with rackWillLoadPatch and the will-change notification done, and rackDidLoadPatch and the did-change
    // notification to come in a later task, once the rack is whole. Asked while a switch runs, the patch waits
    // in place of any that waited before it; the running switch, when it has not exchanged its patch yet, is
    // abandoned (its incoming patch taken apart unseen, the rack state as before it) and the waiting one goes
    // on from there without telling the will-load again. loadPatch, newInitPatch and revert asked during a
    // switch wait the same way.
    bool switchToPatch(const std::shared_ptr<Patch>& patch);
    // Whether a switch runs (or is being abandoned for a waiting one).
    bool isSwitching() const { return switch_ != nullptr; }
    void newInitPatch();
    void revertWorkingPatchWithLibrary(HZXLibrary& library);
    void saveWorkingPatchToOriginalInLibrary(HZXLibrary& library);
    void saveWorkingPatchToOriginalInLibraryConfirmed(HZXLibrary& library);
    void saveCopyOfWorkingPatchInLibrary(HZXLibrary& library);
    void saveCopyOfWorkingPatchInLibrary(HZXLibrary& library, const QString& name);
    void saveRackState();
    void saveRackToDatabase();
    bool hasOriginalPatch() const;
    void setOriginalPatch(const std::shared_ptr<HZXPatch>& patch);
    void setWorkingPatchAuthorToMainAuthorWithLibrary(HZXLibrary& library);
    bool saveVideoSourcesWithCurrentPatch() const;
    void setSaveVideoSourcesWithCurrentPatch(bool save);
    void updateWindowTitleForPatchName(const std::optional<QString>& name);

    // Render queue.
    void setWorkingPatch(const std::shared_ptr<HZXPatch>& patch);
    std::shared_ptr<Patch> createEmptyWorkingPatchController();

    // Per frame, pumped by the renderer (render queue).
    void updateCore();
    void updateForDraw(double time);
    std::shared_ptr<KXDrawable> finalOutput() const { return finalOutput_.load(); }
    // The rendering size changed (called on the thread that changed it, while the timer is stopped).
    void rendererDimensionsChanged(double width, double height);

    // HZXPatchDelegate.
    std::shared_ptr<HZXCore> core() const override { return core_; }
    std::shared_ptr<HZXDatabase> database() const override;
    std::int32_t currentPatchVersion() const override { return config_->currentPatchVersion(); }
    std::shared_ptr<QRVNDispatch> renderQueue() const override { return renderQueue_; }
    double rendererWidth() const override;
    double rendererHeight() const override;
    QOpenGLContext* rendererOpenGLContext() const override;
    QSurfaceFormat rendererPixelFormat() const override;
    std::shared_ptr<KXContext> kestrixContext() const override;
    std::shared_ptr<KXFilter> frameReaderForWarming() const override;
    QString mainOutputControllerName() const override { return config_->mainOutputModuleName(); }
    void addModuleController(const std::shared_ptr<HZXModuleController>& module) override;
    void removeModuleController(const std::shared_ptr<HZXModuleController>& module) override;
    // The root of the control tree; while a load builds the incoming patch, a detached stand-in, so that the
    // tree the frames walk changes only on the render queue (the incoming patch's node joins the root there).
    HZXRCLegacyNodeAdapter::Ref controlNode() const override;
    void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) override;
    // The patch a load builds is not the working patch until the swap.
    bool isWorkingPatch(const HZXPatch& patch) const override { return workingPatchController_.load().get() == &patch; }

    // Cables (main thread unless said).
    void makeConnectionFrom(const std::shared_ptr<HZXPortOut>& output, const std::shared_ptr<HZXPortIn>& input,
                            const HZXUndoGroupRef& group);
    void removeAllConnectionsTo(const std::shared_ptr<HZXPort>& port, const HZXUndoGroupRef& group);
    // Render queue.
    void resetCables(const HZXUndoGroupRef& group);
    std::shared_ptr<HZXPort> portFromID(const std::optional<std::string>& uuid) const;
    // The view of the rack view under a point of the rack view (the overlay finds the port under the pointer).
    QWidget* viewForLocation(const QPoint& point) const;
    void recreateAllCableViews();
    // The caller's queue (the render queue in every use).
    void updateAllCableColors();

    // Accessors.
    std::shared_ptr<HZXRackDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<HZXRackConfig>& config() const { return config_; }
    std::shared_ptr<Rack> modelObject() const;
    std::shared_ptr<HZXPatch> workingPatchController() const { return workingPatchController_.load(); }
    std::shared_ptr<HZXRackRenderer> renderer() const { return renderer_.load(); }
    QString windowTitle() const;

private:
    HZXRackController(std::shared_ptr<HZXRackConfig> config, const std::shared_ptr<HZXRackDelegate>& delegate);
    void init();
    void runOnRenderQueue(const QRVNTask& task) const;
    void postPatchNotification(const char* name, const std::shared_ptr<Patch>& patch);
    void patchWritten(const QRVNNotification& notification);
    void patchRemoved(const QRVNNotification& notification);
    void present(const HZXAlert& alert, HZXAlertCompletion completion);
    // Render queue: makes `patch` the working patch in one step and answers the one it replaced, still whole.
    std::shared_ptr<HZXPatch> exchangeWorkingPatch(const std::shared_ptr<HZXPatch>& patch);
    // Main thread: the incoming patch's first frame drawn ahead as warming passes (programs built, filters
    // past their first pass), then once whole through its end, in render-queue tasks of a few milliseconds
    // each, so the frame that first shows it costs no more than any other.
    void prepareFirstFrame(const std::shared_ptr<HZXPatch>& patch);
    // Main thread: while the renderer is drawing, waits (briefly) for the frame after the one seen last.
    void waitForFrameAfter(std::uint64_t& seen);
    // Main thread: takes a replaced patch apart, its modules in render-queue tasks of a millisecond each.
    void retirePatch(const std::shared_ptr<HZXPatch>& patch);

    // The sliced load (switchToPatch). Each step is one main-queue task; the render-queue steps post the next
    // main-thread step when they end.
    struct Switch;
    void beginSwitch(const std::shared_ptr<Patch>& patch, bool tellWillLoad);
    void scheduleSwitchStep(const std::shared_ptr<Switch>& step);
    void switchStep(const std::shared_ptr<Switch>& step);
    void prepareSwitchOnRenderQueue(const std::shared_ptr<Switch>& step);  // render queue
    // Render queue: whether the incoming patch's first frame is still to wait for programs being built (its
    // filters' own, those it asked for ahead); the wait is bounded.
    bool waitsForPrograms(Switch& step, KXContext& context);
    void takeApartOnRenderQueue(const std::shared_ptr<Switch>& step, std::shared_ptr<HZXPatch> patch);  // render queue
    void afterTakingApart(const std::shared_ptr<Switch>& step, const std::shared_ptr<HZXPatch>& patch);
    void finishSwitch(const std::shared_ptr<Switch>& step);
    void abandonSwitch(const std::shared_ptr<Switch>& step);
    void startWaitingRequest(bool willLoadTold);
    // Render queue: runs `task` after the next frame pulled, or at once when frames are not running.
    void runAfterNextFrame(std::function<void()> task);

    std::weak_ptr<HZXRackDelegate> delegate_;
    std::atomic<std::shared_ptr<KXDrawable>> finalOutput_;
    std::atomic<double> lastDrawTime_{0.0};  // the time of the last frame's pull
    // Frames pulled, and when the last one was (steady clock, nanoseconds): the incoming patch's preparation
    // goes one short task after each frame while frames run.
    std::mutex framesMutex_;
    std::condition_variable framePulled_;
    std::uint64_t framesPulled_ = 0;
    std::function<void()> afterNextFrame_;  // guarded by framesMutex_
    std::uint64_t afterNextFrameCount_ = 0;  // guarded by framesMutex_: tasks set so far
    std::atomic<std::int64_t> lastPullNanos_{0};
    std::shared_ptr<QRVNDispatch> renderQueue_;
    std::shared_ptr<HZXRackCableOverlay> overlay_;
    QPointer<QWidget> rackView_;
    mutable std::mutex mutex_;
    QString windowTitle_;
    HZXRCLegacyNodeAdapter::Ref controlNode_;
    std::atomic<HZXRCLegacyNodeAdapter::Ref> stagingNode_;  // set on the main thread during a load
    std::shared_ptr<HZXCore> core_;
    std::shared_ptr<HZXRackConfig> config_;
    std::shared_ptr<Rack> modelObject_;
    std::atomic<std::shared_ptr<HZXRackRenderer>> renderer_;
    std::atomic<std::shared_ptr<HZXPatch>> workingPatchController_;
    std::shared_ptr<HZXLibraryAlerts> alerts_;
    std::vector<QRVNNotificationObservation> observations_;
    std::shared_ptr<Switch> switch_;         // main thread: the running switch
    std::shared_ptr<Patch> waitingPatch_;    // main thread: the patch asked for during it
    bool waitingNewPatch_ = false;           // main thread: a new patch asked for during it
};
