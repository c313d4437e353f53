#pragma once
// An input jack: connected to at most one output by cable (both sides recorded in the model, with undo)
// and normalled to at most one default source. Connection changes run on the render queue; the undo
// entry points run on the main thread and block on the render queue for the change.

#include "engine/model/runtime/ports/HZXPort.h"
#include "engine/model/runtime/undo/HZXUndoGroup.h"

#include <any>
#include <memory>
#include <optional>

class HZXPortOut;

class HZXPortIn : public HZXPort {
public:
    void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) override;
    PropertyRef createModelObject() override;
    bool acceptsModelObject(const PropertyRef& model) const override;
    void modelObjectAttached() override;
    QWidget* createView() override;
    bool isConnected() const override;
    bool isNormalled() const override;

    std::optional<QString> inputID() const;
    std::optional<QString> normalID() const;

    // Adds the step that undoes it to the group first, then records the connection on both sides. Does not
    // test compatibility nor remove an existing connection: the callers do that first.
    void connectTo(const std::shared_ptr<HZXPortOut>& output, const HZXUndoGroupRef& group);
    // Adds the step that reconnects to the group first, then removes the connection on both sides.
    void removeFrom(const std::shared_ptr<HZXPortOut>& output, const HZXUndoGroupRef& group);
    // The undo manager's entry points (main thread), with the output port as object.
    void connectToFromUndo(const std::any& output);
    void removeFromFromUndo(const std::any& output);
    // Default source while no cable is plugged in; no undo.
    void normalTo(const std::shared_ptr<HZXPortOut>& output);
};
