#pragma once

#include "platform/kvstore/KVChangeSet.h"
#include "platform/kvstore/KVReadTransaction.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

// Reads and writes of one read-write transaction: all of them are committed together when the callback returns,
// or none (rollback(), a failed operation, an exception). Valid only inside the callback that received it.
class KVReadWriteTransaction : public KVReadTransaction {
 public:
  // Stores (or replaces) the value under `key`; `metadata` replaces the entry's metadata (none clears it).
  // Replacing keeps the key's place in the store order.
  void setData(const std::string& key, const std::string& collection, const KVBytes& data,
               const std::optional<KVBytes>& metadata = std::nullopt);
  // Replaces only the metadata of an existing entry; nothing when there is no entry. Answers whether there was one.
  bool replaceMetadata(const std::string& key, const std::string& collection, const std::optional<KVBytes>& metadata);
  // Deletes the entry; nothing when there is none.
  void removeKey(const std::string& key, const std::string& collection);
  void removeAllKeys(const std::string& collection);

  // Abandons the transaction: nothing written in it is kept, and later writes do nothing.
  void rollback();
  bool rolledBack() const { return rolledBack_; }

  const KVChangeSet& changes() const { return changes_; }

 private:
  friend class KVConnection;
  explicit KVReadWriteTransaction(KVConnection& connection) : KVReadTransaction(connection) {}
  bool writable();

  KVChangeSet changes_;
  bool rolledBack_ = false;
  std::set<std::pair<std::string, std::string>> touched_;  // (collection, key) cached during this transaction
  std::set<std::string> touchedCollections_;
};
