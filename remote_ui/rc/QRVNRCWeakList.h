#pragma once
// The weak listener lists of the remote-control user interface. A list holds its listeners without owning
// them: plain C++ listeners through std::weak_ptr, QObject listeners (views) through QRVNWeakDelegate, which
// clears itself when the object is destroyed. Every fan-out first drops released entries, then calls the
// rest in registration order; a listener added twice hears every change twice. GUI thread.

#include "foundation/views/QRVNWeakDelegate.h"

#include <concepts>
#include <memory>
#include <utility>
#include <vector>

// One weak reference: to a shared_ptr-owned object, or to a QObject-backed interface owned elsewhere.
template <class T>
class QRVNRCWeakRef {
public:
    QRVNRCWeakRef() = default;
    template <class U>
        requires std::convertible_to<U*, T*>
    QRVNRCWeakRef(const std::shared_ptr<U>& shared) : shared_(std::weak_ptr<T>(shared)) {}   // NOLINT: implicit by design
    template <class U>
        requires std::convertible_to<U*, T*>
    QRVNRCWeakRef(const std::weak_ptr<U>& shared) : shared_(std::weak_ptr<T>(shared)) {}     // NOLINT: implicit by design
    // A QObject-backed interface (a view): the reference clears when the object is destroyed.
    static QRVNRCWeakRef object(T* object) {
        QRVNRCWeakRef ref;
        ref.object_ = object;
        ref.isObject_ = true;
        return ref;
    }

    // The listener while it exists; a QObject listener comes back without an owner of its own.
    std::shared_ptr<T> lock() const {
        if (!isObject_)
            return shared_.lock();
        T* raw = object_.get();
        return raw ? std::shared_ptr<T>(std::shared_ptr<void>(), raw) : nullptr;
    }
    bool expired() const { return isObject_ ? object_.get() == nullptr : shared_.expired(); }

private:
    std::weak_ptr<T> shared_;
    QRVNWeakDelegate<T> object_;
    bool isObject_ = false;
};

template <class T>
class QRVNRCWeakList {
public:
    void add(QRVNRCWeakRef<T> listener) { entries_.push_back(std::move(listener)); }
    void addObject(T* object) { entries_.push_back(QRVNRCWeakRef<T>::object(object)); }

    // Drops released listeners, then calls `call(listener)` for each remaining one in registration order.
    // Listeners added during the fan-out are heard from on the next one.
    template <class F>
    void notify(F&& call) {
        compact();
        const std::vector<QRVNRCWeakRef<T>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (auto listener = entry.lock())
                call(*listener);
        }
    }

    void compact() {
        std::erase_if(entries_, [](const QRVNRCWeakRef<T>& e) { return e.expired(); });
    }
    // Entries still held, released ones included until the next compaction.
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<QRVNRCWeakRef<T>> entries_;
};
