/*
 * Compares, hashes and prints references. Equality and hash read the same two fields, identifier
 * and type, and must change together, or hashed containers would miss equal references.
 */
#include "engine/render/video_in/HZXVideoIOReference.h"

#include <QHash>

bool HZXVideoIOReference::isEqualToReference(const std::optional<HZXVideoIOReference>& other) const {
  if (!other) return false;
  return identifier_ == other->identifier_ && type_ == other->type_;
}

size_t HZXVideoIOReference::hash() const {
  const size_t identifierHash = identifier_ ? size_t(qHash(*identifier_)) : 0;
  return identifierHash ^ std::hash<int64_t>{}(type_);
}

QString HZXVideoIOReference::description() const {
  // A type other than 1 or 2, 0 included, prints as unspecified.
  const char* word = type_ == kWebcam ? "Webcam" : type_ == kSyphon ? "Syphon" : "Unspecified Type";
  return QStringLiteral("HZXVideoIOReference:<%1, %2, '%3'>")
      .arg(QLatin1String(word), identifier_.value_or(QStringLiteral("(null)")), name_.value_or(QStringLiteral("(null)")));
}
