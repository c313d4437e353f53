#pragma once
// Base of every object whose values can be read, set and observed by key ("value", "selectedIndex", ...).
// A subclass registers its keys with a getter and a setter; its setters announce each change with
// didChangeValueForKey, which calls the key's observers synchronously, in registration order. Observers
// hold an owning WQObservation handle; an observer may end any observation from inside a callback.
// Thread: the thread that owns the object (the GUI thread for anything bound to a view).

#include "foundation/bindings/WQObservation.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class WQObservable {
public:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant&)>;
    using Callback = std::function<void()>;

    WQObservable();
    WQObservable(const WQObservable&) = delete;
    WQObservable& operator=(const WQObservable&) = delete;
    virtual ~WQObservable();

    // The value under a key; an invalid QVariant for a key the object does not know.
    virtual QVariant valueForKey(const QString& key) const;
    // Sets the value under a key through its setter; answers false (and changes nothing) for an unknown
    // key or a key without a setter.
    virtual bool setValueForKey(const QVariant& value, const QString& key);
    bool hasKey(const QString& key) const;

    // Calls the callback after every announced change of the key, until the handle goes.
    [[nodiscard]] WQObservation observe(const QString& key, Callback callback);
    // Announces that the value under the key changed; calls its observers.
    void didChangeValueForKey(const QString& key);
    int observerCount(const QString& key) const;

    // A token that expires when this object is destroyed; holders use it to tell a living object from a gone one.
    std::weak_ptr<void> lifetimeToken() const { return alive_; }

protected:
    void registerKey(const QString& key, Getter getter, Setter setter = {});

private:
    friend class WQObservation;
    void removeObservation(std::uint64_t id);

    struct Accessors {
        Getter get;
        Setter set;
    };
    struct Observer {
        std::uint64_t id;
        QString key;
        std::shared_ptr<Callback> callback;
    };

    std::shared_ptr<void> alive_;
    QHash<QString, Accessors> keys_;
    std::vector<Observer> observers_;
    std::uint64_t nextId_ = 1;
};
