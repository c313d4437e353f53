#pragma once
// The close, minimise and zoom buttons of a custom title bar, side by side at the left: the close button
// buttonLeftPadding in from the left, each next one buttonSpacing after the one before, all centred
// vertically. While the pointer is anywhere over the group all three show their symbols. The buttons are
// rebuilt whenever an enabled flag changes. Watches its window: activation changes redraw the buttons
// (grey while the window is inactive), and minimising clears the hover (the pointer is no longer over a
// minimised window's buttons). GUI thread.

#include "foundation/views/QRVNSetupView.h"
#include "foundation/views/QRVNWindowButton.h"

#include <QPointer>

class QRVNTrafficLightView : public QRVNSetupView {
public:
    explicit QRVNTrafficLightView(QWidget* parent = nullptr);

    QRVNWindowButton* closeButton() const { return closeButton_; }
    QRVNWindowButton* minButton() const { return minButton_; }
    QRVNWindowButton* zoomButton() const { return zoomButton_; }

    bool hovering() const { return hovering_; }             // false unless the pointer is over the view
    double buttonSpacing() const { return buttonSpacing_; }   // points; 6 unless set
    void setButtonSpacing(double spacing);
    double buttonLeftPadding() const { return buttonLeftPadding_; }   // points; 7 unless set
    void setButtonLeftPadding(double padding);

    bool closeEnabled() const { return closeEnabled_; }   // true unless set
    void setCloseEnabled(bool enabled);
    bool minEnabled() const { return minEnabled_; }       // true unless set
    void setMinEnabled(bool enabled);
    bool zoomEnabled() const { return zoomEnabled_; }     // true unless set
    void setZoomEnabled(bool enabled);

    // What the buttons ask to decide whether to show their symbols: hovering().
    bool mouseInGroup() const { return hovering_; }
    // Marks each button for redisplay.
    void updateButtons();

    QSize sizeHint() const override;

protected:
    void setup() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createButtons();
    QRVNWindowButton* createButton(QPointer<QRVNWindowButton>& slot, QRVNWindowButton::Kind kind, bool enabled);
    void placeButtons();
    void watchWindow();
    void setHovering(bool hovering);

    QPointer<QRVNWindowButton> closeButton_;
    QPointer<QRVNWindowButton> minButton_;
    QPointer<QRVNWindowButton> zoomButton_;
    QPointer<QWidget> watchedWindow_;
    bool hovering_ = false;
    double buttonSpacing_ = 6.0;
    double buttonLeftPadding_ = 7.0;
    bool closeEnabled_ = true;
    bool minEnabled_ = true;
    bool zoomEnabled_ = true;
};
