// The snapshot pad module on a real patch: its one view with the panel, the panels it shows on, its
// remote-control node, the status older patches upgrade to, and a drag over the pad reaching the pad
// controller.
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/ui/HZXSnapshotPadView.h"

#include <QCoreApplication>

using namespace vexel_test;

// Checks the module through both of its ends: the params it stores and the panel widget it shows.
// Each test loads its own patch and takes the module out of it by the name "snapshotPad". The
// upgrade test archives a fresh patch once and unarchives the same bytes for each case, so a
// version set on one model cannot leak into the next. The gesture test calls the panel's delegate
// directly, so it covers the way from the delegate to the controller and back to the panel's
// values.
class SnapshotPadModuleTest : public ModuleTest {
protected:
    std::shared_ptr<VexelSnapshotPad> padModule(const std::shared_ptr<HZXPatch>& patch) {
        return module<VexelSnapshotPad>(patch, "snapshotPad");
    }
};

TEST_F(SnapshotPadModuleTest, oneViewHoldsThePanelShownWithSaveButtonsOnlyOnTheKnobsPanel) {
    auto patch = load();
    auto pad = padModule(patch);
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->displayName(), "Snapshots");
    EXPECT_EQ(pad->className(), "SnapshotPad");
    ASSERT_EQ(pad->views().size(), 1u);
    QWidget* view = pad->views()[0];
    EXPECT_EQ(view->size(), QSize(373, 307));
    ASSERT_TRUE(pad->padView());
    EXPECT_EQ(pad->padView()->parentWidget(), view);
    EXPECT_EQ(pad->padView()->geometry(), QRect(0, 0, 373, 307));
    EXPECT_TRUE(pad->ports().empty());
    for (const char* name : {"snapshotStatus", "x", "y"}) EXPECT_TRUE(pad->params().count(name)) << name;

    struct Case {
        int panel;
        bool shown, saving;
    };
    // Panel 2 hides the view yet leaves saving allowed, while panel 0 shows it without saving.
    // Panel 1 comes again at the end to prove that both settings return after panel 0.
    for (const auto& c : {Case{1, true, true}, Case{2, false, true}, Case{0, true, false}, Case{1, true, true}}) {
        pad->showViewsForPanel(c.panel);
        EXPECT_EQ(!view->isHidden(), c.shown) << "panel " << c.panel;
        EXPECT_EQ(pad->padView()->savingAllowed(), c.saving) << "panel " << c.panel;
    }
}

TEST_F(SnapshotPadModuleTest, itsRemoteControlNodeHoldsTheFourSaveNodesAndTargetsThePanel) {
    auto patch = load();
    auto pad = padModule(patch);
    auto node = pad->controlNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->targetView(), pad->padView());
    std::vector<QString> names;
    // A child without a name goes in as an empty string, which can match none of the four names
    // looked for.
    for (const auto& child : node->children()) names.push_back(child->name().value_or(QString()));
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_NE(std::find(names.begin(), names.end(), QString("saveSnapshot%1").arg(slot)), names.end()) << slot;
    }
}

TEST_F(SnapshotPadModuleTest, olderPatchesComeUpWithThePadOnAndNewerOnesKeepTheirStatus) {
    auto fresh = load();
    EXPECT_EQ(padModule(fresh)->choiceValue("snapshotStatus"), 0) << "a new pad: nothing saved";
    EXPECT_TRUE(padModule(fresh)->padView()->disabled());
    fresh->prepareToBeSaved();
    const auto bytes = UrbaCoder::archivedDataWithRootObject(fresh->modelObject());
    struct Case {
        std::int32_t version;
        int status;
    };
    // The archived pad holds status 0. Versions 4 and 0 must turn it to 1 and version 5 must leave
    // it at 0, which puts the border between 4 and 5.
    for (const auto& c : {Case{4, 1}, Case{0, 1}, Case{5, 0}}) {
        SCOPED_TRACE("stored version " + std::to_string(c.version));
        QRVNError error;
        auto model = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error));
        ASSERT_TRUE(model);
        model->setPatchVersion(c.version);
        // Counted before the load, so a second status param added by the upgrade would show up as
        // one more.
        const size_t storedParams = model->moduleByName("snapshotPad")->params().size();
        auto loaded = load(model);
        auto pad = padModule(loaded);
        ASSERT_TRUE(pad);
        EXPECT_EQ(pad->choiceValue("snapshotStatus"), c.status);
        EXPECT_EQ(pad->padView()->disabled(), c.status == 0);
        EXPECT_EQ(model->moduleByName("snapshotPad")->params().size(), storedParams) << "the stored status is reused, not doubled";
    }
    // A module stored without any status (as before version 5) gets one, on.
    QRVNError error;
    auto model = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error));
    auto stored = model->moduleByName("snapshotPad");
    // The loop runs over a copy of the map, because removeParam changes the module's params while
    // the loop is going on.
    for (const auto& [id, param] : Module::ParamMap(stored->params())) {
        if (param->name() == std::optional<std::string>("snapshotStatus")) stored->removeParam(param);
    }
    model->setPatchVersion(3);
    auto loaded = load(model);
    EXPECT_EQ(padModule(loaded)->choiceValue("snapshotStatus"), 1);
    EXPECT_FALSE(padModule(loaded)->padView()->disabled());
}

TEST_F(SnapshotPadModuleTest, theViewsGesturesReachThePadController) {
    auto patch = load();
    auto pad = padModule(patch);
    auto* panel = pad->padView();
    ASSERT_TRUE(panel && panel->delegate());
    // A fresh pad starts disabled, with status 0, so the test switches the panel on before it
    // plays the drag.
    panel->setDisabled(false);
    // The calls keep the order of one drag: started, a position, complete.
    panel->delegate()->padPositionUpdatesFromViewStarted();
    panel->delegate()->padPositionUpdatedFromView(0.25, 0.75);
    panel->delegate()->padPositionUpdatesFromViewComplete();
    EXPECT_NEAR(panel->xValue(), 0.25, 1e-12) << "the controller pushes a view drag back at once";
    EXPECT_NEAR(panel->yValue(), 0.75, 1e-12);
}
