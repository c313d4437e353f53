// The patch controller builds its modules from a stored patch through the registry (with upgrades and
// normals), and the per-frame pull evaluates exactly the reached modules, once each, with feedback loops
// served from the previous frame, on real GL.
#include "TestModules.h"

#include "engine/model/ParamChoice.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/patch/HZXPatchTraversalState.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageConversion.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace test_modules;

namespace {

// Stands in for an application's patch class: it records how often and in which state the loading
// hooks run, so the version test can check their effect after
// createModuleControllersFromModelObject returns.
class UpgradingPatch : public HZXPatch {
public:
    std::vector<std::int32_t> sawVersion;
    bool addSolidOnUpgrade = false;
    int normalsCalls = 0;
    int initPatchCalls = 0;
    // The target version passed in is ignored. What gets recorded is patchVersion() at the moment
    // of the call, which shows whether the model still carries its stored version while the
    // upgrade runs: a patch stored at 3 must record 3, not 5.
    void upgradePatchToPatchVersion(std::int32_t) override {
        sawVersion.push_back(patchVersion());
        // Creating a module in the middle of the upgrade puts it in the model before the loader
        // has finished, the case in which one module could end up with two controllers.
        if (addSolidOnUpgrade) createModule("Solid", "added");
    }
    void createNormals() override { ++normalsCalls; }
    void createInitPatch() override {
        ++initPatchCalls;
        createModule("Output", "mainOut");
    }
};

// Gives each test a current 16 by 8 GL context behind a delegate and a list of the patches it
// made. The patches share that delegate, so they draw into the same context.
class PatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestModules();
        delegate = std::make_shared<TestPatchDelegate>();
        delegate->context = KXContext::contextWithDimensions(KXSize{16, 8});
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to draw without a context.
        ASSERT_TRUE(delegate->context) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
        ASSERT_TRUE(delegate->context->makeCurrentContext());
    }
    void TearDown() override {
        // Modules are removed while the delegate and its context are still alive; the fixture's
        // members are destroyed later, after TearDown has returned.
        for (auto& patch : patches) patch->removeAllModules();
        patches.clear();
    }

    // Makes a patch of class P on the given model, or on a new empty one, and keeps it for
    // TearDown. It does not build controllers from the model: a test with a stored patch has to
    // call createModuleControllersFromModelObject itself, after any changes it wants the loader to
    // meet.
    template <class P = HZXPatch>
    std::shared_ptr<P> newPatch(std::shared_ptr<Patch> model = Patch::make()) {
        auto patch = std::make_shared<P>();
        patch->initWithDelegate(delegate, model);
        patches.push_back(patch);
        return patch;
    }

    // Archives and decodes the model, as a save and a later load do.
    static std::shared_ptr<Patch> roundTrip(const std::shared_ptr<Patch>& model) {
        // Going through bytes gives an object graph of its own, so tests can damage or re-version
        // the result without touching the patch it was built from. If decoding fails the cast
        // gives null, the expectation is recorded and null is returned to the caller.
        auto bytes = UrbaCoder::archivedDataWithRootObject(model);
        QRVNError error;
        auto decoded = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error));
        EXPECT_TRUE(decoded);
        return decoded;
    }

    std::array<int, 3> pixel(const std::shared_ptr<KXDrawable>& drawable) {
        // Draws the drawable and reads one pixel at the middle by integer division, so a 16 by 8
        // image is read at (8, 4). One pixel is enough because the test modules are expected to
        // fill the picture with one colour.
        QImage image = imageWithKXImage(*delegate->context, drawable->drawWithContext(*delegate->context));
        const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
        return {c.red(), c.green(), c.blue()};
    }

    std::shared_ptr<TestPatchDelegate> delegate;
    std::vector<std::shared_ptr<HZXPatch>> patches;
};

void plug(const std::shared_ptr<HZXPortOut>& from, const std::shared_ptr<HZXPortIn>& to) {
    // Connections are made from the input's side: an input's model holds one optional inputID,
    // while an output's model holds a collection of outputIDs.
    to->connectTo(from, nullptr);
}

}  // namespace

TEST_F(PatchTest, storedPatchIsRebuiltThroughTheRegistryAndPullsEndToEnd) {
    auto built = newPatch();
    auto solid = as<HZXSolidController>(built->createModule("Solid", "solid"));
    auto pass = as<HZXPassController>(built->createModule("Pass", "pass"));
    auto out = as<HZXOutputController>(built->createModule("Output", "mainOut"));
    ASSERT_TRUE(solid && pass && out);
    EXPECT_EQ(solid->getModuleType(), "Solid");
    plug(solid->out, pass->in);
    plug(pass->out, out->in);
    // A stored green solid, and a module of a type this program does not know.
    std::dynamic_pointer_cast<ParamScalar>(solid->green->modelObject())->setValue(1.0);
    // The values go into the model objects because the model is what roundTrip archives. Red has
    // to be cleared as well: a new solid draws red, so setting green alone would give yellow,
    // (255, 255, 0).
    std::dynamic_pointer_cast<ParamScalar>(solid->red->modelObject())->setValue(0.0);
    auto stranger = Module::make();
    stranger->setModuleType("Nonexistent");
    stranger->setName("stranger");
    // The module goes straight into the model, since createModule returns null for a type the
    // registry does not know and would leave nothing to store.
    built->modelObject()->addModule(stranger);

    auto stored = roundTrip(built->modelObject());
    stored->setPatchVersion(5);
    auto loaded = newPatch(stored);
    loaded->createModuleControllersFromModelObject();

    // Four stored modules give three controllers: solid, pass and mainOut are found in the
    // registry, and the stranger is passed over without stopping the load.
    EXPECT_EQ(loaded->moduleControllers().size(), 3u);
    EXPECT_EQ(stored->modules().size(), 4u) << "the unknown module stays in the model, to be saved back";
    ASSERT_TRUE(loaded->mainOutputController());
    EXPECT_EQ(loaded->mainOutputController()->name(), QString("mainOut"));
    EXPECT_EQ(loaded->modulesByName().count("stranger"), 0u);

    auto image = loaded->updateForDraw(0.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixel(image), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(PatchTest, eachReachedModuleRunsOncePerFrameAndTheStaticHookOnlyAfterAChange) {
    auto patch = newPatch();
    auto solid = as<HZXSolidController>(patch->createModule("Solid", "solid"));
    auto mix = as<HZXMixController>(patch->createModule("Mix", "mix"));
    auto out = as<HZXOutputController>(patch->createModule("Output", "mainOut"));
    auto unreached = as<HZXSolidController>(patch->createModule("Solid", "unreached"));
    // The modules already have controllers from createModule. Running the loader over them adds no
    // second set, as the test with the twins checks by counting.
    patch->createModuleControllersFromModelObject();
    plug(solid->out, mix->a);
    plug(solid->out, mix->b);  // feeds two inputs of the frame
    plug(mix->out, out->in);

    // Solid is asked twice in each frame, through both inputs of mix, yet three frames must give
    // three calls and not six.
    for (int frame = 0; frame < 3; ++frame) patch->updateForDraw(frame / 60.0);
    EXPECT_EQ(solid->perFrameCalls, 3);
    EXPECT_EQ(mix->perFrameCalls, 3);
    EXPECT_EQ(solid->staticCalls, 1) << "parameters unchanged since the first frame";
    EXPECT_EQ(unreached->perFrameCalls, 0);
    EXPECT_EQ(unreached->staticCalls, 0);
    // The change flag is cleared by a module's own evaluation, so a module that is not reached
    // keeps it and would still run its static hook when first patched in.
    EXPECT_TRUE(unreached->paramsChangedSinceLastFrame());
    // This pull is a fourth frame, so it comes after the call counts have been checked. Averaging
    // red with red leaves red.
    EXPECT_EQ(pixel(patch->updateForDraw(0.1)), (std::array<int, 3>{255, 0, 0}));

    // One change, then two frames: the static count goes from 1 to 2 in the first of them and
    // stays there in the second. Adding blue to the red solid gives magenta.
    solid->blue->setValueImmediatelyDuringCreateInitPatch(1.0);
    patch->updateForDraw(0.2);
    patch->updateForDraw(0.3);
    EXPECT_EQ(solid->staticCalls, 2);
    EXPECT_EQ(pixel(patch->updateForDraw(0.4)), (std::array<int, 3>{255, 0, 255}));
}

TEST_F(PatchTest, anImageFeedbackLoopSeesThePreviousFrame) {
    // solid(red) -> mix.a; mix.out -> pass.in; pass.out -> mix.b; mix.out -> mainOut.
    auto patch = newPatch();
    auto solid = as<HZXSolidController>(patch->createModule("Solid", "solid"));
    auto mix = as<HZXMixController>(patch->createModule("Mix", "mix"));
    auto pass = as<HZXPassController>(patch->createModule("Pass", "delay"));
    auto out = as<HZXOutputController>(patch->createModule("Output", "mainOut"));
    patch->createModuleControllersFromModelObject();
    plug(solid->out, mix->a);
    plug(mix->out, pass->in);
    plug(pass->out, mix->b);
    plug(mix->out, out->in);

    // Each frame: red averaged with the loop's picture of the frame before: 1/2, 3/4, 7/8 ...
    const int expected[] = {128, 191, 223, 239};
    for (int frame = 0; frame < 4; ++frame) {
        auto image = patch->updateForDraw(frame / 60.0);
        // Starting from an empty loop the exact values are 127.5, 191.25, 223.1 and 239.1. The
        // tolerance of 2 takes up rounding, which is carried round the loop from frame to frame.
        EXPECT_NEAR(pixel(image)[0], expected[frame], 2) << "frame " << frame;
        // Mix is reached from the main output and again from pass while it is still being
        // evaluated. The second request is answered with the earlier picture, so the count rises
        // by one per frame and the recursion ends.
        EXPECT_EQ(mix->perFrameCalls, frame + 1);
        EXPECT_EQ(pass->perFrameCalls, frame + 1);
    }
}

TEST_F(PatchTest, aControlLoopEndsAndIsServedFromTheBuffer) {
    // counterA.in <- counterB.out, counterB.in <- counterA.out; pulled from A through the output module's walk.
    auto patch = newPatch();
    auto a = as<HZXCounterController>(patch->createModule("Counter", "a"));
    auto b = as<HZXCounterController>(patch->createModule("Counter", "b"));
    patch->createModuleControllersFromModelObject();
    plug(b->out, a->in);
    plug(a->out, b->in);
    std::vector<double> seen;
    for (int frame = 0; frame < 3; ++frame) {
        // Pulling a directly bypasses the patch's updateForDraw, which begins a new frame for the
        // modules. Without clearing both flags by hand, the second pass would find the modules
        // already done and return the old value.
        for (auto& m : patch->moduleControllers()) { m->setReadyToDraw(false); m->setVisited(false); }
        auto value = a->updateForDraw(0.0, "out", HZXPortContentTypeControl);
        seen.push_back(std::get<double>(value));
    }
    // The values follow from each counter adding one to its input. In the first pass a asks b, b
    // asks a, which is already being visited and answers 0, so b gives 1 and a gives 2. The next
    // pass feeds that 2 back: b gives 3 and a gives 4, then 5 and 6.
    EXPECT_EQ(seen, (std::vector<double>{2.0, 4.0, 6.0}));
    EXPECT_EQ(a->perFrameCalls, 3);
    EXPECT_EQ(b->perFrameCalls, 3);
}

TEST_F(PatchTest, aCableWinsOverANormalAndAnUnpatchedInputIsCleared) {
    auto patch = newPatch();
    auto red = as<HZXSolidController>(patch->createModule("Solid", "red"));
    auto blue = as<HZXSolidController>(patch->createModule("Solid", "blue"));
    auto out = as<HZXOutputController>(patch->createModule("Output", "mainOut"));
    patch->createModuleControllersFromModelObject();
    // Turns the second solid from the default red to blue, so the colour of the frame tells which
    // source was used.
    blue->red->setValueImmediatelyDuringCreateInitPatch(0.0);
    blue->blue->setValueImmediatelyDuringCreateInitPatch(1.0);

    EXPECT_EQ(pixel(patch->updateForDraw(0)), (std::array<int, 3>{0, 0, 0})) << "no cable, no normal: empty image";
    out->in->normalTo(red->out);
    EXPECT_EQ(pixel(patch->updateForDraw(0)), (std::array<int, 3>{255, 0, 0}));
    // Blue is not yet connected to anything, so the frames so far must not have evaluated it.
    EXPECT_EQ(blue->perFrameCalls, 0);
    plug(blue->out, out->in);
    EXPECT_EQ(pixel(patch->updateForDraw(0)), (std::array<int, 3>{0, 0, 255}));
    // The cable overrides the normal without deleting it. The normal is still listed from both of
    // its ends, the input and red's output, while blue's output has a cable and no normal.
    EXPECT_EQ(patch->normalsForPort(*out->in).size(), 1u);
    EXPECT_EQ(patch->normalsForPort(*red->out).size(), 1u);
    EXPECT_TRUE(patch->normalsForPort(*blue->out).empty());
}

TEST_F(PatchTest, versionsUpgradesInitialPatchAndNormalsRunInOrder) {
    // An empty stored patch gets the initial patch and the current version.
    auto empty = Patch::make();
    // An old version on a patch without modules: the loader fills it through createInitPatch and
    // brings it to version 5.
    empty->setPatchVersion(1);
    auto fresh = newPatch<UpgradingPatch>(empty);
    fresh->createModuleControllersFromModelObject();
    EXPECT_EQ(fresh->initPatchCalls, 1);
    EXPECT_EQ(fresh->normalsCalls, 1);
    EXPECT_EQ(empty->patchVersion(), 5);
    ASSERT_TRUE(fresh->mainOutputController());

    // A version-3 patch whose upgrade adds a module: one controller for it; modules see the stored version.
    auto built = newPatch();
    auto solid = as<HZXSolidController>(built->createModule("Solid", "solid"));
    built->createModule("Output", "mainOut");
    auto stored = roundTrip(built->modelObject());
    stored->setPatchVersion(3);
    // Registering the same class name again replaces the factory, so the loader builds solids that
    // drop "blue" during their upgrade. It must be done in the factory, because the controllers
    // are created and upgraded inside one call and the test has no chance to configure them in
    // between.
    HZXModuleTypeRegistry::shared().registerClass(HZXModuleClass{"HZXSolidController", [] {
        auto module = std::make_shared<HZXSolidController>();
        // The class name has to be set by hand, since the module type is derived from it:
        // "HZXSolidController" gives "Solid".
        module->setClassName("HZXSolidController");
        module->dropOnUpgrade = {"blue"};
        return std::static_pointer_cast<HZXModuleController>(module);
    }});
    auto upgraded = newPatch<UpgradingPatch>(stored);
    upgraded->addSolidOnUpgrade = true;
    upgraded->createModuleControllersFromModelObject();
    // Puts the plain factories back, so that later lookups of the type do not build solids that
    // drop parameters.
    registerTestModules();

    EXPECT_EQ(upgraded->sawVersion, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(stored->patchVersion(), 5);
    // The stored solid and output plus the module added by the upgrade. A controller count of 4
    // would mean the added module was built by createModule and once more by the loader's pass
    // over the model.
    EXPECT_EQ(upgraded->moduleControllers().size(), 3u);
    EXPECT_EQ(stored->modules().size(), 3u);
    auto reloaded = as<HZXSolidController>(upgraded->modulesByName().at("solid"));
    ASSERT_TRUE(reloaded);
    // The module upgrade ran while the patch was still at 3, and the version read afterwards is 5.
    // The number is therefore raised after the module upgrades, which need the old one to decide
    // what to convert.
    EXPECT_EQ(reloaded->upgradeSawVersion, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(reloaded->patchVersion(), 5);
    auto added = as<HZXSolidController>(upgraded->modulesByName().at("added"));
    EXPECT_EQ(added->upgradeSawVersion, (std::vector<std::int32_t>{5})) << "new modules need no upgrade";
    // The upgrade dropped the stored "blue" from the model; setup declared it again with its default.
    std::size_t blues = 0;
    // Each comparison adds 0 or 1. A name is optional, and one that is not set compares unequal to
    // the text.
    for (const auto& [uuid, param] : reloaded->modelObject()->params()) blues += param->name() == std::string("blue");
    EXPECT_EQ(blues, 1u);
    (void)solid;
}

TEST_F(PatchTest, sameNamesUnknownTypesAndRemovalOfTheMainOutput) {
    auto patch = newPatch();
    auto first = patch->createModule("Solid", "twin");
    auto second = patch->createModule("Solid", "twin");
    EXPECT_EQ(patch->createModule("Nonexistent", "x"), nullptr);
    EXPECT_EQ(patch->modelObject()->modules().size(), 2u) << "an unknown type adds nothing to the model";
    auto out = patch->createModule("Output", "mainOut");
    patch->createModuleControllersFromModelObject();
    // Names need not be unique. The lookup by name keeps the module created last, while both twins
    // stay in the controller list: two solids and the output make three.
    EXPECT_EQ(patch->modulesByName().at("twin"), second);
    EXPECT_EQ(patch->moduleControllers().size(), 3u);
    ASSERT_EQ(patch->mainOutputController(), out);
    patch->removeModule(out);
    EXPECT_EQ(patch->mainOutputController(), nullptr);
    EXPECT_EQ(patch->updateForDraw(0), nullptr) << "no main output: no image";
    // The test still holds the removed controller, which must have let go of its model object.
    EXPECT_EQ(out->modelObject(), nullptr);
    (void)first;
}

TEST_F(PatchTest, removingStoredPortsTakesTheirConnectionsAndNormalsAlong) {
    auto patch = newPatch();
    auto solid = as<HZXSolidController>(patch->createModule("Solid", "solid"));
    auto p1 = as<HZXPassController>(patch->createModule("Pass", "p1"));
    auto p2 = as<HZXPassController>(patch->createModule("Pass", "p2"));
    auto p3 = as<HZXPassController>(patch->createModule("Pass", "p3"));
    plug(solid->out, p1->in);
    plug(solid->out, p2->in);
    p3->in->normalTo(solid->out);
    auto outModel = std::dynamic_pointer_cast<Port>(solid->out->modelObject());
    // Removing the output's model must clear the references held by other modules: two inputs
    // joined by cable and a third joined by a normal, which is kept in a separate field.
    solid->removePortFromModelObject(outModel);
    EXPECT_FALSE(std::dynamic_pointer_cast<PortIn>(p1->in->modelObject())->inputID());
    EXPECT_FALSE(std::dynamic_pointer_cast<PortIn>(p2->in->modelObject())->inputID());
    EXPECT_FALSE(std::dynamic_pointer_cast<PortIn>(p3->in->modelObject())->normalID());
    EXPECT_EQ(solid->modelObject()->ports().size(), 0u);

    plug(p1->out, p2->in);
    auto inModel = std::dynamic_pointer_cast<Port>(p2->in->modelObject());
    p2->removePortFromModelObject(inModel);
    // The same rule in the other direction: removing an input must take its entry out of the
    // source output's list.
    EXPECT_TRUE(std::dynamic_pointer_cast<PortOut>(p1->out->modelObject())->outputIDs().empty());
}

TEST_F(PatchTest, theWalkVisitsEveryPortOnceThroughLoopsAndNormalsKeepTheCableDepth) {
    auto patch = newPatch();
    auto solid = as<HZXSolidController>(patch->createModule("Solid", "solid"));
    auto mix = as<HZXMixController>(patch->createModule("Mix", "mix"));
    auto pass = as<HZXPassController>(patch->createModule("Pass", "delay"));
    auto out = as<HZXOutputController>(patch->createModule("Output", "mainOut"));
    patch->createModuleControllersFromModelObject();
    // Solid hangs on mix by a normal and all other links are cables, so the two depth counters can
    // be told apart on this one step.
    mix->a->normalTo(solid->out);
    plug(mix->out, pass->in);
    plug(pass->out, mix->b);
    plug(mix->out, out->in);

    std::map<const HZXPort*, int> calls;
    std::map<const HZXPort*, std::pair<std::uint64_t, std::uint64_t>> depths;  // depth, cable depth
    patch->traversePortsFromMainOutputAndPerformAction([&](const std::shared_ptr<HZXPatchTraversalState>& s) {
        auto port = s->currentPort();
        ++calls[port.get()];
        // The loop through pass leads back to mix.out. A second visit would overwrite these
        // depths, which is why the number of calls is checked before the depths are compared.
        depths[port.get()] = {s->depth(), s->cableDepth()};
    });
    // compositeOut, in, mix.out, a, b, solid.out, pass.out, pass.in: 8 ports, each once.
    EXPECT_EQ(calls.size(), 8u);
    for (const auto& [port, count] : calls) EXPECT_EQ(count, 1);
    EXPECT_EQ(depths[solid->out.get()].second, depths[mix->a.get()].second) << "a normal is no cable";
    EXPECT_EQ(depths[solid->out.get()].first, depths[mix->a.get()].first + 1);
}

TEST_F(PatchTest, sizesAndModuleTypes) {
    auto patch = newPatch();
    // Fractions are cut off, not rounded: 800.7 becomes 800. The render size does not follow the
    // canvas and stays at 640 by 480.
    patch->rendererDimensionsChanged(800.7, 600.2);
    EXPECT_EQ(patch->modelObject()->canvasWidth(), 800);
    EXPECT_EQ(patch->modelObject()->canvasHeight(), 600);
    EXPECT_EQ(patch->renderDimensions(), QSizeF(640, 480)) << "the hd flag is off";

    auto module = std::make_shared<HZXModuleController>();
    module->setClassName("HZXMixerController");
    // The type is the class name without its "HZX" prefix and "Controller" suffix. It is kept
    // after the first request, so a class name has to be set before anything asks for the type.
    EXPECT_EQ(module->getModuleType(), "Mixer");
    module->setClassName("HZXOtherController");
    EXPECT_EQ(module->getModuleType(), "Mixer") << "computed once";
    // With no parameters at all there is none that differs from its default, so the answer is
    // true.
    EXPECT_TRUE(module->allParamsAtDefaultValues());
    auto port = patch->createModule("Pass", "p");
    EXPECT_TRUE(patch->portInsNormalledToPortOut(nullptr).empty());
    EXPECT_TRUE(patch->portInsNormalledToPortOut(
        std::dynamic_pointer_cast<PortOut>(as<HZXPassController>(port)->out->modelObject())).empty());
}

TEST_F(PatchTest, dualModeInputsAreListedTwice) {
    auto patch = newPatch();
    auto module = patch->createModule("Pass", "p");
    auto dual = module->addPortInput("dual", "Dual", HZXPortContentTypeImage | HZXPortContentTypeControl);
    // The new port is appended to the ordinary inputs and also listed among the dual ones, because
    // it accepts both content types. With no content type given, an input takes images alone.
    EXPECT_EQ(module->inputPorts().back(), dual);
    ASSERT_EQ(module->dualModeInputPorts().size(), 1u);
    EXPECT_EQ(module->dualModeInputPorts()[0], dual);
    EXPECT_EQ(module->addPortInput("img", "Img")->supportedContentTypes(), HZXPortContentTypeImage);
}

TEST_F(PatchTest, aStoredPropertyOfTheWrongKindIsAttachedByNameAndThePullGoesOn) {
    auto built = newPatch();
    auto solid = as<HZXSolidController>(built->createModule("Solid", "solid"));
    auto out = as<HZXOutputController>(built->createModule("Output", "mainOut"));
    plug(solid->out, out->in);
    auto stored = roundTrip(built->modelObject());
    // Damage: the output module's stored input becomes a number parameter of the same name.
    auto module = stored->moduleByName("mainOut");
    ASSERT_TRUE(module);
    std::shared_ptr<Port> input;
    // The loop just finds the port. Removing it here would change the container while it is being
    // iterated; the shared pointer keeps the port alive for the removal below.
    for (const auto& [uuid, port] : module->ports())
        if (port->name() == std::string("in")) input = port;
    ASSERT_TRUE(input);
    module->removePort(input);
    auto impostor = std::make_shared<ParamScalar>();
    impostor->setName("in");
    module->addParam(impostor);

    auto loaded = newPatch(stored);
    loaded->createModuleControllersFromModelObject();
    ASSERT_TRUE(loaded->mainOutputController());
    // Two frames, so that the second also runs on whatever state the first one left behind with
    // the damaged input.
    for (int frame = 0; frame < 2; ++frame) {
        auto image = loaded->updateForDraw(frame);
        ASSERT_TRUE(image);
        EXPECT_EQ(pixel(image), (std::array<int, 3>{0, 0, 0})) << "the damaged input receives nothing";
    }
}

// A stored property found by name but of another class would be attached and then ignored by its parameter,
// which silently stopped saving edits. It is replaced by a fresh property of the right class in the module.
TEST_F(PatchTest, aStoredPropertyOfTheWrongClassIsReplacedByAFreshOneThatSavesEdits) {
    auto built = newPatch();
    auto solid = as<HZXSolidController>(built->createModule("Solid", "solid"));
    auto out = as<HZXOutputController>(built->createModule("Output", "mainOut"));
    plug(solid->out, out->in);
    auto stored = roundTrip(built->modelObject());
    auto module = stored->moduleByName("solid");
    ASSERT_TRUE(module);
    std::shared_ptr<Param> red;
    for (const auto& [uuid, param] : module->params())
        if (param->name() == std::string("red")) red = param;
    ASSERT_TRUE(red);
    module->removeParam(red);
    auto impostor = std::make_shared<ParamChoice>();
    impostor->setName("red");
    // The impostor has the expected name and is a parameter too, but of another class, so a lookup
    // by name alone would accept it.
    module->addParam(impostor);

    auto loaded = newPatch(stored);
    loaded->createModuleControllersFromModelObject();
    std::shared_ptr<HZXSolidController> reloaded;
    // The patch holds one solid, so the last match is the one wanted.
    for (const auto& controller : loaded->moduleControllers())
        if (auto candidate = std::dynamic_pointer_cast<HZXSolidController>(controller)) reloaded = candidate;
    ASSERT_TRUE(reloaded);
    auto model = std::dynamic_pointer_cast<ParamScalar>(reloaded->red->modelObject());
    ASSERT_TRUE(model) << "the parameter holds a model of its own class";
    int named = 0;
    // The loaded patch works on the stored model itself, so this module shows what the loader
    // replaced.
    for (const auto& [uuid, param] : module->params()) {
        if (param->name() != std::string("red")) continue;
        ++named;
        EXPECT_EQ(param, model) << "the fresh property is the one the module stores";
    }
    EXPECT_EQ(named, 1) << "the impostor is gone from the module";
    // The edit is made after the load and then archived, which proves that the controller's model
    // and the saved one are the same object. 0.75 is exact in binary, so it can be compared
    // without a tolerance.
    model->setValue(0.75);
    auto saved = roundTrip(stored);
    bool found = false;
    for (const auto& [uuid, param] : saved->moduleByName("solid")->params())
        if (auto scalar = std::dynamic_pointer_cast<ParamScalar>(param); scalar && scalar->name() == std::string("red")) {
            found = true;
            EXPECT_EQ(scalar->value(), 0.75);
        }
    EXPECT_TRUE(found) << "the edit is saved";
}

TEST_F(PatchTest, aStoredModuleOfAnUnknownTypeIsKeptUnrunAndTheFrameGoesOn) {
    // solid -> pass -> mainOut, stored; then the pass's type becomes one no build knows.
    auto built = newPatch();
    auto solid = as<HZXSolidController>(built->createModule("Solid", "solid"));
    auto pass = as<HZXPassController>(built->createModule("Pass", "gone"));
    auto out = as<HZXOutputController>(built->createModule("Output", "mainOut"));
    plug(solid->out, pass->in);
    plug(pass->out, out->in);
    auto stored = roundTrip(built->modelObject());
    for (const auto& module : stored->modules())
        if (module->name() == std::string("gone")) module->setModuleType("Vanished");

    auto loaded = newPatch(stored);
    loaded->createModuleControllersFromModelObject();
    // Changing the type in the model leaves its ports and cables alone, so mainOut's input still
    // names an output that now has no controller behind it. The pull has to treat that as no
    // input.
    EXPECT_EQ(loaded->moduleControllers().size(), 2u) << "no controller for the unknown type";
    EXPECT_EQ(stored->modules().size(), 3u) << "it stays in the model";
    EXPECT_FALSE(loaded->modulesByName().count("gone"));
    ASSERT_TRUE(loaded->mainOutputController());
    auto image = loaded->updateForDraw(0.0);
    ASSERT_TRUE(image) << "the frame goes on";
    EXPECT_EQ(pixel(image), (std::array<int, 3>{0, 0, 0})) << "an input fed by it receives nothing";
    auto reloadedSolid = as<HZXSolidController>(loaded->modulesByName().at("solid"));
    EXPECT_EQ(reloadedSolid->perFrameCalls, 0) << "nothing upstream of it is reached";

    // Saved back unchanged: its type, its ports and its connections are all still there.
    auto saved = roundTrip(stored);
    std::shared_ptr<Module> kept;
    for (const auto& module : saved->modules())
        if (module->name() == std::string("gone")) kept = module;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->moduleType(), std::string("Vanished"));
    // One input and one output. The input must still name solid's output, and the output must
    // still list mainOut's input, so that a program which knows the type could run the patch
    // again.
    EXPECT_EQ(kept->ports().size(), 2u);
    for (const auto& [uuid, port] : kept->ports()) {
        if (auto input = std::dynamic_pointer_cast<PortIn>(port)) {
            EXPECT_TRUE(input->inputID());
        }
        if (auto output = std::dynamic_pointer_cast<PortOut>(port)) {
            EXPECT_EQ(output->outputIDs().size(), 1u);
        }
    }
}
