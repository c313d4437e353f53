/*
 * Maps one video reference onto three QSettings entries and back. Reading converts each entry on
 * its own, so a missing one leaves only its part of the reference unset. Writing stores or removes
 * each entry and then syncs. Whether a choice counts as stored depends on the identifier entry
 * alone.
 */
#include "engine/render/video_in/HZXUserDefaultsVideoRefStorage.h"

#include <QVariant>

namespace {

std::optional<QString> stringAt(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  // A missing key gives an invalid QVariant, which toString would turn into an empty string, and
  // that would count as a present identifier.
  if (!value.isValid() || !value.canConvert<QString>()) return std::nullopt;
  return value.toString();
}

}  // namespace

HZXUserDefaultsVideoRefStorage::HZXUserDefaultsVideoRefStorage(QString identifierKey, QString nameKey,
                                                               QString typeKey, std::shared_ptr<QSettings> settings)
    : identifierKey_(std::move(identifierKey)),
      nameKey_(std::move(nameKey)),
      typeKey_(std::move(typeKey)),
      settings_(settings ? std::move(settings) : std::make_shared<QSettings>()) {}

std::optional<HZXVideoIOReference> HZXUserDefaultsVideoRefStorage::reference() const {
  bool ok = false;
  // A missing or non-numeric entry clears ok, so the type falls back to 0.
  const qint64 type = settings_->value(typeKey_).toLongLong(&ok);
  return HZXVideoIOReference(stringAt(*settings_, identifierKey_), stringAt(*settings_, nameKey_), ok ? type : 0);
}

void HZXUserDefaultsVideoRefStorage::setReference(const std::optional<HZXVideoIOReference>& reference) {
  // No reference is written as the empty one: both text keys go and the type becomes 0.
  const HZXVideoIOReference value = reference.value_or(HZXVideoIOReference::reference());
  auto store = [&](const QString& key, const std::optional<QString>& text) {
    if (text) {
      settings_->setValue(key, *text);
    } else {
      settings_->remove(key);
    }
  };
  store(identifierKey_, value.identifier());
  store(nameKey_, value.name());
  settings_->setValue(typeKey_, qint64(value.type()));
  settings_->sync();
}

bool HZXUserDefaultsVideoRefStorage::isReferenceStored() const { return stringAt(*settings_, identifierKey_).has_value(); }
