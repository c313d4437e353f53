#pragma once
// The editor's duplicate notice, 45 points high: "Duplicate mapping  -" in the info colour, followed by a
// dotted-underlined "Click for info" link, and a rule along the bottom. The mapping view answers the link.
// GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"
#include "widgets/button/QRVNButtonSimple.h"

#include <QLabel>
#include <QWidget>

class QRVNRCMidiEditMappingInfoView : public QWidget {
public:
    static constexpr int kHeight = 45;

    QRVNRCMidiEditMappingInfoView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    QRVNButtonSimple* button() const { return button_; }
    QLabel* textField() const { return textField_; }

    QSize sizeHint() const override { return QSize(-1, kHeight); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QLabel* textField_ = nullptr;
    QRVNButtonSimple* button_ = nullptr;
    QWidget* rule_ = nullptr;
};
