#pragma once
// What the mapping editor asks of its rows: where keyboard focus starts, what Tab reaches after the last
// field, and copying values into and (clamped) out of the edit view model; and what a row tells the editor
// when the user finished an edit. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditViewModelInput.h"
#include "remote_ui/midi/QRVNRCMidiEditViewModelTransforms.h"

class QWidget;

class QRVNRCMidiEditControlViewDelegate {
public:
    virtual ~QRVNRCMidiEditControlViewDelegate() = default;
    virtual void controlViewEditingComplete() = 0;
};

class QRVNRCMidiEditControlView {
public:
    virtual ~QRVNRCMidiEditControlView() = default;
    virtual QWidget* firstFieldView() const = 0;
    virtual void setLastFieldNextKeyView(QWidget* view) = 0;
};

class QRVNRCMidiEditInputControlView : public QRVNRCMidiEditControlView {
public:
    virtual void applyViewModel(const QRVNRCMidiEditViewModelInput& model) = 0;
    virtual void updateViewModel(QRVNRCMidiEditViewModelInput& model) const = 0;
};

class QRVNRCMidiEditTransformControlView : public QRVNRCMidiEditControlView {
public:
    virtual void applyViewModel(const QRVNRCMidiEditViewModelTransforms& model) = 0;
    virtual void updateViewModel(QRVNRCMidiEditViewModelTransforms& model) const = 0;
};
