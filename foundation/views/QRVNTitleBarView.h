#pragma once
// A custom title bar for the system's borderless windows (a top-level widget with Qt::FramelessWindowHint,
// a QRVNWindow as a rule): the window's close, minimise and zoom buttons at the left (a QRVNTrafficLightView
// 70 points wide, as tall as the bar) and a white title centred on the bar, at most the bar's width less 200
// points wide and truncated in the middle beyond that. A left-button press on the bar (not on a button)
// drags the window: through the windowing system's own move when it offers one, else by following the
// pointer until release. GUI thread.

#include "foundation/views/QRVNSetupView.h"
#include "foundation/views/QRVNTitleBarViewTextField.h"
#include "foundation/views/QRVNTrafficLightView.h"

#include <QPointer>

#include <optional>

class QRVNTitleBarView : public QRVNSetupView {
public:
    static constexpr int kTrafficLightWidth = 70;
    static constexpr int kTitleMargin = 200;   // the title is at most the bar's width less this
    static constexpr int kHeight = 22;         // the bar's preferred height, in points

    explicit QRVNTitleBarView(QWidget* parent = nullptr);

    std::optional<QString> title() const { return title_; }
    // Stores the title and shows it; none keeps the text shown before.
    void setTitle(const std::optional<QString>& title);

    QRVNTitleBarViewTextField* textField() const { return textField_; }
    QRVNTrafficLightView* trafficLightView() const { return trafficLightView_; }

    void setCloseEnabled(bool enabled);
    void setMinEnabled(bool enabled);
    void setZoomEnabled(bool enabled);

    // True: dragging the bar drags the window.
    bool mouseDownCanMoveWindow() const { return true; }
    // Whether the last press was handed to the windowing system's move (false: the bar follows the pointer).
    bool lastPressUsedSystemMove() const { return lastPressUsedSystemMove_; }

    QSize sizeHint() const override;

protected:
    void setup() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createTrafficLight();
    void createTitleLabel();
    void placeSubviews();

    std::optional<QString> title_;
    QPointer<QRVNTitleBarViewTextField> textField_;
    QPointer<QRVNTrafficLightView> trafficLightView_;
    // A drag the bar follows itself: where the pointer and the window were at the press.
    std::optional<QPointF> dragStartGlobal_;
    QPoint windowStart_;
    bool lastPressUsedSystemMove_ = false;
};
