// The module base: panel switching by notification, the grid and default layouts, normals between
// modules and their failures, and the knob views of the kaleidoscope and trails inside the transform's.
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/kaleidoscope/VexelKaleidoscope.h"
#include "engine/ui/HZXControlKnobViewImpl.h"
#include "app/modules/transform/VexelTransform.h"
#include "app/modules/trails/VexelTrails.h"
#include "engine/model/Module.h"

using namespace vexel_test;

namespace {

// Five knobs with the rack's knob views (80 by 84), for the default layout.
class FiveKnobs : public VexelModuleController {
public:
    // No positions are given, which leaves the placing to the default layout. The names are added
    // in alphabetical order, so sorted order and order of adding are the same.
    void setup() override {
        for (const char* name : {"a", "b", "c", "d", "e"}) addKnobParam(name, name, 0, 1, 0.5);
    }
};

}  // namespace

class ModuleBaseTest : public ModuleTest {};

TEST_F(ModuleBaseTest, aPanelChangeShowsOnlyThatPanelsViews) {
    auto patch = load();
    auto transform = module<VexelTransform>(patch, "transform");
    ASSERT_EQ(transform->frontViews().size(), 1u);
    ASSERT_EQ(transform->backViews().size(), 1u);
    EXPECT_TRUE(transform->browseViews().empty());
    QWidget* knobs = transform->frontViews()[0];
    QWidget* jacks = transform->backViews()[0];
    EXPECT_EQ(knobs, transform->views()[0]);
    EXPECT_EQ(jacks, transform->views()[1]);
    struct Case {
        int panel;
        bool knobsShown, jacksShown;
    };
    // Panel 1 shows the front view and 2 the back one; 0 hides both, and 7 shows the back view
    // just as 2 does.
    for (const auto& c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}, Case{7, false, true}}) {
        // The widgets are checked straight after the post, without running the event loop, so the
        // switch has to happen within the call.
        QRVNNotificationCenter::defaultCenter().post(VexelModuleController::kShowPanelChangeNotification, nullptr,
                                                     {{"panel", c.panel}});
        // isHidden() gives the view's own state; isVisible() would stay false here because no
        // window is shown.
        EXPECT_EQ(!knobs->isHidden(), c.knobsShown) << "panel " << c.panel;
        EXPECT_EQ(!jacks->isHidden(), c.jacksShown) << "panel " << c.panel;
    }
    patch->removeModule(transform);
    EXPECT_TRUE(transform->views().empty());
    // The module object is still alive through this test's pointer but has no views left. A post
    // after its removal must pass without touching the old ones; getting through the line is the
    // check.
    QRVNNotificationCenter::defaultCenter().post(VexelModuleController::kShowPanelChangeNotification, nullptr, {{"panel", 1}});
}

TEST_F(ModuleBaseTest, theGridCentresEachCellAndAShortLastRowStartsAtTheLeft) {
    // 5 controls in 2 columns: 3 rows; the fifth in column 0 of row 2.
    const QRectF rect(10, 20, 300, 400);
    // Centres divide the rectangle by columns + 1 and rows + 1. Column 0 is at 10 + 300 / 3 = 110
    // and column 1 at 210; row 0 is at 20 + 400 / 4 = 120 and row 2 at 320.
    EXPECT_EQ(VexelModuleController::gridCellCentre(0, 5, 2, rect), QPointF(110, 120));
    EXPECT_EQ(VexelModuleController::gridCellCentre(1, 5, 2, rect), QPointF(210, 120));
    EXPECT_EQ(VexelModuleController::gridCellCentre(4, 5, 2, rect), QPointF(110, 320));
    // The first form grows the bounds by 10 and takes 20 off the top.
    EXPECT_EQ(VexelModuleController::gridRectForContainerSize(QSizeF(199, 315)), QRectF(-10, 10, 219, 315));
}

TEST_F(ModuleBaseTest, theDefaultLayoutStartsANewColumnWhereAControlWouldEndBelowTheView) {
    auto module = std::make_shared<FiveKnobs>();
    auto patch = load();
    // Made and set up by hand instead of from the patch's model, so the test also cleans it up at
    // the end.
    module->initWithDelegateAndName(patch, "five", 5);
    QWidget* container = module->views()[0];
    ASSERT_TRUE(container);
    ASSERT_EQ(container->size(), QSize(300, 300));
    std::vector<QPoint> origins;
    int height = 0;
    for (const auto& [name, param] : module->params()) {
        QWidget* view = param->defaultView();
        ASSERT_TRUE(dynamic_cast<HZXControlKnobViewImpl*>(view));
        ASSERT_EQ(view->parentWidget(), container);
        origins.push_back(view->pos());
        height = view->height();
    }
    ASSERT_EQ(height, 84) << "the rack's knob view";
    const int fit = 300 / height;  // 3 controls per column: the fourth would end at 336
    for (size_t i = 0; i < origins.size(); ++i) {
        const int column = int(i) / fit, row = int(i) % fit;
        // Columns are one knob width apart. Control 2 sits at (0, 168), control 3 opens the second
        // column at (80, 0) and control 4 follows at (80, 84).
        EXPECT_EQ(origins[i], QPoint(80 * column, height * row)) << "control " << i;
    }
    module->cleanUp();
}

TEST_F(ModuleBaseTest, aNormalIsMadeOnceAndFailuresAreSkipped) {
    auto patch = load();
    auto trails = module<VexelTrails>(patch, "trails");
    auto transform = module<VexelTransform>(patch, "transform");
    auto in = std::dynamic_pointer_cast<HZXPortIn>(trails->getPort("in"));
    const auto before = in->normalID();
    // Loading the template has already given this input a normal, which the rest of the test tries
    // to disturb.
    ASSERT_TRUE(before);
    trails->createNormalFromModule(transform, "transformOut", "in");
    EXPECT_EQ(in->normalID(), before) << "an input that has a normal keeps it";
    // Three calls with one bad argument each: an unknown output, a null source module and an
    // unknown input. Each must return quietly and leave the existing normal as it was.
    trails->createNormalFromModule(transform, "noSuchPort", "in");
    trails->createNormalFromModule(nullptr, "transformOut", "in");
    trails->createNormalFromModule(transform, "transformOut", "noSuchPort");
    EXPECT_EQ(in->normalID(), before);
}

TEST_F(ModuleBaseTest, theKaleidoscopeAndTrailsKnobViewsLiveInsideTheTransforms) {
    auto patch = load();
    QWidget rack;
    auto transform = module<VexelTransform>(patch, "transform");
    for (const auto& name : {"kaleidoscope", "trails"}) {
        auto m = module<VexelModuleController>(patch, name);
        m->addViewsToContainer(&rack);
        // The container passed in is used for the patch view alone; the knob view goes into the
        // transform's knob view, found through the patch.
        EXPECT_EQ(m->views()[0]->parentWidget(), transform->views()[0].data()) << name;
        EXPECT_EQ(m->views()[1]->parentWidget(), &rack) << name;
    }
    // Removing the transform leaves the guests' views to their own modules.
    patch->removeModule(transform);
    auto kaleidoscope = module<VexelKaleidoscope>(patch, "kaleidoscope");
    ASSERT_TRUE(kaleidoscope->views()[0]) << "the host's removal must not delete a guest's view";
    // A QWidget deletes its children with itself, so the guest's view has to be taken out before
    // the host's container goes. It is left without a parent.
    EXPECT_EQ(kaleidoscope->views()[0]->parentWidget(), nullptr);

    // Without a module named "transform" the knob view goes nowhere.
    auto model = Patch::make();
    auto stored = Module::make();
    stored->setName(std::string("kaleidoscope"));
    stored->setModuleType(std::string("Kaleidoscope"));
    model->addModule(stored);
    model->setPatchVersion(5);
    auto alone = module<VexelKaleidoscope>(load(model), "kaleidoscope");
    ASSERT_TRUE(alone);
    alone->addViewsToContainer(&rack);
    EXPECT_EQ(alone->views()[0]->parentWidget(), nullptr);
    EXPECT_EQ(alone->views()[1]->parentWidget(), &rack);
    // Modules are removed while rack, the parent of some of their views, still exists. TearDown
    // calls this again, so a second removal on an emptied patch must do no harm.
    for (const auto& p : patches) p->removeAllModules();
}

TEST_F(ModuleBaseTest, aModuleAnswersTheViewItKeepsBesideAPort) {
    auto patch = load();
    auto trails = module<VexelTrails>(patch, "trails");
    EXPECT_EQ(trails->getPortView("in"), nullptr) << "none kept";
    // The LED is a child of the patch view and goes when that view is deleted.
    auto* led = new QWidget(trails->views()[1]);
    trails->setPortView("in", led);
    EXPECT_EQ(trails->getPortView("in"), led);
    EXPECT_EQ(trails->getPortView("out"), nullptr);
    trails->removeAllViews();
    // The port must answer null rather than the old address, since led may no longer be used from
    // here on.
    EXPECT_EQ(trails->getPortView("in"), nullptr) << "gone with the module's views";
}
