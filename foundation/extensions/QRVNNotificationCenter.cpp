/*
 * Delivers named notifications to registered handlers and ties each registration to an owning
 * handle. Adding an observer stores an entry under a fresh id and returns a handle that removes
 * that id when reset, overwritten or destroyed. Posting first copies the matching entries under
 * the mutex, then calls them with the mutex free.
 */
#include "foundation/extensions/QRVNNotificationCenter.h"

#include <algorithm>
#include <utility>

QRVNNotificationObservation::QRVNNotificationObservation(QRVNNotificationObservation&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)), id_(std::exchange(other.id_, 0)) {}

QRVNNotificationObservation& QRVNNotificationObservation::operator=(QRVNNotificationObservation&& other) noexcept {
    if (this != &other) {
        // The old registration must go first: once its id is overwritten, no handle could remove
        // it.
        reset();
        center_ = std::exchange(other.center_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

QRVNNotificationObservation::~QRVNNotificationObservation() { reset(); }

void QRVNNotificationObservation::reset() {
    if (center_)
        center_->remove(id_);
    center_ = nullptr;
    id_ = 0;
}

QRVNNotificationCenter& QRVNNotificationCenter::defaultCenter() {
    static auto* center = new QRVNNotificationCenter;   // never destroyed: observers may outlive static teardown
    return *center;
}

QRVNNotificationObservation QRVNNotificationCenter::addObserver(const QString& name, const QObject* sender, Handler handler) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    entries_.push_back(Entry{id, name, sender, std::make_shared<Handler>(std::move(handler))});
    return QRVNNotificationObservation(this, id);
}

void QRVNNotificationCenter::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

int QRVNNotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

void QRVNNotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo) {
    post(QRVNNotification{name, object, userInfo});
}

void QRVNNotificationCenter::post(const QRVNNotification& notification) {
    // Shared pointers keep a handler alive while it runs, even if it destroys its own observation.
    // Observers added during delivery miss this notification.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> due;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if ((e.name.isEmpty() || e.name == notification.name) && (!e.sender || e.sender == notification.object))
                due.emplace_back(e.id, e.handler);
    }
    for (auto& [id, handler] : due) {
        bool registered;
        {
            // Checked again before each call: if A and B are due and A drops B's handle, B is
            // skipped. The lock ends before the call because the mutex is not recursive and
            // handlers may post, add or remove.
            std::lock_guard lock(mutex_);
            registered = std::any_of(entries_.begin(), entries_.end(), [id = id](const Entry& e) { return e.id == id; });
        }
        if (registered && *handler)
            (*handler)(notification);
    }
}
