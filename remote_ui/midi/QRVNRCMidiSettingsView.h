#pragma once
// The header of the MIDI pages: an 85-point strip with the MIDI icon, "MIDI Sources:" and a multi-select
// popup of the reported MIDI sources, the allowed ones checked. It holds no data: each time it is marked
// for display it rebuilds the popup from its view-model query (once per event-loop turn, then a paint),
// and it only reports the user's picks to its controller, which changes the allowed set. Owned by the
// browse page (its parent). GUI thread.

#include "remote_ui/midi/QRVNRCMidiControllers.h"
#include "remote_ui/midi/QRVNRCMidiEndpointsListener.h"
#include "remote_ui/midi/QRVNRCMidiQueries.h"
#include "remote_ui/midi/QRVNRCMidiRefreshPoster.h"
#include "remote_ui/rc/QRVNRCTheme.h"
#include "widgets/button/QRVNPopupMenuButton.h"

#include <QLabel>
#include <QWidget>

#include <memory>

class QRVNChoiceButton;
class QRVNLEDView;
class QRVNRCHorizontalRule;

// A bold 14-point label in the button theme's text colour, no background, no border, not editable.
QLabel* QRVNRCMidiSettingsViewCreateLabel(const std::shared_ptr<QRVNButtonTheme>& buttonTheme, const QString& text);

class QRVNRCMidiSettingsView : public QWidget, public QRVNPopupMenuButtonDelegate, public QRVNRCMidiEndpointsListener {
public:
    static constexpr int kHeight = 85;

    QRVNRCMidiSettingsView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QRVNRCMidiFilterViewModelQuery query,
                           QWidget* parent = nullptr);
    ~QRVNRCMidiSettingsView() override;

    void setController(std::weak_ptr<QRVNRCMidiFilterController> controller) { controller_ = std::move(controller); }
    const std::weak_ptr<QRVNRCMidiFilterController>& controller() const { return controller_; }
    const QRVNRCMidiFilterViewModelQuery& queryViewModel() const { return queryViewModel_; }
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QRVNPopupMenuButton* popupButton() const { return popupButton_; }
    QWidget* iconView() const { return icon_; }
    QLabel* label() const { return label_; }
    QRVNRCHorizontalRule* rule() const { return rule_; }
    // The learn group, present only when the feature was on at construction.
    QLabel* learnLabel() const { return learnLabel_; }
    QRVNLEDView* learnLED() const { return learnLED_; }
    QRVNChoiceButton* learnChoice() const { return learnChoice_; }

    // Marks the view for display: the popup is rebuilt from the query before the next paint.
    void setNeedsDisplay();
    // Rebuilds the popup from a fresh view model. Selecting items from here tells nobody.
    void refreshViewModel();

    void endpointsUpdated() override { setNeedsDisplay(); }
    void itemSelectedWithTag(const QVariant& tag) override;
    void itemDeselectedWithTag(const QVariant& tag) override;

    QSize sizeHint() const override { return QSize(-1, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOut();

    std::weak_ptr<QRVNRCMidiFilterController> controller_;
    QRVNRCMidiFilterViewModelQuery queryViewModel_;
    std::shared_ptr<QRVNRCTheme> theme_;
    std::shared_ptr<QRVNButtonTheme> buttonTheme_;
    QRVNPopupMenuButton* popupButton_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
    QRVNRCHorizontalRule* rule_ = nullptr;
    QLabel* learnLabel_ = nullptr;
    QRVNLEDView* learnLED_ = nullptr;
    QRVNChoiceButton* learnChoice_ = nullptr;
    QRVNRCMidiRefreshPoster refresh_;
};
