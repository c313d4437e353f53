/*
 * Turns model objects into stored bytes and back through the codec, on top of one store
 * transaction. Reads give null for an entry that is absent or cannot be decoded. Changes first
 * pass through writable(), which throws in a read transaction.
 */
#include "engine/model/library/HZXDatabaseTransaction.h"

#include <QtGlobal>

#include <stdexcept>

QRVNObjectRef HZXDatabaseTransaction::objectForKey(const std::string& key, const std::string& collection) {
  const KVValue bytes = read_.dataForKey(key, collection);
  // A codec without a decode function makes each entry read as absent, with no warning.
  if (!bytes || !codec_.decode) return nullptr;
  QRVNObjectRef object = codec_.decode(*bytes);
  if (!object) {
    qWarning("[WARN]: The stored entry %s in %s could not be read and is skipped.", key.c_str(), collection.c_str());
  }
  return object;
}

KVReadWriteTransaction& HZXDatabaseTransaction::writable(const char* operation) {
  if (!write_) throw std::logic_error(std::string("HZXDatabaseTransaction: ") + operation + " in a read transaction");
  return *write_;
}

void HZXDatabaseTransaction::setObject(const QRVNObjectRef& object, const std::string& key,
                                       const std::string& collection, const std::optional<KVBytes>& metadata) {
  // Asked for before the null check, so a read transaction throws even for a null object; in a
  // write transaction a null object changes nothing.
  KVReadWriteTransaction& write = writable("setObject");
  if (!object) return;
  KVBytes bytes;
  if (codec_.encode) bytes = codec_.encode(object);
  if (bytes.empty()) {
    // Storing nothing in its place would lose the object; keep everything as it was instead.
    qCritical("[ERROR]: The object for %s in %s could not be archived; nothing was saved.", key.c_str(),
              collection.c_str());
    archiveFailed_ = true;
    write.rollback();
    return;
  }
  write.setData(key, collection, bytes, metadata);
}

void HZXDatabaseTransaction::removeObjectForKey(const std::string& key, const std::string& collection) {
  writable("removeObjectForKey").removeKey(key, collection);
}

void HZXDatabaseTransaction::rollback() { writable("rollback").rollback(); }
