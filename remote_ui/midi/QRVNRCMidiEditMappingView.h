#pragma once
// The stack of the mapping editor, top-down: the duplicate notice (while the model has duplicates), the
// "Input Type" row (always) and the rows of the model's input type and destination range. A model of the
// same input type only re-applies values (rows and keyboard focus stay); another type rebuilds the rows.
// Reading back changes the held model in place. The user's input-type choice, finished field edits and the
// duplicate alert's answers go to the delegate (the page). GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditControlView.h"
#include "remote_ui/midi/QRVNRCMidiEditMappingInfoView.h"
#include "remote_ui/midi/QRVNRCMidiEditProtocols.h"
#include "remote_ui/midi/QRVNRCMidiEditViewModel.h"
#include "remote_ui/midi/QRVNRCMidiRowView.h"

#include "foundation/views/QRVNLinearLayoutView.h"
#include "foundation/views/QRVNWeakDelegate.h"
#include "widgets/button/QRVNPopupMenuButton.h"

#include <QMap>
#include <QPointer>

#include <QMessageBox>

class QRVNRCMidiEditMappingView : public QRVNLinearLayoutView,
                                  public QRVNPopupMenuButtonDelegate,
                                  public QRVNRCMidiEditControlViewDelegate,
                                  public QRVNButtonDelegate {
public:
    QRVNRCMidiEditMappingView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                              QRVNRCMidiEditMappingController* delegate, QWidget* parent = nullptr);

    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QRVNRCMidiEditMappingController* delegate() const { return delegate_.get(); }
    const QMap<std::uint8_t, QString>& inputTypeLongDescriptions() const { return inputTypeLongDescriptions_; }
    QRVNPopupMenuButton* inputPopupButton() const { return inputPopupButton_; }
    QRVNRCMidiRowView* rowView() const { return rowView_; }
    const std::optional<QRVNRCMidiEditViewModel>& viewModel() const { return viewModel_; }
    QRVNRCMidiEditMappingInfoView* infoView() const { return infoView_; }
    QRVNRCMidiEditInputControlView* inputView() const { return inputView_; }
    QRVNRCMidiEditTransformControlView* transformView() const { return transformView_; }
    // The duplicate alert while it is open.
    QMessageBox* duplicateAlert() const { return alert_; }

    void setViewModel(const QRVNRCMidiEditViewModel& model);
    // The held model (or a default one) with the popup's input type and the rows' values.
    QRVNRCMidiEditViewModel getViewModel();

    void itemSelectedWithTag(const QVariant& tag) override;
    void itemDeselectedWithTag(const QVariant&) override {}
    void controlViewEditingComplete() override;
    // "Click for info": a window-modal alert with the three answers.
    void handleDuplicateMappingsButtonPressed();
    void buttonClicked(QRVNButtonSimple*) override { handleDuplicateMappingsButtonPressed(); }

private:
    void addInputTypePicker();
    void removeComponentViews();
    void createComponentViews();
    void connectComponentViewsForTabOrder();

    std::shared_ptr<QRVNRCTheme> theme_;
    QRVNWeakDelegate<QRVNRCMidiEditMappingController> delegate_;
    QMap<std::uint8_t, QString> inputTypeLongDescriptions_;
    QRVNPopupMenuButton* inputPopupButton_ = nullptr;
    QRVNRCMidiRowView* rowView_ = nullptr;
    std::optional<QRVNRCMidiEditViewModel> viewModel_;
    QPointer<QRVNRCMidiEditMappingInfoView> infoView_;
    QRVNRCMidiEditInputControlView* inputView_ = nullptr;
    QRVNRCMidiEditTransformControlView* transformView_ = nullptr;
    QPointer<QMessageBox> alert_;
};
