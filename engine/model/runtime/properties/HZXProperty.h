#pragma once
// Base of the runtime controllers of a module's properties (parameters of every kind and ports): bound to
// one stored model object of the property's name, holding one entity id of the parameter core while it is
// registered, and making its control view on demand. Owned by its module controller (by name); holds its
// model object and the core bridge strongly, its module controller and its view weakly.
//
// Life: made on the main thread with make() (two-phase: the kinds' initialisers need a shared self),
// attached (attachModelObject or attachNewModelObject), registered with copyInfoToCore on the render
// queue, shown (defaultView, main thread), saved (copyInfoFromCore, render queue), cleaned up.
// Ids are released exactly once: cleanUp gives back the id only when one is held, also when the property
// never reached the core; a second cleanUp releases nothing.

#include "engine/model/runtime/core/HZXCore.h"
#include "engine/model/runtime/properties/HZXPropertyDelegate.h"
#include "engine/model/runtime/properties/HZXRuntimeModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class HZXProperty : public std::enable_shared_from_this<HZXProperty> {
public:
    HZXProperty();
    virtual ~HZXProperty();
    HZXProperty(const HZXProperty&) = delete;
    HZXProperty& operator=(const HZXProperty&) = delete;

    // A new property of class T, initialised with the name and the delegate.
    template <class T>
    static std::shared_ptr<T> make(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
        auto property = std::make_shared<T>();
        property->initWithName(name, delegate);
        return property;
    }

    // Stores the name, keeps the delegate weakly and takes the core bridge from it.
    virtual void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate);
    // Takes an entity id from the core (render queue). A property that already holds one gives it back
    // first, so no id is lost.
    virtual void copyInfoToCore();
    virtual void copyInfoFromCore();
    // Gives the entity id back when one is held.
    virtual void cleanUp();

    const PropertyRef& modelObject() const { return modelObject_; }
    // Stores the model object and always calls modelObjectAttached, also for none.
    void setModelObject(PropertyRef modelObject);
    void attachModelObject(PropertyRef modelObject) { setModelObject(std::move(modelObject)); }
    // createModelObject; when it gives one: attach it, then setDefaultValuesInModelObject.
    void attachNewModelObject();

    // The view, made with createView the first time (and again after the last one has gone). The caller
    // places it in a view hierarchy, which owns it from then on.
    QWidget* defaultView();

    // Hooks of the kinds.
    virtual PropertyRef createModelObject() { return nullptr; }
    // Whether a stored model object is of the class this kind keeps its value in (a file may hold another class
    // under the name); one that is not is replaced by a fresh one from createModelObject.
    virtual bool acceptsModelObject(const PropertyRef& model) const { return model != nullptr; }
    virtual void modelObjectAttached() {}
    virtual void setDefaultValuesInModelObject() {}
    virtual QWidget* createView() { return nullptr; }

    QString name() const;
    void setName(const QString& name);
    std::optional<QString> displayName() const;
    virtual void setDisplayName(const QString& displayName);
    std::shared_ptr<HZXPropertyDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<HZXPropertyDelegate>& delegate) { delegate_ = delegate; }
    QWidget* view() const { return view_.data(); }
    void setView(QWidget* view) { view_ = view; }
    const std::shared_ptr<HZXCore>& core() const { return core_; }
    void setCore(std::shared_ptr<HZXCore> core) { core_ = std::move(core); }
    std::uint16_t entityId() const { return entityId_; }
    void setEntityId(std::uint16_t entityId) { entityId_ = entityId; }
    // Whether an id taken from the core is held (entityId alone cannot tell: 0 is a valid id).
    bool holdsEntityId() const { return holdsEntityId_; }

    // Work on the running graph: runs the task on the delegate's render queue and waits (at once when
    // already there, or when there is no render queue); the asynchronous form returns at once.
    void runOnRenderQueueSync(const QRVNTask& task) const;
    void runOnRenderQueueAsync(QRVNTask task) const;

protected:
    // The delegate as the interface a kind needs, or none.
    template <class D>
    std::shared_ptr<D> delegateAs() const {
        return std::dynamic_pointer_cast<D>(delegate_.lock());
    }

private:
    PropertyRef modelObject_;
    std::uint16_t entityId_ = 0;
    bool holdsEntityId_ = false;
    std::shared_ptr<HZXCore> core_;
    mutable std::mutex namesMutex_;
    QString name_;
    std::optional<QString> displayName_;
    std::weak_ptr<HZXPropertyDelegate> delegate_;
    QPointer<QWidget> view_;
};
