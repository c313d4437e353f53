// Keeps a reference in three params of its module (two texts and a choice), so the choice travels
// with the patch. Making the storage adds the params to the module, each taking the stored value
// of its name back. Writes are queued on the module's render queue, so params change between
// frames, never inside one; they register no undo. Reads: main thread.
#pragma once

#include "engine/render/video_in/HZXVideoIOReferenceStorage.h"

#include <QString>

#include <memory>

class HZXModuleController;

class HZXParamVideoRefStorage : public HZXVideoIOReferenceStorage {
 public:
  // Adds the text param `idParamName` (shown as "Video Input Source"), the text param
  // `nameParamName` and the choice param `typeParamName` to the module, in that order.
  HZXParamVideoRefStorage(const std::shared_ptr<HZXModuleController>& module, QString idParamName,
                          QString nameParamName, QString typeParamName);

  std::optional<HZXVideoIOReference> reference() const override;
  // Nothing is written when the module has gone or lacks one of the three params.
  void setReference(const std::optional<HZXVideoIOReference>& reference) override;
  bool isReferenceStored() const override;

 private:
  std::weak_ptr<HZXModuleController> module_;
  QString paramNameId_;
  QString paramNameName_;
  QString paramNameType_;
};
