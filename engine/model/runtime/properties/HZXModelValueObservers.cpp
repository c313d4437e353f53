/*
 * Keeps one process-wide list of callbacks, each tied to the address of a model object. Observing
 * adds an entry and returns a handle that holds only the entry's id; announcing a change calls the
 * entries with the same address; resetting or destroying the handle removes its entry. These
 * operations share one recursive mutex.
 */
#include "engine/model/runtime/properties/HZXModelValueObservers.h"

namespace {
struct Entry {
    std::uint64_t id;
    const void* object;
    std::shared_ptr<HZXModelValueObservers::Callback> callback;
};

struct Registry {
    // Held while an observer is called, so that removal waits for a running call (recursive: a callback
    // may end or start observations).
    std::recursive_mutex mutex;
    std::vector<Entry> entries;
    // Ids start at 1 because 0 marks a handle that observes nothing.
    std::uint64_t nextId = 1;
};

Registry& registry() {
    // Never deleted, so handles that go during static destruction still find the list and its
    // mutex.
    static Registry* instance = new Registry();
    return *instance;
}
}  // namespace

HZXModelValueObservation& HZXModelValueObservation::operator=(HZXModelValueObservation&& other) noexcept {
    if (this != &other) {
        reset();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void HZXModelValueObservation::reset() {
    if (id_ == 0) {
        return;
    }
    HZXModelValueObservers::remove(id_);
    id_ = 0;
}

HZXModelValueObservation HZXModelValueObservers::observe(const void* object, Callback callback) {
    if (!object || !callback) {
        return HZXModelValueObservation();
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const std::uint64_t id = r.nextId++;
    r.entries.push_back({id, object, std::make_shared<Callback>(std::move(callback))});
    return HZXModelValueObservation(id);
}

void HZXModelValueObservers::didChangeValue(const void* object) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A copy, because a callback may add or remove entries and so invalidate iterators into the
    // list. The shared pointer keeps a callback alive while it runs, even if it ends its own
    // observation.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Callback>>> matching;
    for (const Entry& entry : r.entries) {
        if (entry.object == object) {
            matching.emplace_back(entry.id, entry.callback);
        }
    }
    for (const auto& [id, callback] : matching) {
        // Skips observers that an earlier callback of this round ended.
        bool stillThere = false;
        for (const Entry& entry : r.entries) {
            stillThere = stillThere || entry.id == id;
        }
        if (stillThere) {
            (*callback)();
        }
    }
}

void HZXModelValueObservers::remove(std::uint64_t id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.entries, [id](const Entry& entry) { return entry.id == id; });
}
