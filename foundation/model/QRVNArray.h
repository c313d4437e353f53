/*
 * Wraps a vector of shared object references as a model value that can be compared, hashed and
 * reached by key. The growable flag is set once at construction and shows in className and
 * isGrowable.
 */
#pragma once
// An ordered list of objects (elements are never nothing; the null object stands in for an empty slot).

#include "foundation/model/QRVNObject.h"

#include <vector>

class QRVNArray final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Array;
    explicit QRVNArray(std::vector<QRVNObjectRef> items = {}, bool growable = true) : QRVNObject(kValueKind), items_(std::move(items)), growable_(growable) {}
    static std::shared_ptr<QRVNArray> make(std::vector<QRVNObjectRef> items = {}) { return std::make_shared<QRVNArray>(std::move(items)); }

    const std::vector<QRVNObjectRef>& items() const { return items_; }
    std::vector<QRVNObjectRef>& mutableItems() { return items_; }
    std::size_t count() const { return items_.size(); }
    // Null means out of range, which differs from a stored null object.
    QRVNObjectRef at(std::size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    // Stores the pointer as given, so callers pass the null object for an empty slot.
    void append(QRVNObjectRef item) { items_.push_back(std::move(item)); }
    bool isGrowable() const { return growable_; }

    std::string className() const override { return growable_ ? "NSMutableArray" : "NSArray"; }
    bool isEqual(const QRVNObject& other) const override;
    // Equal arrays have equal counts, so they hash alike; different arrays of one length collide.
    std::size_t hashValue() const override { return items_.size(); }
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

private:
    std::vector<QRVNObjectRef> items_;
    bool growable_;
};
