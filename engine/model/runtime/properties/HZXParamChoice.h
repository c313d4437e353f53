#pragma once
// A parameter that selects one of a fixed list of labelled options, shown as a choice button. The value is
// the model's index; the parameter offers it to the button's "selectedIndex" binding under its own key
// "value" (a click sets it through setValue), changes it undoably on the render queue, steps it by remote
// control ("increment") and resets it with the other controls.
//
// A stored index outside the labels (an imported patch) stays in the model as it is, but the button is
// only ever shown an index within its labels: the default index, else 0.
//
// Threads: value() and setValue from the binding on the main thread; every write through setValue, the
// remote-control step and the reset on the render queue; setValueImmediately on the calling thread.

#include "engine/model/runtime/properties/HZXObserver.h"
#include "engine/model/runtime/properties/HZXParam.h"
#include "engine/model/runtime/undo/HZXUndoGroup.h"
#include "engine/model/runtime/views/HZXParamChoiceViewOptions.h"
#include "foundation/bindings/WQObservable.h"
#include "foundation/extensions/QRVNNotificationCenter.h"

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QRVNButtonTheme;
class QRVNChoiceButton;

class HZXParamChoice : public HZXParam, public WQObservable {
public:
    HZXParamChoice();

    void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) override;
    PropertyRef createModelObject() override;
    bool acceptsModelObject(const PropertyRef& model) const override;
    void modelObjectAttached() override;
    void setDefaultValuesInModelObject() override;
    // A container view holding the choice button, bound to this parameter's "value".
    QWidget* createView() override;
    bool isAtDefaultValue() const override;
    void cleanUp() override;

    // The model's index; 0 without a model object.
    int value() const;
    // The index the button may show: value() when it names a label, else the default index (when that
    // names one), else 0.
    int checkedIndexForButton() const;
    // The options' default index; 0 without one.
    int defaultIndex() const;
    int numberOfChoices() const;

    // From the button binding: an undoable change named "Edit <display name>",
    // applied on the render queue; returns before the value has changed.
    void setValue(int index);
    // The same change made synchronously on the render queue, into the given group.
    void setValueWithUndoGroup(int index, const HZXUndoGroupRef& group);
    // Writes the index and marks the module changed, after adding the step back to the old index to the
    // group (none: not undoable). An equal index changes nothing. Calling thread.
    void setValueWithUndoGroupNoDispatch(int index, const HZXUndoGroupRef& group);
    // At once and not undoable (module set-up, upgrades, the video input's selection).
    void setValueImmediately(int index) { setValueWithUndoGroupNoDispatch(index, nullptr); }
    // Called by the undo manager (main thread) with the boxed old index.
    void setValueFromUndo(const std::any& oldIndex);
    // Reset of knobs and switches (render queue): to the default index inside the notification's group.
    void resetNotificationHandler(const QRVNNotification& notification);
    // The remote-control step (render queue): the next index, wrapping; nothing without labels.
    void incrementFromRemoteControl();

    // Binds the button's "selectedIndex" to the options' binding target, or selects the default index
    // when the options have no key path.
    void bindButton(QRVNChoiceButton& button);

    // The theme of this kind's buttons and its lighter variant.
    static std::shared_ptr<QRVNButtonTheme> theme();
    static std::shared_ptr<QRVNButtonTheme> altTheme();
    // The theme createView gives the button: theme() unless a derived choice class gives its own.
    virtual std::shared_ptr<QRVNButtonTheme> classTheme() const { return theme(); }

    std::shared_ptr<HZXParamChoiceViewOptions> viewOptions() const { return viewOptions_.load(); }
    void setViewOptions(std::shared_ptr<HZXParamChoiceViewOptions> options) { viewOptions_.store(std::move(options)); }
    const std::unique_ptr<HZXObserver>& modelObjectObserver() const { return modelObjectObserver_; }

private:
    void registerForReset();

    std::atomic<std::shared_ptr<HZXParamChoiceViewOptions>> viewOptions_;
    std::unique_ptr<HZXObserver> modelObjectObserver_ = std::make_unique<HZXObserver>();
    std::mutex observationMutex_;
    bool observationEnded_ = false;
    QRVNNotificationObservation resetObservation_;
};
