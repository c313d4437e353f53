/*
 * Stores a video reference as three params of a module and reads it back from them. Both
 * directions go through the module's render queue: a write is queued and returns at once, a read
 * from another thread waits for its answer. The module is held weakly, so the storage never keeps
 * it alive, and each call first checks that it still exists.
 */
#include "engine/render/video_in/HZXParamVideoRefStorage.h"

#include "engine/model/patch/HZXModuleController.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamString.h"
#include "foundation/utils/QRVNDispatch.h"

HZXParamVideoRefStorage::HZXParamVideoRefStorage(const std::shared_ptr<HZXModuleController>& module,
                                                 QString idParamName, QString nameParamName, QString typeParamName)
    : module_(module),
      paramNameId_(std::move(idParamName)),
      paramNameName_(std::move(nameParamName)),
      paramNameType_(std::move(typeParamName)) {
  // Without a module no params are made; reads then give the default reference and writes do
  // nothing.
  if (!module) return;
  auto identifier = HZXParam::paramWithName<HZXParamString>(paramNameId_, module);
  identifier->setDisplayName(QStringLiteral("Video Input Source"));
  module->addParam(identifier);
  module->addParam(HZXParam::paramWithName<HZXParamString>(paramNameName_, module));
  module->addParam(HZXParam::paramWithName<HZXParamChoice>(paramNameType_, module));
}

namespace {

// The params are written on the render queue (setReference, a patch loading): they are read there too. The
// main thread asks when a source comes or goes; the render queue never waits for it.
template <class Read>
auto readOnRenderQueue(const HZXModuleController& module, Read read) -> decltype(read()) {
  const std::shared_ptr<QRVNDispatch> queue = module.renderQueue();
  // Already on the render queue, a synchronous dispatch would wait for itself, so the read runs in
  // place; it does too when there is no queue.
  if (!queue || queue->queue()->isCurrent()) return read();
  // The result is filled in by reference, which works because the dispatch returns after the read
  // has run. The result type needs a default value for this.
  decltype(read()) value{};
  queue->dispatchSyncToQueue([&] { value = read(); });
  return value;
}

}  // namespace

std::optional<HZXVideoIOReference> HZXParamVideoRefStorage::reference() const {
  auto module = module_.lock();
  // With the module gone the answer is the default reference, not an empty optional.
  if (!module) return HZXVideoIOReference::reference();
  return readOnRenderQueue(*module, [&]() -> std::optional<HZXVideoIOReference> {
    return HZXVideoIOReference(module->stringValue(paramNameId_), module->stringValue(paramNameName_),
                               module->choiceValue(paramNameType_));
  });
}

bool HZXParamVideoRefStorage::isReferenceStored() const {
  auto module = module_.lock();
  // The identifier param alone decides: a stored name or type without an identifier does not
  // count.
  return module && readOnRenderQueue(*module, [&] { return module->stringValue(paramNameId_).has_value(); });
}

void HZXParamVideoRefStorage::setReference(const std::optional<HZXVideoIOReference>& reference) {
  auto module = module_.lock();
  if (!module || !module->renderQueue()) return;
  // An empty reference is written as the default one's three values, so the params are
  // overwritten, not removed.
  const HZXVideoIOReference value = reference.value_or(HZXVideoIOReference::reference());
  std::weak_ptr<HZXModuleController> weakModule = module;
  // The names are copied into the task, as this storage may be gone when it runs. The weak pointer
  // likewise lets the module go while the write waits.
  module->renderQueue()->dispatchAsyncToQueue([weakModule, value, idName = paramNameId_, nameName = paramNameName_,
                                               typeName = paramNameType_] {
    auto owner = weakModule.lock();
    if (!owner) return;
    const auto& params = owner->params();
    auto find = [&](const QString& name) -> std::shared_ptr<HZXParam> {
      auto found = params.find(name);
      return found == params.end() ? nullptr : found->second;
    };
    auto identifier = std::dynamic_pointer_cast<HZXParamString>(find(idName));
    auto name = std::dynamic_pointer_cast<HZXParamString>(find(nameName));
    auto type = std::dynamic_pointer_cast<HZXParamChoice>(find(typeName));
    // All three are found and of the right type before the first is written, so a reference is
    // never stored in part.
    if (!identifier || !name || !type) return;
    identifier->setValueImmediately(value.identifier());
    name->setValueImmediately(value.name());
    type->setValueImmediately(int(value.type()));
  });
}
