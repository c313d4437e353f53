// Names one video source for the whole system: its stable identifier, the name shown to the user
// and its type (0 none, 1 camera, 2 frame sharing). Two references are the same source when their
// identifiers and types match; the name never takes part, so a renamed source stays the same one.
// A plain copyable value; any thread.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class HZXVideoIOReference {
 public:
  enum Type : int64_t { kNone = 0, kWebcam = 1, kSyphon = 2 };

  HZXVideoIOReference() = default;
  HZXVideoIOReference(std::optional<QString> identifier, std::optional<QString> name, int64_t type)
      : identifier_(std::move(identifier)), name_(std::move(name)), type_(type) {}

  // No identifier, no name, type 0.
  static HZXVideoIOReference reference() { return {}; }
  // No identifier, the name "None", type 0: the first entry of every source picker.
  static HZXVideoIOReference noneReference() { return {std::nullopt, QStringLiteral("None"), kNone}; }

  const std::optional<QString>& identifier() const { return identifier_; }
  void setIdentifier(std::optional<QString> identifier) { identifier_ = std::move(identifier); }
  const std::optional<QString>& name() const { return name_; }
  void setName(std::optional<QString> name) { name_ = std::move(name); }
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }

  bool isEmpty() const { return !identifier_.has_value(); }
  bool isNone() const { return type_ == kNone; }
  bool isWebcam() const { return type_ == kWebcam; }
  bool isSyphon() const { return type_ == kSyphon; }

  // Identifiers match when both are absent or both are present and equal; types by value.
  bool isEqualToReference(const std::optional<HZXVideoIOReference>& other) const;
  friend bool operator==(const HZXVideoIOReference& a, const HZXVideoIOReference& b) { return a.isEqualToReference(b); }
  // Equal references hash alike: the identifier's hash (0 without one) xor the type's.
  size_t hash() const;

  // "HZXVideoIOReference:<Webcam, <identifier>, '<name>'>".
  QString description() const;

 private:
  std::optional<QString> identifier_;
  std::optional<QString> name_;
  int64_t type_ = kNone;
};

template <>
struct std::hash<HZXVideoIOReference> {
  size_t operator()(const HZXVideoIOReference& reference) const { return reference.hash(); }
};
