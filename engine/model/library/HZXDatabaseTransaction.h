#pragma once

#include "engine/model/library/HZXDatabaseCodec.h"
#include "platform/kvstore/KVReadTransaction.h"
#include "platform/kvstore/KVReadWriteTransaction.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One transaction of the library database, in model objects. Handed to the callbacks of HZXDatabase::write
// (read-write) and HZXDatabase::readUI (read-only: the write operations are programming errors there and throw
// std::logic_error). Valid only inside that callback.
class HZXDatabaseTransaction {
 public:
  HZXDatabaseTransaction(KVReadTransaction& read, KVReadWriteTransaction* write, const HZXDatabaseCodec& codec)
      : read_(read), write_(write), codec_(codec) {}

  // The stored object, or nothing (absent, or stored bytes the archiver cannot read: logged).
  QRVNObjectRef objectForKey(const std::string& key, const std::string& collection);
  template <class T>
  std::shared_ptr<T> objectForKey(const std::string& key, const std::string& collection) {
    return std::dynamic_pointer_cast<T>(objectForKey(key, collection));
  }
  // Stores (replaces) the object; `metadata` is kept beside it for readers that need only a summary.
  void setObject(const QRVNObjectRef& object, const std::string& key, const std::string& collection,
                 const std::optional<KVBytes>& metadata = std::nullopt);
  void removeObjectForKey(const std::string& key, const std::string& collection);
  std::vector<std::string> allKeys(const std::string& collection) { return read_.allKeys(collection); }
  bool hasKey(const std::string& key, const std::string& collection) { return read_.hasKey(key, collection); }
  KVValue metadataForKey(const std::string& key, const std::string& collection) {
    return read_.metadataForKey(key, collection);
  }
  void enumerateKeysAndMetadata(const std::string& collection,
                                const std::function<bool(const std::string&, const KVValue&)>& visit) {
    read_.enumerateKeysAndMetadata(collection, visit);
  }

  bool isWritable() const { return write_ != nullptr; }
  // An object given to setObject could not be archived; the whole transaction is then abandoned.
  bool archiveFailed() const { return archiveFailed_; }
  // Abandons a read-write transaction: nothing of it is kept.
  void rollback();
  KVReadTransaction& raw() { return read_; }

 private:
  KVReadWriteTransaction& writable(const char* operation);

  KVReadTransaction& read_;
  KVReadWriteTransaction* write_;
  const HZXDatabaseCodec& codec_;
  bool archiveFailed_ = false;
};
