#pragma once
// The popup's text field: centred text in the button theme's font and colour on a recessed, rounded
// ground with a rim (the rim drawn only when an edge strip is to be redrawn). GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"

#include <QLineEdit>

class QRVNRCTextField : public QLineEdit {
public:
    explicit QRVNRCTextField(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool needsToDrawBorder(const QRect& dirty) const;
    std::shared_ptr<QRVNRCTheme> theme_;
};
