// The patch template: the module-type table, the initial patch of sixteen modules with its default hues
// and seventeen normals, the fixed view positions, stored normals kept, and the upgrades of patches
// stored by older versions (each once).
#include "tests/app/modules/ModuleTestSupport.h"

#include "app/modules/oscillator/VexelOscillator.h"
#include "app/modules/transform/VexelTransform.h"
#include "engine/model/Module.h"
#include "engine/model/UrbaCoder.h"

#include <QtGlobal>

#include <mutex>

using namespace vexel_test;

namespace {

// Qt can call a message handler from whichever thread logs, so the handler appends to the shared
// list under this lock. The list is global because a handler is a plain function pointer and
// cannot carry state of its own.
std::mutex g_logMutex;
QStringList g_log;
// Messages are only stored, not passed on to the previous handler, so nothing logged during a
// capture reaches the usual output.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log << message;
}

// Scoped capture: the constructor empties the shared list and installs the handler, the destructor
// puts back whichever handler was there before. Captures may nest, but they share one list, so
// starting an inner one discards what the outer one gathered.
struct LogCapture {
    QtMessageHandler previous;
    LogCapture() {
        g_log.clear();
        previous = qInstallMessageHandler(captureMessages);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Counts entries equal to the whole line. A message that merely contains the text is not
    // counted.
    int count(const QString& line) const { return int(g_log.count(line)); }
};

// Adds a bare module with just a name and a type, as a stored patch would hold it. The type is not
// checked against the table, so unknown or outdated types can be planted on purpose.
std::shared_ptr<Module> storedModule(const std::shared_ptr<Patch>& model, const std::string& name, const std::string& type) {
    auto module = Module::make();
    module->setName(name);
    module->setModuleType(type);
    model->addModule(module);
    return module;
}

// Archives and unarchives the model, giving a separate copy that holds what a save would keep. The
// result is null if the archive does not yield a Patch; the error details are not looked at.
std::shared_ptr<Patch> roundTrip(const std::shared_ptr<Patch>& model) {
    auto bytes = UrbaCoder::archivedDataWithRootObject(model);
    QRVNError error;
    return std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error));
}

// The output port an input is normalled to, as "module.port"; "" without a normal.
QString normalOf(const std::shared_ptr<HZXPatch>& patch, const QString& module, const QString& port) {
    // A normal is stored as the source port's uuid, so the name is found by searching the ports of
    // all controllers. "?" means the input has a normal whose uuid matches none of them. "" is
    // also the answer for an unknown module or for a port that is not an input.
    for (const auto& controller : patch->moduleControllers()) {
        if (controller->name() != module) continue;
        auto in = std::dynamic_pointer_cast<HZXPortIn>(controller->getPort(port));
        if (!in || !in->normalID()) return "";
        for (const auto& other : patch->moduleControllers()) {
            for (const auto& [name, candidate] : other->ports()) {
                if (candidate->modelObject() && QString::fromStdString(candidate->modelObject()->uuid()) == *in->normalID())
                    return *other->name() + "." + name;
            }
        }
        return "?";
    }
    return "";
}

}  // namespace

class PatchTemplateTest : public ModuleTest {};

TEST_F(PatchTemplateTest, theTableHoldsTheFourteenTypesAndBuiltClassesStoreTheirTypeWithoutPrefix) {
    const std::vector<QString> expected = {"Mixer",       "Output",      "Oscillator", "Crossfader", "SignalProcessor",
                                           "Transform",   "Kaleidoscope", "Trails",    "VideoIn",    "RGBSplitter",
                                           "SnapshotPad", "LFO",         "DualLFO",    "ExternalConnections"};
    EXPECT_EQ(VexelPatch::moduleTypes(), expected);
    for (const QString type : {"Output", "Transform", "Kaleidoscope", "Trails", "RGBSplitter", "Oscillator", "Mixer", "Crossfader"}) {
        const auto moduleClass = VexelPatch::moduleClassForType(type);
        ASSERT_TRUE(moduleClass) << type.toStdString();
        // The class keeps the prefix while its instances report the bare type: for "Mixer" the
        // class is "VexelMixer" and the made object says "Mixer".
        EXPECT_EQ(moduleClass->className, "Vexel" + type);
        EXPECT_EQ(moduleClass->make()->className(), type) << "the engine stores className() less HZX/Controller";
    }
    EXPECT_FALSE(VexelPatch::moduleClassForType("Bogus"));
    EXPECT_FALSE(VexelPatch::moduleClassForType("VexelOutput")) << "types are stored without the prefix";

    auto patch = load();
    for (const auto& stored : patch->modelObject()->modules()) {
        EXPECT_FALSE(QString::fromStdString(stored->moduleType().value_or("")).startsWith("Vexel"));
    }
    EXPECT_EQ(module<VexelTransform>(patch, "transform")->modelObject()->moduleType(), std::optional<std::string>("Transform"));
}

TEST_F(PatchTemplateTest, aFreshPatchBuildsTheSixteenModulesInOrderWithTheirHues) {
    auto patch = load();
    const auto& modules = patch->modelObject()->modules();
    ASSERT_EQ(modules.size(), 16u);
    // Compared index by index, so the order of the initial table matters as well as its contents.
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(QString::fromStdString(modules[i]->name().value_or("")), VexelPatch::initialModules()[i].first);
        EXPECT_EQ(QString::fromStdString(modules[i]->moduleType().value_or("")), VexelPatch::initialModules()[i].second);
    }
    EXPECT_EQ(patch->modelObject()->patchVersion(), 5);
    struct Hue {
        const char* name;
        double hue;
    };
    // The three oscillators start a third of the hue range apart. The comparison below is exact,
    // on both the default and the value the render thread reads.
    for (const auto& h : {Hue{"oscA", 0.0}, Hue{"oscB", 1.0 / 3.0}, Hue{"oscC", 2.0 / 3.0}}) {
        auto oscillator = module<VexelOscillator>(patch, h.name);
        ASSERT_TRUE(oscillator) << h.name;
        auto hue = std::dynamic_pointer_cast<HZXParamScalar>(oscillator->params().at("colorizerHue"));
        EXPECT_EQ(hue->defaultValue(), h.hue) << h.name;
        EXPECT_EQ(hue->getValueFromRenderThread(), h.hue) << h.name;
    }
    EXPECT_TRUE(patch->mainOutputController());
}

TEST_F(PatchTemplateTest, aFreshPatchMakesExactlyTheSeventeenNormals) {
    auto patch = load();
    ASSERT_EQ(VexelPatch::normals().size(), 17u);
    for (const auto& n : VexelPatch::normals()) {
        EXPECT_EQ(normalOf(patch, n.destinationModule, n.destinationPort), n.sourceModule + "." + n.sourcePort)
            << n.destinationModule.toStdString() << "." << n.destinationPort.toStdString();
    }
    // The loop above proves that each normal in the table exists; this count over all inputs
    // proves that there are no others.
    int normalled = 0;
    for (const auto& controller : patch->moduleControllers())
        for (const auto& in : controller->inputPorts()) normalled += in->normalID() ? 1 : 0;
    EXPECT_EQ(normalled, 17);
}

TEST_F(PatchTemplateTest, storedNormalsStayAsStoredAndMissingPiecesAreSkipped) {
    auto first = load();
    // The user's own normal on trails."in" (stored), and no video input in the stored patch.
    auto trails = module<VexelModuleController>(first, "trails");
    auto in = std::dynamic_pointer_cast<HZXPortIn>(trails->getPort("in"));
    in->normalTo(std::dynamic_pointer_cast<HZXPortOut>(module<VexelModuleController>(first, "transform")->getPort("transformOut")));
    auto model = roundTrip(first->modelObject());
    ASSERT_TRUE(model);
    model->removeModule(model->moduleByName("videoIn"));
    // The stored normals of the splitter are cleared so that the load has to make them afresh.
    // Otherwise signalIn could keep the uuid of a port that went with videoIn, and normalOf would
    // answer "?" rather than "".
    for (const auto& [id, port] : model->moduleByName("rgbSplitter")->ports()) {
        if (auto input = std::dynamic_pointer_cast<PortIn>(port)) input->setNormalID(std::nullopt);
    }
    storedModule(model, "stranger", "Bogus");

    auto loaded = load(model);
    EXPECT_EQ(normalOf(loaded, "trails", "in"), "transform.transformOut") << "a stored normal is kept";
    EXPECT_EQ(normalOf(loaded, "rgbSplitter", "signalIn"), "") << "its source module is missing: skipped";
    EXPECT_EQ(normalOf(loaded, "mainOut", "compositeIn"), "trails.out") << "the other normals go on";
    EXPECT_TRUE(model->moduleByName("stranger")) << "an unknown type stays in the patch";
    EXPECT_FALSE(module<HZXModuleController>(loaded, "stranger")) << "and gets no controller";
}

TEST_F(PatchTemplateTest, everyModuleViewSitsAtItsFixedPosition) {
    auto patch = load();
    struct Case {
        std::string name;
        std::vector<QPoint> origins;
    };
    // Origins are listed in the order of views(), so reordering a module's views breaks the match
    // even if no view moves.
    const Case cases[] = {
        {"mixer", {{98, 398}, {98, 398}, {98, 398}, {0, 387}}},
        {"snapshotPad", {{796, 276}}},
        {"transform", {{597, 268}, {242, 387}}},
        {"kaleidoscope", {{18, 198}, {484, 387}}},
        {"trails", {{104, 198}, {574, 387}}},
        {"mainOut", {{0, 0}, {664, 387}}},
        {"lfo", {{0, 0}, {1080, 387}}},
        {"rgbSplitter", {{0, 0}, {150, 62}}},
    };
    for (const auto& c : cases) {
        auto m = module<VexelModuleController>(patch, c.name);
        ASSERT_TRUE(m) << c.name;
        ASSERT_EQ(m->views().size(), c.origins.size()) << c.name;
        for (size_t k = 0; k < c.origins.size(); ++k) EXPECT_EQ(m->views()[k]->pos(), c.origins[k]) << c.name << " view " << k;
    }
    // Same type as mainOut but another name: mainOut's second view sits at (664, 387), while both
    // kinds of view here stay at (0, 0). The position therefore follows the module's name, not its
    // type.
    auto stray = std::dynamic_pointer_cast<VexelModuleController>(patch->createModule("Output", "stray"));
    ASSERT_TRUE(stray);
    for (const auto& view : stray->views()) EXPECT_EQ(view->pos(), QPoint(0, 0)) << "a name outside the table";
}

TEST_F(PatchTemplateTest, olderPatchesAreUpgradedOnceAndVersionFiveIsLeftAlone) {
    struct Case {
        std::int32_t stored;
        bool envelopeRenamed, externalAdded;
        int version1Lines, version4Lines;
    };
    // Versions below 1, negative ones included, get both the renames and the added module; 1 and 3
    // get just the added module; 4 gets neither and logs neither line, yet still ends at version
    // 5.
    const Case cases[] = {{0, true, true, 1, 1}, {-2, true, true, 1, 1}, {1, false, true, 0, 1},
                          {3, false, true, 0, 1}, {4, false, false, 0, 0}, {5, false, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stored version " + std::to_string(c.stored));
        // A new model for each case, because loading upgrades the given model in place and the
        // checks below read the result from it.
        auto model = Patch::make();
        model->setPatchVersion(c.stored);
        storedModule(model, "mainOut", "Output");
        storedModule(model, "envelope", "Envelope");
        storedModule(model, "sigProcB", "SignalProcessor");
        LogCapture log;
        auto patch = load(model);
        EXPECT_EQ(bool(model->moduleByName("duallfo")), c.envelopeRenamed);
        EXPECT_EQ(bool(model->moduleByName("envelope")), !c.envelopeRenamed);
        // Below version 1, "envelope" becomes "duallfo" with type DualLFO, and "sigProcB" becomes
        // "sigProc" with its type unchanged.
        if (c.envelopeRenamed) {
            EXPECT_EQ(model->moduleByName("duallfo")->moduleType(), std::optional<std::string>("DualLFO"));
            EXPECT_EQ(model->moduleByName("sigProc")->moduleType(), std::optional<std::string>("SignalProcessor"));
            EXPECT_FALSE(model->moduleByName("sigProcB"));
        }
        EXPECT_EQ(bool(model->moduleByName("externalConnections")), c.externalAdded);
        EXPECT_EQ(log.count("PATCH UPGRADED TO PATCH VERSION 1"), c.version1Lines);
        EXPECT_EQ(log.count("PATCH UPGRADED TO PATCH VERSION 4"), c.version4Lines);
        EXPECT_EQ(model->patchVersion(), 5);

        // Loaded again (as after a save), nothing more happens.
        LogCapture again;
        // Taken after the first load, so it already includes externalConnections where that was
        // added.
        const size_t modules = model->modules().size();
        load(roundTrip(model));
        EXPECT_EQ(again.count("PATCH UPGRADED TO PATCH VERSION 4"), 0);
        EXPECT_EQ(roundTrip(model)->modules().size(), modules);
    }
}

TEST_F(PatchTemplateTest, aVersionThreePatchThatHasExternalConnectionsKeepsOne) {
    auto model = Patch::make();
    model->setPatchVersion(3);
    storedModule(model, "mainOut", "Output");
    storedModule(model, "externalConnections", "ExternalConnections");
    load(model);
    int count = 0;
    // Each name match adds one, so a second module of the same name would show up as 2, which a
    // lookup by name could hide.
    for (const auto& m : model->modules()) count += m->name() == std::optional<std::string>("externalConnections");
    EXPECT_EQ(count, 1);
}
