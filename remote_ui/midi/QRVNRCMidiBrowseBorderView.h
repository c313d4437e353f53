#pragma once
// The rounded frame over the browse page's list: paints the panel background outside a rounded rectangle
// (covering the list's corners), then a rim and a gutter line inside it. Takes no mouse input, so clicks
// reach the rows beneath. GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"

#include <QPainterPath>
#include <QWidget>

class QRVNRCMidiBrowseBorderView : public QWidget {
public:
    QRVNRCMidiBrowseBorderView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    double cornerRadius() const { return cornerRadius_; }   // 8.5 unless set
    void setCornerRadius(double radius) { cornerRadius_ = radius; update(); }

    // The bounds inset on every side, with corner radius cornerRadius - inset.
    QPainterPath insetRoundedRect(double inset) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<QRVNRCTheme> theme_;
    double cornerRadius_ = 8.5;
};
