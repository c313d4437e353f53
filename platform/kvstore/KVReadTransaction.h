#pragma once

#include "platform/kvstore/KVBytes.h"
#include "platform/kvstore/KVError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KVConnection;

// Reads of one transaction. Valid only inside the callback that received it, on that callback's thread.
// Every read sees the transaction's snapshot (and, in a read-write transaction, its own writes).
// When an operation fails, it answers nothing, the transaction remembers the first error and later operations do
// nothing; the connection reports that error when the transaction ends.
class KVReadTransaction {
 public:
  KVReadTransaction(const KVReadTransaction&) = delete;
  KVReadTransaction& operator=(const KVReadTransaction&) = delete;
  virtual ~KVReadTransaction() = default;

  // The value stored under `key` in `collection`, or null.
  KVValue dataForKey(const std::string& key, const std::string& collection);
  // The metadata stored with the value, or null (no entry, or an entry stored without metadata).
  KVValue metadataForKey(const std::string& key, const std::string& collection);
  bool hasKey(const std::string& key, const std::string& collection);

  // Every key of the collection, in store order: the order in which the keys were first stored.
  std::vector<std::string> allKeys(const std::string& collection);
  std::uint64_t numberOfKeys(const std::string& collection);
  // Every collection that holds at least one key, sorted by name.
  std::vector<std::string> allCollections();

  // Visits every key of the collection in store order with its metadata only (values are not read).
  // Return false from `visit` to stop.
  void enumerateKeysAndMetadata(const std::string& collection,
                                const std::function<bool(const std::string& key, const KVValue& metadata)>& visit);
  // Visits every key of the collection in store order with its value.
  void enumerateKeysAndData(const std::string& collection,
                            const std::function<bool(const std::string& key, const KVValue& data)>& visit);

  const KVError& error() const { return error_; }
  bool failed() const { return !error_.ok(); }

 protected:
  explicit KVReadTransaction(KVConnection& connection) : connection_(connection) {}
  void fail(KVError error);

  KVConnection& connection_;
  KVError error_;

 private:
  friend class KVConnection;
  enum class Column { Data, Metadata };
  // Reads one column of an entry through the connection's cache for that column.
  KVValue readThroughCache(Column column, const std::string& key, const std::string& collection);
  // Visits every key of the collection in store order with one column of its entry.
  void enumerateKeys(Column column, const std::string& collection,
                     const std::function<bool(const std::string& key, const KVValue& value)>& visit);
};
