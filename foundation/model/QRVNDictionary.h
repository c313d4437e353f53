#pragma once
// A dictionary from string keys to objects that keeps its keys in insertion order (archives are written in
// that order). Setting an existing key replaces its value in place. Small dictionaries (nearly every one an
// archive holds) are searched in order; a hash index is built once a dictionary passes kIndexedCount entries.

#include "foundation/model/QRVNObject.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QRVNDictionary final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Dictionary;
    using Entry = std::pair<std::string, QRVNObjectRef>;

    explicit QRVNDictionary(bool growable = true) : QRVNObject(kValueKind), growable_(growable) {}
    static constexpr std::size_t kIndexedCount = 16;

    static std::shared_ptr<QRVNDictionary> make() { return std::make_shared<QRVNDictionary>(); }

    QRVNObjectRef objectForKey(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != kAbsent; }
    // Stores the value under the key; nothing removes the key.
    void setObject(const std::string& key, QRVNObjectRef value);
    // Adds the entry when the key is absent (a value, not nothing); false, and nothing changed, when it is there.
    bool addObject(std::string key, QRVNObjectRef value);
    void removeObject(const std::string& key);
    void removeAll();
    // Room for this many entries without growing.
    void reserve(std::size_t count) { entries_.reserve(count); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t count() const { return entries_.size(); }
    bool isGrowable() const { return growable_; }

    std::string className() const override { return growable_ ? "NSMutableDictionary" : "NSDictionary"; }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override { return entries_.size(); }
    QRVNObjectRef codedObjectForKey(const std::string& key) const override { return objectForKey(key); }
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

private:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::size_t find(const std::string& key) const;
    void rebuildIndex();

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;   // empty while the entries are few
    bool growable_;
};
