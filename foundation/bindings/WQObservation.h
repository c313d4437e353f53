#pragma once
// One registration of a callback with a WQObservable key. Owning handle: the observation ends exactly when
// the handle is destroyed or reset, and a handle outliving its object does nothing. Move-only; main thread.

#include <cstdint>
#include <memory>

class WQObservable;

class WQObservation {
public:
    WQObservation() = default;
    WQObservation(WQObservation&& other) noexcept;
    WQObservation& operator=(WQObservation&& other) noexcept;
    WQObservation(const WQObservation&) = delete;
    WQObservation& operator=(const WQObservation&) = delete;
    ~WQObservation();

    // Ends the observation now; a second call does nothing.
    void reset();
    // True while the observation is registered with a living object.
    bool isActive() const;

private:
    friend class WQObservable;
    WQObservation(std::weak_ptr<void> alive, WQObservable* object, std::uint64_t id);

    std::weak_ptr<void> alive_;
    WQObservable* object_ = nullptr;
    std::uint64_t id_ = 0;
};
