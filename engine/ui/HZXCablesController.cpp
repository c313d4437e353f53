/*
 * Keeps the cables in a list and finds, removes or highlights them by port. The list holds shared
 * pointers, so a removed cable and its view go away once nobody else holds it. Highlighting only
 * sets a cable's hover and drag flags, from which the cable itself works out its dimming.
 */
#include "engine/ui/HZXCablesController.h"

#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"

#include <algorithm>

std::shared_ptr<HZXCable> HZXCablesController::createCable(const std::shared_ptr<HZXPortOut>& source,
                                                           const std::shared_ptr<HZXPortIn>& destination) {
    auto cable = std::make_shared<HZXCable>(container_.data());
    cable->setSource(source);
    cable->setDestination(destination);
    cables_.push_back(cable);
    return cable;
}

void HZXCablesController::removeCablesConnectedToPort(const HZXPort* port) {
    // A null port matches no cable, since isConnectedTo rejects it.
    std::erase_if(cables_, [port](const std::shared_ptr<HZXCable>& cable) { return cable->isConnectedTo(port); });
}

void HZXCablesController::removeCablesPluggedIntoInput(const HZXPort* input, const std::shared_ptr<HZXCable>& keep) {
    std::erase_if(cables_, [&](const std::shared_ptr<HZXCable>& cable) {
        // The input must not be null, which would match the cables whose destination end is free.
        return cable != keep && static_cast<const HZXPort*>(cable->destination().get()) == input;
    });
}

void HZXCablesController::removeCable(const std::shared_ptr<HZXCable>& cable) {
    std::erase(cables_, cable);
}

std::vector<std::shared_ptr<HZXCable>> HZXCablesController::cablesConnectedToPort(const HZXPort* port) const {
    std::vector<std::shared_ptr<HZXCable>> found;
    for (const auto& cable : cables_) {
        if (cable->isConnectedTo(port)) {
            found.push_back(cable);
        }
    }
    return found;
}

std::shared_ptr<HZXCable> HZXCablesController::cableConnectedToInputPort(const HZXPort* input) const {
    for (const auto& cable : cables_) {
        if (input && static_cast<const HZXPort*>(cable->destination().get()) == input) {
            return cable;
        }
    }
    return nullptr;
}

void HZXCablesController::performActionOnAllCables(const std::function<void(HZXCable&)>& action) const {
    // Walks the list itself, so the action must not add or remove cables.
    for (const auto& cable : cables_) {
        action(*cable);
    }
}

void HZXCablesController::dimAllCables() {
    for (const auto& cable : cables_) {
        cable->setHovered(false);
        cable->setDragged(false);
    }
}

void HZXCablesController::beginDragWithCable(const std::shared_ptr<HZXCable>& cable) {
    // Dims first, so that flags left by an earlier drag or hover are gone before this cable, which
    // must not be null, is lit.
    dimAllCables();
    cable->setDragged(true);
    cable->bringToFront();
}

void HZXCablesController::hoverCablesConnectedToPort(const HZXPort* port) {
    for (const auto& cable : cablesConnectedToPort(port)) {
        cable->setHovered(true);
    }
}

void HZXCablesController::unhoverCablesConnectedToPort(const HZXPort* port) {
    for (const auto& cable : cablesConnectedToPort(port)) {
        // A cable still being dragged stays bright.
        cable->setHovered(false);
    }
}
