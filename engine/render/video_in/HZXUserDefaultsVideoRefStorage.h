// Keeps a reference in this machine's settings under three keys (identifier, name, type), written
// and synced at once so a crash loses nothing. Main thread.
#pragma once

#include "engine/render/video_in/HZXVideoIOReferenceStorage.h"

#include <QSettings>
#include <QString>

#include <memory>

class HZXUserDefaultsVideoRefStorage : public HZXVideoIOReferenceStorage {
 public:
  // `settings`: the application's QSettings unless given (tests pass a file of their own).
  HZXUserDefaultsVideoRefStorage(QString identifierKey, QString nameKey, QString typeKey,
                                 std::shared_ptr<QSettings> settings = nullptr);

  std::optional<HZXVideoIOReference> reference() const override;
  // An absent identifier or name removes its key; the type is stored as an integer.
  void setReference(const std::optional<HZXVideoIOReference>& reference) override;
  bool isReferenceStored() const override;

  const QString& identifierKey() const { return identifierKey_; }
  const QString& nameKey() const { return nameKey_; }
  const QString& typeKey() const { return typeKey_; }

 private:
  QString identifierKey_;
  QString nameKey_;
  QString typeKey_;
  std::shared_ptr<QSettings> settings_;
};
