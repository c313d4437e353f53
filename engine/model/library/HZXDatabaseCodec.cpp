#include "engine/model/library/HZXDatabaseCodec.h"

#include "engine/model/UrbaCoder.h"

#include <QtGlobal>

#include <exception>

HZXDatabaseCodec HZXDatabaseCodec::keyedArchive() {
  HZXDatabaseCodec codec;
  // Values are the objects' keyed archives as binary property lists: the same archive an exported patch holds,
  // in the compact form the archiver reads fastest.
  codec.encode = [](const QRVNObjectRef& object) -> KVBytes {
    try {
      return UrbaCoder::archivedDataWithRootObject(object, UrbaCoder::OutputFormat::Binary);
    } catch (const std::exception& exception) {
      qCritical("[ERROR]: Archiving for the library failed: %s", exception.what());
      return {};
    }
  };
  codec.decode = [](const KVBytes& bytes) -> QRVNObjectRef {
    try {
      return UrbaCoder::unarchiveObjectWithData(bytes);
    } catch (const std::exception& exception) {
      qWarning("[WARN]: A library entry could not be read: %s", exception.what());
      return nullptr;
    }
  };
  return codec;
}
