#pragma once
// A 3-point rule across the popup: from the top, the border colour lightened by the theme's bottom
// lightness, the gutter colour, the border colour lightened by its top lightness (so it reads as a groove).
// Needs a theme; without a border colour only the gutter row is drawn. GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"

#include <QWidget>

class QRVNRCHorizontalRule : public QWidget {
public:
    static constexpr int kHeight = 3;
    QRVNRCHorizontalRule(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(-1, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<QRVNRCTheme> theme_;
};
