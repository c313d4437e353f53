#pragma once
// The running state of an upstream walk of the patch: the port being visited, the ports visited so far
// and the counters of depth and cables with their maxima. Setting depth, cableDepth or currentCableCount
// raises the matching maximum. Lives only during one walk.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class HZXPort;

class HZXPatchTraversalState {
public:
    std::shared_ptr<HZXPatchTraversalState> copy() const { return std::make_shared<HZXPatchTraversalState>(*this); }

    std::shared_ptr<HZXPort> currentPort() const { return currentPort_.lock(); }
    void setCurrentPort(const std::shared_ptr<HZXPort>& port) { currentPort_ = port; }
    std::uint64_t currentPortCount() const { return currentPortCount_; }
    void setCurrentPortCount(std::uint64_t count) { currentPortCount_ = count; }
    const std::set<const HZXPort*>& visitedPorts() const { return visitedPorts_; }
    void setVisitedPorts(std::set<const HZXPort*> ports) { visitedPorts_ = std::move(ports); }
    std::uint64_t depth() const { return depth_; }
    void setDepth(std::uint64_t depth);
    std::uint64_t maxDepth() const { return maxDepth_; }
    void setMaxDepth(std::uint64_t depth) { maxDepth_ = depth; }
    std::uint64_t cableDepth() const { return cableDepth_; }
    void setCableDepth(std::uint64_t depth);
    std::uint64_t maxCableDepth() const { return maxCableDepth_; }
    void setMaxCableDepth(std::uint64_t depth) { maxCableDepth_ = depth; }
    std::uint64_t currentCableCount() const { return currentCableCount_; }
    void setCurrentCableCount(std::uint64_t count);
    std::uint64_t maxCableCount() const { return maxCableCount_; }
    void setMaxCableCount(std::uint64_t count) { maxCableCount_ = count; }

    void markCurrentPortAsVisited();
    bool currentPortHasBeenVisited() const;
    std::string description() const;

private:
    std::weak_ptr<HZXPort> currentPort_;
    std::uint64_t currentPortCount_ = 0;
    std::set<const HZXPort*> visitedPorts_;
    std::uint64_t depth_ = 0;
    std::uint64_t maxDepth_ = 0;
    std::uint64_t cableDepth_ = 0;
    std::uint64_t maxCableDepth_ = 0;
    std::uint64_t currentCableCount_ = 0;
    std::uint64_t maxCableCount_ = 0;
};
