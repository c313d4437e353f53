#pragma once
// What a knob tells its delegate, all optional: implementedKnobDelegateOperations() says which operations
// the delegate has (all unless it says otherwise) and is asked before every call. The knob's value and
// commandKeyHeld() already hold the gesture's state when a call is made. GUI thread.

class QRVNKnob;

class QRVNKnobDelegate {
public:
    enum Operation {
        DragStartedOperation = 1 << 0,
        DragMovedOperation = 1 << 1,
        DragEndedOperation = 1 << 2,
        ValueResetOperation = 1 << 3,
        AllOperations = 0xF,
    };

    virtual ~QRVNKnobDelegate() = default;
    virtual int implementedKnobDelegateOperations() const { return AllOperations; }

    virtual void dragStartedForKnob(QRVNKnob* knob) { (void)knob; }
    virtual void dragMovedForKnob(QRVNKnob* knob) { (void)knob; }
    virtual void dragEndedForKnob(QRVNKnob* knob) { (void)knob; }
    virtual void valueResetForKnob(QRVNKnob* knob) { (void)knob; }
};
