#pragma once
// What a simple button tells its delegate. Both operations are optional (empty unless overridden).

class QEvent;
class QRVNButtonSimple;

class QRVNButtonDelegate {
public:
    virtual ~QRVNButtonDelegate() = default;
    // A click completed.
    virtual void buttonClicked(QRVNButtonSimple* button) { (void)button; }
    // A mouse event the button handled (press, drag, release, enter, leave).
    virtual void buttonReceivedMouseEvent(QRVNButtonSimple* button, QEvent* event) { (void)button, (void)event; }
};
