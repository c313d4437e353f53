/*
 * Pairs an observer id with the observable's lifetime token, so the raw object pointer is followed
 * only while the token lives. Moving transfers that duty and leaves the source inactive.
 */
#include "foundation/bindings/WQObservation.h"

#include "foundation/bindings/WQObservable.h"

#include <utility>

WQObservation::WQObservation(std::weak_ptr<void> alive, WQObservable* object, std::uint64_t id)
    : alive_(std::move(alive)), object_(object), id_(id) {}

WQObservation::WQObservation(WQObservation&& other) noexcept
    : alive_(std::move(other.alive_)), object_(std::exchange(other.object_, nullptr)), id_(std::exchange(other.id_, 0)) {}

WQObservation& WQObservation::operator=(WQObservation&& other) noexcept {
    if (this != &other) {
        // Ends the observation held so far; overwriting the id first would leave its callback
        // registered with no handle to remove it.
        reset();
        alive_ = std::move(other.alive_);
        object_ = std::exchange(other.object_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

WQObservation::~WQObservation() { reset(); }

void WQObservation::reset() {
    if (object_ && !alive_.expired())
        object_->removeObservation(id_);
    alive_.reset();
    object_ = nullptr;
    id_ = 0;
}

bool WQObservation::isActive() const { return object_ && !alive_.expired(); }
