#pragma once
// The application's patch template, on the engine's HZXPatch (the shell sets it with
// HZXRackConfig::setPatchClass, current patch version 5). It answers the fourteen module types with
// their controller classes, builds the initial patch of sixteen modules and its seventeen normals,
// places every module view at its fixed position (by instance name; positions are not stored), and
// upgrades patches stored by older versions.
//
// Threads: every hook on the main thread, while the engine builds a patch's controllers. The position
// table is built once, on first use, and only read afterwards.
#include "engine/model/patch/HZXPatch.h"

#include <QPointF>
#include <QString>

#include <map>
#include <string>
#include <vector>

class VexelPatch : public HZXPatch {
public:
    // The current patch format.
    static constexpr std::int32_t kCurrentPatchVersion = 5;

    struct Normal {
        QString destinationModule, destinationPort, sourceModule, sourcePort;
    };
    // The fourteen module type strings, in table order.
    static const std::vector<QString>& moduleTypes();
    // The initial patch's sixteen (instance name, type) pairs, in creation order.
    static const std::vector<std::pair<QString, QString>>& initialModules();
    // The seventeen normals, in the order they are made.
    static const std::vector<Normal>& normals();
    // The origins of each module's views, by instance name, in view-number order.
    static const std::map<std::string, std::vector<QPointF>>& modulePositions();
    // A module's type string to its controller class; none for a type outside the table and, until
    // their controllers are built, for the oscillator, LFOs, signal processor, mixer, crossfader, video
    // in, external connections and snapshot pad types.
    static std::optional<HZXModuleClass> moduleClassForType(const QString& moduleType);
    // A ready rack configuration factory for this class.
    static std::shared_ptr<HZXPatch> make();

    std::optional<HZXModuleClass> controllerClassForModuleType(const QString& moduleType) const override;
    void createInitPatch() override;
    void createNormals() override;
    void positionModule(const std::shared_ptr<HZXModuleController>& module) override;
    void upgradePatchToPatchVersion(std::int32_t currentVersion) override;

    // Appends one origin to a module's list in the process-wide table.
    static void addModulePositionForName(const QString& name, double x, double y);

private:
    static std::map<std::string, std::vector<QPointF>>& positionTable();
};
