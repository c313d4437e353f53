#pragma once
// Observation of the "value" of choice and string parameter models. Every write the runtime makes of such
// a value goes through hzx_model_access::setValue, which calls didChangeValue; observers registered for
// that model object are then called synchronously on the writing thread, in registration order. A handle
// ends its observation when it goes; an observer ended from another thread is never called after its
// handle's destruction has returned. Any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class HZXModelValueObservation {
public:
    HZXModelValueObservation() = default;
    HZXModelValueObservation(HZXModelValueObservation&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    HZXModelValueObservation& operator=(HZXModelValueObservation&& other) noexcept;
    HZXModelValueObservation(const HZXModelValueObservation&) = delete;
    HZXModelValueObservation& operator=(const HZXModelValueObservation&) = delete;
    ~HZXModelValueObservation() { reset(); }

    void reset();
    bool isActive() const { return id_ != 0; }

private:
    friend class HZXModelValueObservers;
    explicit HZXModelValueObservation(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

class HZXModelValueObservers {
public:
    using Callback = std::function<void()>;

    // Calls the callback after every announced change of the object's value; none observes nothing.
    [[nodiscard]] static HZXModelValueObservation observe(const void* object, Callback callback);
    static void didChangeValue(const void* object);

private:
    friend class HZXModelValueObservation;
    static void remove(std::uint64_t id);
};
