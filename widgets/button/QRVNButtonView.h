#pragma once
// Base of every button: turns Qt's left-button presses, drags, releases and enter/leave events into the
// states normal, active and hover and into one click (handleClick) for a press released inside. Subclasses
// override handleClick and updateAndDisplay (and may take over the mouse handlers). "disabled" is the
// button's own flag: a disabled button ignores new input but stays a live widget, so a press that began
// before still completes. GUI thread.

#include "foundation/views/QRVNSetupView.h"
#include "widgets/button/QRVNButtonStateMachine.h"

#include <QPointF>

class QEnterEvent;
class QMouseEvent;

class QRVNButtonView : public QRVNSetupView, protected QRVNButtonStateHost {
public:
    explicit QRVNButtonView(QWidget* parent = nullptr);
    ~QRVNButtonView() override;

    std::int64_t state() const { return machine_.state(); }
    void setState(std::int64_t state) { machine_.setState(state); }
    bool disabled() const { return machine_.disabled(); }
    // Stores the flag and restyles; the state is left as it is. (Hides QWidget::setDisabled on purpose:
    // a button is never disabled the Qt way, which would drop the release of a press in progress.)
    virtual void setDisabled(bool disabled);
    bool isDragging() const { return machine_.isDragging(); }
    void setIsDragging(bool dragging) { machine_.setIsDragging(dragging); }
    bool wasInside() const { return machine_.wasInside(); }
    void setWasInside(bool inside) { machine_.setWasInside(inside); }

    // Set the state and restyle, also when the state does not change.
    void becomeNormal() { machine_.becomeNormal(); }
    void becomeActive() { machine_.becomeActive(); }
    void becomeHover() { machine_.becomeHover(); }
    // Ends a press: not dragging, normal, keyboard focus given up.
    void resetDragging() { machine_.resetDragging(); }

    // A point in the button's coordinates lies inside (minimum edges included, maximum edges excluded).
    bool isPointInItem(QPointF point) const;
    // The event's location in the button's coordinates.
    QPointF mouseLocationFromEvent(const QMouseEvent* event) const;

    // During a press, a shortcut is swallowed (with a beep for a key press or shortcut trigger); otherwise
    // answers false so that the shortcut goes on.
    bool performKeyEquivalent(const QEvent* event);

    // The state machine's handlers; subclasses extend or replace them.
    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseDragged(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    virtual void mouseEntered(QEvent* event);
    virtual void mouseExited(QEvent* event);

    // A click completed; receives the release (or none). Empty here.
    virtual void handleClick(QMouseEvent* event);
    // The state or a flag changed; redraws here.
    virtual void updateAndDisplay();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void buttonStateDidChange() override { updateAndDisplay(); }
    void buttonDidClick() override { handleClick(pendingRelease_); }
    void buttonDidResign() override;

private:
    void watchShortcuts(bool on);

    QRVNButtonStateMachine machine_{*this};
    QMouseEvent* pendingRelease_ = nullptr;
    QWidget* windowAtPress_ = nullptr;
    bool watchingShortcuts_ = false;
};
