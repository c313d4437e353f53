#pragma once

#include "foundation/model/QRVNObject.h"
#include "platform/kvstore/KVBytes.h"

#include <functional>

// How the database turns model objects into stored bytes and back. The library's objects are stored as their
// keyed archives (UrbaCoder, binary property list); tests may give a codec of their own.
// decode answers nothing for bytes it cannot read; it never throws.
struct HZXDatabaseCodec {
  std::function<KVBytes(const QRVNObjectRef& object)> encode;
  std::function<QRVNObjectRef(const KVBytes& bytes)> decode;

  // The keyed archive codec; empty functions when the archiver is not part of this build.
  static HZXDatabaseCodec keyedArchive();
};
