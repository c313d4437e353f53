#pragma once
// The identifier of one collection (one control of the rack the user can browse). Ids travel as shared
// objects (QRVNRCCollectionIdRef): browsing compares the objects themselves, so a copy (same UUID, another
// object) counts as another browse; lookups compare the UUIDs. Two ids are equal exactly when their UUIDs
// are: comparing hashes would merge two collections whose hashes collide. GUI thread.

#include <QUuid>

#include <memory>

class QRVNRCCollectionId;
using QRVNRCCollectionIdRef = std::shared_ptr<const QRVNRCCollectionId>;

class QRVNRCCollectionId {
public:
    explicit QRVNRCCollectionId(const QUuid& uuid) : inner_(uuid) {}
    // A new id with a new random UUID.
    static QRVNRCCollectionIdRef collectionId();
    static QRVNRCCollectionIdRef withUuid(const QUuid& uuid) { return std::make_shared<const QRVNRCCollectionId>(uuid); }

    const QUuid& inner() const { return inner_; }
    // A new object with the same UUID.
    QRVNRCCollectionIdRef copy() const { return withUuid(inner_); }
    std::size_t hash() const { return qHash(inner_); }
    bool isEqual(const QRVNRCCollectionId& other) const { return this == &other || inner_ == other.inner_; }

private:
    QUuid inner_;
};

// Equality of two optional ids: both none, or both held and equal.
inline bool QRVNRCCollectionIdsEqual(const QRVNRCCollectionIdRef& a, const QRVNRCCollectionIdRef& b) {
    if (!a || !b)
        return !a && !b;
    return a->isEqual(*b);
}
