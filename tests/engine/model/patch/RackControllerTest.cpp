// The rack controller on real GL with the real library: resume, load with its version checks, save over
// the original and as a copy, revert, cables with undo, and the renderer pumping the working patch.
#include "TestModules.h"

#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/UndoManager.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLFunctions_3_3_Core>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <functional>
#include <thread>

using namespace test_modules;

namespace {

// The application's patch class in miniature: a red solid into the main output.
class TestAppPatch : public HZXPatch {
public:
    // Runs when the rack starts a new patch. The names matter: the tests fetch both modules by
    // "solid" and "mainOut".
    void createInitPatch() override {
        auto solid = as<HZXSolidController>(createModule("Solid", "solid"));
        auto out = as<HZXOutputController>(createModule("Output", "mainOut"));
        out->in->connectTo(solid->out, nullptr);
    }
};

// Answers alerts at once, inside present, from a queue filled by the test. With an empty queue it
// presses the second button with no text, so an alert that a test did not prepare for is declined
// rather than confirmed.
class ScriptedAlerts : public HZXLibraryAlerts {
public:
    void present(const HZXAlert& alert, HZXAlertCompletion completion) override {
        shown.push_back(alert);
        int code = HZXAlert::kSecondButton;
        QString text;
        if (!answers.empty()) {
            std::tie(code, text) = answers.front();
            answers.pop_front();
        }
        // The completion runs before present returns, so anything it starts may already be under
        // way when the caller goes on. It may also be empty.
        if (completion) completion(code, text);
    }
    void showAuthorProfile(HZXLibrary&) override {}
    std::vector<HZXAlert> shown;
    std::deque<std::pair<int, QString>> answers;
};

// Records what the rack asks of its cable views instead of drawing them. A QColor that has not
// been assigned is invalid, so allColor also shows that no colouring took place.
class RecordingOverlay : public HZXRackCableOverlay {
public:
    void removeAllCables() override {
        ++removals;
        cables.clear();
    }
    void createCable(const std::shared_ptr<HZXPortOut>& source, const std::shared_ptr<HZXPortIn>& destination) override {
        cables.emplace_back(source, destination);
    }
    void colorAllCables(const QColor& color) override { allColor = color; }
    void colorCablesConnectedToPort(const std::shared_ptr<HZXPort>& port, const QColor& color) override {
        // A later colour for the same port replaces the earlier one.
        portColors[port.get()] = color;
    }
    void portMouseEvent(HZXPort&, const HZXControlPortMouseEvent&) override { ++mouseEvents; }
    int removals = 0, mouseEvents = 0;
    std::vector<std::pair<std::shared_ptr<HZXPortOut>, std::shared_ptr<HZXPortIn>>> cables;
    QColor allColor;
    std::map<const HZXPort*, QColor> portColors;
};

class App : public HZXRackDelegate, public HZXLibraryDelegate {
public:
    std::shared_ptr<HZXDatabase> db;
    int willLoad = 0, didLoad = 0;
    std::function<void()> onWillLoad;  // run as a load begins
    std::shared_ptr<HZXDatabase> database() override { return db; }
    void rackWillLoadPatch() override {
        ++willLoad;
        // The hook runs inside the load, before the patches are exchanged, which lets a test hold
        // a load at its start.
        if (onWillLoad) onWillLoad();
    }
    void rackDidLoadPatch(const std::shared_ptr<HZXPatch>&) override { ++didLoad; }
};

// Collects the patch carried by each notification of one name for as long as it lives. The
// observer captures this, so an instance has to stay where it was made.
struct Notifications {
    explicit Notifications(const char* name)
        : observation(QRVNNotificationCenter::defaultCenter().addObserver(
              name, nullptr, [this](const QRVNNotification& n) {
                  // An entry that is absent or of another type converts to a null pointer, so each
                  // notification adds an element and the vector's size equals the number received.
                  patches.push_back(n.userInfo.value("patch").value<std::shared_ptr<Patch>>());
              })) {}
    // Declared before the observation, so it exists before the first notification can arrive and
    // is destroyed after observing has ended.
    std::vector<std::shared_ptr<Patch>> patches;
    QRVNNotificationObservation observation;
};

void runMainQueue() {
    // Several rounds, because a handler may post further work that is due in a later round.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

class RackTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestModules();
        ASSERT_TRUE(dir.isValid());
        app = std::make_shared<App>();
        // Each test has a library file in its own temporary directory. The directory is declared
        // first among the members and is therefore removed last, after the objects that use the
        // file.
        app->db = HZXDatabase::databaseWithURL(dir.filePath("library.sqlite"));
        ASSERT_TRUE(app->db && app->db->isOpen());
        alerts = std::make_shared<ScriptedAlerts>();
        library = std::make_unique<HZXLibrary>(app, alerts);
        makeRack();
    }
    void TearDown() override {
        // The renderer stops first, so no frame is drawn while the rack goes away. Work already
        // posted to the main queue is then run while the database and the alerts still exist.
        if (renderer) renderer->stop();
        rack.reset();
        renderer.reset();
        library.reset();
        runMainQueue();
    }
    // Called again inside a test it plays the part of a relaunch: the rack and the renderer are
    // new, while the database, the library and the alerts stay. What the second rack knows must
    // therefore come from the database.
    void makeRack() {
        if (renderer) renderer->stop();
        rack.reset();
        renderer.reset();
        auto config = std::make_shared<HZXRackConfig>();
        // Version 5 is the limit that the version tests work against: patches at 6 or 9 count as
        // newer.
        config->setCurrentPatchVersion(5);
        config->setPatchClass([] { return std::make_shared<TestAppPatch>(); });
        rack = HZXRackController::create(config, app);
        rack->setAlerts(alerts);
        // The renderer draws on the rack's own render queue, so a task dispatched there runs
        // between frames and not during one.
        renderer = HZXRenderer::create(rack->renderQueue());
        // Inside a helper a failed assertion returns from the helper. Called from SetUp it still
        // keeps the test body from running.
        ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with xcb)";
        HZXRendererRackLink::connect(renderer, rack);
    }
    std::shared_ptr<Patch> workingModel() { return rack->workingPatchController()->modelObject(); }
    // A library patch: the initial patch with a blue solid, stored in the library.
    std::shared_ptr<Patch> storedBluePatch(const std::string& name) {
        // This replaces the rack's working patch, and the blue version stays in place after the
        // function returns. Tests that compare against the working patch have to fetch it after
        // this call.
        rack->newInitPatch();
        auto solid = as<HZXSolidController>(rack->workingPatchController()->modulesByName().at("solid"));
        std::dynamic_pointer_cast<ParamScalar>(solid->red->modelObject())->setValue(0.0);
        std::dynamic_pointer_cast<ParamScalar>(solid->blue->modelObject())->setValue(1.0);
        auto patch = workingModel()->copyAs<Patch>();
        // Without a new uuid the stored patch would count as the working patch itself, and loading
        // it would not record an original.
        patch->setUuid(HZXModelObject::generateNewID());
        patch->setName(name);
        EXPECT_TRUE(library->addPatchRawObject(patch));
        // Reads the patch back from the library, so callers work with what was stored and not with
        // the object that was handed in.
        return library->patchWithID(patch->uuid());
    }
    QColor stillColor() {
        QImage image;
        // The image is read right after the call, so this relies on the block having run before
        // the capture returns.
        renderer->captureSynthFrameAndPerformBlock([&](const QImage& still) { image = still; });
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // The still image once the renderer has drawn a frame of that colour, or the last one seen when none
    // came within a generous deadline (a cold, loaded machine compiles its shaders slowly).
    QColor stillColorOnceItIs(const QColor& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        QColor seen = stillColor();
        while (seen != expected && std::chrono::steady_clock::now() < deadline) {
            // A short pause between attempts leaves the render queue time to draw the next frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            seen = stillColor();
        }
        return seen;
    }

    QTemporaryDir dir;
    std::shared_ptr<App> app;
    std::shared_ptr<ScriptedAlerts> alerts;
    std::unique_ptr<HZXLibrary> library;
    std::shared_ptr<HZXRackController> rack;
    std::shared_ptr<HZXRenderer> renderer;
};

}  // namespace

TEST_F(RackTest, resumeStartsTheInitialPatchAndTheRendererDrawsIt) {
    // Observers are in place before the resume, since the notifications are sent during it.
    Notifications will(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION);
    Notifications did(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION);
    rack->resumeWorkingPatch();
    ASSERT_TRUE(rack->workingPatchController());
    EXPECT_EQ(rack->workingPatchController()->moduleControllers().size(), 2u);
    EXPECT_FALSE(rack->hasOriginalPatch()) << "a new patch has no original";
    EXPECT_EQ(workingModel()->patchVersion(), 5);
    EXPECT_EQ(app->willLoad, 1);
    EXPECT_EQ(app->didLoad, 1);
    ASSERT_EQ(did.patches.size(), 1u);
    EXPECT_EQ(did.patches[0]->uuid(), workingModel()->uuid());
    EXPECT_EQ(will.patches.size(), 1u) << "the will-change carries the new empty patch";
    EXPECT_EQ(rack->windowTitle(), QString::fromStdString(HZXGlobalSettings::appName()));

    ASSERT_TRUE(renderer->timer()->isRunning());
    EXPECT_EQ(stillColorOnceItIs(QColor(255, 0, 0)), QColor(255, 0, 0));

    // The rack state is in the database; a new rack resumes the same working patch.
    const std::string uuid = workingModel()->uuid();
    std::size_t racks = 0;
    // One key in the rack collection means the state was written during the resume, with no
    // explicit save by the test.
    app->db->write([&](HZXDatabaseTransaction& t) { racks = t.allKeys(kHZXCollectionRacks).size(); });
    EXPECT_EQ(racks, 1u);
    makeRack();
    rack->resumeWorkingPatch();
    // An equal uuid shows that the patch was read back; a newly started patch would have been
    // given another one.
    EXPECT_EQ(workingModel()->uuid(), uuid);
}

TEST_F(RackTest, patchesFromNewerVersionsAreRefusedAndNothingChanges) {
    rack->resumeWorkingPatch();
    auto before = rack->workingPatchController();
    struct Case {
        std::int32_t modelVersion, patchVersion;
        bool loads;
    };
    // The limits are 2 for the model version and 5 for the patch version. One case exceeds each
    // limit alone, and the last sits on both and must load, so the comparison has to be "greater
    // than" and not "different".
    const Case cases[] = {{3, 5, false}, {2, 6, false}, {2, 5, true}};
    for (const auto& c : cases) {
        auto patch = storedBluePatch("versions");
        // Fetched again because storing the patch has just put a new working patch in place.
        before = rack->workingPatchController();
        patch->setHzxModelVersion(c.modelVersion);
        patch->setPatchVersion(c.patchVersion);
        alerts->shown.clear();
        EXPECT_EQ(rack->loadPatch(patch), c.loads) << c.modelVersion << "/" << c.patchVersion;
        if (!c.loads) {
            ASSERT_EQ(alerts->shown.size(), 1u);
            EXPECT_EQ(alerts->shown[0].message, "Sorry, that patch can't be loaded.");
            EXPECT_TRUE(alerts->shown[0].informativeText.startsWith("It looks like it was created with a newer version of"));
            EXPECT_EQ(rack->workingPatchController(), before);
            EXPECT_TRUE(renderer->timer()->isRunning()) << "the current patch keeps running";
        }
    }
}

TEST_F(RackTest, aStoredWorkingPatchFromANewerVersionIsReplacedByANewPatchAtLaunch) {
    rack->resumeWorkingPatch();
    auto rackModel = rack->modelObject();
    // The newer version is written into the saved rack state itself, so it is met at launch, when
    // there is no running patch to fall back on. The rack must then start a new patch at version 5
    // and still show an alert.
    rackModel->workingPatch()->setPatchVersion(9);
    rack->saveRackToDatabase();
    makeRack();
    rack->resumeWorkingPatch();
    ASSERT_TRUE(rack->workingPatchController());
    EXPECT_EQ(workingModel()->patchVersion(), 5);
    EXPECT_EQ(rack->workingPatchController()->moduleControllers().size(), 2u);
    EXPECT_FALSE(alerts->shown.empty());
}

TEST_F(RackTest, loadingALibraryPatchRecordsItsOriginalOnlyWhenTheUuidChanges) {
    rack->resumeWorkingPatch();
    auto patch = storedBluePatch("Blue");
    // Observing starts after the patch was put in the library, so the single notification expected
    // below comes from the load, which writes the patch again with its opened date.
    Notifications written(HZX_PATCH_WRITTEN_NOTIFICATION);
    ASSERT_TRUE(rack->loadPatch(patch));
    EXPECT_TRUE(rack->hasOriginalPatch());
    EXPECT_EQ(*rack->modelObject()->originalPatchID(), patch->uuid());
    EXPECT_EQ(workingModel()->uuid(), patch->uuid());
    EXPECT_NE(workingModel(), patch) << "the working patch is a copy";
    EXPECT_EQ(written.patches.size(), 1u);
    EXPECT_TRUE(library->patchWithID(patch->uuid())->dateOpened()) << "stored again with its opened date";
    EXPECT_EQ(rack->windowTitle(), QString::fromStdString(HZXGlobalSettings::appName()) + " - Blue");
    EXPECT_EQ(stillColorOnceItIs(QColor(0, 0, 255)), QColor(0, 0, 255)) << "the loaded patch's own frame";

    written.patches.clear();
    // A copy with the uuid of the working patch stands for reloading the same patch: it loads, but
    // the recorded original and the library entry are left alone.
    ASSERT_TRUE(rack->loadPatch(workingModel()->copyAs<Patch>()));
    EXPECT_TRUE(written.patches.empty()) << "same uuid: nothing written";
    EXPECT_EQ(*rack->modelObject()->originalPatchID(), patch->uuid());
}

TEST_F(RackTest, savingACopyTwiceGivesUniqueNamesAndMovesTheWorkingPatchToTheCopy) {
    rack->resumeWorkingPatch();
    // Waits for a drawn frame first, because saving the copy is expected to write a preview
    // picture of it.
    ASSERT_EQ(stillColorOnceItIs(QColor(255, 0, 0)), QColor(255, 0, 0));
    rack->saveCopyOfWorkingPatchInLibrary(*library, "Copy");
    // Part of the save is finished by work posted to the main queue, so the results are checked
    // after that has run.
    runMainQueue();
    const std::string first = workingModel()->uuid();
    ASSERT_TRUE(library->patchWithID(first));
    EXPECT_EQ(library->patchWithID(first)->name(), std::string("Copy"));
    EXPECT_EQ(*rack->modelObject()->originalPatchID(), first);
    EXPECT_TRUE(workingModel()->previewFile() && std::filesystem::exists(*workingModel()->previewFile()));

    rack->saveCopyOfWorkingPatchInLibrary(*library, "Copy");
    runMainQueue();
    const std::string second = workingModel()->uuid();
    EXPECT_NE(first, second);
    ASSERT_TRUE(library->patchWithID(second));
    // The working patch already has the name "Copy" from the first save, and the library holds it
    // too. The second save therefore takes the next free name with a number.
    EXPECT_EQ(library->patchWithID(second)->name(), std::string("Copy 2"));
    EXPECT_EQ(rack->windowTitle(), QString::fromStdString(HZXGlobalSettings::appName()) + " - Copy 2");
}

TEST_F(RackTest, savingACopyTellsObserversWithCopiesOfTheOutgoingAndTheNewPatch) {
    rack->resumeWorkingPatch();
    const std::string before = workingModel()->uuid();
    ASSERT_FALSE(workingModel()->name());
    Notifications will(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION);
    Notifications did(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION);
    rack->saveCopyOfWorkingPatchInLibrary(*library, "Named");
    runMainQueue();
    ASSERT_EQ(will.patches.size(), 1u);
    ASSERT_TRUE(will.patches[0]);
    // The notification is examined after the save is over. Had it carried the working model
    // itself, this entry would by now show the new uuid and name, and observers could not tell
    // which patch was left.
    EXPECT_NE(will.patches[0], workingModel()) << "a copy, not the working model itself";
    EXPECT_EQ(will.patches[0]->uuid(), before) << "the outgoing patch as it was, before it took the new uuid";
    EXPECT_FALSE(will.patches[0]->name());
    ASSERT_EQ(did.patches.size(), 1u);
    ASSERT_TRUE(did.patches[0]);
    EXPECT_NE(did.patches[0], workingModel());
    EXPECT_NE(did.patches[0]->uuid(), before);
    EXPECT_EQ(did.patches[0]->uuid(), workingModel()->uuid());
    EXPECT_EQ(did.patches[0]->name(), std::string("Named"));
}

TEST_F(RackTest, saveAsksBeforeOverwritingAndPresetsAreDuplicated) {
    rack->resumeWorkingPatch();
    // No original: the name sheet; an empty field takes the friendly name.
    alerts->answers.push_back({HZXAlert::kFirstButton, QString()});
    rack->saveWorkingPatchToOriginalInLibrary(*library);
    runMainQueue();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].message, "Pick a name for your Patch:");
    EXPECT_EQ(library->patchWithID(workingModel()->uuid())->name(), std::string("Unnamed Patch"));

    // With an original: the overwrite sheet; Cancel does nothing, Save stores over the original.
    auto solid = as<HZXSolidController>(rack->workingPatchController()->modulesByName().at("solid"));
    // The control changes the value in the running core and not in the model, so the save has to
    // fetch it from there before it writes.
    solid->green->setValueImmediatelyDuringCreateInitPatch(1.0);
    // No answer is queued here, so the overwrite sheet gets the second button, which is Cancel,
    // and the stored green stays at 0.
    rack->saveWorkingPatchToOriginalInLibrary(*library);
    runMainQueue();
    EXPECT_EQ(alerts->shown.back().message, "Overwrite \"Unnamed Patch\"?");
    // Reads green from the library each time, not from the working model. It gives -1 when no such
    // parameter is found, a value that can be confused neither with the 0 before the save nor with
    // the 1 after it.
    auto storedGreen = [&] {
        auto stored = library->patchWithID(workingModel()->uuid());
        for (const auto& module : stored->modules())
            for (const auto& [id, param] : module->params())
                if (param->name() == std::string("green")) return std::dynamic_pointer_cast<ParamScalar>(param)->value();
        return -1.0;
    };
    EXPECT_EQ(storedGreen(), 0.0);
    alerts->answers.push_back({HZXAlert::kFirstButton, QString()});
    rack->saveWorkingPatchToOriginalInLibrary(*library);
    runMainQueue();
    EXPECT_EQ(storedGreen(), 1.0) << "the core's value was copied back before the save";

    // A preset cannot be overwritten: the copy clears the pack on both.
    workingModel()->setPresetPackID("pack");
    alerts->answers.push_back({HZXAlert::kFirstButton, QString()});
    rack->saveWorkingPatchToOriginalInLibrary(*library);
    runMainQueue();
    EXPECT_EQ(alerts->shown.back().message, "Sorry, you can't overwrite presets.");
    // Clearing the pack on the working patch as well as on the stored copy lets the next save
    // treat it as an ordinary patch.
    EXPECT_FALSE(workingModel()->presetPackID());
    EXPECT_FALSE(library->patchWithID(workingModel()->uuid())->presetPackID());
}

TEST_F(RackTest, revertReloadsTheOriginalAndWithoutOneStartsANewPatch) {
    rack->resumeWorkingPatch();
    auto patch = storedBluePatch("Revert me");
    ASSERT_TRUE(rack->loadPatch(patch));
    auto solid = as<HZXSolidController>(rack->workingPatchController()->modulesByName().at("solid"));
    // Changes the working copy alone; the library still has green at 0, which is what the revert
    // must bring back.
    std::dynamic_pointer_cast<ParamScalar>(solid->green->modelObject())->setValue(1.0);
    rack->revertWorkingPatchWithLibrary(*library);
    auto reverted = as<HZXSolidController>(rack->workingPatchController()->modulesByName().at("solid"));
    // Different controllers show that the patch was loaded anew, not that single values were
    // reset.
    EXPECT_NE(reverted, solid);
    EXPECT_EQ(std::dynamic_pointer_cast<ParamScalar>(reverted->green->modelObject())->value(), 0.0);

    // Removing the library entry is announced to the rack, which then forgets the original. The
    // revert after it has nothing to reload and starts a new patch, recognised by its uuid.
    library->removePatchWithId(patch->uuid());
    runMainQueue();
    EXPECT_FALSE(rack->hasOriginalPatch()) << "the removal reached the working patch";
    const std::string uuid = workingModel()->uuid();
    rack->revertWorkingPatchWithLibrary(*library);
    EXPECT_NE(workingModel()->uuid(), uuid) << "a new patch";
}

TEST_F(RackTest, cablesAreMadeAndRemovedWithUndo) {
    rack->resumeWorkingPatch();
    auto patch = rack->workingPatchController();
    std::shared_ptr<HZXPassController> passes[3];
    std::shared_ptr<HZXSolidController> solid = as<HZXSolidController>(patch->modulesByName().at("solid"));
    rack->renderer()->stop();
    for (int i = 0; i < 3; ++i) {
        // An empty task dispatched synchronously works as a barrier: when it returns, tasks queued
        // before it have finished, so no frame is walking the modules while one is added.
        rack->renderQueue()->dispatchSyncToQueue([] {});
        passes[i] = as<HZXPassController>(patch->createModule("Pass", QString("pass%1").arg(i)));
    }
    auto& undo = HZXPatchChangeManager::undoManager();
    for (auto& pass : passes) {
        // Each cable gets an undo group of its own, so the three are separate steps in the
        // history.
        HZXPatchChangeManager::performWithCompositeUndo(
            [&](const HZXUndoGroupRef& group) { rack->makeConnectionFrom(solid->out, pass->in, group); });
        runMainQueue();
    }
    auto outModel = std::dynamic_pointer_cast<PortOut>(solid->out->modelObject());
    EXPECT_EQ(outModel->outputIDs().size(), 4u);  // mainOut and three passes

    // Four cables are removed in one group. A single undo must restore all four, including the one
    // to mainOut that came with the initial patch.
    HZXPatchChangeManager::performWithCompositeUndo(
        [&](const HZXUndoGroupRef& group) { rack->removeAllConnectionsTo(solid->out, group); });
    runMainQueue();
    EXPECT_TRUE(outModel->outputIDs().empty());
    undo.undo();
    runMainQueue();
    EXPECT_EQ(outModel->outputIDs().size(), 4u) << "one undo step brings every cable back";
    // Inputs store the id of their source; looking it up must lead back to the same port object
    // after the undo.
    EXPECT_EQ(rack->portFromID(*std::dynamic_pointer_cast<PortIn>(passes[0]->in->modelObject())->inputID()), solid->out);
}

TEST_F(RackTest, cableViewsAreRebuiltAfterALoadAndColouredAlongTheWalk) {
    auto overlay = std::make_shared<RecordingOverlay>();
    rack->setContainerView(nullptr, overlay);
    // A global setting that outlives the rack, so it is set before the resume and put back to 0
    // when the colouring checks are done.
    HZXGlobalSettings::setCableColoring(0);
    rack->resumeWorkingPatch();
    // The order of the two waits matters: the walk over the cables runs on the render queue and
    // posts its results to the main queue, so the render queue has to be drained first.
    rack->renderQueue()->dispatchSyncToQueue([] {});
    runMainQueue();
    ASSERT_EQ(overlay->cables.size(), 1u) << "the initial patch's one cable";
    EXPECT_GE(overlay->removals, 1);
    EXPECT_FALSE(overlay->allColor.isValid()) << "colouring off: no colour changes";

    HZXGlobalSettings::setCableColoring(1);
    // Changing the setting does not by itself recolour the existing cables in this test, so they
    // are rebuilt.
    rack->recreateAllCableViews();
    rack->renderQueue()->dispatchSyncToQueue([] {});
    runMainQueue();
    EXPECT_EQ(overlay->allColor, QColor(Qt::gray));
    auto out = as<HZXOutputController>(rack->workingPatchController()->modulesByName().at("mainOut"));
    ASSERT_EQ(overlay->portColors.count(out->in.get()), 1u);
    // The walk reaches the main output's input with no cable counted before it: hue 0.6, saturation 0.9.
    EXPECT_NEAR(overlay->portColors[out->in.get()].hsvHueF(), 0.6, 0.01);
    EXPECT_NEAR(overlay->portColors[out->in.get()].hsvSaturationF(), 0.9, 0.01);
    HZXGlobalSettings::setCableColoring(0);

    out->in->portControlReceivedMouseEvent(HZXControlPortMouseEvent{});
    EXPECT_EQ(overlay->mouseEvents, 1) << "port mouse events reach the overlay through the module and the patch";
}

TEST_F(RackTest, theRackStateKeepsTheCoresValuesAndALibraryRenameReachesTheWorkingPatch) {
    rack->resumeWorkingPatch();
    auto solid = as<HZXSolidController>(rack->workingPatchController()->modulesByName().at("solid"));
    solid->green->setValueImmediatelyDuringCreateInitPatch(0.5);
    // The value is still in the core alone at this point. If the save did not copy it into the
    // model first, the new rack would resume with green at 0.
    rack->saveRackState();
    makeRack();
    rack->resumeWorkingPatch();
    auto resumed = as<HZXSolidController>(rack->workingPatchController()->modulesByName().at("solid"));
    EXPECT_DOUBLE_EQ(resumed->scalarValue("green"), 0.5) << "the value lived in the core and was saved with the rack";

    // Gives the working patch an entry in the library, so that a rename made there concerns it.
    rack->saveCopyOfWorkingPatchInLibrary(*library, "Before");
    runMainQueue();
    auto renamed = library->patchWithID(workingModel()->uuid());
    renamed->setName("After");
    // Storing a patch under an existing uuid replaces the entry. The working patch is a separate
    // copy, so the new name can reach it just through the library's announcement, handled on the
    // main queue.
    library->addPatchRawObject(renamed);
    runMainQueue();
    EXPECT_EQ(rack->workingPatchController()->name(), QString("After"));
    EXPECT_EQ(rack->windowTitle(), QString::fromStdString(HZXGlobalSettings::appName()) + " - After");
}

TEST_F(RackTest, resetCablesRemovesEveryCableInOneUndoStepAndKeepsTheNormals) {
    auto overlay = std::make_shared<RecordingOverlay>();
    rack->setContainerView(nullptr, overlay);
    rack->resumeWorkingPatch();
    rack->renderer()->stop();
    auto patch = rack->workingPatchController();
    auto solid = as<HZXSolidController>(patch->modulesByName().at("solid"));
    auto out = as<HZXOutputController>(patch->modulesByName().at("mainOut"));
    auto pass = as<HZXPassController>(patch->createModule("Pass", "pass"));
    // The normal is made on the render queue, where changes to the running patch belong. Captures
    // by reference are fine because the call waits for the task.
    rack->renderQueue()->dispatchSyncToQueue([&] { pass->in->normalTo(solid->out); });
    runMainQueue();
    overlay->removals = 0;

    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) {
        // The synchronous dispatch keeps the undo group open until the reset is complete. If the
        // task ran later, its changes would fall outside the group.
        rack->renderQueue()->dispatchSyncToQueue([&] { rack->resetCables(group); });
    });
    runMainQueue();
    auto inModel = std::dynamic_pointer_cast<PortIn>(out->in->modelObject());
    EXPECT_FALSE(inModel->inputID());
    EXPECT_TRUE(std::dynamic_pointer_cast<PortIn>(pass->in->modelObject())->normalID()) << "normals stay";
    // The counter was cleared after setup, so a single removal means the views are cleared once
    // for the whole reset and not once per cable.
    EXPECT_EQ(overlay->removals, 1);
    HZXPatchChangeManager::undoManager().undo();
    runMainQueue();
    EXPECT_TRUE(inModel->inputID());
}

namespace {

// Frames pumped on the render queue from a thread of their own (besides the renderer's timer), each read
// back at its centre right after it is drawn: every picture the destinations were handed, in order.
class FrameProbe {
public:
    explicit FrameProbe(std::shared_ptr<HZXRenderer> renderer) : renderer_(std::move(renderer)) {
        // The thread starts in the constructor's body, when all members exist. Starting it with
        // the member initialisers would let it use the mutex and the samples, which are declared
        // after it, before they were constructed.
        thread_ = std::thread([this] { run(); });
    }
    ~FrameProbe() { stop(); }
    // May be called more than once, as the tests do before the destructor calls it again: the
    // thread is then no longer joinable and the framebuffer is 0. The thread is joined before the
    // framebuffer is deleted, so no sample can still be using it.
    void stop() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
        auto context = renderer_->kestrixContext();
        // The framebuffer belongs to the context used on the render queue, so it is deleted there,
        // with that context current.
        renderer_->queue()->dispatchSyncToQueue([&] {
            if (framebuffer_ && context && context->makeCurrentContext()) {
                context->executeOpenGLNoContextSwitch([&] { context->functions().glDeleteFramebuffers(1, &framebuffer_); });
            }
            framebuffer_ = 0;
        });
    }
    std::vector<QColor> samples() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy made under the lock, so the caller can go through it while new frames
        // arrive.
        return samples_;
    }
    std::size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return samples_.size();
    }
    // Waits (generously: a cold machine compiles slowly) for a frame of `colour` after the first `from` frames.
    bool waitFor(const QColor& colour, std::size_t from) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The lock is held for the search alone and released before events are processed,
                // so that waiting here does not keep the sampling thread from adding frames.
                std::lock_guard<std::mutex> lock(mutex_);
                // Samples are appended and not removed, so an index taken from count() earlier
                // still marks the same moment.
                for (std::size_t i = from; i < samples_.size(); ++i) {
                    if (samples_[i] == colour) return true;
                }
            }
            // The test thread has to keep serving the main queue while it waits, since a load may
            // have left work there.
            QCoreApplication::processEvents();
            std::this_thread::yield();
        }
        return false;
    }

private:
    void run() {
        double time = 0.0;
        while (running_.load()) {
            // Drawing and reading back form one task on the render queue, so neither a timer frame
            // nor a patch switch can come between the frame and its sample. The synchronous call
            // also keeps frames from piling up.
            renderer_->queue()->dispatchSyncToQueue([&] {
                renderer_->runOneFrameAt(time, 1.0 / 60.0);
                auto context = renderer_->kestrixContext();
                const auto& image = renderer_->lastSynthImage();
                // Leaves the task without a sample when there is no picture yet, so samples count
                // pictures that were really drawn.
                if (!context || !image || !context->makeCurrentContext()) return;
                std::uint8_t rgba[4] = {0, 0, 0, 0};
                auto& gl = context->functions();
                context->executeOpenGLNoContextSwitch([&] {
                    // Made once, at the first sample, and used for all later ones.
                    if (!framebuffer_) gl.glGenFramebuffers(1, &framebuffer_);
                    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
                    // The picture is a rectangle texture, which is addressed in whole pixels, so
                    // the centre is half the width and height as integers.
                    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, image->texture(), 0);
                    gl.glReadPixels(image->dimensions().width / 2, image->dimensions().height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                    // Unbinds the framebuffer so the renderer's next frame does not find the
                    // probe's one still bound for reading.
                    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                });
                std::lock_guard<std::mutex> lock(mutex_);
                samples_.push_back(QColor(rgba[0], rgba[1], rgba[2]));
            });
            // Patch time moves by a fixed sixtieth of a second per frame, however long the frame
            // really took.
            time += 1.0 / 60.0;
        }
    }

    std::shared_ptr<HZXRenderer> renderer_;
    std::atomic<bool> running_{true};
    std::thread thread_;
    GLuint framebuffer_ = 0;  // render queue only
    mutable std::mutex mutex_;
    std::vector<QColor> samples_;
};

class LiveSwitchTest : public RackTest {
protected:
    // A library patch of `length` pass-through modules between a solid of `colour` and the main output, so that
    // a rack drawn half built shows black or the other patch's colour.
    std::string storedChain(const std::string& name, const QColor& colour, int length) {
        rack->newInitPatch();
        auto working = rack->workingPatchController();
        auto solid = as<HZXSolidController>(working->modulesByName().at("solid"));
        std::dynamic_pointer_cast<ParamScalar>(solid->red->modelObject())->setValue(colour.redF());
        std::dynamic_pointer_cast<ParamScalar>(solid->green->modelObject())->setValue(colour.greenF());
        std::dynamic_pointer_cast<ParamScalar>(solid->blue->modelObject())->setValue(colour.blueF());
        auto out = as<HZXOutputController>(working->modulesByName().at("mainOut"));
        // With length 3 this builds solid, pass0, pass1, pass2, mainOut. Together with the two
        // modules of the initial patch that makes length + 2 modules: 5 here, and 10 for a length
        // of 8.
        std::shared_ptr<HZXPortOut> previous = solid->out;
        for (int i = 0; i < length; ++i) {
            auto pass = as<HZXPassController>(working->createModule("Pass", QString("pass%1").arg(i)));
            pass->in->connectTo(previous, nullptr);
            previous = pass->out;
        }
        // The initial patch already has a cable from solid to this input. An input has one source,
        // so connecting it again replaces that cable; otherwise the chain would be bypassed.
        out->in->connectTo(previous, nullptr);
        auto patch = workingModel()->copyAs<Patch>();
        patch->setUuid(HZXModelObject::generateNewID());
        patch->setName(name);
        EXPECT_TRUE(library->addPatchRawObject(patch));
        return patch->uuid();
    }
    // What the browser does with a patch the user opens: read by uuid, loaded when it could be read.
    bool openFromLibrary(const std::string& uuid) {
        auto patch = library->patchWithID(uuid);
        // An entry that cannot be read gives null, and the answer is false without asking the rack
        // to load anything.
        return patch && rack->loadPatch(patch);
    }
};

}  // namespace

TEST_F(LiveSwitchTest, everyFrameDrawnDuringSwitchesShowsOneWholePatchAndTheRendererNeverStops) {
    const QColor red(255, 0, 0), green(0, 255, 0);
    // The chains have different lengths as well as colours, so the number of modules also tells
    // which patch is in place.
    const std::string redPatch = storedChain("Red", red, 8);
    const std::string greenPatch = storedChain("Green", green, 3);
    ASSERT_TRUE(openFromLibrary(redPatch));
    FrameProbe probe(renderer);
    // The first picture must be red before any switch, since the first round accepts red as the
    // outgoing colour.
    ASSERT_TRUE(probe.waitFor(red, 0));

    Notifications will(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION);
    Notifications did(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION);
    // A load takes a few milliseconds, in which a loaded machine may not get round to a frame: each one
    // waits for two frames as it begins, and those must show the outgoing patch.
    app->onWillLoad = [&] {
        // The deadline keeps a stalled renderer from hanging the test; the check on old frames
        // then fails instead.
        const std::size_t seen = probe.count();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (probe.count() < seen + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    };
    for (int i = 0; i < 8; ++i) {
        // Even rounds go to green and odd ones back to red, so eight rounds cover four switches in
        // each direction.
        const bool toGreen = i % 2 == 0;
        const QColor before = toGreen ? red : green, after = toGreen ? green : red;
        const std::size_t started = probe.count();
        ASSERT_TRUE(openFromLibrary(toGreen ? greenPatch : redPatch));
        // These two counts divide the frames: those from started up to returned were drawn during
        // the load, and those from returned on came after it. The first group may show either
        // patch, the second just the new one. Black in either group would be a patch drawn half
        // built.
        const std::size_t returned = probe.count();
        EXPECT_TRUE(renderer->timer()->isRunning());
        ASSERT_TRUE(probe.waitFor(after, returned)) << "switch " << i;
        const auto samples = probe.samples();
        for (std::size_t s = started; s < samples.size(); ++s) {
            const QColor& seen = samples[s];
            EXPECT_TRUE(seen == before || seen == after) << "switch " << i << ", frame " << s - started << ": " << seen.name().toStdString();
            if (s >= returned) {
                EXPECT_EQ(seen, after) << "a frame after the switch returned, switch " << i;
            }
        }
        // The outgoing patch kept being drawn while the incoming one was built (the renderer was not stopped).
        std::size_t oldFramesDuringLoad = 0;
        // Each comparison adds 0 or 1. At least one frame of the old colour is required, which
        // would be missing if rendering paused for the load.
        for (std::size_t s = started; s < returned; ++s) oldFramesDuringLoad += samples[s] == before;
        EXPECT_GT(oldFramesDuringLoad, 0u) << "switch " << i;

        // What the rest of the application sees is unchanged: each load tells its will and did change, the
        // rack state holds the new working patch, both undo histories are empty.
        ASSERT_EQ(will.patches.size(), std::size_t(i + 1));
        ASSERT_EQ(did.patches.size(), std::size_t(i + 1));
        EXPECT_EQ(did.patches.back()->uuid(), toGreen ? greenPatch : redPatch);
        EXPECT_EQ(rack->modelObject()->workingPatch(), workingModel());
        EXPECT_EQ(*rack->modelObject()->originalPatchID(), toGreen ? greenPatch : redPatch);
        EXPECT_EQ(rack->workingPatchController()->moduleControllers().size(), toGreen ? 5u : 10u);
        const auto& roots = rack->controlNode()->children();
        // Counted rather than looked up, because a lookup by name would return one node even if
        // the outgoing patch's node were still in the tree.
        EXPECT_EQ(std::count_if(roots.begin(), roots.end(), [](const auto& node) { return node->name() == QString("synth"); }), 1)
            << "one patch in the control tree";
        EXPECT_EQ(rack->controlNode()->childWithName("synth"), rack->workingPatchController()->controlNode());
    }
    EXPECT_FALSE(HZXPatchChangeManager::undoManager().canUndo());
    // The hook refers to locals of this test, while the app lives on into TearDown, so it is
    // cleared before they go.
    app->onWillLoad = nullptr;
    probe.stop();
}

TEST_F(LiveSwitchTest, aSwitchThatFailsKeepsTheRunningPatchOnScreenWithItsMessage) {
    const QColor red(255, 0, 0);
    const std::string redPatch = storedChain("Red", red, 4);
    ASSERT_TRUE(openFromLibrary(redPatch));
    const auto running = rack->workingPatchController();

    // Stored patches that cannot become the working patch: bytes no archiver reads, and a patch of a newer version.
    auto newer = workingModel()->copyAs<Patch>();
    newer->setUuid(HZXModelObject::generateNewID());
    newer->setName("Newer");
    // One above the configured version 5, so the library can read the patch but the rack must
    // refuse it.
    newer->setPatchVersion(6);
    ASSERT_TRUE(library->addPatchRawObject(newer));
    auto broken = workingModel()->copyAs<Patch>();
    broken->setUuid(HZXModelObject::generateNewID());
    broken->setName("Broken");
    {
        auto connection = app->db->db()->newConnection();
        ASSERT_FALSE(connection->readWrite([&](KVReadWriteTransaction& t) {
            // The metadata is genuine and just the archived bytes are unreadable, so the library
            // can list the patch and name it in the message although it cannot decode it.
            t.setData(broken->uuid(), kHZXCollectionPatches, KVBytes{'n', 'o', 'p', 'e'}, HZXLibrary::metadataForPatch(*broken));
        }));
    }
    struct Case {
        std::string uuid;
        const char* message;
    };
    const Case cases[] = {{broken->uuid(), "The patch \"Broken\" cannot be read."},
                          {newer->uuid(), "Sorry, that patch can't be loaded."}};

    FrameProbe probe(renderer);
    ASSERT_TRUE(probe.waitFor(red, 0));
    Notifications will(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION);
    for (const auto& c : cases) {
        // The alerts are emptied for each case, so the count of one covers that case alone: a
        // failed switch must report once, whether it fails in the library or in the rack.
        alerts->shown.clear();
        const std::size_t started = probe.count();
        EXPECT_FALSE(openFromLibrary(c.uuid)) << c.message;
        runMainQueue();
        ASSERT_EQ(alerts->shown.size(), 1u) << c.message;
        EXPECT_EQ(alerts->shown[0].message.toStdString(), c.message);
        EXPECT_EQ(rack->workingPatchController(), running) << "the running patch is untouched";
        EXPECT_EQ(rack->modelObject()->workingPatch(), running->modelObject());
        // The chain of four passes with its solid and output makes six modules; fewer or more
        // would mean the refused load had touched the running patch.
        EXPECT_EQ(running->moduleControllers().size(), 6u);
        EXPECT_TRUE(renderer->timer()->isRunning());
        // Frames go on showing the running patch.
        const std::size_t after = probe.count();
        // Looks past the frame that follows the count, so at least two further frames have to be
        // drawn after the failure.
        ASSERT_TRUE(probe.waitFor(red, after + 1));
        const auto samples = probe.samples();
        // The check covers the frames from before the attempt to after it, so even one black or
        // foreign frame during the failed load would be noticed.
        for (std::size_t s = started; s < samples.size(); ++s) EXPECT_EQ(samples[s], red) << c.message;
    }
    EXPECT_TRUE(will.patches.empty()) << "a refused switch tells nobody of a change";
    probe.stop();
}
