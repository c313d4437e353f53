/*
 * Keeps the peaks of a walk's counters and remembers ports by address, which does not keep them
 * alive; a port marked once is recognised when the walk reaches it again.
 */
#include "engine/model/patch/HZXPatchTraversalState.h"

#include "engine/model/runtime/ports/HZXPort.h"

#include <cstdio>

void HZXPatchTraversalState::setDepth(std::uint64_t depth) {
    depth_ = depth;
    // The peak stays when the walk backs out: depths 3 then 1 leave depth 1, maximum 3.
    if (depth > maxDepth_) maxDepth_ = depth;
}

void HZXPatchTraversalState::setCableDepth(std::uint64_t depth) {
    cableDepth_ = depth;
    if (depth > maxCableDepth_) maxCableDepth_ = depth;
}

void HZXPatchTraversalState::setCurrentCableCount(std::uint64_t count) {
    currentCableCount_ = count;
    if (count > maxCableCount_) maxCableCount_ = count;
}

void HZXPatchTraversalState::markCurrentPortAsVisited() {
    auto port = currentPort();
    std::set<const HZXPort*> visited = visitedPorts_;
    visited.insert(port.get());
    visitedPorts_ = std::move(visited);
    // Counts calls, not distinct ports: marking one port twice adds 2 here but one set entry.
    ++currentPortCount_;
}

bool HZXPatchTraversalState::currentPortHasBeenVisited() const {
    auto port = currentPort();
    // An expired port locks to null and reads as unvisited.
    return port && visitedPorts_.count(port.get()) > 0;
}

std::string HZXPatchTraversalState::description() const {
    auto port = currentPort();
    const std::string name = port ? port->name().toStdString() : std::string("(null)");
    char line[512];
    // Text past 511 characters is cut, so a long name can push out the counters.
    std::snprintf(line, sizeof line,
                  "<HZXPatchTraversalState %p: currently at:%s, %lu of %lu cables visited, current cable depth %lu, "
                  "max cable depth %lu>",
                  static_cast<const void*>(this), name.c_str(), static_cast<unsigned long>(currentCableCount_),
                  static_cast<unsigned long>(maxCableCount_), static_cast<unsigned long>(cableDepth_),
                  static_cast<unsigned long>(maxCableDepth_));
    return line;
}
