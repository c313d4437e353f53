#pragma once
// The runtime controller of one continuous parameter (a knob). Its value lives in the parameter core under
// the parameter's entity id; this object turns knob drags and resets into core user-interface events,
// remote-control values into core remote-control events, and the values the core presents back into
// updates of its knob view on the main queue. It copies the stored value, default, range and mutation
// probability into the core when its module registers, and the value back into the model before a save.
// It takes part in random variation and in the reset of knobs and switches, with undo.
//
// Threads: drags, resets from the UI, createView, setValueFromUndo on the main thread; everything that
// reads or writes the core (copyInfo*, getValue*, the notification handlers, setValueWithUndoGroupNoDispatch,
// presentSetValueFromCore, the remote-control actions) on the render queue.

#include "engine/model/runtime/core/HZXCorePresenters.h"
#include "engine/model/runtime/properties/HZXParam.h"
#include "engine/model/runtime/undo/HZXUndoGroup.h"
#include "engine/model/runtime/views/HZXControlKnobView.h"
#include "engine/model/runtime/views/HZXControlKnobViewOptions.h"
#include "engine/model/runtime/views/HZXParamScalarDragEvent.h"
#include "foundation/extensions/QRVNNotificationCenter.h"

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class HZXParamScalar : public HZXParam, public HZXCoreParamNumberPresenter {
public:
    void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) override;
    PropertyRef createModelObject() override;
    bool acceptsModelObject(const PropertyRef& model) const override;
    void setDefaultValuesInModelObject() override;
    void copyInfoToCore() override;
    void copyInfoFromCore() override;
    QWidget* createView() override;
    bool isAtDefaultValue() const override;
    void cleanUp() override;

    // User interface (main thread).
    void handleDragEventFromUI(HZXParamScalarDragEvent event);
    void resetValueFromUI(HZXParamScalarResetCommand command);

    // Remote control (render queue).
    void setValueFromRemoteControl(double value);
    void resetValueFromRemoteControl();

    // The core presenter (render queue): the value goes to the view on the main queue; the module is
    // marked changed at once.
    std::optional<QString> displayName() const override { return HZXProperty::displayName(); }
    void presentSetValueFromCore(double value) override;

    double getValueFromRenderThread() const;
    // Clamped to the options' range (a missing bound reads as 0.0).
    double getClampedValueFromRenderThread() const;
    // The model's value, before the core knows the parameter.
    double getValueImmediatelyDuringSetup() const;
    // While a new patch is built: writes the core on the render queue, marks the module and shows the
    // value. Not undoable.
    void setValueImmediatelyDuringCreateInitPatch(double value);
    // Stores module state in the model without touching the core.
    void saveInternalParamValue(double value);
    // The options' default as a number (0.0 without one).
    double defaultValue() const;
    void setDefaultValue(double value);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    QWidget* presenter() const { return presenter_.data(); }
    void setPresenter(QWidget* presenter) { presenter_ = presenter; }
    std::shared_ptr<HZXControlKnobViewOptions> viewOptions() const { return viewOptions_.load(); }
    void setViewOptions(std::shared_ptr<HZXControlKnobViewOptions> options) { viewOptions_.store(std::move(options)); }

    // Random variation and reset (render queue).
    void mutateNotificationHandler(const QRVNNotification& notification);
    void resetNotificationHandler(const QRVNNotification& notification);
    bool isInUse() const;
    bool moduleIsConnected() const;
    double selectionChanceModifier() const;
    bool shouldBeSelectedForGeneration() const;
    double randomValueNear(double value, double range) const;

    // Undo: writes the value into the core and presents it, after adding the step back to the old value
    // to the group (none: not undoable). An equal value changes nothing. Render queue.
    void setValueWithUndoGroupNoDispatch(double value, const HZXUndoGroupRef& group);
    // Called by the undo manager (main thread) with the boxed old value.
    void setValueFromUndo(const std::any& oldValue);

protected:
    virtual bool hasSnapshots() const { return false; }
    void setupRemoteControl();
    void registerForNotifications();
    // Runs on the render queue when not already there (reads of the core from another thread).
    double readCoreValue() const;

private:
    std::atomic<std::shared_ptr<HZXControlKnobViewOptions>> viewOptions_;
    bool enabled_ = false;
    QPointer<QWidget> presenter_;

    std::mutex observationsMutex_;
    bool observationsEnded_ = false;
    std::vector<QRVNNotificationObservation> observations_;
};

// The snapshot-capable scalar parameter of the application's visible knobs: adds the four snapshot values,
// and its knob view sends drags and resets to it.
class HZXParamScalarSnapshots : public HZXParamScalar {
public:
    PropertyRef createModelObject() override;
    bool acceptsModelObject(const PropertyRef& model) const override;
    void setDefaultValuesInModelObject() override;
    void copyInfoToCore() override;
    void copyInfoFromCore() override;
    QWidget* createView() override;

protected:
    bool hasSnapshots() const override { return true; }
};
