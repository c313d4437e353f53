#pragma once
// The mapping editor page: the header (Back, the control's title, Remove) over a scrolling mapping view.
// It pulls a whole view model from its query on every mappings or selection change and pushes every
// finished edit, and Back (saving first), to its controller as one update. A change of input type is not
// edited here: the engine side recreates the mapping and the next refresh shows it. GUI thread.

#include "remote_ui/midi/QRVNRCMidiControllers.h"
#include "remote_ui/midi/QRVNRCMidiEditHeaderView.h"
#include "remote_ui/midi/QRVNRCMidiEditMappingView.h"
#include "remote_ui/midi/QRVNRCMidiQueries.h"
#include "remote_ui/midi/QRVNRCMidiTargetListener.h"

#include "foundation/views/QRVNScrollView.h"

#include <QPointer>

// The update for a view model: its address, input and transforms.
QRVNRCMidiEditViewUpdate QRVNRCMidiEditViewUpdateFromViewModel(const QRVNRCMidiEditViewModel& model);

class QRVNRCMidiEditView : public QWidget,
                           public QRVNRCMidiTargetListener,
                           public QRVNRCMidiEditHeaderViewDelegate,
                           public QRVNRCMidiEditMappingController {
public:
    QRVNRCMidiEditView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QRVNRCMidiEditViewModelQuery query,
                       std::shared_ptr<QRVNRCMidiEditController> controller,
                       std::weak_ptr<QRVNRCMidiEditControllerDirect> controllerDirect, QWidget* parent = nullptr);
    // Hidden while still whole: hiding moves the focus out of a field being edited, and the field's
    // finished edit comes back to this page as their controller (QWidget's destructor would hide the
    // page only once the page's own part is gone).
    ~QRVNRCMidiEditView() override;

    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    const std::optional<QRVNRCMidiEditViewModel>& viewModel() const { return viewModel_; }
    QRVNRCMidiEditHeaderView* editHeader() const { return editHeader_; }
    QRVNScrollView* scrollView() const { return scrollView_; }
    QRVNRCMidiEditMappingView* mappingEditView() const { return mappingEditView_; }

    void refreshViews();
    void saveChanges();

    void mappingsChanged() override { refreshViews(); }
    void selectedAddressChanged() override { refreshViews(); }
    void endEditing() override;
    void removeMapping() override;
    void mappingEditViewInputTypeChanged(std::uint8_t inputType) override;
    void mappingEditViewFieldChanged() override { saveChanges(); }
    void mappingEditDuplicatesViewHandleDeleteThisMapping() override;
    void mappingEditDuplicatesViewHandleDeleteOtherMappings() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();

    std::shared_ptr<QRVNRCTheme> theme_;
    std::optional<QRVNRCMidiEditViewModel> viewModel_;
    QRVNRCMidiEditViewModelQuery viewModelQuery_;
    std::shared_ptr<QRVNRCMidiEditController> controller_;
    std::weak_ptr<QRVNRCMidiEditControllerDirect> controllerDirect_;
    QPointer<QRVNRCMidiEditHeaderView> editHeader_;
    QPointer<QRVNScrollView> scrollView_;
    QPointer<QRVNRCMidiEditMappingView> mappingEditView_;
};
