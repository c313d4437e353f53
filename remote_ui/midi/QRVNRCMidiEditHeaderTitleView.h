#pragma once
// The editor header's title: the mappedness indicator, then the control's name in the theme's foreground
// colour for the state. No title: an empty name and no indicator. GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"

#include <QLabel>
#include <QWidget>

#include <optional>

class QRVNRCMappednessIndicator;

class QRVNRCMidiEditHeaderTitleView : public QWidget {
public:
    QRVNRCMidiEditHeaderTitleView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    const std::optional<QString>& title() const { return title_; }
    void setTitle(std::optional<QString> title);
    const QRVNRCTargetControlState& state() const { return state_; }
    // An equal state changes nothing.
    void setState(const QRVNRCTargetControlState& state);
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QLabel* titleField() const { return titleField_; }
    QRVNRCMappednessIndicator* mappednessIndicator() const { return mappednessIndicator_; }

    QSize sizeHint() const override;

private:
    void updateTextColor();
    void layOut();

    std::optional<QString> title_;
    QRVNRCTargetControlState state_ = QRVNRCTargetControlDefaultState();
    std::shared_ptr<QRVNRCTheme> theme_;
    QLabel* titleField_ = nullptr;
    QRVNRCMappednessIndicator* mappednessIndicator_ = nullptr;
};
