/*
 * Describes the rack as data and builds it from that: which controller class stands behind a type,
 * which modules a new patch holds, how they are connected by default and where their views sit.
 * Modules are created from type strings through moduleClassForType, and the names given to them
 * then serve as keys for the normals, the position table and the upgrades. A module name therefore
 * has to be spelled the same in all of these tables. The modules must exist before createNormals
 * runs, since it looks up both ends of a connection by name.
 */
#include "app/modules/patch/VexelPatch.h"

#include "app/modules/base/VexelDefaultHue.h"
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/crossfader/VexelCrossfader.h"
#include "app/modules/dual_lfo/VexelDualLFO.h"
#include "app/modules/kaleidoscope/VexelKaleidoscope.h"
#include "app/modules/lfo/VexelLFO.h"
#include "app/modules/mixer/VexelMixer.h"
#include "app/modules/oscillator/VexelOscillator.h"
#include "app/modules/output/VexelOutput.h"
#include "app/modules/rgb_splitter/VexelRGBSplitter.h"
#include "app/modules/signal_processor/VexelSignalProcessor.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "app/modules/trails/VexelTrails.h"
#include "app/modules/transform/VexelTransform.h"
#include "app/modules/external_connections/VexelExternalConnections.h"
#include "app/modules/video_in/VexelVideoIn.h"

#include <QDebug>

#include <mutex>

namespace {

// Wraps T in a factory that makes a new controller on each call. The lambda captures the class
// name by value because it outlives this call, and it sets the name before the controller is
// handed out as a base pointer.
template <class T>
HZXModuleClass moduleClass(const QString& className) {
    return HZXModuleClass{className, [className] {
                              auto controller = std::make_shared<T>();
                              controller->setClassName(className);
                              return std::static_pointer_cast<HZXModuleController>(controller);
                          }};
}

void logUpgrade(const char* line) { qDebug().noquote() << line; }

}  // namespace

// Every type listed here has a branch in moduleClassForType; a new type needs an entry in both
// places.
const std::vector<QString>& VexelPatch::moduleTypes() {
    static const std::vector<QString> types = {
        "Mixer",        "Output", "Oscillator", "Crossfader",  "SignalProcessor", "Transform", "Kaleidoscope",
        "Trails",       "VideoIn", "RGBSplitter", "SnapshotPad", "LFO",             "DualLFO",   "ExternalConnections"};
    return types;
}

// The comparison is exact and case-sensitive, and an unknown type gives nullopt rather than a
// default class.
std::optional<HZXModuleClass> VexelPatch::moduleClassForType(const QString& type) {
    // The controller class of a type is "Vexel" + the type; the ones not listed here are not built yet.
    if (type == QLatin1String("Oscillator")) return moduleClass<VexelOscillator>("VexelOscillator");
    if (type == QLatin1String("Mixer")) return moduleClass<VexelMixer>("VexelMixer");
    if (type == QLatin1String("Crossfader")) return moduleClass<VexelCrossfader>("VexelCrossfader");
    if (type == QLatin1String("Output")) return moduleClass<VexelOutput>("VexelOutput");
    if (type == QLatin1String("Transform")) return moduleClass<VexelTransform>("VexelTransform");
    if (type == QLatin1String("Kaleidoscope")) return moduleClass<VexelKaleidoscope>("VexelKaleidoscope");
    if (type == QLatin1String("Trails")) return moduleClass<VexelTrails>("VexelTrails");
    if (type == QLatin1String("RGBSplitter")) return moduleClass<VexelRGBSplitter>("VexelRGBSplitter");
    if (type == QLatin1String("VideoIn")) return moduleClass<VexelVideoIn>("VexelVideoIn");
    if (type == QLatin1String("ExternalConnections")) {
        return moduleClass<VexelExternalConnections>("VexelExternalConnections");
    }
    if (type == QLatin1String("LFO")) return moduleClass<VexelLFO>("VexelLFO");
    if (type == QLatin1String("DualLFO")) return moduleClass<VexelDualLFO>("VexelDualLFO");
    if (type == QLatin1String("SignalProcessor")) return moduleClass<VexelSignalProcessor>("VexelSignalProcessor");
    if (type == QLatin1String("SnapshotPad")) return moduleClass<VexelSnapshotPad>("VexelSnapshotPad");
    return std::nullopt;
}

std::optional<HZXModuleClass> VexelPatch::controllerClassForModuleType(const QString& moduleType) const {
    return moduleClassForType(moduleType);
}

// The factory calls make again, so a patch produced through it carries the same factory in turn.
// The lambda captures nothing and so keeps no reference to the patch that holds it.
std::shared_ptr<HZXPatch> VexelPatch::make() {
    auto patch = std::make_shared<VexelPatch>();
    patch->setFactory([] { return VexelPatch::make(); });
    return patch;
}

// Pairs of module name and type. The names are unique while a type may repeat, as with the three
// oscillators.
const std::vector<std::pair<QString, QString>>& VexelPatch::initialModules() {
    static const std::vector<std::pair<QString, QString>> modules = {
        {"mainOut", "Output"},       {"oscA", "Oscillator"},      {"oscB", "Oscillator"},
        {"oscC", "Oscillator"},      {"mixer", "Mixer"},          {"crossfader", "Crossfader"},
        {"sigProc", "SignalProcessor"}, {"transform", "Transform"}, {"kaleidoscope", "Kaleidoscope"},
        {"trails", "Trails"},        {"videoIn", "VideoIn"},      {"rgbSplitter", "RGBSplitter"},
        {"snapshotPad", "SnapshotPad"}, {"lfo", "LFO"},           {"duallfo", "DualLFO"},
        {"externalConnections", "ExternalConnections"}};
    return modules;
}

void VexelPatch::createInitPatch() {
    for (const auto& [name, type] : initialModules()) {
        const auto controller = createModule(type, name);
        // -1 means "no default hue". Zero can't play that part because it is oscA's real hue,
        // which is why the test below is hue >= 0. The three oscillators lie a third of the hue
        // range apart.
        double hue = -1;
        if (name == QLatin1String("oscA")) hue = 0.0;
        if (name == QLatin1String("oscB")) hue = 1.0 / 3.0;
        if (name == QLatin1String("oscC")) hue = 2.0 / 3.0;
        // The cast yields null for a controller without a default hue, so the other modules pass
        // through untouched.
        if (auto oscillator = std::dynamic_pointer_cast<VexelDefaultHue>(controller); oscillator && hue >= 0) {
            oscillator->setDefaultHueValue(hue);
        }
    }
}

// Each row reads destination module, destination port, source module, source port. Together the
// rows run the oscillators into the mixer, then through transform, kaleidoscope and trails to
// mainOut, whose copy returns to oscA's "modIn" and closes the loop.
const std::vector<VexelPatch::Normal>& VexelPatch::normals() {
    static const std::vector<Normal> list = {
        {"rgbSplitter", "signalIn", "videoIn", "compositeOut"}, {"oscA", "extIn", "rgbSplitter", "rOut"},
        {"oscA", "modIn", "mainOut", "compositeOut"},           {"oscA", "fmIn", "duallfo", "outA"},
        {"oscB", "modIn", "oscA", "out"},                       {"oscB", "extIn", "rgbSplitter", "gOut"},
        {"oscB", "fmIn", "duallfo", "outB"},                    {"oscC", "modIn", "oscB", "out"},
        {"oscC", "extIn", "rgbSplitter", "bOut"},               {"oscC", "fmIn", "lfo", "out"},
        {"mixer", "inputA", "oscA", "out"},                     {"mixer", "inputB", "oscB", "out"},
        {"mixer", "inputC", "oscC", "out"},                     {"transform", "transformIn", "mixer", "maxOut"},
        {"kaleidoscope", "kscopeIn", "transform", "transformOut"}, {"trails", "in", "kaleidoscope", "kscopeOut"},
        {"mainOut", "compositeIn", "trails", "out"}};
    return list;
}

void VexelPatch::createNormals() {
    const auto modules = modulesByName();
    // Gives null for a name that is not in the patch.
    auto find = [&](const QString& name) -> std::shared_ptr<HZXModuleController> {
        const auto found = modules.find(name.toStdString());
        return found == modules.end() ? nullptr : found->second;
    };
    for (const auto& normal : normals()) {
        // A destination that is not in the patch (or not one of ours) has no input to normal.
        const auto destination = std::dynamic_pointer_cast<VexelModuleController>(find(normal.destinationModule));
        if (!destination) continue;
        destination->createNormalFromModule(find(normal.sourceModule), normal.sourcePort, normal.destinationPort);
    }
}

std::map<std::string, std::vector<QPointF>>& VexelPatch::positionTable() {
    static std::map<std::string, std::vector<QPointF>> table;
    return table;
}

// Appends, so the order of calls for a name decides the index: the first point belongs to view 0,
// the second to view 1. A point added before modulePositions has filled the table would take index
// 0 and shift the rest.
void VexelPatch::addModulePositionForName(const QString& name, double x, double y) {
    positionTable()[name.toStdString()].push_back(QPointF(x, y));
}

const std::map<std::string, std::vector<QPointF>>& VexelPatch::modulePositions() {
    // The fill runs once even with several threads asking; a second run would append every point
    // again. The lambda reaches the table through positionTable, not through this method, so it
    // doesn't enter call_once a second time.
    static std::once_flag filled;
    std::call_once(filled, [] {
        // First every module's view 0 ...
        addModulePositionForName("mainOut", 0, 0);
        addModulePositionForName("mixer", 98, 398);
        // The repeated point counts: the three equal entries cover the mixer's views 0 to 2, and
        // the point added further down becomes index 3. Dropping a duplicate would move that last
        // point to an earlier view.
        addModulePositionForName("mixer", 98, 398);
        addModulePositionForName("mixer", 98, 398);
        addModulePositionForName("oscA", 0, 62);
        addModulePositionForName("oscB", 199, 62);
        addModulePositionForName("oscC", 398, 62);
        addModulePositionForName("duallfo", 597, 62);
        addModulePositionForName("lfo", 0, 0);
        addModulePositionForName("crossfader", 0, 0);
        addModulePositionForName("sigProc", 0, 0);
        addModulePositionForName("transform", 597, 268);
        addModulePositionForName("kaleidoscope", 18, 198);
        addModulePositionForName("trails", 104, 198);
        addModulePositionForName("videoIn", 569, 0);
        addModulePositionForName("rgbSplitter", 0, 0);
        addModulePositionForName("snapshotPad", 796, 276);
        addModulePositionForName("externalConnections", 0, 0);
        // ... then the second point of each.
        addModulePositionForName("mainOut", 664, 387);
        addModulePositionForName("mixer", 0, 387);
        addModulePositionForName("oscA", 0, 192);
        addModulePositionForName("oscB", 178, 192);
        addModulePositionForName("oscC", 356, 192);
        addModulePositionForName("sigProc", 534, 192);
        addModulePositionForName("duallfo", 754, 387);
        addModulePositionForName("crossfader", 796, 276);
        addModulePositionForName("lfo", 1080, 387);
        addModulePositionForName("transform", 242, 387);
        addModulePositionForName("kaleidoscope", 484, 387);
        addModulePositionForName("trails", 574, 387);
        addModulePositionForName("videoIn", 0, 62);
        addModulePositionForName("rgbSplitter", 150, 62);
        addModulePositionForName("externalConnections", 470, 62);
    });
    return positionTable();
}

void VexelPatch::positionModule(const std::shared_ptr<HZXModuleController>& module) {
    const auto vexel = std::dynamic_pointer_cast<VexelModuleController>(module);
    if (!vexel) return;
    const auto& table = modulePositions();
    // A module without a name is looked up as the empty string, which the table doesn't hold, so
    // its views go to the origin.
    const auto found = table.find(vexel->name().value_or(QString()).toStdString());
    const size_t count = vexel->views().size();
    for (size_t k = 0; k < count; ++k) {
        QWidget* view = vexel->views()[k].data();
        // A missing view is skipped but still uses up its index, which keeps the later views
        // matched to their own points.
        if (!view) continue;
        // A name outside the table, or a view beyond its list, sits at the origin.
        const bool known = found != table.end() && k < found->second.size();
        // For example, snapshotPad has a single point, so its view 0 goes to (796, 276) and any
        // further view to (0, 0).
        view->move(known ? found->second[k].toPoint() : QPoint(0, 0));
    }
}

// Works from the version stored in the model and ignores the argument. The steps are cumulative
// and run oldest first: a stored 0 goes through both blocks, a stored 2 only through the second,
// and a stored 4 through neither.
void VexelPatch::upgradePatchToPatchVersion(std::int32_t) {
    const auto model = modelObject();
    if (!model) return;
    const std::int32_t stored = model->patchVersion();
    // Modules are found by their old names, so a patch that lacks them passes through unchanged.
    // Name and type change together, because the name keys the tables above while the type selects
    // the controller class.
    if (stored <= 0) {
        if (auto envelope = model->moduleByName("envelope")) {
            model->renameModule(envelope, std::string("duallfo"));
            envelope->setModuleType(std::string("DualLFO"));
        }
        if (auto sigProcB = model->moduleByName("sigProcB")) {
            model->renameModule(sigProcB, std::string("sigProc"));
            sigProcB->setModuleType(std::string("SignalProcessor"));
        }
        logUpgrade("PATCH UPGRADED TO PATCH VERSION 1");
    }
    if (stored <= 3) {
        // The check keeps a patch that already has this module from getting a second one under the
        // same name. The log line below appears either way.
        if (!model->moduleByName("externalConnections")) {
            createModule(QStringLiteral("ExternalConnections"), QStringLiteral("externalConnections"));
        }
        logUpgrade("PATCH UPGRADED TO PATCH VERSION 4");
    }
}
