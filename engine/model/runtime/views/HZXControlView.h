#pragma once
// Base of the control views that parameters and ports build from their options: the title text and the
// size the view asks for. Qt's top-left origin. Main thread.

#include <QSize>
#include <QString>
#include <QWidget>

class HZXControlViewOptions;

class HZXControlView : public QWidget {
public:
    explicit HZXControlView(QWidget* parent = nullptr) : QWidget(parent) {}

    // Takes the label from the options; the frame size and the intrinsic size are both the options' frameSize.
    void initWithViewOptions(const HZXControlViewOptions& options);

    const QString& label() const { return label_; }
    // Stores the label and lets the view refresh its caption.
    void setLabel(const QString& label) {
        label_ = label;
        updateForNewLabel();
    }
    // Hook: the view refreshes whatever shows the label; nothing in the base.
    virtual void updateForNewLabel() {}

    QSize intrinsicSize() const { return intrinsicSize_; }
    void setIntrinsicSize(QSize size) { intrinsicSize_ = size; }
    QSize sizeHint() const override { return intrinsicSize_; }

private:
    QString label_;
    QSize intrinsicSize_;
};
