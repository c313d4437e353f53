/*
 * Maps keys to accessor pairs and keeps observers in one flat list in registration order. Setting
 * a value only runs the setter; observers hear of it when didChangeValueForKey is called. The
 * shared alive_ token lets handles and a running announcement notice that the object has gone.
 */
#include "foundation/bindings/WQObservable.h"

#include <algorithm>
#include <utility>

WQObservable::WQObservable() : alive_(std::make_shared<char>(0)) {}

WQObservable::~WQObservable() = default;

void WQObservable::registerKey(const QString& key, Getter getter, Setter setter) {
    keys_.insert(key, Accessors{std::move(getter), std::move(setter)});
}

bool WQObservable::hasKey(const QString& key) const { return keys_.contains(key); }

QVariant WQObservable::valueForKey(const QString& key) const {
    const auto it = keys_.constFind(key);
    // A key registered with an empty getter reads the same as an unknown key.
    if (it == keys_.constEnd() || !it->get)
        return {};
    return it->get();
}

bool WQObservable::setValueForKey(const QVariant& value, const QString& key) {
    const auto it = keys_.constFind(key);
    if (it == keys_.constEnd() || !it->set)
        return false;
    // Copy: the setter may register further keys and so move the table.
    const Setter set = it->set;
    set(value);
    return true;
}

WQObservation WQObservable::observe(const QString& key, Callback callback) {
    // Ids count up and are not reused, so an ended observation's id cannot match a later one.
    const std::uint64_t id = nextId_++;
    observers_.push_back(Observer{id, key, std::make_shared<Callback>(std::move(callback))});
    return WQObservation(alive_, this, id);
}

void WQObservable::removeObservation(std::uint64_t id) {
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

int WQObservable::observerCount(const QString& key) const {
    return static_cast<int>(std::count_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.key == key; }));
}

void WQObservable::didChangeValueForKey(const QString& key) {
    // Callbacks may add or end observations (or destroy this object): walk a snapshot and re-check each one.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Callback>>> due;
    for (const Observer& o : observers_)
        if (o.key == key)
            due.emplace_back(o.id, o.callback);
    // A local weak copy is needed, since alive_ itself is gone once a callback destroys this
    // object.
    const std::weak_ptr<void> alive = alive_;
    for (auto& [id, callback] : due) {
        if (alive.expired())
            return;
        // With observers 1, 2 and 3 due, if 1 ends 2 then 2 is skipped and 3 still runs. One added
        // meanwhile is not in the snapshot and waits for the next announcement.
        const bool stillRegistered = std::any_of(observers_.begin(), observers_.end(), [id = id](const Observer& o) { return o.id == id; });
        if (stillRegistered && *callback)
            (*callback)();
    }
}
