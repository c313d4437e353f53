#pragma once
// Notifications by name, the way the system's objects announce events to whoever listens (window key
// presses, patch changes, resets). A notification carries its name, the posting object and a map of user
// information. Posting calls the matching observers synchronously on the posting thread, in registration
// order; an observer registered with a sender only hears that sender. Observations are owning handles:
// the observer is removed exactly when its handle is destroyed. Thread-safe: any thread may post, observe
// and remove. An observer removed on the posting thread (also from inside a delivery) is not called
// afterwards; a removal on another thread may overlap a delivery already under way.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct QRVNNotification {
    QString name;
    QObject* object = nullptr;   // the poster; valid during delivery
    QVariantMap userInfo;
};

class QRVNNotificationCenter;

class QRVNNotificationObservation {
public:
    QRVNNotificationObservation() = default;
    QRVNNotificationObservation(QRVNNotificationObservation&& other) noexcept;
    QRVNNotificationObservation& operator=(QRVNNotificationObservation&& other) noexcept;
    QRVNNotificationObservation(const QRVNNotificationObservation&) = delete;
    QRVNNotificationObservation& operator=(const QRVNNotificationObservation&) = delete;
    ~QRVNNotificationObservation();
    void reset();
    bool isActive() const { return center_ != nullptr; }

private:
    friend class QRVNNotificationCenter;
    QRVNNotificationObservation(QRVNNotificationCenter* center, std::uint64_t id) : center_(center), id_(id) {}
    QRVNNotificationCenter* center_ = nullptr;
    std::uint64_t id_ = 0;
};

class QRVNNotificationCenter {
public:
    using Handler = std::function<void(const QRVNNotification&)>;

    QRVNNotificationCenter() = default;
    QRVNNotificationCenter(const QRVNNotificationCenter&) = delete;
    QRVNNotificationCenter& operator=(const QRVNNotificationCenter&) = delete;

    // The process's centre; lives until exit.
    static QRVNNotificationCenter& defaultCenter();

    // Hears every notification of the name (an empty name: of every name) from the sender (none: from any).
    [[nodiscard]] QRVNNotificationObservation addObserver(const QString& name, const QObject* sender, Handler handler);
    void post(const QString& name, QObject* object, const QVariantMap& userInfo = {});
    void post(const QRVNNotification& notification);
    int observerCount() const;

private:
    friend class QRVNNotificationObservation;
    void remove(std::uint64_t id);

    struct Entry {
        std::uint64_t id;
        QString name;
        const QObject* sender;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};
