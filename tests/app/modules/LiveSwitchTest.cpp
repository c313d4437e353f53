// A live switch between library patches as the browser asks for one, on the factory rack with its views, the
// renderer drawing on its display-link timer and the library on a database of its own: the main thread turns
// many times during a switch and no one of its tasks builds the whole incoming patch; the observers hear the
// will-load, the library's write and the did-load in that order, once each, and the rack is whole when the
// did-load comes (its state stored, both undo histories empty, undo working on the incoming patch); a switch
// asked for during another one wins and the earlier one leaves nothing behind; closing the database with
// writes in flight loses none of them.
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/patch/VexelPatch.h"
#include "engine/model/Module.h"
#include "engine/model/Rack.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "engine/model/runtime/undo/UndoManager.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/ui/HZXOverlayController.h"
#include "engine/ui/HZXRackContainerView.h"
#include "engine/ui/browser/HZXRackBrowseDelegate.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "platform/kestrix/KXContext.h"
#include "tests/app/modules/HdFeatureOn.h"
#include "tests/engine/ui/UITestSupport.h"

#include <QApplication>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

bool processUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // What the application's event loop does between turns: objects let go with deleteLater go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

class Delegate : public HZXRackDelegate, public HZXLibraryDelegate {
public:
    explicit Delegate(std::shared_ptr<HZXDatabase> db) : db_(std::move(db)) {}
    std::shared_ptr<HZXDatabase> database() override { return db_; }
    void rackWillLoadPatch() override { events.push_back("rackWillLoadPatch"); }
    void rackDidLoadPatch(const std::shared_ptr<HZXPatch>& patch) override {
        events.push_back("rackDidLoadPatch");
        if (onDidLoad) onDidLoad(patch);
        ++loaded;
    }
    std::vector<std::string> events;
    std::function<void(const std::shared_ptr<HZXPatch>&)> onDidLoad;
    int loaded = 0;

private:
    std::shared_ptr<HZXDatabase> db_;
};

// Counts the turns of the main thread (a zero-interval timer fires once per turn of the event loop) and the
// module views added to the rack view in each.
class TurnCounter : public QObject {
public:
    explicit TurnCounter(QWidget* rackView) {
        rackView->installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (recording) addedPerTurn.push_back(0);
        });
        timer_.start(0);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (recording && event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            if (addedPerTurn.empty()) addedPerTurn.push_back(0);
            ++addedPerTurn.back();
        }
        return false;
    }
    void begin() {
        addedPerTurn.assign(1, 0);
        recording = true;
    }
    std::vector<int> addedPerTurn;
    bool recording = false;

private:
    QTimer timer_;
};

std::shared_ptr<HZXParamScalar> knob(const std::shared_ptr<HZXPatch>& patch, const char* module, const char* name) {
    return std::dynamic_pointer_cast<HZXParamScalar>(patch->modulesByName().at(module)->params().at(QString::fromLatin1(name)));
}

class LiveSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = HZXDatabase::databaseWithURL(dir.filePath(QStringLiteral("switch.storedata")));
        delegate = std::make_shared<Delegate>(db);
        library = std::make_unique<HZXLibrary>(std::static_pointer_cast<HZXLibraryDelegate>(delegate));
        auto config = std::make_shared<HZXRackConfig>();
        config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
        config->setPatchClass([] { return VexelPatch::make(); });
        rack = HZXRackController::create(config, std::static_pointer_cast<HZXRackDelegate>(delegate));
        renderer = HZXRenderer::create(rack->renderQueue());
        link = HZXRendererRackLink::connect(renderer, rack);
        renderer->setupKestrixWithRenderingDimensions(QSizeF(64, 48));
        ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
        container = QRVNSetupView::create<HZXRackContainerView>();
        container->resize(1170, 609);
        overlay = std::make_shared<HZXOverlayController>(rack, container->overlayView());
        rack->setContainerView(container->rackView(), overlay);
        rack->newInitPatch();
        container->show();
        // Three library patches of the factory rack, told apart by name and a knob.
        auto working = rack->workingPatchController();
        ASSERT_TRUE(working);
        working->prepareToBeSaved();
        for (const char* name : {"Switch A", "Switch B", "Switch C"}) {
            auto patch = working->modelObject()->copyAs<Patch>();
            patch->setUuid(HZXModelObject::generateNewID());
            patch->setName(name);
            library->addPatchRawObject(patch);
            patches.push_back(patch);
        }
        auto& center = QRVNNotificationCenter::defaultCenter();
        const auto note = [this](const char* what) {
            return [this, what](const QRVNNotification& n) {
                auto patch = n.userInfo.value(QStringLiteral("patch")).value<std::shared_ptr<Patch>>();
                delegate->events.push_back(std::string(what) + " " + (patch ? patch->name().value_or("") : std::string("-")));
            };
        };
        observations.push_back(center.addObserver(QString::fromLatin1(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION), nullptr, note("willChange")));
        observations.push_back(center.addObserver(QString::fromLatin1(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION), nullptr, note("didChange")));
        observations.push_back(center.addObserver(QString::fromLatin1(HZX_PATCH_WRITTEN_NOTIFICATION), nullptr, note("written")));
        renderer->start();
        ASSERT_TRUE(switchTo({0}));
        delegate->events.clear();
    }
    void TearDown() override {
        observations.clear();
        if (renderer) renderer->stop();
        rack->renderQueue()->dispatchSyncToQueue([] {});
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        rack.reset();
        renderer.reset();
        delete container;
        overlay.reset();
        library.reset();
        HZXPatchChangeManager::clearChanges();
        QCoreApplication::processEvents();
    }
    // Asks for the patches at `indices` through the browser's delegate, each from a main-queue task of its own as
    // the browser's messages come, the later ones as soon as the switch before has built a module (or in the same
    // task as the first, with `together`), and waits for the rack's did-load of the last.
    bool switchTo(const std::vector<int>& indices, bool together = false) {
        HZXRackBrowseDelegate browser(rack);
        const int before = delegate->loaded;
        QTimer::singleShot(0, [&] {
            for (std::size_t i = 0; i < indices.size(); ++i) {
                if (i > 0 && !together) break;
                browser.loadPatch(library->patchWithID(patches[indices[i]]->uuid()));
            }
        });
        if (!together) {
            for (std::size_t i = 1; i < indices.size(); ++i) {
                const auto seen = rack->workingPatchController();
                // One pass of the event loop at a time (not processUntil's 20 ms turns, in which a short
                // switch can run to its end): the next switch is asked for while this one runs.
                QElapsedTimer waited;
                waited.start();
                while (delegate->loaded == before && !rack->isSwitching() && waited.elapsed() < 60000) {
                    QCoreApplication::processEvents();
                }
                if (delegate->loaded == before && !rack->isSwitching()) return false;
                QCoreApplication::processEvents();  // the switch's first slice
                browser.loadPatch(library->patchWithID(patches[indices[i]]->uuid()));
            }
        }
        return processUntil([&] { return delegate->loaded > before && !rack->isSwitching(); });
    }
    // Whether every module view in the rack view is one of the working patch's, and every one of those is in it
    // (the views of an outgoing or abandoned patch leave on the main thread soon after it is taken apart).
    bool onlyWorkingViewsLeft() const {
        std::set<const QWidget*> working;
        for (const auto& module : rack->workingPatchController()->moduleControllers()) {
            if (auto vexel = std::dynamic_pointer_cast<VexelModuleController>(module)) {
                for (const auto& view : vexel->views()) {
                    if (view) working.insert(view.data());
                }
            }
        }
        QWidget* rackView = container->rackView();
        std::size_t others = 0, outside = 0;
        const auto check = [&] {
            others = outside = 0;
            for (QObject* child : rackView->children()) {
                if (child->isWidgetType() && !working.count(static_cast<QWidget*>(child))) ++others;
            }
            for (const QWidget* view : working) outside += rackView->isAncestorOf(view) ? 0 : 1;
            return others == 0 && outside == 0;
        };
        const bool same = !working.empty() && processUntil(check, 20000);
        if (!same) ADD_FAILURE() << others << " views in the rack view are not the working patch's; " << outside << " of its views are not in it";
        return same;
    }
    // The renderer's context frame, read between frames.
    std::uint64_t contextFrame() {
        std::uint64_t n = 0;
        auto context = renderer->kestrixContext();
        rack->renderQueue()->dispatchSyncToQueue([&] { n = context->frameNumber(); });
        return n;
    }
    std::shared_ptr<Rack> storedRack() {
        db->waitForBackgroundWork();
        std::shared_ptr<Rack> stored;
        db->read([&](HZXDatabaseTransaction& t) { stored = t.objectForKey<Rack>(rack->modelObject()->uuid(), kHZXCollectionRacks); });
        return stored;
    }

    QTemporaryDir dir;
    std::shared_ptr<HZXDatabase> db;
    std::shared_ptr<Delegate> delegate;
    std::unique_ptr<HZXLibrary> library;
    std::shared_ptr<HZXRackController> rack;
    std::shared_ptr<HZXRenderer> renderer;
    std::shared_ptr<HZXRendererRackLink> link;
    HZXRackContainerView* container = nullptr;
    std::shared_ptr<HZXOverlayController> overlay;
    std::vector<std::shared_ptr<Patch>> patches;
    std::vector<QRVNNotificationObservation> observations;
};

// The structure, not a time: a loaded machine makes every task slower, but a switch stays many tasks and the
// views of the incoming patch come in several of them, none holding them all.
TEST_F(LiveSwitch, aSwitchIsManyMainThreadTasksAndNoneBuildsTheWholePatch) {
    TurnCounter turns(container->rackView());
    turns.begin();
    ASSERT_TRUE(switchTo({1}));
    turns.recording = false;
    const std::size_t modules = rack->workingPatchController()->moduleControllers().size();
    ASSERT_GE(modules, 8u);
    const int added = std::accumulate(turns.addedPerTurn.begin(), turns.addedPerTurn.end(), 0);
    const int most = *std::max_element(turns.addedPerTurn.begin(), turns.addedPerTurn.end());
    const auto turnsWithViews = std::count_if(turns.addedPerTurn.begin(), turns.addedPerTurn.end(), [](int n) { return n > 0; });
    EXPECT_GE(added, int(modules)) << "every module's views are added to the rack view";
    EXPECT_LT(most, added) << "one main-thread task built every module of the incoming patch";
    EXPECT_GE(turnsWithViews, 2) << "the views came in one task";
    EXPECT_GE(turns.addedPerTurn.size(), 5u) << "the main thread turned " << turns.addedPerTurn.size() << " times during the switch";
}

TEST_F(LiveSwitch, theObserversHearOneSwitchInOrderAndTheRackIsWholeAtItsEnd) {
    // An undoable change on the outgoing patch first.
    auto outgoingKnob = knob(rack->workingPatchController(), "transform", "angle");
    auto group = HZXUndoComposite::anonymousGroup();
    rack->renderQueue()->dispatchSyncToQueue([&] { outgoingKnob->setValueWithUndoGroupNoDispatch(45.0, group); });
    HZXPatchChangeManager::registerUndoGroup(group);
    ASSERT_TRUE(HZXPatchChangeManager::undoManager().canUndo());

    struct AtDidLoad {
        std::size_t controllers = 0, storedModules = 0;
        std::string working, original;
        bool canUndo = true;
    } at;
    delegate->onDidLoad = [&](const std::shared_ptr<HZXPatch>& patch) {
        at.controllers = patch->moduleControllers().size();
        at.storedModules = patch->modelObject()->modules().size();
        at.working = rack->modelObject()->workingPatch()->uuid();
        at.original = rack->modelObject()->originalPatchID().value_or("");
        at.canUndo = HZXPatchChangeManager::undoManager().canUndo();
    };
    ASSERT_TRUE(switchTo({1}));
    const std::vector<std::string> expected = {"rackWillLoadPatch", "willChange Switch A", "written Switch B", "didChange Switch B",
                                               "rackDidLoadPatch"};
    EXPECT_EQ(delegate->events, expected);
    EXPECT_EQ(at.controllers, at.storedModules) << "did-load before every module was built";
    EXPECT_EQ(at.working, patches[1]->uuid());
    EXPECT_EQ(at.original, patches[1]->uuid());
    EXPECT_FALSE(at.canUndo) << "the outgoing patch's history outlived the switch";

    // The rack view holds the incoming patch's views and no other.
    EXPECT_TRUE(onlyWorkingViewsLeft());
    // The rack state and the opened patch are in the library.
    auto stored = storedRack();
    ASSERT_TRUE(stored && stored->workingPatch());
    EXPECT_EQ(stored->workingPatch()->uuid(), patches[1]->uuid());
    EXPECT_EQ(stored->originalPatchID().value_or(""), patches[1]->uuid());

    // Undo works on the incoming patch.
    auto incomingKnob = knob(rack->workingPatchController(), "transform", "angle");
    double before = 0;
    rack->renderQueue()->dispatchSyncToQueue([&] { before = incomingKnob->getValueFromRenderThread(); });
    group = HZXUndoComposite::anonymousGroup();
    rack->renderQueue()->dispatchSyncToQueue([&] { incomingKnob->setValueWithUndoGroupNoDispatch(before + 20.0, group); });
    HZXPatchChangeManager::registerUndoGroup(group);
    ASSERT_TRUE(HZXPatchChangeManager::undoManager().canUndo());
    HZXPatchChangeManager::undoManager().undo();
    ASSERT_TRUE(processUntil([&] {
        double now = 0;
        rack->renderQueue()->dispatchSyncToQueue([&] { now = incomingKnob->getValueFromRenderThread(); });
        return std::abs(now - before) < 1e-9;
    }));
}

// A second switch asked for while one runs: the later one wins, once told, and the earlier leaves nothing behind
// (no views, no controllers, the rack's original as the winner makes it).
TEST_F(LiveSwitch, aSwitchAskedForDuringOneWinsAndTheEarlierLeavesNothing) {
    struct Case {
        const char* what;
        std::vector<int> order;
        bool together;
        int winner;
    };
    const Case cases[] = {
        {"B then C in one task", {1, 2}, true, 2},
        {"B, then C once B has begun", {1, 2}, false, 2},
        {"B, then back to the running A", {1, 0}, false, 0},
        {"B, C, then B again", {1, 2, 1}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(switchTo({0}));  // from A each time
        delegate->events.clear();
        ASSERT_TRUE(switchTo(c.order, c.together));
        const std::string winner = patches[std::size_t(c.winner)]->name().value_or("");
        const auto& events = delegate->events;
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string("rackWillLoadPatch")), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string("rackDidLoadPatch")), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "didChange " + winner), 1);
        EXPECT_EQ(events.front(), "rackWillLoadPatch");
        EXPECT_EQ(events.back(), "rackDidLoadPatch");
        auto working = rack->workingPatchController();
        EXPECT_EQ(working->modelObject()->uuid(), patches[std::size_t(c.winner)]->uuid());
        EXPECT_EQ(rack->modelObject()->originalPatchID().value_or(""), patches[std::size_t(c.winner)]->uuid());
        EXPECT_TRUE(onlyWorkingViewsLeft()) << "views of an abandoned or outgoing patch are left";
        const auto stored = storedRack();
        ASSERT_TRUE(stored && stored->workingPatch());
        EXPECT_EQ(stored->workingPatch()->uuid(), patches[std::size_t(c.winner)]->uuid());
    }
}

// A cold shader cache: the incoming patch needs a program the builder's threads are still building. The running
// patch keeps showing, frame after frame, until it is built; then the switch ends and no frame built it itself.
TEST_F(LiveSwitch, theRunningPatchShowsUntilTheProgramsTheIncomingOneNeedsAreBuilt) {
    auto context = renderer->kestrixContext();
    ASSERT_TRUE(context && context->buildsProgramsAhead());
    const auto builtInFrames = [&] {
        std::uint64_t n = 0;
        rack->renderQueue()->dispatchSyncToQueue([&] { n = context->programsBuiltInFrames(); });
        return n;
    };
    const auto inFramesBefore = builtInFrames();
    // A program no patch has asked for yet stands for a filter of the incoming patch whose program is queued.
    context->setProgramBuilderHeld(true);
    context->prepareProgram("#version 330 core\nout vec4 kx_output;\nvoid main() { kx_output = vec4(0.25, 0.5, 0.75, 1.0); }\n",
                            "a filter of the incoming patch", {}, false);
    const int before = delegate->loaded;
    HZXRackBrowseDelegate browser(rack);
    QTimer::singleShot(0, [&] { browser.loadPatch(library->patchWithID(patches[1]->uuid())); });
    ASSERT_TRUE(processUntil([&] { return rack->isSwitching(); }));
    // Frames go on (the running patch's) while the switch waits: 30 of them, and it has not ended.
    const auto waitingFrom = contextFrame();
    ASSERT_TRUE(processUntil([&] { return contextFrame() >= waitingFrom + 30 || delegate->loaded > before; }));
    EXPECT_EQ(delegate->loaded, before) << "the switch ended while a program its patch needs was being built";
    EXPECT_EQ(rack->workingPatchController()->modelObject()->uuid(), patches[0]->uuid());
    context->setProgramBuilderHeld(false);
    ASSERT_TRUE(processUntil([&] { return delegate->loaded > before && !rack->isSwitching(); }));
    EXPECT_EQ(rack->workingPatchController()->modelObject()->uuid(), patches[1]->uuid());
    const auto shownFrom = contextFrame();
    ASSERT_TRUE(processUntil([&] { return contextFrame() >= shownFrom + 5; }));
    EXPECT_EQ(builtInFrames(), inFramesBefore);
}

// A patch of another rendering size: the frames go on at the running patch's size while the incoming one is
// built and prepared, and change size with the patch at the exchange; a switch to one that is abandoned leaves
// the size as it was. (A switch used to stop the frames for all of its length when the size changed.)
TEST_F(LiveSwitch, aSwitchToAPatchOfAnotherSizeKeepsTheFramesGoingAndChangesSizeWithThePatch) {
    const vexel_test::HdFeatureOn hd;  // patches draw at their own size
    const QSizeF small(320, 240), large(640, 480);
    const auto sized = [&](const char* name, QSizeF size) {
        auto patch = patches[1]->copyAs<Patch>();
        patch->setUuid(HZXModelObject::generateNewID());
        patch->setName(name);
        patch->setCanvasWidth(int(size.width()));
        patch->setCanvasHeight(int(size.height()));
        library->addPatchRawObject(patch);
        patches.push_back(patch);
        return int(patches.size()) - 1;
    };
    const int smallOne = sized("Small", small), largeOne = sized("Large", large);
    const int smallTwo = sized("Small too", small), largeTwo = sized("Large too", large);
    auto context = renderer->kestrixContext();
    ASSERT_TRUE(context && context->buildsProgramsAhead());
    const auto contextSize = [&] {
        KXSize size;
        rack->renderQueue()->dispatchSyncToQueue([&] { size = context->dimensions(); });
        return QSizeF(size.width, size.height);
    };
    ASSERT_TRUE(switchTo({smallOne}));
    ASSERT_EQ(renderer->dimensions(), small);

    // A program held on the builder keeps the switch waiting in its preparation, long enough to count frames.
    context->setProgramBuilderHeld(true);
    context->prepareProgram("#version 330 core\nout vec4 kx_output;\nvoid main() { kx_output = vec4(0.5, 0.25, 0.125, 1.0); }\n",
                            "a filter of the incoming patch", {}, false);
    const int before = delegate->loaded;
    HZXRackBrowseDelegate browser(rack);
    QTimer::singleShot(0, [&] { browser.loadPatch(library->patchWithID(patches[std::size_t(largeOne)]->uuid())); });
    ASSERT_TRUE(processUntil([&] { return rack->isSwitching(); }));
    const auto waitingFrom = contextFrame();
    ASSERT_TRUE(processUntil([&] { return contextFrame() >= waitingFrom + 30 || delegate->loaded > before; }));
    EXPECT_EQ(delegate->loaded, before) << "the frames stopped while the patch of another size was prepared";
    EXPECT_EQ(renderer->dimensions(), small) << "the running patch draws at its own size until the exchange";
    EXPECT_EQ(contextSize(), small);
    context->setProgramBuilderHeld(false);
    ASSERT_TRUE(processUntil([&] { return delegate->loaded > before && !rack->isSwitching(); }));
    EXPECT_EQ(rack->workingPatchController()->modelObject()->uuid(), patches[std::size_t(largeOne)]->uuid());
    EXPECT_EQ(renderer->dimensions(), large);
    EXPECT_EQ(contextSize(), large);
    const auto shownFrom = contextFrame();
    ASSERT_TRUE(processUntil([&] { return contextFrame() >= shownFrom + 5; }));
    QImage captured;
    renderer->captureSynthFrameAndPerformBlock([&](const QImage& image) { captured = image; });
    ASSERT_TRUE(processUntil([&] { return !captured.isNull(); }));
    EXPECT_EQ(captured.size(), large.toSize()) << "the frames after the switch are drawn at the patch's size";

    // A switch to a patch of another size abandoned for one of the running size leaves the size as it was.
    ASSERT_TRUE(switchTo({smallTwo, largeTwo}));
    EXPECT_EQ(rack->workingPatchController()->modelObject()->uuid(), patches[std::size_t(largeTwo)]->uuid());
    EXPECT_EQ(renderer->dimensions(), large);
    EXPECT_EQ(contextSize(), large);
    const auto after = contextFrame();
    EXPECT_TRUE(processUntil([&] { return contextFrame() >= after + 5; })) << "the frames go on";
}

// What quitting does to the library's writer: the database closes (the program's end destroys it) while writes
// are still queued; every one of them is in the file opened again.
TEST(LibraryWriter, closingTheDatabaseCompletesTheWritesInFlight) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("quit.storedata"));
    constexpr int kPatches = 40;
    std::vector<std::string> ids;
    std::atomic<bool> closing{false};
    // The first write is held back, as a slow disk would hold it, until the close begins: every write is queued then.
    {
        auto db = HZXDatabase::databaseWithURL(path);
        ASSERT_TRUE(db->isOpen());
        db->writeInBackground([&closing](HZXDatabaseTransaction&) {
            while (!closing.load()) std::this_thread::yield();
        });
        for (int i = 0; i < kPatches; ++i) {
            auto patch = Patch::make();
            patch->setName("Written " + std::to_string(i));
            for (int m = 0; m < 20; ++m) {
                auto module = Module::make();
                module->setModuleType("Output");
                module->setName("module" + std::to_string(m));
                patch->addModule(module);
            }
            ids.push_back(patch->uuid());
            db->writeInBackground([patch](HZXDatabaseTransaction& t) { HZXLibrary::storePatch(t, patch); });
        }
        EXPECT_EQ(db->backgroundWorkPending(), kPatches + 1);
        closing.store(true);
    }
    auto reopened = HZXDatabase::databaseWithURL(path);
    int found = 0;
    reopened->read([&](HZXDatabaseTransaction& t) {
        for (const auto& id : ids) found += t.objectForKey<Patch>(id, kHZXCollectionPatches) ? 1 : 0;
    });
    EXPECT_EQ(found, kPatches);
    QCoreApplication::processEvents();
}

}  // namespace
