/*
 * Finds or makes the HZXNormal for a port by a string identity and passes pointer entry and exit
 * on to it. A second map remembers, by weak pointer, the port object each entry was built for, so
 * a different object under a known identity gets a fresh entry.
 */
#include "engine/ui/HZXNormalsController.h"

#include "engine/model/HZXModelObject.h"
#include "engine/model/runtime/ports/HZXPort.h"

namespace {

std::string identityOf(const HZXPort& port) {
    if (const auto& model = port.modelObject()) {
        return model->uuid();
    }
    // A port without a model goes by its name, and the prefix marks such keys off from uuids.
    return "port:" + port.name().toStdString();
}

}  // namespace

HZXNormal& HZXNormalsController::lazyCreateNormalController(const std::shared_ptr<HZXPort>& port) {
    const std::string id = identityOf(*port);
    auto& entry = normals_[id];
    auto bound = boundPorts_[id].lock();
    if (!entry || bound != port) {
        if (entry) {
            entry->hideNormals();
        }
        entry = std::make_unique<HZXNormal>(port, container_.data(), clock_);
        boundPorts_[id] = port;
    }
    return *entry;
}

void HZXNormalsController::handleMouseEnteredForPort(const std::shared_ptr<HZXPort>& port) {
    if (port) {
        lazyCreateNormalController(port).mouseEntered();
    }
}

void HZXNormalsController::handleMouseExitedForPort(const std::shared_ptr<HZXPort>& port) {
    if (port) {
        lazyCreateNormalController(port).mouseExited();
    }
}

void HZXNormalsController::hideAllNormals() {
    for (auto& [id, normal] : normals_) {
        normal->hideNormals();
    }
}
