#pragma once
// An unordered collection of distinct objects (by the objects' own equality). Members are enumerated in the
// order they were first added, so archives of one set are always written the same way.

#include "foundation/model/QRVNObject.h"

#include <unordered_map>
#include <vector>

class QRVNSet final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Set;
    explicit QRVNSet(bool growable = true) : QRVNObject(kValueKind), growable_(growable) {}

    bool contains(const QRVNObjectRef& member) const;
    void add(const QRVNObjectRef& member);
    void remove(const QRVNObjectRef& member);
    void removeAll();
    const std::vector<QRVNObjectRef>& members() const { return members_; }
    std::size_t count() const { return members_.size(); }
    bool isGrowable() const { return growable_; }

    std::string className() const override { return growable_ ? "NSMutableSet" : "NSSet"; }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override { return members_.size(); }

private:
    std::vector<QRVNObjectRef> members_;
    std::unordered_multimap<std::size_t, std::size_t> byHash_;   // member hash -> index in members_
    bool growable_;
    std::ptrdiff_t find(const QRVNObjectRef& member) const;
};
